// The EDI file of the REG1TEST definition, version 1: "[REG1TEST;1]", every
// header line in the definition's order (also when empty), "[Remarks]",
// "[QSORecords;N]", one record of 15 fields per contact and "[END;...]", in
// 7-bit ASCII with CR LF after every line.
#pragma once

#include <string>
#include <vector>

#include "exporter/export_log.h"
#include "exporter/header_file.h"
#include "exporter/modes.h"
#include "exporter/text_pieces.h"

namespace exporter {

// The header values the contest files give (TDate, PCall, PWWLo and the
// claimed totals), over the given ones (header file and options); PSect the
// scoring group where none is given.
HeaderValues ediHeader(const ExportLog& log, const HeaderValues& given);

// One QSO record, without its line end.
void appendEdiRecord(std::string& out, const ExportRecord& record, std::optional<ModeCode> mode);

// The whole file, in pieces.
TextPieces ediPieces(const ExportLog& log, const HeaderValues& given, std::optional<ModeCode> mode,
                     const std::vector<std::string>& remarks = {});

}  // namespace exporter
