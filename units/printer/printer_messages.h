// The printer unit's messages: the failures of a printer or its server, what
// a queue says, what was not printed, as whole messages in German (the source
// language, UTF-8), looked up in the operator's language where they are made.
// They leave the unit in CP437, as the names and reasons they carry
// (units::msgCp437).
#pragma once

#include <cstdint>
#include <string>

#include "units/text/messages.h"

namespace units {

// A program's notice that the printer it asked for is not ready, with the
// printer's reason.
inline constexpr const char* kPrinterNotReadyNotice = N_("Drucker nicht bereit: %1$s");

// What could not be done with a printer; each has its message.
enum class PrinterAction : std::uint8_t { Open, Write, Close, Reach, Use };

struct PrinterActionMessage {
  PrinterAction action;
  const char* message;
};

inline constexpr PrinterActionMessage kPrinterActionMessages[] = {
    {PrinterAction::Open, N_("Der Drucker »%1$s« konnte nicht geöffnet werden: %2$s")},
    {PrinterAction::Write, N_("Der Drucker »%1$s« konnte nicht geschrieben werden: %2$s")},
    {PrinterAction::Close, N_("Der Drucker »%1$s« konnte nicht geschlossen werden: %2$s")},
    {PrinterAction::Reach, N_("Der Drucker »%1$s« konnte nicht erreicht werden: %2$s")},
    {PrinterAction::Use, N_("Der Drucker »%1$s« konnte nicht benutzt werden: %2$s")},
};

inline constexpr const char* kNoPrinterSet = N_("Kein Drucker vorhanden (TARVIK_PRINTER).");
inline constexpr const char* kNoPrinterForHeld = N_("Kein Drucker vorhanden (TARVIK_PRINTER)");
inline constexpr const char* kPrinterNotReadyStatus = N_("Der Drucker »%1$s« ist nicht bereit (%2$s)");
// Why the held lines were not printed, and which.
inline constexpr const char* kHeldReport = N_("%1$s; %2$s.");
inline constexpr const char* kRestNotPrinted = N_("der Rest ist nicht gedruckt");
inline constexpr const char* kNotOpenedAtAll = N_("er ließ sich nicht öffnen");
inline constexpr const char* kNotClosedAtAll = N_("er ließ sich nicht schließen");
// A printer that takes nothing: the whole message and its reason alone.
inline constexpr const char* kTakesNothing = N_("Der Drucker »%1$s« nimmt nichts an, %2$s.");
inline constexpr const char* kTakesNothingReason = N_("nimmt nichts an, %1$s");
inline constexpr const char* kTakesNothingAnswer = N_("er nimmt nichts an");

// The CUPS server and its queues.
inline constexpr const char* kServerUnreachable = N_("der CUPS-Server ist nicht erreichbar");
inline constexpr const char* kServerNoAnswer = N_("der CUPS-Server antwortet nicht");
inline constexpr const char* kServerRefusesJob = N_("der CUPS-Server lässt den Auftrag nicht zu");
inline constexpr const char* kServerError = N_("der CUPS-Server meldet den Fehler %1$s");
inline constexpr const char* kQueueMissing = N_("die Warteschlange »%1$s« gibt es nicht");
inline constexpr const char* kQueueTakesNoJobs = N_("die Warteschlange »%1$s« nimmt keine Aufträge an");
inline constexpr const char* kQueueRefusesFormat =
    N_("die Warteschlange »%1$s« nimmt dieses Format nicht an");
inline constexpr const char* kQueueStopped = N_("die Warteschlange »%1$s« ist angehalten");
inline constexpr const char* kNoDefaultQueue = N_("kein Standarddrucker eingerichtet");
inline constexpr const char* kNotOpen = N_("nicht geöffnet");
// The title of a job on a queue, with its sheet.
inline constexpr const char* kJobSheet = N_("%1$s, Blatt %2$s");

// "1 Zeile ist nicht gedruckt", with the lines' serial numbers where they
// have them ("1-10, 12").
inline std::string unprintedLines(long lines) {
  return msgn("%1$d Zeile ist nicht gedruckt", "%1$d Zeilen sind nicht gedruckt",
              static_cast<unsigned long>(lines));
}
inline std::string unprintedNumberedLines(long lines, const std::string& numbers) {
  return msgn("%1$d Zeile ist nicht gedruckt (Nr. %2$s)", "%1$d Zeilen sind nicht gedruckt (Nr. %2$s)",
              static_cast<unsigned long>(lines), numbers);
}

}  // namespace units
