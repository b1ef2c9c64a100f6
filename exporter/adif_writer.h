// The ADIF file of version 3.1.4 in its .adi form: a header line, ADIF_VER,
// PROGRAMID, PROGRAMVERSION, CREATED_TIMESTAMP and <EOH>, then one record per
// contact (duplicates too: they were real contacts) ended by <EOR>, each with
// the station's STATION_CALLSIGN (the call used on the air), MY_GRIDSQUARE
// and TX_PWR where they are known, OPERATOR (who logged the contact) only
// where one operator did, and BAND whenever the band is. A contact whose
// record has the rig's columns has its FREQ (MHz), MODE and BAND from them.
// Each field is <NAME:length>value with the value's exact length in bytes; a
// field without a value is left out. 7-bit ASCII, CR LF between records.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "exporter/bands.h"
#include "exporter/export_log.h"
#include "exporter/header_file.h"
#include "exporter/modes.h"
#include "exporter/text_pieces.h"

namespace exporter {

struct AdifSettings {
  std::optional<Band> band;
  std::optional<ModeCode> mode;
  std::string contestId;         // CONTEST_ID, ASCII; empty: left out
  std::string createdTimestamp;  // "YYYYMMDD HHMMSS", UTC
  std::string operatorCall;      // OPERATOR, ASCII; empty: left out
  std::string txPower;           // TX_PWR in watts, ASCII; empty: left out
};

// The header's values for the logbook: OPERATOR the one call of MOpe1 where
// it names one and MOpe2 none (a multi-operator entry cannot say who logged
// a contact), TX_PWR the number of watts of SPowe ("750 W", "0,5"); empty
// where the header gives none.
std::string soleOperator(std::string_view operators, std::string_view moreOperators);
std::string powerWatts(std::string_view power);

// One field, "<NAME:length>value" and a blank, appended; nothing for an
// empty value.
void appendAdifField(std::string& out, std::string_view name, std::string_view value);

// The whole file, in pieces: from a pass of its own over the log, or from
// `records`, a stream the caller shares.
TextPieces adifPieces(const ExportLog& log, const AdifSettings& settings,
                      std::shared_ptr<RecordStream> records = nullptr);

}  // namespace exporter
