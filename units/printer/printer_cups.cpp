// The printer as a CUPS queue. The status comes from the queue's
// printer-state and printer-state-reasons, turned into the bits of a parallel
// status byte. The stream goes as one UTF-8 text job that opens at the first
// byte and is finished by close(); an ESC 'l' n margin command ahead of the
// text becomes the job's page-left instead of going into it. libcups is
// loaded at the first CUPS queue, not linked: a program whose printer is a
// device or a file never maps it and its many dependencies.
#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "units/printer/printer_backend.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

// A server that does not answer within this is taken as absent.
constexpr int kConnectTimeoutMs = 1000;
constexpr double kRequestTimeoutSeconds = 10.0;
// One column of the margin command at 10 characters per inch, in points.
constexpr double kPointsPerColumn = 72.0 / 10.0;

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
  TARVIK_CUPS_FUNCTION(cupsCancelJob2);
  TARVIK_CUPS_FUNCTION(cupsCreateJob);
  TARVIK_CUPS_FUNCTION(cupsDoRequest);
  TARVIK_CUPS_FUNCTION(cupsEncryption);
  TARVIK_CUPS_FUNCTION(cupsFinishDocument);
  TARVIK_CUPS_FUNCTION(cupsFreeDests);
  TARVIK_CUPS_FUNCTION(cupsFreeOptions);
  TARVIK_CUPS_FUNCTION(cupsGetNamedDest);
  TARVIK_CUPS_FUNCTION(cupsLastError);
  TARVIK_CUPS_FUNCTION(cupsLastErrorString);
  TARVIK_CUPS_FUNCTION(cupsServer);
  TARVIK_CUPS_FUNCTION(cupsStartDocument);
  TARVIK_CUPS_FUNCTION(cupsWriteRequestData);
  TARVIK_CUPS_FUNCTION(httpAssembleURIf);
  TARVIK_CUPS_FUNCTION(httpClose);
  TARVIK_CUPS_FUNCTION(httpConnect2);
  TARVIK_CUPS_FUNCTION(httpSetTimeout);
  TARVIK_CUPS_FUNCTION(ippAddString);
  TARVIK_CUPS_FUNCTION(ippAddStrings);
  TARVIK_CUPS_FUNCTION(ippDelete);
  TARVIK_CUPS_FUNCTION(ippFindAttribute);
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

Http connectServer() {
  const CupsLibrary& c = cups();
  Http http(c.httpConnect2(c.cupsServer(), c.ippPort(), nullptr, AF_UNSPEC, c.cupsEncryption(), 1,
                           kConnectTimeoutMs, nullptr));
  if (http) c.httpSetTimeout(http.get(), kRequestTimeoutSeconds, nullptr, nullptr);
  return http;
}

std::string lastCupsError() { return utf8ToCp437(cups().cupsLastErrorString()); }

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

class CupsPrinter : public PrinterBackend {
 public:
  explicit CupsPrinter(std::string queue) : queue_(std::move(queue)) {}
  ~CupsPrinter() override = default;  // an unfinished job is dropped by the server

  std::optional<std::uint8_t> statusByte() override;
  void open() override { open_ = true; }
  void write(std::string_view cp437) override;
  void close() override;

 private:
  std::string name() const { return "cups:" + queue_; }
  FatalError failure(const char* action, const std::string& reason) const {
    return FatalError(printerFailure(name(), utf8ToCp437(action), reason));
  }
  void send(std::string_view cp437);
  bool streamed(std::string_view utf8);
  void restartJob();
  int createJob(http_t* http);
  void endJob();

  std::string queue_;
  bool open_ = false;
  MarginFilter filter_;
  std::optional<int> margin_;
  Http job_;             // the connection of the open job, if any
  int jobId_ = 0;        // the open job
  std::string jobText_;  // all UTF-8 text of the open job, for sending it again
};

std::optional<std::uint8_t> CupsPrinter::statusByte() {
  if (queue_.empty()) return std::nullopt;
  Http http = connectServer();
  if (!http) return 0;
  const CupsLibrary& c = cups();
  char uri[HTTP_MAX_URI];
  c.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", c.ippPort(),
                     "/printers/%s", queue_.c_str());
  ipp_t* request = c.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const kWanted[] = {"printer-state", "printer-state-reasons"};
  c.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kWanted);
  Ipp response(c.cupsDoRequest(http.get(), request, "/"));
  if (c.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return std::nullopt;
  if (!response || c.cupsLastError() > IPP_STATUS_OK_CONFLICTING) return 0;
  ipp_attribute_t* state = c.ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
  ipp_attribute_t* reasons = c.ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD);
  std::vector<std::string> reasonList;
  reasonList.reserve(static_cast<std::size_t>(std::max(c.ippGetCount(reasons), 0)));
  for (int i = 0; i < c.ippGetCount(reasons); ++i)
    reasonList.emplace_back(c.ippGetString(reasons, i, nullptr));
  return statusFromState(state ? c.ippGetInteger(state, 0) : IPP_PSTATE_STOPPED, reasonList);
}

void CupsPrinter::write(std::string_view cp437) {
  if (!open_) throw failure("geschrieben", utf8ToCp437("nicht geöffnet"));
  std::string text = filter_.feed(cp437);
  // The margin counts only ahead of the job; a running job keeps its own.
  if (std::optional<int> margin = filter_.takeMargin(); margin && !job_) margin_ = margin;
  if (!text.empty()) send(text);
}

// Sends text on the open job. The server drops a job connection that stays
// idle longer than its Timeout (15 minutes by default), which a logger's echo
// easily does; then the job goes again, as a new one with all its text.
void CupsPrinter::send(std::string_view cp437) {
  std::string utf8 = cp437ToUtf8(cp437);
  jobText_ += utf8;
  if (!job_ || !streamed(utf8)) restartJob();
}

bool CupsPrinter::streamed(std::string_view utf8) {
  return cups().cupsWriteRequestData(job_.get(), utf8.data(), utf8.size()) == HTTP_STATUS_CONTINUE;
}

// Starts a job carrying all text so far, in place of a dropped one.
void CupsPrinter::restartJob() {
  if (queue_.empty()) throw failure("geöffnet", utf8ToCp437("kein Standarddrucker eingerichtet"));
  job_.reset();
  Http http = connectServer();
  if (!http) throw failure("geöffnet", lastCupsError());
  // The dropped job holds no document; cancelling it only tidies the queue,
  // which the server also does after its MultipleOperationTimeout.
  if (jobId_ != 0) cups().cupsCancelJob2(http.get(), queue_.c_str(), jobId_, 0);
  jobId_ = createJob(http.get());
  job_ = std::move(http);
  if (!streamed(jobText_)) {
    std::string reason = lastCupsError();
    job_.reset();
    throw failure("geschrieben", reason);
  }
}

int CupsPrinter::createJob(http_t* http) {
  const CupsLibrary& c = cups();
  cups_option_t* options = nullptr;
  int count = 0;
  if (margin_) {
    long points = std::lround(*margin_ * kPointsPerColumn);
    count = c.cupsAddOption("page-left", std::to_string(points).c_str(), count, &options);
  }
  int job = c.cupsCreateJob(http, queue_.c_str(), "Tarvik", count, options);
  c.cupsFreeOptions(count, options);
  if (job == 0) throw failure("geöffnet", lastCupsError());
  if (c.cupsStartDocument(http, queue_.c_str(), job, "Tarvik", CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE) {
    std::string reason = lastCupsError();
    c.cupsCancelJob2(http, queue_.c_str(), job, 0);
    throw failure("geöffnet", reason);
  }
  return job;
}

void CupsPrinter::close() {
  std::string rest = filter_.flush();
  if (open_ && !rest.empty()) send(rest);
  open_ = false;
  if (job_ && cups().cupsFinishDocument(job_.get(), queue_.c_str()) > IPP_STATUS_OK_CONFLICTING) {
    restartJob();
    if (cups().cupsFinishDocument(job_.get(), queue_.c_str()) > IPP_STATUS_OK_CONFLICTING) {
      std::string reason = lastCupsError();
      endJob();
      throw failure("abgeschlossen", reason);
    }
  }
  endJob();
}

void CupsPrinter::endJob() {
  job_.reset();
  jobId_ = 0;
  jobText_.clear();
  margin_.reset();
}

}  // namespace

std::unique_ptr<PrinterBackend> makeCupsPrinter(std::string queue) {
  if (cupsLibrary() == nullptr) return nullptr;
  if (queue.empty()) queue = cupsDefaultQueue().value_or("");
  return std::make_unique<CupsPrinter>(std::move(queue));
}

std::optional<std::string> cupsDefaultQueue() {
  if (cupsLibrary() == nullptr) return std::nullopt;
  Http http = connectServer();
  if (!http) return std::nullopt;
  cups_dest_t* dest = cups().cupsGetNamedDest(http.get(), nullptr, nullptr);
  if (dest == nullptr) return std::nullopt;
  std::string name = dest->name;
  cups().cupsFreeDests(1, dest);
  return name;
}

}  // namespace units
