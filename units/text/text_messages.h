// The messages of units/text, in German (UTF-8) as the catalogue's source:
// the failed file operations, the system's reasons, the command line's texts
// and the settings files' notes. Each is looked up where it is shown.
#pragma once

#include <cerrno>

#include "units/text/fatal_error.h"
#include "units/text/messages.h"

namespace units {

// A failed file operation: the file (CP437) and the system's reason.
struct FileActionMessage {
  FileAction action;
  const char* message;
};

inline constexpr FileActionMessage kFileActionMessages[] = {
    {FileAction::Open, N_("Die Datei »%1$s« konnte nicht geöffnet werden: %2$s")},
    {FileAction::OpenForWriting, N_("Die Datei »%1$s« konnte nicht zum Schreiben geöffnet werden: %2$s")},
    {FileAction::Read, N_("Die Datei »%1$s« konnte nicht gelesen werden: %2$s")},
    {FileAction::Write, N_("Die Datei »%1$s« konnte nicht geschrieben werden: %2$s")},
    {FileAction::Close, N_("Die Datei »%1$s« konnte nicht geschlossen werden: %2$s")},
    {FileAction::Create, N_("Die Datei »%1$s« konnte nicht angelegt werden: %2$s")},
    {FileAction::Replace, N_("Die Datei »%1$s« konnte nicht ersetzt werden: %2$s")},
    {FileAction::Store, N_("Die Datei »%1$s« konnte nicht dauerhaft gespeichert werden: %2$s")},
    {FileAction::Remove, N_("Die Datei »%1$s« konnte nicht entfernt werden: %2$s")},
    {FileAction::Lock, N_("Die Datei »%1$s« konnte nicht gesperrt werden: %2$s")},
    {FileAction::Find, N_("Die Datei »%1$s« konnte nicht gefunden werden: %2$s")},
};

// The system's reason for an errno value, in the operator's language rather
// than the system's.
struct SystemReasonText {
  int err;
  const char* text;
};

inline constexpr SystemReasonText kSystemReasons[] = {
    {ENOENT, N_("Datei oder Verzeichnis nicht gefunden")},
    {EACCES, N_("Zugriff verweigert")},
    {EPERM, N_("Vorgang nicht erlaubt")},
    {ENOSPC, N_("Kein Platz mehr auf dem Datenträger")},
    {EDQUOT, N_("Speicherplatz-Kontingent überschritten")},
    {EIO, N_("Ein-/Ausgabefehler")},
    {EROFS, N_("Dateisystem ist schreibgeschützt")},
    {ENOTDIR, N_("Ein Teil des Pfades ist kein Verzeichnis")},
    {EISDIR, N_("Ist ein Verzeichnis")},
    {ENAMETOOLONG, N_("Dateiname zu lang")},
    {EBUSY, N_("Gerät oder Ressource belegt")},
    {ENODEV, N_("Kein solches Gerät")},
    {ENXIO, N_("Kein solches Gerät oder keine solche Adresse")},
    {EFBIG, N_("Datei zu groß")},
    {EMFILE, N_("Zu viele offene Dateien")},
    {ELOOP, N_("Zu viele symbolische Verknüpfungen")},
    {EEXIST, N_("Datei existiert bereits")},
    {kNotARegularFile, N_("Keine gewöhnliche Datei (etwa ein Gerät oder eine benannte Pipe)")},
    {ENOSYS, N_("Vom System oder Dateisystem nicht unterstützt")},
    {EOPNOTSUPP, N_("Vorgang nicht unterstützt")},
    {ENOLCK, N_("Keine Sperren verfügbar")},
    {EAGAIN, N_("Vorübergehend nicht verfügbar")},
    {EINTR, N_("Unterbrochener Systemaufruf")},
    {EINVAL, N_("Ungültiges Argument")},
    {EBADF, N_("Ungültiger Dateideskriptor")},
    {ENOMEM, N_("Nicht genügend Hauptspeicher")},
    {ENFILE, N_("Zu viele offene Dateien im System")},
    {ETXTBSY, N_("Programmdatei ist in Gebrauch")},
    {EXDEV, N_("Nicht über Dateisystemgrenzen hinweg möglich")},
    {EMLINK, N_("Zu viele Verknüpfungen")},
    {ENOTEMPTY, N_("Verzeichnis ist nicht leer")},
    {ESPIPE, N_("Keine Positionierung möglich (etwa eine Pipe)")},
    {EPIPE, N_("Die Gegenseite hat die Verbindung geschlossen")},
    {ENOTTY, N_("Kein Terminal")},
    {ESTALE, N_("Die Datei auf dem Netzlaufwerk gibt es so nicht mehr")},
    {EOVERFLOW, N_("Wert zu groß für den Datentyp")},
    {EUCLEAN, N_("Dateisystem beschädigt")},
    {ENOMEDIUM, N_("Kein Datenträger eingelegt")},
    {EREMOTEIO, N_("Ein-/Ausgabefehler auf der Gegenseite")},
    {ETIMEDOUT, N_("Zeitüberschreitung")},
    {ECONNREFUSED, N_("Verbindung abgelehnt")},
    {ECONNRESET, N_("Verbindung von der Gegenseite zurückgesetzt")},
    {ECONNABORTED, N_("Verbindung abgebrochen")},
    {ENOTCONN, N_("Nicht verbunden")},
    {EHOSTUNREACH, N_("Rechner nicht erreichbar")},
    {ENETUNREACH, N_("Netzwerk nicht erreichbar")},
    {ENETDOWN, N_("Netzwerk ist nicht in Betrieb")},
    {EHOSTDOWN, N_("Rechner ist nicht in Betrieb")},
    {EADDRINUSE, N_("Adresse wird bereits verwendet")},
    {ENOBUFS, N_("Kein Pufferspeicher verfügbar")},
    {EPROTO, N_("Protokollfehler")},
    {ENODATA, N_("Keine Daten verfügbar")},
    {EILSEQ, N_("Ungültige Zeichenfolge")},
    {ERANGE, N_("Ergebnis außerhalb des Wertebereichs")},
    {ESRCH, N_("Kein solcher Prozess")},
    {ECANCELED, N_("Vorgang abgebrochen")},
    {EDEADLK, N_("Eine Verklemmung wurde vermieden")},
};

// The rest, which no operation of the programs is known to give, by the
// value's symbolic name: the system's own text would be in its language.
inline constexpr const char* kNamedSystemError = N_("Systemfehler %1$s (Nr. %2$d)");
inline constexpr const char* kNumberedSystemError = N_("Systemfehler Nr. %1$d");

// The command line (UTF-8, straight to the terminal).
inline constexpr const char* kUsageLine = N_("Aufruf: %1$s %2$s");
inline constexpr const char* kOptionsHeading = N_("Optionen:");
inline constexpr const char* kHelpOption = N_("  --help       (-h) diese Hilfe zeigen und beenden");
inline constexpr const char* kVersionOption = N_("  --version    (-V) die Version zeigen und beenden");
inline constexpr const char* kManualPage = N_("Mehr in der Handbuchseite: man %1$s");
inline constexpr const char* kUnknownOption = N_("%1$s: unbekannte Option »%2$s«");
inline constexpr const char* kHelpHint = N_("»%1$s --help« zeigt die Hilfe.");

// A name the programs would have to cut (CP437, the name's bytes beyond ASCII as '?').
inline constexpr const char* kNameNotFromTerminal =
    N_("Der Name »%1$s« ist kein UTF-8, wie das Terminal es schreibt, oder hat Zeichen, die Codepage 437 "
       "nicht kennt; er würde verkürzt.");
inline constexpr const char* kNameBeyondCp437 =
    N_("Der Name »%1$s« hat Zeichen, die Codepage 437 nicht kennt; er würde verkürzt.");

// A program's end on a failure that has no message of its own (UTF-8).
inline constexpr const char* kInternalError = N_("Interner Fehler: %1$s");

// The settings files' notes (UTF-8).
inline constexpr const char* kSettingsFileTooLarge = N_("größer als %1$d KiB");
inline constexpr const char* kSettingsFileNotRead = N_("%1$s nicht gelesen: %2$s");
inline constexpr const char* kSettingWithoutEquals =
    N_("%1$s, Zeile %2$d: »%3$s« ohne »=«, nicht übernommen");
inline constexpr const char* kNoSuchSetting = N_("%1$s, Zeile %2$d: »%3$s« ist keine Einstellung");

}  // namespace units
