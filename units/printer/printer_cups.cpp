// The printer as a CUPS queue. The status comes from the queue's
// printer-state, printer-state-reasons and printer-is-accepting-jobs, turned
// into the bits of a parallel status byte; the same query tells whether the
// queue is raw (a printer of its own language behind CUPS) and its default
// sheet and printable area. The stream goes in jobs of one sheet each, named
// for what they hold: a job is sent when its text fills a sheet, at a form
// feed, when the unit says the text has waited long enough, and at close();
// a job that fails is not sent again. A raw queue gets the raw CP437 stream,
// margin command and all, as a device does. Any other gets UTF-8 text jobs
// whose options set the characters and lines per inch and the page margins
// so that a line of 80 columns after the margin, and 70 lines, fit on A4 and
// on Letter inside the printable area; an ESC 'l' n margin command becomes
// the job's page-left instead of going into the text. Every request gives up
// after about two seconds; its failure is said in German (the server does
// not answer, cannot be reached, the queue does not exist, takes no jobs, is
// paused). libcups is loaded at the first CUPS queue, not linked: a program
// whose printer is a device or a file never maps it and its many
// dependencies.
#include <cups/cups.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "units/printer/printer_backend.h"
#include "units/printer/printer_messages.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

// A server that does not answer within this is taken as absent.
constexpr int kConnectTimeoutMs = 1000;
// A request waits a second for the server's first answer and this long for
// each further byte: about two seconds in all when nothing comes.
constexpr double kRequestTimeoutSeconds = 1.0;

// The text jobs' layout, in points (1/72 inch). At 12 characters per inch a
// margin of 12 columns and a line of 83 (three blanks and a log line of 80)
// take 570 points, inside A4's 595 less the right margin; 7 lines per inch
// between the top and bottom margins give 70 lines on Letter's 792 points
// and 74 on A4's 842, room for a listing page of 63 lines. Where the queue's
// printable area leaves more than 36 points at the top or bottom, the
// margins follow it and the lines come closer, so that 70 still fit.
constexpr int kCharactersPerInch = 12;
constexpr int kLinesPerInch = 7;
constexpr double kPointsPerColumn = 72.0 / kCharactersPerInch;
constexpr int kPageLeftMin = 18;
constexpr int kPageRight = 18;
constexpr int kPageTopBottom = 36;
constexpr int kLetterHeight = 792;
constexpr int kLinesPerSheet = (kLetterHeight - 2 * kPageTopBottom) * kLinesPerInch / 72;

// The make and model CUPS gives a queue without a driver.
constexpr std::string_view kRawModel = "Local Raw Printer";

// The libcups functions the backend calls, found in a loaded library. The
// headers give their types; no symbol of the library is linked.
class CupsLibrary {
 public:
  explicit CupsLibrary(void* handle) : handle_(handle) {}
  bool complete() const { return missing_ == 0; }

 private:
  template <class Function>
  Function* find(const char* name) {
    void* symbol = ::dlsym(handle_, name);
    if (symbol == nullptr) ++missing_;
    return reinterpret_cast<Function*>(symbol);
  }

  // Ahead of the function pointers, which are found while they initialise.
  void* handle_;
  int missing_ = 0;

 public:
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is a name, not an expression
#define TARVIK_CUPS_FUNCTION(name) decltype(&::name) name = find<decltype(::name)>(#name)
  TARVIK_CUPS_FUNCTION(cupsAddOption);
  TARVIK_CUPS_FUNCTION(cupsDoIORequest);
  TARVIK_CUPS_FUNCTION(cupsDoRequest);
  TARVIK_CUPS_FUNCTION(cupsEncodeOptions2);
  TARVIK_CUPS_FUNCTION(cupsEncryption);
  TARVIK_CUPS_FUNCTION(cupsFreeDests);
  TARVIK_CUPS_FUNCTION(cupsFreeOptions);
  TARVIK_CUPS_FUNCTION(cupsGetNamedDest);
  TARVIK_CUPS_FUNCTION(cupsLastError);
  TARVIK_CUPS_FUNCTION(cupsLastErrorString);
  TARVIK_CUPS_FUNCTION(cupsServer);
  TARVIK_CUPS_FUNCTION(cupsUser);
  TARVIK_CUPS_FUNCTION(httpAssembleURIf);
  TARVIK_CUPS_FUNCTION(httpClose);
  TARVIK_CUPS_FUNCTION(httpConnect2);
  TARVIK_CUPS_FUNCTION(httpSetTimeout);
  TARVIK_CUPS_FUNCTION(ippGetBoolean);
  TARVIK_CUPS_FUNCTION(ippAddString);
  TARVIK_CUPS_FUNCTION(ippAddStrings);
  TARVIK_CUPS_FUNCTION(ippDelete);
  TARVIK_CUPS_FUNCTION(ippFindAttribute);
  TARVIK_CUPS_FUNCTION(ippGetCollection);
  TARVIK_CUPS_FUNCTION(ippGetCount);
  TARVIK_CUPS_FUNCTION(ippGetInteger);
  TARVIK_CUPS_FUNCTION(ippGetString);
  TARVIK_CUPS_FUNCTION(ippNewRequest);
  TARVIK_CUPS_FUNCTION(ippPort);
#undef TARVIK_CUPS_FUNCTION
};

const CupsLibrary* loadCups() {
  void* handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  static const CupsLibrary library(handle);
  if (library.complete()) return &library;
  ::dlclose(handle);
  return nullptr;
}

// libcups, loaded at the first call; none when it is missing or lacks a
// function, which counts as a machine without CUPS.
const CupsLibrary* cupsLibrary() {
  static const CupsLibrary* const library = loadCups();
  return library;
}

// The library, for code that runs only once it was loaded.
const CupsLibrary& cups() { return *cupsLibrary(); }

struct HttpCloser {
  void operator()(http_t* http) const { cups().httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

struct IppDeleter {
  void operator()(ipp_t* ipp) const { cups().ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// A request's time ran out: the server took the connection but does not
// answer (a stopped cupsd). Gives the request up.
int noteTimeout(http_t* /*http*/, void* timedOut) {
  *static_cast<bool*>(timedOut) = true;
  return 0;
}

// `timedOut`, where given, is set when a request on the connection gives up
// for want of an answer.
Http connectServer(bool* timedOut = nullptr) {
  const CupsLibrary& c = cups();
  Http http(c.httpConnect2(c.cupsServer(), c.ippPort(), nullptr, AF_UNSPEC, c.cupsEncryption(), 1,
                           kConnectTimeoutMs, nullptr));
  if (http)
    c.httpSetTimeout(http.get(), kRequestTimeoutSeconds, timedOut != nullptr ? noteTimeout : nullptr,
                     timedOut);
  return http;
}

// Why a request on `queue` failed, from whether it had an answer and
// libcups's last status on this thread (CP437).
std::string requestReason(const std::string& queue, bool answered) {
  if (!answered) return msgCp437(kServerNoAnswer);
  const ipp_status_t status = cups().cupsLastError();
  switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
      return msgCp437(kQueueMissing, queue);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return msgCp437(kQueueTakesNoJobs, queue);
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
      return msgCp437(kQueueRefusesFormat, queue);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
      return msgCp437(kServerRefusesJob);
    case IPP_STATUS_ERROR_INTERNAL:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TIMEOUT:
      return msgCp437(kServerNoAnswer);
    default: {
      char code[16];
      std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(status));
      return msgCp437(kServerError, code);
    }
  }
}

// A length of IPP (hundredths of a millimetre) in points.
double points(int hundredthsOfMm) { return hundredthsOfMm * 72.0 / 2540.0; }

// The integer `name` of collection `col`, 0 when it has none.
int collectionInteger(ipp_t* col, const char* name) {
  ipp_attribute_t* attr = col != nullptr ? cups().ippFindAttribute(col, name, IPP_TAG_INTEGER) : nullptr;
  return attr != nullptr ? cups().ippGetInteger(attr, 0) : 0;
}

// A job's title as IPP wants it: UTF-8 of at most 255 bytes, whole characters.
std::string jobName(const std::string& cp437) {
  std::string name = cp437ToUtf8(cp437);
  if (name.size() <= 255) return name;
  std::size_t end = 255;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Status bits of the queue's state: on line (80h) unless stopped or off line,
// paper out (20h) for missing media, selected (10h) unless a reason is an error.
std::uint8_t statusFromState(int state, const std::vector<std::string>& reasons) {
  std::uint8_t status = state == IPP_PSTATE_STOPPED ? 0x10 : 0x90;
  for (const std::string& reason : reasons) {
    std::string_view base(reason);
    bool error = endsWith(base, "-error");
    for (std::string_view suffix : {"-error", "-warning", "-report"}) {
      if (endsWith(base, suffix)) base.remove_suffix(suffix.size());
    }
    if (base == "offline") {
      status &= 0x7F;
    } else if (base == "media-empty" || base == "media-needed") {
      status |= 0x20;
    } else if (error) {
      status &= 0xEF;
    }
  }
  return status;
}

// Takes ESC 'l' n out of the stream, also when it is split across writes.
class MarginFilter {
 public:
  std::string feed(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
      if (seen_ == 2) {
        margin_ = static_cast<unsigned char>(c);
        seen_ = 0;
        continue;
      }
      if (seen_ == 1 && c == 'l') {
        seen_ = 2;
        continue;
      }
      if (seen_ == 1) text += '\x1b';
      seen_ = c == '\x1b' ? 1 : 0;
      if (seen_ == 0) text += c;
    }
    return text;
  }

  // A command cut short goes out as it came.
  std::string flush() {
    std::string rest = seen_ == 1 ? "\x1b" : seen_ == 2 ? "\x1bl" : "";
    seen_ = 0;
    return rest;
  }

  std::optional<int> takeMargin() { return std::exchange(margin_, std::nullopt); }

 private:
  int seen_ = 0;  // bytes of ESC 'l' seen so far
  std::optional<int> margin_;
};

// What the queue told of itself at the last status query.
struct QueueFacts {
  bool raw = false;
  double height = 0;           // of its default sheet, in points; 0 when not told
  double top = 0, bottom = 0;  // its unprintable margins there, in points
};

class CupsPrinter : public PrinterBackend {
 public:
  // An empty queue is the default queue, looked for at each status query
  // until there is one.
  explicit CupsPrinter(std::string queue) : queue_(std::move(queue)) {}
  ~CupsPrinter() override = default;

  std::string name() const override { return "cups:" + queue_; }
  std::optional<std::uint8_t> statusByte() override;
  std::optional<PrinterFailure> statusProblem() const override { return problem_; }
  // The queue's facts come from the last status query, asked now if none was.
  void open() override {
    if (!factsKnown_) statusByte();
    open_ = true;
    raw_ = facts_.raw;
  }
  void write(std::string_view cp437) override;
  void close() override;
  bool hasPending() const override { return printable_; }
  void sendPending() override { sendSheet(); }
  std::size_t pendingLines() const override { return static_cast<std::size_t>(lines_); }
  std::string takeUnsent() override { return std::exchange(unsent_, {}); }

 private:
  PrinterFailure failure(PrinterAction action, const std::string& reason) const {
    return printerFailure(name(), action, reason);
  }
  void add(std::string_view cp437);
  void sendSheet();
  std::string resource() const { return "/printers/" + queue_; }
  ipp_t* queueRequest(ipp_op_t operation) const;
  ipp_t* printJobRequest() const;

  std::string queue_;
  QueueFacts facts_;
  bool factsKnown_ = false;
  bool open_ = false;
  bool raw_ = false;  // this opening goes to a raw queue
  int sheets_ = 0;    // sent so far, for the jobs' names
  MarginFilter filter_;
  std::optional<int> margin_;  // from the margin command, for every job until close
  bool started_ = false;       // text has come since open, so a margin command no longer counts
  std::string sheet_;          // CP437 text of the sheet not sent yet
  int lines_ = 0;              // line ends in sheet_
  int escape_ = 0;             // bytes of ESC 'l' last added
  bool printable_ = false;     // sheet_ holds more than blanks and line ends
  std::optional<PrinterFailure> problem_;
  std::string unsent_;  // a refused sheet's text, for the unit to hold
};

std::optional<std::uint8_t> CupsPrinter::statusByte() {
  problem_.reset();
  if (queue_.empty()) {
    std::string reason;
    queue_ = cupsDefaultQueue(&reason).value_or("");
    if (queue_.empty()) {
      if (!reason.empty()) problem_ = failure(PrinterAction::Reach, reason);
      return std::nullopt;
    }
  }
  Http http = connectServer();
  if (!http) {
    problem_ = failure(PrinterAction::Reach, msgCp437(kServerUnreachable));
    return 0;
  }
  const CupsLibrary& c = cups();
  ipp_t* request = queueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  static const char* const kWanted[] = {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs",
                                        "printer-make-and-model", "media-col-default"};
  c.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
  Ipp response(c.cupsDoRequest(http.get(), request, "/"));
  if (response && c.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
    problem_ = failure(PrinterAction::Use, requestReason(queue_, true));
    return std::nullopt;
  }
  if (!response || c.cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    problem_ = failure(PrinterAction::Reach, requestReason(queue_, response != nullptr));
    if (!response) problem_->markUnanswered();
    return 0;
  }
  ipp_attribute_t* state = c.ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
  ipp_attribute_t* reasons = c.ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD);
  ipp_attribute_t* accepting =
      c.ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  std::vector<std::string> reasonList;
  reasonList.reserve(static_cast<std::size_t>(std::max(c.ippGetCount(reasons), 0)));
  for (int i = 0; i < c.ippGetCount(reasons); ++i)
    reasonList.emplace_back(c.ippGetString(reasons, i, nullptr));
  const int stateValue = state ? c.ippGetInteger(state, 0) : IPP_PSTATE_STOPPED;
  std::uint8_t status = statusFromState(stateValue, reasonList);
  if (stateValue == IPP_PSTATE_STOPPED)
    problem_ = failure(PrinterAction::Use, msgCp437(kQueueStopped, queue_));
  // A queue that rejects jobs prints nothing, as a printer off line.
  if (accepting != nullptr && c.ippGetBoolean(accepting, 0) == 0) {
    status &= 0x7F;
    problem_ = failure(PrinterAction::Use, msgCp437(kQueueTakesNoJobs, queue_));
  }

  facts_ = {};
  factsKnown_ = true;
  ipp_attribute_t* model = c.ippFindAttribute(response.get(), "printer-make-and-model", IPP_TAG_TEXT);
  const char* modelText = model != nullptr ? c.ippGetString(model, 0, nullptr) : nullptr;
  facts_.raw = modelText != nullptr && modelText == kRawModel;
  ipp_attribute_t* media = c.ippFindAttribute(response.get(), "media-col-default", IPP_TAG_BEGIN_COLLECTION);
  if (ipp_t* col = media != nullptr ? c.ippGetCollection(media, 0) : nullptr) {
    ipp_attribute_t* size = c.ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
    facts_.height =
        points(collectionInteger(size != nullptr ? c.ippGetCollection(size, 0) : nullptr, "y-dimension"));
    facts_.top = points(collectionInteger(col, "media-top-margin"));
    facts_.bottom = points(collectionInteger(col, "media-bottom-margin"));
  }
  return status;
}

void CupsPrinter::write(std::string_view cp437) {
  if (!open_) throw failure(PrinterAction::Write, msgCp437(kNotOpen));
  if (raw_) {
    add(cp437);
    return;
  }
  std::string text = filter_.feed(cp437);
  // The margin counts only ahead of the text; later ones are dropped.
  if (std::optional<int> margin = filter_.takeMargin(); margin && !started_) margin_ = margin;
  add(text);
}

// Adds text to the sheet; a form feed or a full sheet sends it. Where the
// server refused the sheet, the rest of the text is kept after it.
void CupsPrinter::add(std::string_view cp437) {
  if (cp437.empty()) return;
  started_ = true;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const char ch = cp437[i];
    sheet_ += ch;
    // The count of a margin command (a raw stream keeps it) is no control.
    const int seen = std::exchange(escape_, 0);
    if (seen == 2) continue;
    if (ch == '\x1b' || (seen == 1 && ch == 'l')) {
      escape_ = ch == '\x1b' ? 1 : 2;
      printable_ = true;
      continue;
    }
    if (ch != ' ' && ch != '\r' && ch != '\n' && ch != '\f') printable_ = true;
    if (ch == '\n') ++lines_;
    if (ch != '\f' && lines_ < kLinesPerSheet) continue;
    try {
      sendSheet();
    } catch (const PrinterFailure&) {
      if (!unsent_.empty()) unsent_.append(cp437.substr(i + 1));
      throw;
    }
  }
}

// Sends the sheet as one Print-Job request on one connection, once: a sheet
// that may have reached the server is never sent again, so a record never
// reaches the printer twice; one the server refused or never got is kept as
// unsent. A sheet with nothing to print is dropped rather than sent as an
// empty page. (cupsCreateJob is not used: it asks the server again on
// connections of its own, which wait a minute for a server that does not
// answer.)
void CupsPrinter::sendSheet() {
  std::string text = std::exchange(sheet_, {});
  const bool printable = std::exchange(printable_, false);
  lines_ = 0;
  if (!printable) return;
  // Nothing of it reached the server.
  auto refused = [&](const PrinterFailure& failure) {
    unsent_ += text;
    return failure;
  };
  if (queue_.empty()) throw refused(failure(PrinterAction::Open, msgCp437(kNoDefaultQueue)));
  const std::string body = raw_ ? text : cp437ToUtf8(text);
  const CupsLibrary& c = cups();
  Http http = connectServer();
  if (!http) throw refused(failure(PrinterAction::Reach, msgCp437(kServerUnreachable)));
  // The text goes from a file in memory, which libcups sends after the
  // request's attributes.
  const int fd = ::memfd_create("tarvik-sheet", MFD_CLOEXEC);
  if (fd < 0) throw refused(failure(PrinterAction::Write, systemReason(errno)));
  const bool stored = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size()) &&
                      ::lseek(fd, 0, SEEK_SET) == 0;
  if (!stored) {
    const int err = errno;
    ::close(fd);
    throw refused(failure(PrinterAction::Write, systemReason(err)));
  }
  ++sheets_;
  Ipp response(c.cupsDoIORequest(http.get(), printJobRequest(), resource().c_str(), fd, -1));
  ::close(fd);
  if (!response) throw failure(PrinterAction::Write, requestReason(queue_, false));
  if (c.cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    --sheets_;
    throw refused(failure(PrinterAction::Write, requestReason(queue_, true)));
  }
}

// A request of `operation` on the queue, naming it by its URI.
ipp_t* CupsPrinter::queueRequest(ipp_op_t operation) const {
  const CupsLibrary& c = cups();
  char uri[HTTP_MAX_URI];
  c.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", c.ippPort(), "%s",
                     resource().c_str());
  ipp_t* request = c.ippNewRequest(operation);
  c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  return request;
}

// A job of one sheet: raw, or text with the layout options.
ipp_t* CupsPrinter::printJobRequest() const {
  const CupsLibrary& c = cups();
  ipp_t* request = queueRequest(IPP_OP_PRINT_JOB);
  c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, c.cupsUser());
  const std::string title = printerJobTitle().empty() ? std::string("Tarvik") : printerJobTitle();
  const std::string name = jobName(msgCp437(kJobSheet, title, sheets_));
  c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.c_str());
  c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 raw_ ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT);
  if (raw_) return request;
  // The margins leave the unprintable edges free; the lines come closer
  // where 70 would not fit between them at 7 per inch.
  const double height = facts_.height > 0 ? facts_.height : kLetterHeight;
  const long top = std::max<long>(kPageTopBottom, std::lround(std::ceil(facts_.top)));
  const long bottom = std::max<long>(kPageTopBottom, std::lround(std::ceil(facts_.bottom)));
  const double area = height - static_cast<double>(top + bottom);
  std::string lpi = std::to_string(kLinesPerInch);
  if (area > 0 && area * kLinesPerInch / 72 < kLinesPerSheet) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", std::ceil(kLinesPerSheet * 72.0 / area * 10) / 10);
    lpi = text;
  }
  cups_option_t* options = nullptr;
  int count = 0;
  const long left = std::max<long>(kPageLeftMin, std::lround(margin_.value_or(0) * kPointsPerColumn));
  const std::pair<const char*, std::string> layout[] = {
      {"cpi", std::to_string(kCharactersPerInch)}, {"lpi", lpi},
      {"page-left", std::to_string(left)},         {"page-right", std::to_string(kPageRight)},
      {"page-top", std::to_string(top)},           {"page-bottom", std::to_string(bottom)},
  };
  for (const auto& [option, value] : layout) count = c.cupsAddOption(option, value.c_str(), count, &options);
  c.cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
  c.cupsFreeOptions(count, options);
  return request;
}

void CupsPrinter::close() {
  if (!open_) return;
  open_ = false;
  started_ = false;
  escape_ = 0;
  // The margin ends with the opening, also when the last sheet fails.
  struct MarginReset {
    std::optional<int>& margin;
    ~MarginReset() { margin.reset(); }
  } reset{margin_};
  add(filter_.flush());
  sendSheet();
}

}  // namespace

std::unique_ptr<PrinterBackend> makeCupsPrinter(std::string queue) {
  if (cupsLibrary() == nullptr) return nullptr;
  return std::make_unique<CupsPrinter>(std::move(queue));
}

std::optional<std::string> cupsDefaultQueue(std::string* reason) {
  if (cupsLibrary() == nullptr) return std::nullopt;
  // A stopped server leaves libcups's last status at "not found", as if
  // there were no default queue: only the timeout tells the two apart.
  bool timedOut = false;
  Http http = connectServer(&timedOut);
  if (!http) {
    if (reason != nullptr) *reason = msgCp437(kServerUnreachable);
    return std::nullopt;
  }
  cups_dest_t* dest = cups().cupsGetNamedDest(http.get(), nullptr, nullptr);
  if (dest == nullptr) {
    if (reason != nullptr && (timedOut || (cups().cupsLastError() > IPP_STATUS_OK_CONFLICTING &&
                                           cups().cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)))
      *reason = msgCp437(kServerNoAnswer);
    return std::nullopt;
  }
  std::string name = dest->name;
  cups().cupsFreeDests(1, dest);
  return name;
}

}  // namespace units
