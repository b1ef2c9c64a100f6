// Every text the exporter prints, writes to the terminal or puts into the
// header template, as whole messages in German (the source language, UTF-8),
// looked up in the operator's language where they are used (units::tr,
// units::msg). A message with a count is a function here, so that its two
// forms stand together. The contents of the EDI, ADIF and contest files are
// data, never messages.
#pragma once

#include <cstdio>
#include <string>

#include "units/text/messages.h"

namespace exporter {

// A text of the files in quotes.
inline constexpr const char* kQuoted = N_("»%1$s«");
// "SSB, CW oder ATV": the last of a list.
inline constexpr const char* kListOr = N_("%1$s oder %2$s");

// The run and its summary.
inline constexpr const char* kCheckTitle = N_("Prüfung vor dem Einsenden: %1$s");
inline constexpr const char* kNoPeriod =
    N_("Ohne Kontest-Zeitraum (--period): nicht geprüft, ob die QSOs in ihm liegen.");
inline constexpr const char* kNoFindings = N_("Keine Befunde.");
inline constexpr const char* kHeaderFinding = N_("Kopf: %1$s");
inline constexpr const char* kMapFinding = N_("Karte: %1$s");
inline constexpr const char* kSquaresAndCountries = N_("Großfelder: %1$d, Länder: %2$d");
inline constexpr const char* kSquaresCountriesLongest =
    N_("Großfelder: %1$d, Länder: %2$d, weitestes QSO: %3$s %4$s %5$d km");
inline constexpr const char* kWritten = N_("Geschrieben: %1$s");
inline constexpr const char* kStationRow = N_("%1$s QSOs %2$s Punkte");
inline constexpr const char* kNoBand = N_("ohne Band");
inline constexpr const char* kStationTotal = N_("zusammen");
inline constexpr const char* kTwoContestsOnABand =
    N_("Zwei Kontests der Station auf %1$s: %2$s und ein früherer");

inline std::string findingsCount(std::size_t count) {
  return units::msgn("%1$d Befund.", "%1$d Befunde.", count);
}

// The claim by the contest's rules (count, rules, points), the total where it
// differs, and the logger's and the evaluator's counts.
inline std::string claimLine(long contacts, const std::string& rules, long long points, long loggerContacts,
                             long long loggerPoints, long long allPoints) {
  return units::msgn(
      "Gewertet nach »%2$s«: %1$d QSOs mit %3$d Punkten (nach der Regel des Loggers %4$d QSOs "
      "mit %5$d Punkten, ohne Doppelte; der Auswerter zählt %6$d)",
      "Gewertet nach »%2$s«: %1$d QSOs mit %3$d Punkten (nach der Regel des Loggers %4$d QSOs "
      "mit %5$d Punkten, ohne Doppelte; der Auswerter zählt %6$d)",
      static_cast<unsigned long>(contacts), rules, points, loggerContacts, loggerPoints, allPoints);
}
inline std::string claimLineWithTotal(long contacts, const std::string& rules, long long points,
                                      long long total, long loggerContacts, long long loggerPoints,
                                      long long allPoints) {
  return units::msgn(
      "Gewertet nach »%2$s«: %1$d QSOs mit %3$d Punkten, Gesamt %4$d (nach der Regel des "
      "Loggers %5$d QSOs mit %6$d Punkten, ohne Doppelte; der Auswerter zählt %7$d)",
      "Gewertet nach »%2$s«: %1$d QSOs mit %3$d Punkten, Gesamt %4$d (nach der Regel des "
      "Loggers %5$d QSOs mit %6$d Punkten, ohne Doppelte; der Auswerter zählt %7$d)",
      static_cast<unsigned long>(contacts), rules, points, total, loggerContacts, loggerPoints, allPoints);
}

inline std::string stationTitle(std::size_t contests) {
  return units::msgn("Station: %1$d Kontests", "Station: %1$d Kontests", contests);
}

// The header file the run takes.
inline constexpr const char* kNoHeaderNoHome =
    N_("Keine Kopfdatei: weder XDG_CONFIG_HOME noch HOME ist gesetzt (--header nennt eine).");
inline constexpr const char* kHeaderTemplateWritten =
    N_("Keine Kopfdatei: Vorlage %1$s geschrieben, bitte darin %2$s ausfüllen.");
inline constexpr const char* kHeaderTemplateFailed =
    N_("Keine Kopfdatei, und die Vorlage ließ sich nicht schreiben: %1$s");
inline constexpr const char* kHeaderNoBand =
    N_("Kopfdatei: PBand »%1$s« ist kein Band, nicht übernommen: z. B. 144, 432, 1296 oder 2m, 70cm, 23cm");

// An output that is refused before anything is written: the file, and its
// temporary file beside it.
inline constexpr const char* kEdiReadOnly =
    N_("Die EDI-Datei »%1$s« ist schreibgeschützt und bleibt, wie sie ist (erst »chmod u+w« erlaubt das "
       "Ersetzen)");
inline constexpr const char* kAdifReadOnly =
    N_("Die ADIF-Datei »%1$s« ist schreibgeschützt und bleibt, wie sie ist (erst »chmod u+w« erlaubt das "
       "Ersetzen)");
inline constexpr const char* kMapReadOnly = N_(
    "Die Karte »%1$s« ist schreibgeschützt und bleibt, wie sie ist (erst »chmod u+w« erlaubt das Ersetzen)");

// How a finding names a record: by its sent serial number, else by its line.
inline constexpr const char* kContactBySerial = N_("QSO %1$s %2$s");
inline constexpr const char* kContactBySerialNoCall = N_("QSO %1$s ohne Rufzeichen");
inline constexpr const char* kContactByLine = N_("Logzeile %1$d %2$s");
inline constexpr const char* kContactByLineNoCall = N_("Logzeile %1$d ohne Rufzeichen");
inline constexpr const char* kMissingNumber = N_("Nummer %1$s");

// Day and time as the operator reads them (day, month, year, hour, minute,
// each with its leading zeros).
inline constexpr const char* kDay = N_("%1$s.%2$s.%3$s");
inline constexpr const char* kDayAndTime = N_("%1$s.%2$s.%3$s %4$s:%5$s");

// A number with leading zeros to `width` digits, as these take them.
inline std::string zeroPadded(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// The check's findings of a record.
inline constexpr const char* kSerialTwice = N_("laufende Nummer %1$s kommt mehrfach vor");
inline constexpr const char* kSerialMissing = N_("fehlt im Log");
inline constexpr const char* kEmptyLine = N_("leere Zeile, keine QSO, nicht in EDI- und ADIF-Datei");
inline constexpr const char* kNoCall = N_("kein Rufzeichen, nicht in EDI- und ADIF-Datei");
inline constexpr const char* kNotACall =
    N_("%1$s hat nicht die Form eines Rufzeichens, nicht in EDI- und ADIF-Datei");
inline constexpr const char* kNoSuchTime = N_("Uhrzeit %1$s gibt es nicht, nicht in EDI- und ADIF-Datei");
inline constexpr const char* kNoSuchDate = N_("Datum %1$s gibt es nicht, nicht in EDI- und ADIF-Datei");
inline constexpr const char* kUnreadableTime =
    N_("Datum oder Uhrzeit nicht lesbar, nicht in EDI- und ADIF-Datei");
inline constexpr const char* kOutsidePeriod =
    N_("außerhalb des Kontest-Zeitraums %1$s bis %2$s UT: nicht gewertet, nicht in der EDI-Datei");
inline constexpr const char* kOwnCall = N_("das eigene Rufzeichen im Log");
inline constexpr const char* kSentNoReport = N_("gesendeter Rapport %1$s ist kein Rapport mit Nummer");
inline constexpr const char* kSentFiveDigits = N_(
    "gesendete laufende Nummer %1$s hat mehr als vier Ziffern: so geschrieben, nimmt der Auswerte-Robot die "
    "EDI-Datei nicht an");
inline constexpr const char* kReceivedNoReport =
    N_("empfangener Rapport %1$s ist kein Rapport mit Nummer: nicht gewertet, 0 Punkte");
inline constexpr const char* kReceivedEitherWay =
    N_("empfangener Rapport %1$s ist auf zwei Arten zu teilen: geschrieben als %2$s und %3$s");
inline constexpr const char* kSentRsReceivedRst =
    N_("gesendeter Rapport %1$s ist RS, empfangener %2$s RST: Betriebsarten gemischt?");
inline constexpr const char* kSentRstReceivedRs =
    N_("gesendeter Rapport %1$s ist RST, empfangener %2$s RS: Betriebsarten gemischt?");
inline constexpr const char* kNoLocator = N_("kein Locator, unvollständig");
inline constexpr const char* kNoLocatorZero = N_("kein Locator, unvollständig: 0 Punkte statt %1$s");
inline constexpr const char* kNotALocator = N_("Locator %1$s ist kein Locator, unvollständig");
inline constexpr const char* kNotALocatorZero =
    N_("Locator %1$s ist kein Locator, unvollständig: 0 Punkte statt %2$s");
inline constexpr const char* kRepeatedLine =
    N_("dieselbe Zeile wie %1$s: als doppelt mit 0 Punkten geschrieben");
inline constexpr const char* kUnmarkedDuplicate =
    N_("doppelt zu %1$s, im Log nicht markiert: als doppelt mit 0 Punkten geschrieben");
inline constexpr const char* kMarkedFirst =
    N_("im Log als doppelt markiert, ist aber das erste QSO dieser Station: gewertet mit %1$d Punkten");
inline constexpr const char* kPointsDiffer = N_("Punkte im Log %1$s, nach der Regel des Loggers %2$d");
inline constexpr const char* kNoPointsLogged = N_("Punkte im Log keine, nach der Regel des Loggers %1$d");
inline constexpr const char* kTimeBackwards = N_("Zeit läuft rückwärts");
inline constexpr const char* kOutsideDays = N_("Datum außerhalb des ersten und letzten Tages");
inline constexpr const char* kOwnSquareOnePoint = N_("QSO im eigenen Großfeld mit 1 Punkt gewertet");
// The frequency the rig gave (MHz) and the contest's band.
inline constexpr const char* kOutsideBand = N_("Frequenz %1$s MHz außerhalb des Kontest-Bands %2$s");

// The check's findings of the header.
inline constexpr const char* kNoContacts = N_("Das Log enthält keine QSO: EDI- und ADIF-Datei ohne QSOs");
inline constexpr const char* kLocatorChanged =
    N_("Die Punkte von %1$d QSOs passen nicht zum eigenen Locator %2$s (nach dem Kontest geändert?): "
       "geschrieben "
       "die aus ihm gerechneten");
inline constexpr const char* kNoOwnCall = N_("PCall ist leer: kein eigenes Rufzeichen in der Stationsdatei");
inline constexpr const char* kNoAsciiForm =
    N_("%1$s %2$s: ohne Entsprechung in 7-Bit-ASCII, weggelassen: %3$s");
inline constexpr const char* kOwnLocatorShort =
    N_("PWWLo: der eigene Locator %1$s ist kein sechsstelliger Locator");
inline constexpr const char* kNoTName =
    N_("TName ist leer: ohne Kontest-Namen nimmt der Auswerte-Robot das Log nicht an (--contest-name)");
inline constexpr const char* kNoPBand = N_(
    "PBand ist leer: ohne Band nimmt der Auswerte-Robot die EDI-Datei nicht an, und die ADIF-Datei hat kein "
    "BAND (--band oder PBand in der Kopfdatei)");
inline constexpr const char* kNoRName = N_(
    "RName ist leer: ohne Namen des Verantwortlichen nimmt der Auswerte-Robot das Log nicht an (Kopfdatei)");

// The header file's notes.
inline constexpr const char* kHeaderLine = N_("Kopfdatei, Zeile %1$d: %2$s");
inline constexpr const char* kValueNoAscii = N_("%1$s: ohne Entsprechung in 7-Bit-ASCII, weggelassen: %2$s");
inline constexpr const char* kPowerNoWatts =
    N_("SPowe »%1$s« ist keine eindeutige Zahl von Watt (z. B. 750): so übernommen, ohne TX_PWR in der "
       "ADIF-Datei");
inline constexpr const char* kPowerUnitDropped =
    N_("SPowe »%1$s«: geschrieben %2$s, die Zahl der Watt ohne die Einheit »%3$s«");
inline constexpr const char* kNoEquals = N_("ohne »=«, nicht übernommen");
inline constexpr const char* kComputedKey = N_("%1$s wird aus den Kontest-Dateien berechnet");
inline constexpr const char* kUnknownKey = N_("»%1$s« ist keine Kopfzeile der EDI-Datei");
inline constexpr const char* kHeaderEncoding =
    N_("Kopfdatei in %1$s gelesen, nicht in UTF-8 (bitte als UTF-8 speichern)");

// The header template's comments: its head, each line's meaning, the remarks.
inline constexpr const char* kTemplateHead =
    N_("# Kopfzeilen der EDI-Datei (REG1TEST), einmal je Station ausgefüllt und\n"
       "# für jeden Kontest verwendet. Form: Schlüssel=Wert; # beginnt einen Kommentar.\n"
       "# Name und Band des Kontests gibt man besser als Option: --contest-name, --band.\n");
inline constexpr const char* kTemplateRemarks = N_("Zeilen unter [Remarks], je eine Zeile Remarks=Text");
inline constexpr const char* kMeaningTName = N_("Name des Kontests");
inline constexpr const char* kMeaningPExch = N_("gesendeter Austausch, wenn der Kontest einen verlangt");
inline constexpr const char* kMeaningPAdr1 = N_("Standort, Zeile 1");
inline constexpr const char* kMeaningPAdr2 = N_("Standort, Zeile 2");
inline constexpr const char* kMeaningPSect = N_("Sektion; leer: die Gruppe aus der Stationsdatei");
inline constexpr const char* kMeaningPBand = N_("Band, z. B. 144 MHz");
inline constexpr const char* kMeaningPClub = N_("Club oder Ortsverband");
inline constexpr const char* kMeaningRName = N_("Name des Verantwortlichen");
inline constexpr const char* kMeaningRCall = N_("Rufzeichen des Verantwortlichen");
inline constexpr const char* kMeaningRAdr1 = N_("Anschrift, Zeile 1");
inline constexpr const char* kMeaningRAdr2 = N_("Anschrift, Zeile 2");
inline constexpr const char* kMeaningRPoCo = N_("Postleitzahl");
inline constexpr const char* kMeaningRCity = N_("Ort");
inline constexpr const char* kMeaningRCoun = N_("Land");
inline constexpr const char* kMeaningRPhon = N_("Telefon");
inline constexpr const char* kMeaningRHBBS = N_("E-Mail-Adresse");
inline constexpr const char* kMeaningMOpe1 = N_("Operatoren, durch ; getrennt");
inline constexpr const char* kMeaningMOpe2 = N_("weitere Operatoren");
inline constexpr const char* kMeaningSTXEq = N_("Sender");
inline constexpr const char* kMeaningSPowe = N_("Sendeleistung in Watt, nur die Zahl (z. B. 750)");
inline constexpr const char* kMeaningSRXEq = N_("Empfänger");
inline constexpr const char* kMeaningSAnte = N_("Antenne");
inline constexpr const char* kMeaningSAntH = N_("Antennenhöhe über Grund;über NN in Metern");

// A wrong command line.
inline constexpr const char* kUnknownBand =
    N_("Unbekanntes Band »%1$s«: z. B. 144, 432, 1296 oder 2m, 70cm, 23cm");
inline constexpr const char* kUnknownMode = N_("Unbekannte Betriebsart »%1$s«: %2$s");
inline constexpr const char* kBadUtcOffset =
    N_("Die Zeitdifferenz »%1$s« ist keine ganze Stundenzahl von -24 bis 24");
inline constexpr const char* kUnknownRules = N_("Unbekannte Regel »%1$s«: %2$s");
inline constexpr const char* kBadBonus = N_("Der Bonus »%1$s« ist keine ganze Zahl von 0 bis 1000000");
inline constexpr const char* kNotASwitch = N_("»%1$s« ist weder ja noch nein");
inline constexpr const char* kBadPeriod =
    N_("Der Zeitraum »%1$s« ist keiner: Beginn/Ende in UT, z. B. 2025-07-05T14:00/2025-07-06T14:00");
inline constexpr const char* kNeedsValue = N_("Die Option »%1$s« braucht einen Wert");
inline constexpr const char* kUnknownOption = N_("Unbekannte Option »%1$s«");
inline constexpr const char* kNoName =
    N_("Der Name der Kontest-Dateien fehlt (NAME für NAME.dat und NAME.log)");
// The suite's usage line (its English stands with the command line's, in units.po).
inline constexpr const char* kUsage = N_("Aufruf: %1$s %2$s");
inline constexpr const char* kOutputFailed = N_("Die Ausgabe ließ sich nicht schreiben.");

// The contest file's notes.
inline constexpr const char* kContestFileLine = N_("%1$s, Zeile %2$d: %3$s");
inline constexpr const char* kNotAContestValue = N_("»%1$s« ist kein Wert des Kontests, nicht übernommen");
inline constexpr const char* kValueNotTaken = N_("%1$s, nicht übernommen");

// --help: what the program does, and each option's value and lines (the first
// of at most 52 columns, the further ones of at most 57).
inline constexpr const char* kHelpText =
    N_("Prüft den Kontest NAME (NAME.dat, NAME.log, auch mit Ordner, dazu laender.dat)\n"
       "vor dem Einsenden und schreibt NAME.edi (REG1TEST, für den Kontest-Manager)\n"
       "und NAME.adi (ADIF 3.1.4, für Logbuch und QSL-Dienste) neben die Dateien,\n"
       "dazu die Karte der QSOs NAME.svg (öffnet im Web-Browser, eine Seite A4).\n"
       "Die Kopfzeilen der Station kommen aus $XDG_CONFIG_HOME/tarvik/edi-header\n"
       "(sonst ~/.config/tarvik/edi-header); fehlt sie, wird eine Vorlage geschrieben.\n"
       "Status: 0 fertig (auch mit Befunden), 1 Fehler, 2 falscher Aufruf,\n"
       "3 Befunde mit --strict. Mehrere Namen (die Kontests einer Station, ein Band\n"
       "je Kontest): jeder für sich, dann die Station zusammen.\n");
inline constexpr const char* kValueBand = N_("BAND");
inline constexpr const char* kValueName = N_("NAME");
inline constexpr const char* kValueId = N_("ID");
inline constexpr const char* kValuePeriod = N_("BEGINN/ENDE");
inline constexpr const char* kValueRules = N_("REGEL");
inline constexpr const char* kValuePoints = N_("PUNKTE");
inline constexpr const char* kValueSection = N_("SEKTION");
inline constexpr const char* kValueMode = N_("ART");
inline constexpr const char* kValueHours = N_("STUNDEN");
inline constexpr const char* kValuePattern = N_("MUSTER");
inline constexpr const char* kValueFile = N_("DATEI");
inline constexpr const char* kHelpBand =
    N_("Band in MHz (50, 70, 144, 432, 1296, 2320, 3400,\n"
       "5760, 10368 und höher) oder als Name (2m, 70cm, 23cm ...)");
inline constexpr const char* kHelpContestName = N_("Name des Kontests (TName der EDI-Datei)");
inline constexpr const char* kHelpContestId = N_("CONTEST_ID der ADIF-Datei");
inline constexpr const char* kHelpPeriod =
    N_("Kontest-Zeitraum in UT,\n"
       "z. B. 2025-07-05T14:00/2025-07-06T14:00; QSOs außerhalb\n"
       "werden genannt und nicht gewertet");
inline constexpr const char* kHelpRules =
    N_("Wertung: r1 (Region-1-Robots, Vorgabe) oder logger\n"
       "(die Punkte des Loggers)");
inline constexpr const char* kHelpSquareBonus = N_("Bonus je neuem Großfeld");
inline constexpr const char* kHelpCountryBonus = N_("Bonus je neuem Land");
inline constexpr const char* kHelpSquareMultiplier = N_("QSO-Punkte mal Zahl der Großfelder");
inline constexpr const char* kHelpCountryMultiplier = N_("QSO-Punkte mal Zahl der Länder");
inline constexpr const char* kHelpSection = N_("Sektion (PSect der EDI-Datei) statt der\nWertungsgruppe");
inline constexpr const char* kHelpMode =
    N_("Betriebsart, wenn die Rapporte sie nicht zeigen:\n"
       "SSB, CW, SSB/CW, CW/SSB, AM, FM, RTTY, SSTV, ATV");
inline constexpr const char* kHelpUtcOffset = N_("Log in Ortszeit geführt: so viele Stunden abziehen");
inline constexpr const char* kHelpEdiName =
    N_("Name der EDI-Datei: NAME, CALL und BAND ersetzt,\n"
       "z. B. CALL_BAND gibt DL0ABC_144.edi (Vorgabe NAME)");
inline constexpr const char* kHelpStation = N_("dazu die anderen Kontests der Station (NAME.ini)");
inline constexpr const char* kHelpSave = N_("die Werte des Kontests in NAME.ini schreiben");
inline constexpr const char* kHelpHeader = N_("diese Kopfdatei statt der im Konfigurationsordner");
inline constexpr const char* kHelpStrict = N_("Befunde der Prüfung ergeben Status 3");
inline constexpr const char* kHelpNoMap = N_("keine Karte NAME.svg schreiben");

}  // namespace exporter
