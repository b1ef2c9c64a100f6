// A file written piece by piece: its head, its records and its tail, given
// out in pieces of about kPieceSize bytes, so that a file of a million
// records is never held whole (units::replaceFileAtomically takes the pieces).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exporter/export_log.h"

namespace exporter {

class TextPieces {
 public:
  using AppendRecord = std::function<void(std::string&, const ExportRecord&)>;
  static constexpr std::size_t kPieceSize = 1 << 20;

  // The records of a pass of their own over the log.
  TextPieces(std::string head, const ExportLog& log, AppendRecord append, std::string tail);
  // The records of a stream shared with the caller (the first pass, whose
  // totals the caller gathers from the same records).
  TextPieces(std::string head, std::shared_ptr<RecordStream> records, AppendRecord append, std::string tail);
  // A text made without a pass over the log (the map).
  explicit TextPieces(std::string text);

  using SeeRecord = std::function<void(const ExportRecord&)>;
  // `see` is also given every record of the pass, in log order, as the
  // pieces are made: a second use of the same pass.
  void alsoSee(SeeRecord see) { see_ = std::move(see); }

  // The records not yet given out, each only to `see` (after a failure to
  // write the pieces, so that `see` still gets the whole log).
  void drainRecords();

  // The next piece, valid until the next call; empty after the tail.
  std::string_view next();

  // All pieces joined: the whole text.
  std::string all();

 private:
  std::string head_, tail_, piece_;
  std::shared_ptr<RecordStream> records_;
  AppendRecord append_;
  SeeRecord see_;
  bool headDone_ = false, recordsDone_ = false, tailDone_ = false;
};

}  // namespace exporter
