#include "exporter/text_pieces.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "exporter/line_feed.h"

namespace exporter {
namespace {

std::atomic<bool> gUseThreads{true};

// The lines of a block handed out: about this many bytes of the log.
constexpr std::size_t kBlockBytes = 512 * 1024;

constexpr unsigned kDeciding = 0;  // the feed's first reader; the writing threads follow

std::atomic<unsigned> gWritingThreads{0};

// The threads that make the records' text: two where the machine has the
// cores for them beside the reading and the deciding thread, else one.
unsigned writingThreads() {
  if (gWritingThreads != 0) return gWritingThreads;
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return cores >= 4 ? 2 : 1;
}

}  // namespace

// The threads of one pass: the caller's reads the log into the feed and
// takes each block's text in turn; `deciding` runs the pass's stream (its
// records to `see`), each writing thread a stream of its own that makes the
// text of every block of its turn (the blocks go to them in turn). A block's
// text is one piece (the head before the first, the tail after the last),
// taken by the caller in the order of the blocks, so that the file
// operations of a pass come in the same order on every run, whatever the
// number of threads: the blocks a few ahead read, then the text of the
// block whose turn it is written.
class TextPieces::Threads {
 public:
  Threads(const ExportLog& log, Needs needs, std::shared_ptr<RecordStream> records, AppendRecord append,
          SeeRecord see, std::string head)
      : writers_(writingThreads()),
        states_(writers_),
        feed_(1 + writers_),
        records_(std::move(records)),
        append_(std::move(append)),
        see_(std::move(see)),
        head_(std::move(head)) {
    reading_ = records_->takeReading([this](std::string_view& line) { return decidingLine(line); });
    const RecordStream::Making making =
        needs == Needs::Split ? RecordStream::Making::SplitOnly : RecordStream::Making::Decided;
    try {
      deciding_ = std::thread([this] { decide(); });
      for (unsigned w = 0; w < writers_; ++w)
        writing_.emplace_back([this, &log, making, w] { write(log, making, w); });
    } catch (const std::system_error&) {
      // No thread to be had: the stream reads on as it did.
      feed_.stop();
      join();
      records_->readAgain(std::move(reading_));
      throw;
    }
  }

  ~Threads() {
    feed_.stop();
    join();
    // The stream outlives the threads that fed it.
    records_->takeReading([](std::string_view&) { return false; });
  }

  // The next block's text, with the tail after the last; empty once every
  // block's has been given out.
  std::string_view next(std::string_view tail) {
    if (taken_) {
      std::lock_guard lock(mutex_);
      states_[takenFrom_].spare.push_back(std::move(*taken_));
      taken_.reset();
    }
    for (;;) {
      // The blocks after the one whose text is taken are read first, so that
      // theirs is made while this one's is written, and the last is known.
      while (!readEnd_ && blocksRead_ < piecesTaken_ + 1 + writers_) readBlock();
      if (piecesTaken_ == blocksRead_) break;
      const auto turn = static_cast<unsigned>(piecesTaken_ % writers_);
      Writer& writer = states_[turn];
      std::unique_lock lock(mutex_);
      written_.wait(lock, [&writer] { return !writer.ready.empty() || writer.done; });
      if (writer.error) std::rethrow_exception(writer.error);
      // A writing thread ends after the last block of its turn: a text
      // missing would cut the file short, which must never pass for a file.
      if (writer.ready.empty()) throw std::logic_error("exporter: a block's text is missing");
      taken_ = std::move(writer.ready.front());
      writer.ready.pop_front();
      takenFrom_ = turn;
      lock.unlock();
      ++piecesTaken_;
      if (readEnd_ && piecesTaken_ == blocksRead_) *taken_ += tail;
      if (!taken_->empty()) return *taken_;
    }
    // A log without lines: the head and the tail alone.
    if (blocksRead_ == 0 && !headAlone_) {
      headAlone_ = true;
      taken_ = head_ + std::string(tail);
      takenFrom_ = 0;
      if (!taken_->empty()) return *taken_;
    }
    finish();
    return {};
  }

  // The rest of the log read, its records decided, no more text made.
  void drain() {
    for (unsigned w = 0; w < writers_; ++w) feed_.dismiss(1 + w);
    for (std::thread& t : writing_) {
      if (t.joinable()) t.join();
    }
    while (!readEnd_) readBlock();
    finish();
  }

 private:
  // Blocks in the caller's thread; a reading that fails leaves the feed as
  // it was, so that a drain can read on.
  void readBlock() {
    LineBlock& block = feed_.blockToFill();
    // A block whose reading failed keeps the lines read so far.
    if (!resuming_) {
      block.clear();
      block.number = blocksRead_;
      block.firstLine = linesRead_;
    }
    resuming_ = true;
    std::string_view line;
    while (block.text.size() < kBlockBytes && reading_->nextLine(line)) {
      block.add(line);
      ++linesRead_;
    }
    resuming_ = false;
    if (block.size() == 0) {
      readEnd_ = true;
      feed_.end();
      return;
    }
    feed_.handOut();
    ++blocksRead_;
  }

  void finish() {
    feed_.end();
    join();
    if (decidingError_) std::rethrow_exception(std::exchange(decidingError_, nullptr));
  }

  void join() {
    if (deciding_.joinable()) deciding_.join();
    for (std::thread& t : writing_) {
      if (t.joinable()) t.join();
    }
  }

  bool decidingLine(std::string_view& line) {
    while (decidingPlace_.block == nullptr || decidingPlace_.at == decidingPlace_.block->size()) {
      decidingPlace_.block = feed_.next(kDeciding);
      decidingPlace_.at = 0;
      if (decidingPlace_.block == nullptr) return false;
    }
    line = decidingPlace_.block->line(decidingPlace_.at++);
    return true;
  }

  void decide() {
    try {
      while (const ExportRecord* r = records_->next()) {
        if (see_) see_(*r);
      }
    } catch (...) {
      decidingError_ = std::current_exception();
    }
    feed_.leave(kDeciding);
  }

  // Writing thread `w`: the text of each block of its turn, in a stream of
  // its own that starts again at each block's first line.
  void write(const ExportLog& log, RecordStream::Making making, unsigned w) {
    Writer& writer = states_[w];
    std::exception_ptr error;
    try {
      RecordStream stream(
          log,
          [&writer](std::string_view& line) {
            if (writer.at == writer.block->size()) return false;
            line = writer.block->line(writer.at++);
            return true;
          },
          making);
      while ((writer.block = feed_.next(1 + w)) != nullptr) {
        if (writer.block->number % writers_ != w) continue;  // another's turn
        writer.at = 0;
        stream.continueAt(writer.block->firstLine);
        std::string text;
        {
          std::lock_guard lock(mutex_);
          if (!writer.spare.empty()) {
            text = std::move(writer.spare.back());
            writer.spare.pop_back();
          }
        }
        text.clear();
        if (writer.block->number == 0) text = head_;
        while (const ExportRecord* r = stream.next()) append_(text, *r);
        {
          std::lock_guard lock(mutex_);
          writer.ready.push_back(std::move(text));
        }
        written_.notify_one();
      }
    } catch (...) {
      error = std::current_exception();
    }
    feed_.leave(1 + w);
    {
      std::lock_guard lock(mutex_);
      writer.error = error;
      writer.done = true;
    }
    written_.notify_one();
  }

  // A writing thread's place in its block, on cache lines of its own, and
  // what it hands the caller's thread (under mutex_).
  struct alignas(64) Writer {
    const LineBlock* block = nullptr;
    std::size_t at = 0;
    std::deque<std::string> ready;   // the texts of its blocks not yet taken, in order
    std::vector<std::string> spare;  // texts taken and written, for their room
    std::exception_ptr error;
    bool done = false;
  };
  // The deciding thread's place in its block.
  struct alignas(64) Place {
    const LineBlock* block = nullptr;
    std::size_t at = 0;
  };
  Place decidingPlace_;
  unsigned writers_;
  unsigned takenFrom_ = 0;  // the writing thread the piece given out last came from
  std::vector<Writer> states_;
  LineFeed feed_;
  std::shared_ptr<RecordStream> records_;
  AppendRecord append_;
  SeeRecord see_;
  std::string head_;
  std::unique_ptr<contest::LogReader> reading_;  // the caller's thread's
  // The caller's thread.
  std::size_t blocksRead_ = 0, piecesTaken_ = 0, linesRead_ = 0;
  std::optional<std::string> taken_;  // the piece given out last
  std::exception_ptr decidingError_;  // read by the caller after the join
  std::mutex mutex_;
  std::condition_variable written_;  // a writing thread has handed over a text, or ended
  std::thread deciding_;
  std::vector<std::thread> writing_;  // started once everything here is there
  bool readEnd_ = false, headAlone_ = false, resuming_ = false;
};

void TextPieces::useThreads(bool threads, unsigned writing) {
  gUseThreads = threads;
  gWritingThreads = writing;
}

TextPieces::TextPieces(std::string head, const ExportLog& log, AppendRecord append, std::string tail,
                       Needs needs)
    : TextPieces(std::move(head), std::make_shared<RecordStream>(log), std::move(append), std::move(tail),
                 needs) {}

TextPieces::TextPieces(std::string head, std::shared_ptr<RecordStream> records, AppendRecord append,
                       std::string tail, Needs needs)
    : log_(&records->log()),
      needs_(needs),
      head_(std::move(head)),
      tail_(std::move(tail)),
      records_(std::move(records)),
      append_(std::move(append)) {}

TextPieces::TextPieces(std::string text) : head_(std::move(text)), recordsDone_(true) {}

TextPieces::~TextPieces() = default;
TextPieces::TextPieces(TextPieces&&) noexcept = default;
TextPieces& TextPieces::operator=(TextPieces&&) noexcept = default;

// A text that takes the decisions of the records before each record is made
// on a thread of its own only where the first pass has decided them: each
// thread decides alike then.
bool TextPieces::threaded() const {
  return gUseThreads && records_ && records_->readsOwnLog() &&
         (needs_ == Needs::Split || log_->stations != nullptr);
}

std::string_view TextPieces::next() {
  if (!threads_ && !headDone_ && threaded()) {
    try {
      threads_ = std::make_unique<Threads>(*log_, needs_, records_, append_, see_, head_);
      headDone_ = recordsDone_ = true;
    } catch (const std::system_error&) {
      // Made on this thread alone.
      gUseThreads = false;
    }
  }
  if (threads_) {
    if (tailDone_) return {};
    const std::string_view piece = threads_->next(tail_);
    if (piece.empty()) tailDone_ = true;
    return piece;
  }
  return nextOnOneThread();
}

std::string_view TextPieces::nextOnOneThread() {
  piece_.clear();
  if (!headDone_) {
    piece_ = head_;
    headDone_ = true;
  }
  while (!recordsDone_ && piece_.size() < kPieceSize) {
    const ExportRecord* r = records_->next();
    if (r == nullptr) {
      recordsDone_ = true;
    } else {
      if (see_) see_(*r);
      append_(piece_, *r);
    }
  }
  if (recordsDone_ && !tailDone_ && piece_.size() < kPieceSize) {
    piece_ += tail_;
    tailDone_ = true;
  }
  return piece_;
}

void TextPieces::drainRecords() {
  if (threads_) {
    if (!tailDone_) {
      tailDone_ = true;
      threads_->drain();
    }
    return;
  }
  while (!recordsDone_) {
    const ExportRecord* r = records_->next();
    if (r == nullptr) {
      recordsDone_ = true;
    } else if (see_) {
      see_(*r);
    }
  }
}

// Uses up the pieces, so a second call returns an empty text.
std::string TextPieces::all() {
  std::string text;
  for (std::string_view piece = next(); !piece.empty(); piece = next()) text += piece;
  return text;
}

}  // namespace exporter
