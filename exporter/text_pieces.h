// A file written piece by piece: its head, its records and its tail, given
// out in pieces of about kPieceSize bytes, so that a file of a million
// records is never held whole (units::replaceFileAtomically takes the pieces).
//
// A file of the log's records is made on three threads or more: the
// caller's reads the log and does every file operation in its order (the
// pieces are written there), one or two make the records' text (the blocks
// in turn), one decides the records for the pass's other use (the totals, or
// the check). They read the lines of the log in blocks the caller's thread
// hands out, and each splits them itself.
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

  // What a record's text takes: its split alone (the ADIF file), or the
  // decisions of the records before it too (duplicates, points, first
  // contacts: the EDI file).
  enum class Needs { Split, Decisions };

  // The records of a pass of their own over the log.
  TextPieces(std::string head, const ExportLog& log, AppendRecord append, std::string tail,
             Needs needs = Needs::Decisions);
  // The records of a stream shared with the caller (the first pass, whose
  // totals the caller gathers from the same records).
  TextPieces(std::string head, std::shared_ptr<RecordStream> records, AppendRecord append, std::string tail,
             Needs needs = Needs::Decisions);
  // A text made without a pass over the log (the map).
  explicit TextPieces(std::string text);
  ~TextPieces();
  TextPieces(TextPieces&&) noexcept;
  TextPieces& operator=(TextPieces&&) noexcept;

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

  // Whether passes are made on threads of their own (the default), and how
  // many of them make the text (0: as many as the machine's cores make
  // worth it); a pass on the caller's thread alone makes the same text.
  static void useThreads(bool threads, unsigned writing = 0);

 private:
  class Threads;
  bool threaded() const;
  std::string_view nextOnOneThread();

  const ExportLog* log_ = nullptr;
  Needs needs_ = Needs::Decisions;
  std::string head_, tail_, piece_;
  std::shared_ptr<RecordStream> records_;
  AppendRecord append_;
  SeeRecord see_;
  bool headDone_ = false, recordsDone_ = false, tailDone_ = false;
  std::unique_ptr<Threads> threads_;
};

}  // namespace exporter
