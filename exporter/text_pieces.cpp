#include "exporter/text_pieces.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "exporter/line_feed.h"

namespace exporter {
namespace {

std::atomic<bool> gUseThreads{true};

// The lines of a block handed out: about this many bytes of the log.
constexpr std::size_t kBlockBytes = 512 * 1024;

constexpr unsigned kDeciding = 0, kWriting = 1;  // the feed's readers
constexpr std::size_t kFetchAhead = 16;          // lines

}  // namespace

// The threads of one pass: the caller's reads the log into the feed and
// takes each block's text in turn; `deciding` runs the pass's stream (its
// records to `see`), `writing` a stream of its own that makes each block's
// text. A block's text is one piece (the head before the first, the tail
// after the last), taken by the caller in the order of the blocks, so that
// the file operations of a pass come in the same order on every run: a
// block read, then the text of the block before it written.
class TextPieces::Threads {
 public:
  Threads(const ExportLog& log, Needs needs, std::shared_ptr<RecordStream> records, AppendRecord append,
          SeeRecord see, std::string head)
      : feed_(2),
        records_(std::move(records)),
        append_(std::move(append)),
        see_(std::move(see)),
        head_(std::move(head)) {
    writingStream_ = std::make_unique<RecordStream>(
        log, [this](std::string_view& line) { return writingLine(line); },
        needs == Needs::Split ? RecordStream::Making::SplitOnly : RecordStream::Making::Decided);
    reading_ = records_->takeReading([this](std::string_view& line) { return decidingLine(line); });
    try {
      deciding_ = std::thread([this] { decide(); });
      writing_ = std::thread([this] { write(); });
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
      spare_.push_back(std::move(*taken_));
      taken_.reset();
    }
    for (;;) {
      // The block after the one whose text is taken is read first, so that
      // its text is made while this one's is written, and the last is known.
      while (!readEnd_ && blocksRead_ < piecesTaken_ + 2) readBlock();
      std::unique_lock lock(mutex_);
      written_.wait(lock, [this] { return !ready_.empty() || writingDone_; });
      if (writingError_) std::rethrow_exception(writingError_);
      if (ready_.empty()) break;
      taken_ = std::move(ready_.front());
      ready_.pop_front();
      lock.unlock();
      ++piecesTaken_;
      if (readEnd_ && piecesTaken_ == blocksRead_) *taken_ += tail;
      if (!taken_->empty()) return *taken_;
    }
    // A log without lines: the head and the tail alone.
    if (blocksRead_ == 0 && !headAlone_) {
      headAlone_ = true;
      taken_ = head_ + std::string(tail);
      if (!taken_->empty()) return *taken_;
    }
    finish();
    return {};
  }

  // The rest of the log read, its records decided, no more text made.
  void drain() {
    feed_.dismiss(kWriting);
    if (writing_.joinable()) writing_.join();
    while (!readEnd_) readBlock();
    finish();
  }

 private:
  // Blocks in the caller's thread; a reading that fails leaves the feed as
  // it was, so that a drain can read on.
  void readBlock() {
    LineBlock& block = feed_.blockToFill();
    // A block whose reading failed keeps the lines read so far.
    if (!resuming_) block.clear();
    resuming_ = true;
    std::string_view line;
    while (block.text.size() < kBlockBytes && reading_->nextLine(line)) block.add(line);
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
    if (writing_.joinable()) writing_.join();
  }

  bool decidingLine(std::string_view& line) {
    while (decidingPlace_.block == nullptr || decidingPlace_.at == decidingPlace_.block->size()) {
      decidingPlace_.block = feed_.next(kDeciding);
      decidingPlace_.at = 0;
      if (decidingPlace_.block == nullptr) return false;
    }
    decidingPlace_.block->fetch(decidingPlace_.at + kFetchAhead);
    line = decidingPlace_.block->line(decidingPlace_.at++);
    return true;
  }

  // The lines of the block being written, and no more.
  bool writingLine(std::string_view& line) {
    if (writingPlace_.at == writingPlace_.block->size()) return false;
    writingPlace_.block->fetch(writingPlace_.at + kFetchAhead);
    line = writingPlace_.block->line(writingPlace_.at++);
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

  void write() {
    std::exception_ptr error;
    try {
      bool first = true;
      while ((writingPlace_.block = feed_.next(kWriting)) != nullptr) {
        writingPlace_.at = 0;
        std::string text;
        {
          std::lock_guard lock(mutex_);
          if (!spare_.empty()) {
            text = std::move(spare_.back());
            spare_.pop_back();
          }
        }
        text.clear();
        if (first) text = head_;
        first = false;
        while (const ExportRecord* r = writingStream_->next()) append_(text, *r);
        {
          std::lock_guard lock(mutex_);
          ready_.push_back(std::move(text));
        }
        written_.notify_one();
      }
    } catch (...) {
      error = std::current_exception();
    }
    feed_.leave(kWriting);
    {
      std::lock_guard lock(mutex_);
      writingError_ = error;
      writingDone_ = true;
    }
    written_.notify_one();
  }

  // Where each reading thread is in its block, each on a cache line of its
  // own: each moves on at every line.
  struct alignas(64) Place {
    const LineBlock* block = nullptr;
    std::size_t at = 0;
  };
  Place decidingPlace_, writingPlace_;
  LineFeed feed_;
  std::shared_ptr<RecordStream> records_;
  AppendRecord append_;
  SeeRecord see_;
  std::string head_;
  std::unique_ptr<contest::LogReader> reading_;  // the caller's thread's
  std::unique_ptr<RecordStream> writingStream_;
  // The caller's thread.
  std::size_t blocksRead_ = 0, piecesTaken_ = 0;
  std::optional<std::string> taken_;  // the piece given out last
  std::exception_ptr decidingError_;  // read by the caller after the join
  // Between the writing thread and the caller's.
  std::mutex mutex_;
  std::condition_variable written_;
  std::deque<std::string> ready_;   // the blocks' texts not yet taken, in order
  std::vector<std::string> spare_;  // texts taken and written, for their room
  std::exception_ptr writingError_;
  std::thread deciding_, writing_;  // started once everything here is there
  bool writingDone_ = false;
  bool readEnd_ = false, headAlone_ = false, resuming_ = false;  // the caller's thread's
};

void TextPieces::useThreads(bool threads) { gUseThreads = threads; }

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

std::string TextPieces::all() {
  std::string text;
  for (std::string_view piece = next(); !piece.empty(); piece = next()) text += piece;
  return text;
}

}  // namespace exporter
