// The messages of units/console, in German (UTF-8) as the catalogue's source;
// each is looked up where it is shown. The errors are CP437 as FatalError
// carries them, with the system's reason as their last argument.
#pragma once

#include "units/text/messages.h"

namespace units {

inline constexpr const char* kNoTerminal =
    N_("Tarvik braucht ein Terminal: Ein- oder Ausgabe ist umgeleitet.");
inline constexpr const char* kTermCannotPlaceCursor =
    N_("Tarvik braucht ein Terminal, das den Cursor setzen kann: TERM ist »%1$s«.");
inline constexpr const char* kTermNotSet =
    N_("Tarvik braucht ein Terminal, das den Cursor setzen kann: TERM ist nicht gesetzt.");
inline constexpr const char* kTerminalSettingsUnread =
    N_("Die Einstellungen des Terminals lassen sich nicht lesen: %1$s");
inline constexpr const char* kNoSignalChannel = N_("Kein Signal-Kanal: %1$s");
inline constexpr const char* kTerminalCannotBeSetUp = N_("Das Terminal lässt sich nicht einstellen: %1$s");
inline constexpr const char* kTerminalWaitFailed = N_("Warten auf das Terminal fehlgeschlagen: %1$s");
inline constexpr const char* kTerminalOutputFailed = N_("Ausgabe auf das Terminal fehlgeschlagen: %1$s");

// Shown instead of the screen while the terminal is too small (UTF-8, straight
// to the terminal): its columns and rows now.
inline constexpr const char* kTerminalTooSmall =
    N_("Bitte das Terminal auf mindestens 80×25 Zeichen vergrößern. Jetzt sind es %1$d×%2$d.");

}  // namespace units
