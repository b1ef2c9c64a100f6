// Every text the evaluator shows, prints or says: its two questions, the
// report, the printed listing's headings and totals, its notices and --help,
// as whole messages in German (the source language, UTF-8), looked up in the
// operator's language where they are used. A message with a count is a
// function here, so that its two forms stand together. The rows of the report
// and of the listing keep their columns in every language: a row's label is
// padded in the message itself, so that its value begins where the German
// one's does.
#pragma once

#include <cstdint>
#include <string>

#include "units/printer/printer_messages.h"
#include "units/text/cp437.h"
#include "units/text/messages.h"

namespace evaluator {

// The questions.
inline constexpr const char* kAskName = N_("Name der Datei (ohne .EXT) : ");
inline constexpr const char* kAskPrinter = N_("Ausgabe auf Drucker? (j/N) ");
// The keys that answer the printer question with yes, as its prompt names them.
inline constexpr const char* kYesKeys = N_("jJ");
inline constexpr const char* kPrinterNotReady = units::kPrinterNotReadyNotice;

// The report; the labels of the value rows are 26 columns wide.
inline constexpr const char* kReportTitle = N_("   MERIVO V1.1 - Auswertung des Kontest-Logs");
inline constexpr const char* kReportContest = N_("   ZELV VHF-UHF-Kontest, Datei: %1$s");
inline constexpr const char* kRowCall = N_("   Rufzeichen           : %1$s");
inline constexpr const char* kRowLocator = N_("   Locator              : %1$s");
inline constexpr const char* kRowGroup = N_("   Wertungsgruppe       : %1$s");
inline constexpr const char* kRowLongest = N_("   weitestes QSO        : %1$s km");
inline constexpr const char* kRowPerQso = N_("   Punkte / QSO         : %1$s  (gerundet)");
inline constexpr const char* kSquaresHeading = N_("Erreichte Großfelder: ");
inline constexpr const char* kSquaresCount = N_("   Anzahl der Großfelder: %1$s");
inline constexpr const char* kCountriesHeading = N_("  Erreichte Länder: ");
inline constexpr const char* kCountriesCount = N_("   Anzahl der Länder: %1$s");

// These two in CP437, as every text of the report.
inline std::string totalPointsRow(std::int64_t points, std::int64_t scored) {
  return units::utf8ToCp437(units::msgn("   Gesamtpunkte         : %2$s in %1$d gewerteten QSOs",
                                        "   Gesamtpunkte         : %2$s in %1$d gewerteten QSOs",
                                        static_cast<unsigned long>(scored), points));
}

// Below the values, in their column.
inline std::string unassignedRow(std::int64_t unassigned) {
  return units::utf8ToCp437(units::msgn("(%1$d laufende Nummer(n) nicht vergeben)",
                                        "(%1$d laufende Nummer(n) nicht vergeben)",
                                        static_cast<unsigned long>(unassigned)));
}

// The listing's page header: the station line and the column headings, each
// heading in the column of the log field below it; "Rapport" stands above
// the two reports.
inline constexpr const char* kPageStation =
    N_("   Call: %1$s      Loc.: %2$s         Wertungsgruppe: %3$s         Seite: %4$s");
inline constexpr const char* kReportsHeading = N_("Rapport");
inline constexpr const char* kColumnHeadings =
    N_("   Datum       UTC     Call             geg.    erh.    Locator  Punkte");
// The amounts' labels, each ending in the same column.
inline constexpr const char* kCarriedOver = N_("Übertrag:");
inline constexpr const char* kSubtotal = N_("Zwischensumme:");
inline constexpr const char* kEndTotal = N_("Endsumme:");
// The jobs' title on a CUPS queue.
inline constexpr const char* kJobTitle = N_("Auswertung %1$s");

// Said on the error output.
inline constexpr const char* kPrinterTakesNothing = N_("Der Drucker nimmt nichts an; Strg+C bricht ab.");
inline constexpr const char* kInstalledCountryFile =
    N_("keine laender.dat im aktuellen Ordner, genommen: %1$s");
inline constexpr const char* kInternalError = N_("Interner Fehler: %1$s");
inline constexpr const char* kOutputFailed = N_("Die Standardausgabe konnte nicht geschrieben werden: %1$s");
inline constexpr const char* kInputFailed = N_("Die Standardeingabe konnte nicht gelesen werden: %1$s");

inline constexpr const char* kHelpText =
    N_("Wertet einen Kontest aus, wenn er vorbei ist: fragt nach dem Namen (die Dateien\n"
       "NAME.dat und NAME.log, auch mit Ordner) und ob gedruckt werden soll, und\n"
       "schreibt den Bericht auf den Bildschirm oder mit der Liste aller QSOs auf den\n"
       "Drucker. Die Länderdatei laender.dat kommt aus dem aktuellen Ordner, sonst die\n"
       "mitinstallierte.\n"
       "Auch aus einem Skript: printf 'beispiel\\nn' | tarvik-evaluator > bericht.txt\n"
       "Einstellungen: TARVIK_PRINTER, TARVIK_PRINTER_STATUS, auch in\n"
       "~/.config/tarvik/tarvik.conf oder /etc/tarvik.conf.\n");

}  // namespace evaluator
