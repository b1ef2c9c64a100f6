// The messages of contest/, in German (UTF-8) as the catalogue's source; each
// is looked up where it is shown. The errors are CP437 as FatalError carries
// them: their files and names are CP437 arguments.
#pragma once

#include "units/text/messages.h"

namespace contest {

// Starting and resuming a contest.
inline constexpr const char* kContestNameTooLong =
    N_("Der Name »%1$s« ist zu lang: ein Kontestname hat höchstens %2$d Zeichen, den Ordner mitgezählt.");
inline constexpr const char* kContestOpenElsewhere =
    N_("Der Kontest »%1$s« ist bereits in einem anderen Logger geöffnet.");
inline constexpr const char* kLogTooLong =
    N_("Die Logdatei »%1$s« enthält %2$d Kontakte, möglich sind höchstens %3$d.");
inline constexpr const char* kCountNotLowered = N_(
    "Start beendet: die Stationsdatei »%1$s« zählt %2$d Kontakte, die Logdatei enthält %3$d; beide Dateien "
    "sind unverändert.");

// A station file's count or score that no contest can have.
inline constexpr const char* kStationCountInvalid =
    N_("Die Stationsdatei »%1$s« nennt %2$d Kontakte, das ist keine gültige Anzahl.");
inline constexpr const char* kStationCountTooLarge =
    N_("Die Stationsdatei »%1$s« nennt %2$d Kontakte, möglich sind höchstens %3$d.");
inline constexpr const char* kLogStationCountInvalid =
    N_("Die Stationsdatei zur Logdatei »%1$s« nennt %2$d Kontakte, das ist keine gültige Anzahl.");
inline constexpr const char* kLogStationCountTooLarge =
    N_("Die Stationsdatei zur Logdatei »%1$s« nennt %2$d Kontakte, möglich sind höchstens %3$d.");
inline constexpr const char* kStationScoreTooLarge =
    N_("Die Stationsdatei »%1$s« nennt %2$d Punkte, möglich sind höchstens %3$d.");

// Where a country file is to be had: the installed data folder (UTF-8).
inline constexpr const char* kWhereCountryFilesAre = N_(
    "Eine laender.dat liegt den Quellen bei (data/laender.dat) und wird mitinstalliert (%1$s/laender.dat): "
    "eine davon in den aktuellen Ordner kopieren.");

// A contest file's line that is not taken (UTF-8): the file's name and the line's number.
inline constexpr const char* kContestFileLineWithoutKey =
    N_("%1$s, Zeile %2$d: keine Zeile »Schlüssel = Wert«, nicht übernommen");

// The rule sets, as --help describes them.
inline constexpr const char* kLoggerRulesDescription =
    N_("die Punkte des Loggers: km auf der Kugel von 6368 km, gerundet; 1 im eigenen Kleinfeld");
inline constexpr const char* kRegion1RulesDescription =
    N_("die Region-1-Regel der Auswerte-Robots: 111,2 km je Grad zwischen den Feldmitten, abgeschnitten, "
       "plus 1");

}  // namespace contest
