// What the printer thread holds back: the lines a refused sheet left unsent
// and the echo lines that found the printer not ready, with their serial
// numbers, and how the end prints or names them.
#include "units/printer/printer_thread.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

#include "units/printer/printer_messages.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

// "1-10, 12": the runs of numbers that follow each other, in their order.
std::string numberRuns(const std::vector<int>& numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t last = i;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    if (!out.empty()) out += ", ";
    out += std::to_string(numbers[i]);
    if (last > i) out += "-" + std::to_string(numbers[last]);
    i = last + 1;
  }
  return out;
}

bool carriesText(const Command& c) { return c.kind == Command::Kind::write || c.kind == Command::Kind::echo; }

}  // namespace

std::string unprintedText(long lines, const std::vector<int>& numbers) {
  std::vector<int> known;
  std::copy_if(numbers.begin(), numbers.end(), std::back_inserter(known), [](int n) { return n > 0; });
  return utf8ToCp437(known.empty() ? unprintedLines(lines)
                                   : unprintedNumberedLines(lines, numberRuns(known)));
}

// Text the backend knows it never sent goes back ahead of what is held, with
// the numbers of its lines: they are the last the backend was given.
void PrinterThread::reclaimUnsent(PrinterBackend& backend) {
  const std::string unsent = backend.takeUnsent();
  if (unsent.empty()) {
    inBackend_.clear();
    return;
  }
  const std::size_t ends = countLineEnds(unsent);
  while (inBackend_.size() > ends) inBackend_.pop_front();
  std::vector<int> numbers(ends - inBackend_.size(), 0);
  numbers.insert(numbers.end(), inBackend_.begin(), inBackend_.end());
  inBackend_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  held_.text.insert(0, unsent);
  held_.numbers.insert(held_.numbers.begin(), numbers.begin(), numbers.end());
}

void PrinterThread::hold(const Command& command) {
  std::vector<int> numbers = command.numbers;
  numbers.resize(countLineEnds(command.bytes), 0);
  std::lock_guard<std::mutex> lock(mutex_);
  held_.text += command.bytes;
  held_.numbers.insert(held_.numbers.end(), numbers.begin(), numbers.end());
}

// The end's last try for what is held: printed where the printer is on line
// now, otherwise named in the report with the reason.
void PrinterThread::printHeldAtEnd() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_.empty()) return;
  }
  std::lock_guard<std::timed_mutex> lock(printer_.lock);
  PrinterBackend* backend = printer_.backend.get();
  if (backend == nullptr) {
    reportHeld(msgCp437(kNoPrinterForHeld));
    return;
  }
  // A printer that gave no answer the last time is not asked again: the end
  // would wait for it as long once more.
  if (std::optional<PrinterFailure> last = backend->statusProblem(); last && last->unanswered()) {
    reportHeld(last->what());
    return;
  }
  const std::string status = portStatusText(backend->statusByte());
  if (status != "on line") {
    std::optional<PrinterFailure> problem = backend->statusProblem();
    reportHeld(problem ? std::string(problem->what())
                       : msgCp437(kPrinterNotReadyStatus, backend->name(), shownStatus(status)));
    return;
  }
  try {
    openNow(*backend);
    open_ = false;
    backend->close();
  } catch (const FatalError& e) {
    closeAfterFailure(*backend);
    reportHeld(e.what());
  }
  inBackend_.clear();
}

// The report of what is held replaces a stop nobody took: it says the reason too.
void PrinterThread::reportHeld(const std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (held_.empty()) return;
  const std::size_t lines = countLineEnds(held_.text);
  const std::string what =
      lines > 0 ? unprintedText(static_cast<long>(lines), held_.numbers) : msgCp437(kRestNotPrinted);
  stop_ = PrinterStop{msgCp437(kHeldReport, why, what), what};
}

// The lines held, of the command under way and of those still waiting, said
// as the failure of a printer that took nothing; under mutex_.
void PrinterThread::keepUnprinted() {
  long lines = 0;
  bool text = false;
  std::vector<int> numbers;
  auto count = [&](const std::string& bytes, std::vector<int> numbered) {
    const std::size_t ends = countLineEnds(bytes);
    lines += static_cast<long>(ends);
    text = text || !bytes.empty();
    numbered.resize(ends, 0);
    numbers.insert(numbers.end(), numbered.begin(), numbered.end());
  };
  count(held_.text, held_.numbers);
  if (carriesText(current_)) count(current_.bytes, current_.numbers);
  for (const Command& c : commands_)
    if (carriesText(c)) count(c.bytes, c.numbers);
  // A request to switch on that did not come through leaves nothing unprinted.
  if (!text && current_.kind == Command::Kind::ask) return;
  std::string what = lines > 0                              ? unprintedText(lines, numbers)
                     : text                                 ? msgCp437(kRestNotPrinted)
                     : current_.kind == Command::Kind::open ? msgCp437(kNotOpenedAtAll)
                                                            : msgCp437(kNotClosedAtAll);
  stop_ = PrinterStop{msgCp437(kTakesNothing, name_, what), msgCp437(kTakesNothingReason, what)};
}

}  // namespace units
