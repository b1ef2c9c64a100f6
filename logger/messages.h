// Every text the logger shows, prints or writes to the terminal, as whole
// messages in German (the source language, UTF-8), looked up in the
// operator's language where they are shown. A text for the screen goes into
// CP437 once (screenText, units::msgCp437); a message with a count is a
// function, so that its two forms stand together. Texts of the form's fixed
// fields keep the German widths in every language: the labels 21 columns,
// the dialog's prompts their lengths (the answer starts in the same column),
// the message row 71 columns, the operating position's rows 29. The contest
// files' contents (the log's title line, the station file) are data, never
// messages.
#pragma once

#include <string>
#include <string_view>

#include "units/printer/printer_messages.h"
#include "units/text/cp437.h"
#include "units/text/messages.h"

namespace logger {

// The title screen.
inline constexpr const char* kVersionLine = N_("Version 3.3 - ZELV VHF/UHF - Kontest-Logger");
inline constexpr const char* kPressAnyKey = N_(" Bitte irgendeine Taste drücken... ");

// The key legend in the bottom row, after each key.
inline constexpr const char* kLegendLog = N_(" = Loggen");
inline constexpr const char* kLegendPrinter = N_(" = Drucker ein/aus");
inline constexpr const char* kLegendQuit = N_(" = Programmende");

// The start-up dialog: the questions, whose answer follows at their end.
inline constexpr const char* kAskContestName = N_("   Name der Logdatei ---> ");
inline constexpr const char* kAskOwnLocator = N_("   Bitte den eigenen Locator eingeben ---> ");
inline constexpr const char* kAskOwnCall = N_("   Bitte das eigene Rufzeichen angeben --> ");
inline constexpr const char* kAskGroup = N_("   Bitte die Wertungsgruppe eingeben ----> ");
inline constexpr const char* kAskPrinter = N_("   Soll die Druckerausgabe aktiviert sein (j/N) ? ");
inline constexpr const char* kAskUniversalTime = N_("   Soll MEZ in UT umgerechnet werden      (J/n) ? ");
// Its colon is put in the same column for any number of hours.
inline constexpr const char* kAskUtcDifference = N_("   Zeitdifferenz zur UT ( Enter = %1$d h )");
inline constexpr const char* kAskLowerCount = N_("   Zählung auf %1$d senken und weiter (j/N) ? ");
// The letter that answers a question with yes, in capitals.
inline constexpr const char* kYesLetter = N_("J");

// The dialog's notes.
inline constexpr const char* kNameTooLong = N_("   Zu lang: ein Kontestname hat höchstens %1$d Zeichen.");
inline constexpr const char* kNoLocking =
    N_("   Achtung: Das Dateisystem kann keine Dateien sperren. Ein zweiter\n"
       "   Logger auf diesem Kontest würde nicht bemerkt.");
inline constexpr const char* kNoTitleLine =
    N_("   Die Logdatei hat keine Titelzeile: ihre erste Zeile ist Kontakt 1.");
inline constexpr const char* kNumbersRecomputed =
    N_("   Anzahl oder Punkte der Stationsdatei unlesbar: aus der Logdatei berechnet.");
inline constexpr const char* kInvalidOwnLocator =
    N_("   Achtung: kein gültiger Locator, die Entfernungen stimmen nicht!");

// The summary of a resumed contest, each value where the German has it.
inline constexpr const char* kSummaryCall = N_("   Eigenes Rufzeichen : %1$s");
inline constexpr const char* kSummaryLocatorAndGroup =
    N_("   Eigener Locator    : %1$s     Wertungsgruppe     : %2$s");
inline constexpr const char* kSummaryScore = N_("   Bisherige Punktzahl: %1$d");

// The entry form: the labels of the value fields, 21 columns each.
inline constexpr const char* kCallLabel = N_("    Call ...........:");
inline constexpr const char* kDateLabel = N_("    Datum ..........:");
inline constexpr const char* kTimeLabel = N_("    Uhrzeit ........:");
inline constexpr const char* kSentLabel = N_("    Rapp. gegeben ..:");
inline constexpr const char* kReceivedLabel = N_("    Rapp. erhalten .:");
inline constexpr const char* kLocatorLabel = N_("    Locator ........:");
inline constexpr const char* kDistanceLabel = N_("    Entfernung (km) :");
inline constexpr const char* kBearingLabel = N_("    Richtung (Grad) :");
// Only while a rig is set.
inline constexpr const char* kRigLabel = N_("    Frequenz .......:");
// The input line starts right after its prompt.
inline constexpr const char* kInputPrompt = N_("Eingabe : ");
inline constexpr const char* kSerialLabel = N_("Laufende Nummer : ");
inline constexpr const char* kScoreLabel = N_("Punkte bisher : ");

// The printer in the message row.
inline constexpr const char* kPrinterIsOn = N_("Drucker ist eingeschaltet.");
inline constexpr const char* kPrinterEchoOn = N_("Druckerausgabe ist aktiviert.");
inline constexpr const char* kPrinterSearching = N_("Drucker wird gesucht ...");
inline constexpr const char* kPrinterSwitchedOff = N_("Drucker abgeschaltet: %1$s");
inline constexpr const char* kPrinterNotReady = units::kPrinterNotReadyNotice;

// The commit in the message row.
inline constexpr const char* kNoCall = N_("Kein Rufzeichen eingegeben: nichts geloggt.");
inline constexpr const char* kNotLogged = N_("nicht geloggt: %1$s");
inline constexpr const char* kLogCut =
    N_("nicht geloggt: Logdatei geändert, Kontakte darin: %1$d statt %2$d.");
inline constexpr const char* kLogEndsInLine =
    N_("nicht geloggt: Logdatei geändert, sie endet mitten in einer Zeile.");
inline constexpr const char* kLogHeldElsewhere =
    N_("Logdatei ersetzt und in einem anderen Logger offen: nichts geloggt.");
inline constexpr const char* kLoggedStationBehind = N_("geloggt; Stationsdatei noch nicht: %1$s");
inline constexpr const char* kStationCaughtUp = N_("Stationsdatei nachgeholt.");
// After the end: the station file could not be caught up.
inline constexpr const char* kStationLeftBehind = N_(
    "%1$s. Jeder Kontakt steht in der Logdatei; der nächste Start schreibt die Stationsdatei nach ihr neu.");

// An item in the message row.
inline constexpr const char* kNotALocator =
    N_("Kein Locator »%1$s«: %2$d. Zeichen muss %3$s sein. Rufzeichen: C:%1$s");
inline constexpr const char* kFarLocator = N_("»%1$s« als Locator genommen. Als Rufzeichen eingeben: C:%1$s");
inline constexpr const char* kTypedLocatorOnBand =
    N_("Locator %1$s eingegeben, auf %2$s %3$s: F2 noch einmal ersetzt ihn");
inline constexpr const char* kTypedLocatorEarlier =
    N_("Locator %1$s eingegeben, früher %2$s: F2 noch einmal ersetzt ihn");

// Files read beside the contest, in the message row.
inline constexpr const char* kFaultMissing = N_("nicht gefunden");
inline constexpr const char* kFaultFolder = N_("ein Ordner");
inline constexpr const char* kFaultNotAFile = N_("keine gewöhnliche Datei");
inline constexpr const char* kFaultUnreadable = N_("nicht lesbar");
inline constexpr const char* kFaultNoStationFile = N_("ohne .dat");
inline constexpr const char* kFaultTooLarge = N_("größer als %1$d MB");
inline constexpr const char* kCallFileLeftOut = N_("Rufzeichenliste ausgelassen (%1$s): %2$s");
inline constexpr const char* kEarlierLeftOut = N_("Frühere Kontests ausgelassen: %1$s");

// The operating position, 29 columns a row.
inline constexpr const char* kAntennaLabel = N_("Antenne: ");
inline constexpr const char* kAntennaOff = N_("aus");
inline constexpr const char* kAntennaTarget = N_("  Ziel ");
inline constexpr const char* kLastHourLabel = N_("60 Min : ");
inline constexpr const char* kLongestLabel = N_("Weitest: ");
inline constexpr const char* kEarlierLocator = N_("früher %1$s (%2$s, %3$dx)");
inline constexpr const char* kKeyTakeLocator = N_(" = Locator übernehmen");
inline constexpr const char* kKeyTurnAntenna = N_(" = Antenne drehen");
inline constexpr const char* kRotatorOff = N_("Rotor abgeschaltet: %1$s");
inline constexpr const char* kRotatorBack = N_("Rotor wieder verbunden");

// The rig: its row's value while it is off, and the message row.
inline constexpr const char* kRigOff = N_("aus");
inline constexpr const char* kRigStopped = N_("Rig abgeschaltet: %1$s");
inline constexpr const char* kRigBack = N_("Rig wieder verbunden");
// The band the rig is on ("432 MHz", "1,3 GHz") and the contest's.
inline constexpr const char* kRigOutsideBand = N_("Rig auf %1$s, der Kontest ist %2$s");

// The station of several bands: the panel and the message row.
inline constexpr const char* kAskQsy = N_("QSY fragen");
// The heading's words stand over their columns.
inline constexpr const char* kStationHeading = N_(" Band   QSO  Punkte    60 Min");
inline constexpr const char* kStationTotal = N_("Summe");
inline constexpr const char* kContestsOnOneBand = N_("Station: %1$d Kontests auf Band %2$s: %3$s");
inline constexpr const char* kContestWithoutBand = N_("Station: Kontest %1$s ohne Band (band = in %1$s.ini)");
inline constexpr const char* kStationFailed = N_("Station: %1$s");
inline constexpr const char* kBandLogNote = N_("Band %1$s (%2$s): %3$s");
inline constexpr const char* kBandLogReplaced = N_("ersetzt oder gekürzt, neu gelesen");
inline constexpr const char* kBandLogNoRecord = N_("Zeilen ohne QSO übergangen");
inline constexpr const char* kBandLogHalfWritten = N_("letzte Zeile unvollständig, bis davor gelesen");
inline constexpr const char* kPollNotUnderstood =
    N_("%1$s nicht verstanden: »%2$s« (Sekunden von 1 bis %3$d)");

// The command line and the end, on the terminal after the program.
inline constexpr const char* kHelp =
    N_("Der Kontest-Logger für VHF/UHF-Entfernungskontests im Terminal (80×25): jede\n"
       "Verbindung zählt die Entfernung in km, Doppel-QSOs werden erkannt, jedes\n"
       "QSO ist mit F1 sofort auf der Platte.\n"
       "NAME ist der Kontest: die Dateien NAME.dat und NAME.log im aktuellen Ordner\n"
       "(oder mit Ordner, kontest/juni); ohne NAME wird er erfragt.\n"
       "\n"
       "Tasten: Enter oder Esc beendet einen Eintrag, F1 speichert das QSO, F2 übernimmt\n"
       "den Locator aus früheren Kontests, F5 schaltet das Drucker-Echo, F7 dreht die\n"
       "Antenne, Alt+F10 (oder Esc, dann F10) beendet das Programm.\n"
       "Einstellungen: NO_COLOR, COLORTERM und TARVIK_PRINTER, TARVIK_PRINTER_STATUS,\n"
       "TARVIK_SOUND, TARVIK_ROTATOR, TARVIK_RIG, TARVIK_HISTORY, TARVIK_CALLS,\n"
       "TARVIK_STATION_POLL, diese auch in ~/.config/tarvik/tarvik.conf oder\n"
       "/etc/tarvik.conf.\n");
inline constexpr const char* kHelpOptions =
    N_("  --           was folgt, ist keine Option (ein NAME, der mit - beginnt)\n");

// A message for the screen in the operator's language, CP437; one with
// arguments (CP437 texts or numbers) is units::msgCp437.
inline std::string screenText(const char* german) { return units::utf8ToCp437(units::tr(german)); }

// The messages with a count, for the screen (CP437).
inline std::string capacityLine(long entries) {
  return units::utf8ToCp437(units::msgn("   Es ist %1$d Logeintrag möglich...",
                                        "   Es sind %1$d Logeinträge möglich...",
                                        static_cast<unsigned long>(entries)));
}
inline std::string adoptedContacts(int contacts) {
  return units::utf8ToCp437(units::msgn("   %1$d Kontakt aus der Logdatei übernommen.",
                                        "   %1$d Kontakte aus der Logdatei übernommen.",
                                        static_cast<unsigned long>(contacts)));
}
inline std::string missingContacts(int missing, long next) {
  return units::utf8ToCp437(
      units::msgn("   Achtung: %1$d Kontakt fehlt in der Logdatei, weiter mit Nr. %2$d.",
                  "   Achtung: %1$d Kontakte fehlen in der Logdatei, weiter mit Nr. %2$d.",
                  static_cast<unsigned long>(missing), next));
}
inline std::string countedContacts(int counted, int records) {
  return units::utf8ToCp437(
      units::msgn("   Die Stationsdatei zählt %1$d Kontakt, die Logdatei enthält nur %2$d.",
                  "   Die Stationsdatei zählt %1$d Kontakte, die Logdatei enthält nur %2$d.",
                  static_cast<unsigned long>(counted), records));
}
inline std::string logFull(long capacity) {
  return units::utf8ToCp437(units::msgn("Das Log ist voll: %1$d Kontakt, kein weiterer möglich.",
                                        "Das Log ist voll: %1$d Kontakte, kein weiterer möglich.",
                                        static_cast<unsigned long>(capacity)));
}
// The log read anew at a commit: replaced by another file or changed in
// place, with the contacts it holds now and before.
inline std::string logReadAgain(bool replaced, int records, int before) {
  const auto n = static_cast<unsigned long>(records);
  std::string text;
  if (replaced && records == before)
    text = units::msgn("Logdatei ersetzt und neu gelesen: %1$d Kontakt wie bisher.",
                       "Logdatei ersetzt und neu gelesen: %1$d Kontakte wie bisher.", n);
  else if (replaced)
    text = units::msgn("Logdatei ersetzt und neu gelesen: %1$d Kontakt statt %2$d.",
                       "Logdatei ersetzt und neu gelesen: %1$d Kontakte statt %2$d.", n, before);
  else if (records == before)
    text = units::msgn("Logdatei geändert und neu gelesen: %1$d Kontakt wie bisher.",
                       "Logdatei geändert und neu gelesen: %1$d Kontakte wie bisher.", n);
  else
    text = units::msgn("Logdatei geändert und neu gelesen: %1$d Kontakt statt %2$d.",
                       "Logdatei geändert und neu gelesen: %1$d Kontakte statt %2$d.", n, before);
  return units::utf8ToCp437(text);
}
// The contacts and points of the last 60 minutes in the operating position.
inline std::string lastHourFigures(int contacts, long points) {
  return units::utf8ToCp437(
      units::msgn("%1$d QSO, %2$d Pkt", "%1$d QSO, %2$d Pkt", static_cast<unsigned long>(contacts), points));
}
// The earlier logs named in `shown` and how many more were left out (CP437).
inline std::string moreLeftOut(std::string_view shown, std::size_t more) {
  return units::utf8ToCp437(
      units::msgn("%2$s und %1$d weiteres", "%2$s und %1$d weitere", more, units::cp437ToUtf8(shown)));
}
}  // namespace logger
