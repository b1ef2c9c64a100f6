// Every text of the contest map, as whole messages in German (the source
// language, UTF-8), looked up in the operator's language where they are
// drawn: the title block, its legend and the map's findings. Names from the
// files (calls, locators, countries) are data, never messages.
#pragma once

#include "units/text/messages.h"

namespace exporter {

// The page's title (call, locator).
inline constexpr const char* kMapTitle = N_("Karte %1$s %2$s");

// The title block: the station, its figures and the countries.
inline constexpr const char* kStationLine = N_("Locator %1$s, Wertungsgruppe %2$s");
inline constexpr const char* kStationLineNoLocator = N_("ohne Locator, Wertungsgruppe %1$s");
inline constexpr const char* kFigureContacts = N_("QSOs");
inline constexpr const char* kFigurePoints = N_("Punkte");
inline constexpr const char* kFigureSquares = N_("Großfelder");
inline constexpr const char* kFigureCountries = N_("Länder");
inline constexpr const char* kLongestContact = N_("Weitestes QSO");
inline constexpr const char* kFirstContactsOnly = N_("In der Karte: die ersten %1$s QSOs");
inline constexpr const char* kCountriesWorked = N_("Erreichte Länder:");

// The legend.
inline constexpr const char* kDistanceLegend = N_("Entfernung der QSOs");
inline constexpr const char* kBelowKm = N_("unter %1$s km");
inline constexpr const char* kFromKm = N_("ab %1$s km");
inline constexpr const char* kSquareLegend = N_("QSOs im Großfeld");
inline constexpr const char* kFromContacts = N_("ab %1$s");
inline constexpr const char* kOwnPosition = N_("eigener Standort");
inline constexpr const char* kProjectionAround = N_("Abstandstreue Azimutalprojektion um %1$s:");
inline constexpr const char* kProjectionAroundPartners =
    N_("Abstandstreue Azimutalprojektion um die QSO-Partner:");
inline constexpr const char* kProjectionTrue = N_("Entfernung und Richtung vom Standort sind maßstäblich,");
inline constexpr const char* kProjectionLines = N_("jedes QSO ist eine Gerade (der Großkreis); Ringe in km.");
inline constexpr const char* kMapSource = N_("Küsten und Grenzen: Natural Earth 1:50m (gemeinfrei)");

// The map's findings: a contact by its serial number and call, and why.
inline constexpr const char* kMapContact = N_("Nr. %1$s %2$s");
inline constexpr const char* kContactNoLocator = N_("ohne Locator, fehlt in der Karte");
inline constexpr const char* kContactNotALocator =
    N_("Locator »%1$s« hat nicht die Form eines Locators, fehlt in der Karte");
inline constexpr const char* kContactBeyondFrame =
    N_("jenseits des Kartenrands, nur die Richtung gezeichnet");
inline constexpr const char* kOnlyDuplicates =
    N_("Im Log stehen nur doppelte QSOs: die Karte zeigt keine Verbindung");
inline constexpr const char* kNoOwnLocator = N_("Eigener Locator fehlt: die Karte zeigt keine Verbindung");
inline constexpr const char* kOwnNotALocator =
    N_("Eigener Locator »%1$s« hat nicht die Form eines Locators: die Karte zeigt keine Verbindung");

}  // namespace exporter
