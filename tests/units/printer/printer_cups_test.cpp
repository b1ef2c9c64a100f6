// The printer unit against a real CUPS server: each test starts its own
// cupsd (tests/support/cups_daemon.h) in a temporary folder, with a raw queue
// whose device is a TCP socket the test listens on, so that each job arrives
// as the unit sent it, and where a test needs one a text queue on the same
// socket: a driver of the test's own (below) that passes text unfiltered and
// tells its printable area. Every wait has a deadline; cupsd dies with the
// test.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/cups_daemon.h"
#include "tests/support/scratch_dir.h"
#include "units/printer/printer.h"
#include "units/printer/printer_backend.h"
#include "units/text/cp437.h"

namespace units {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = test_support::CupsDaemon::kDeadline;
constexpr const char* kQueue = "tarviktest";
constexpr const char* kTextQueue = "tarviktext";

// A text printer's driver: text goes to the device as it comes; A4 leaves
// 36 points free at the top and bottom, Letter 54.
constexpr const char* kTextDriver = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TARVIKTX.PPD"
*Manufacturer: "Tarvik"
*Product: "(Textdrucker)"
*ModelName: "Tarvik Textdrucker"
*ShortNickName: "Tarvik Textdrucker"
*NickName: "Tarvik Textdrucker"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "text/plain 0 -"
*cupsSNMPSupplies: False
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*ImageableArea Letter/US Letter: "18 54 594 738"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
)ppd";

// libcups for the test's own requests. The binary does not link it, as the
// programs do not; the library the unit loads is this same one.
void* cupsHandle() {
  static void* const handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <class Function>
Function* cupsFunction(const char* name) {
  void* symbol = cupsHandle() != nullptr ? dlsym(cupsHandle(), name) : nullptr;
  if (symbol == nullptr) throw std::runtime_error(std::string("libcups lacks ") + name);
  return reinterpret_cast<Function*>(symbol);
}

struct CupsCalls {
// The argument is a function name, pasted as a declarator and an operand of
// decltype; parentheses around it would not compile.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define TARVIK_CUPS_FUNCTION(name) decltype(&::name) name = cupsFunction<decltype(::name)>(#name)
  TARVIK_CUPS_FUNCTION(cupsDoRequest);
  TARVIK_CUPS_FUNCTION(cupsLastError);
  TARVIK_CUPS_FUNCTION(cupsLastErrorString);
  TARVIK_CUPS_FUNCTION(cupsSetServer);
  TARVIK_CUPS_FUNCTION(httpAssembleURIf);
  TARVIK_CUPS_FUNCTION(httpClose);
  TARVIK_CUPS_FUNCTION(httpConnect2);
  TARVIK_CUPS_FUNCTION(ippAddString);
  TARVIK_CUPS_FUNCTION(ippAddStrings);
  TARVIK_CUPS_FUNCTION(ippAttributeString);
  TARVIK_CUPS_FUNCTION(ippDelete);
  TARVIK_CUPS_FUNCTION(ippFindAttribute);
  TARVIK_CUPS_FUNCTION(ippNewRequest);
#undef TARVIK_CUPS_FUNCTION
};

const CupsCalls& cups() {
  static const CupsCalls calls;
  return calls;
}

class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool :
         {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/sbin/cupsdisable", "/usr/lib/cups/backend/socket"}) {
      if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " missing (Debian packages cups, cups-client)";
    }
    if (cupsHandle() == nullptr) GTEST_SKIP() << "libcups.so.2 missing (Debian package libcups2)";
    cupsd_.emplace(scratch_, extraConfiguration());
    listenForPrinter();
    ASSERT_TRUE(cupsd_->start()) << cupsd_->log();
    for (const char* name :
         {"TARVIK_PRINTER", "CUPS_SERVER", "CUPS_SERVERROOT", "LPDEST", "PRINTER", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    // No default queue from this machine's or this user's lpoptions.
    for (const auto& [name, value] : cupsd_->env()) setenv(name.c_str(), value.c_str(), 1);
    cups().cupsSetServer(cupsd_->socket().c_str());
    ASSERT_EQ(tool("lpadmin", {"-p", kQueue, "-E", "-v", "socket://127.0.0.1:" + std::to_string(port_)}), 0)
        << toolOutput();
  }

  void TearDown() override {
    cupsd_.reset();
    if (listener_ >= 0) close(listener_);
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
    if (cupsHandle() != nullptr) cups().cupsSetServer(nullptr);
  }

  virtual std::string extraConfiguration() const { return ""; }

  // The text queue on the test's socket, on paper `pageSize`.
  void addTextQueue(const std::string& pageSize) {
    const fs::path driver = scratch_ / "textdrucker.ppd";
    std::ofstream(driver) << kTextDriver;
    ASSERT_EQ(tool("lpadmin", {"-p", kTextQueue, "-E", "-v", "socket://127.0.0.1:" + std::to_string(port_),
                               "-P", driver.string(), "-o", "PageSize=" + pageSize}),
              0)
        << toolOutput();
  }

  void listenForPrinter() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener_, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }

  int tool(const std::string& name, std::vector<std::string> args) {
    return cupsd_->tool(name, std::move(args));
  }
  std::string toolOutput() const { return cupsd_->toolOutput(); }

  // Sets the queue's printer-state-reasons as a printer's backend would.
  void setReasons(const std::vector<const char*>& reasons) {
    http_t* http = cups().httpConnect2(cupsd_->socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER,
                                       1, 1000, nullptr);
    ASSERT_NE(http, nullptr);
    char uri[HTTP_MAX_URI];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                            "/printers/%s", kQueue);
    ipp_t* request = cups().ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups().ippAddStrings(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons",
                         static_cast<int>(reasons.size()), nullptr, reasons.data());
    cups().ippDelete(cups().cupsDoRequest(http, request, "/admin/"));
    cups().httpClose(http);
    ASSERT_LE(cups().cupsLastError(), IPP_STATUS_OK_CONFLICTING) << cups().cupsLastErrorString();
  }

  // The bytes of the next job the queue sends to its device.
  std::string receiveJob(std::chrono::seconds within = kDeadline) {
    const auto deadline = Clock::now() + within;
    auto left = [&] {
      return static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    };
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, left()) != 1) return "<no connection>";
    int conn = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::string data;
    char buf[4096];
    for (;;) {
      pollfd q{conn, POLLIN, 0};
      if (left() <= 0 || poll(&q, 1, left()) != 1) {
        data += "<timeout>";
        break;
      }
      ssize_t n = read(conn, buf, sizeof buf);
      if (n <= 0) break;
      data.append(buf, static_cast<std::size_t>(n));
    }
    close(conn);
    return data;
  }

  // The job's attribute `name` as text, from the server's job history.
  std::string jobAttribute(int job, const char* name) {
    http_t* http = cups().httpConnect2(cupsd_->socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER,
                                       1, 1000, nullptr);
    ipp_t* request = cups().ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d",
                            job);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ipp_t* response = cups().cupsDoRequest(http, request, "/");
    char value[256] = "<none>";
    if (ipp_attribute_t* attr = cups().ippFindAttribute(response, name, IPP_TAG_ZERO)) {
      cups().ippAttributeString(attr, value, sizeof value);
    }
    cups().ippDelete(response);
    cups().httpClose(http);
    return value;
  }

  test_support::ScratchDir scratch_{"cups"};
  std::optional<test_support::CupsDaemon> cupsd_;
  int listener_ = -1;
  int port_ = 0;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(CupsPrinterTest, StatusFollowsTheQueue) {
  setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
  PrinterGuard guard = startPrinterUnit();
  EXPECT_EQ(queryPrinterStatus(1), "on line");

  struct Case {
    std::vector<const char*> reasons;
    const char* text;
  };
  const Case cases[] = {
      {{"media-empty-error"}, "paper out"},
      {{"media-needed"}, "paper out"},
      {{"offline-report"}, "off line"},
      {{"door-open-error"}, "on line - Error"},
      {{"offline-report", "media-jam-error"}, "off line - Error"},
      {{"toner-low-warning"}, "on line"},
      {{"none"}, "on line"},
  };
  for (const Case& c : cases) {
    setReasons(c.reasons);
    EXPECT_EQ(queryPrinterStatus(1), c.text) << c.reasons.front();
  }
  ASSERT_EQ(tool("cupsdisable", {kQueue}), 0) << toolOutput();
  EXPECT_EQ(queryPrinterStatus(1), "off line");
  ASSERT_EQ(tool("cupsenable", {kQueue}), 0) << toolOutput();
  EXPECT_EQ(queryPrinterStatus(1), "on line");
  // A queue that rejects jobs would print nothing.
  ASSERT_EQ(tool("cupsreject", {kQueue}), 0) << toolOutput();
  EXPECT_EQ(queryPrinterStatus(1), "off line");
  ASSERT_EQ(tool("cupsaccept", {kQueue}), 0) << toolOutput();
  EXPECT_EQ(queryPrinterStatus(1), "on line");
}

TEST_F(CupsPrinterTest, UnknownQueueIsNoPort) {
  setenv("TARVIK_PRINTER", "cups:gibtsnicht", 1);
  PrinterGuard guard = startPrinterUnit();
  EXPECT_EQ(queryPrinterStatus(1), "kein Port");
}

TEST_F(CupsPrinterTest, TextJobCarriesTheStreamTheMarginAndTheLayout) {
  ASSERT_NO_FATAL_FAILURE(addTextQueue("A4"));
  setenv("TARVIK_PRINTER", "cups:tarviktext", 1);
  PrinterGuard guard = startPrinterUnit();
  setPrinterJobTitle("Auswertung juni");
  openPrinter();
  // The margin command (ESC 'l' 12: 12 is also a form feed) split over writes.
  printerWrite("\x1b");
  printerWrite("l\x0c");
  printerWriteLine(
      "Gr\x81\xe1"
      "e \x1bX");        // another escape stays in the text
  printerWrite("\x0c");  // ends the sheet: the job goes now
  EXPECT_EQ(receiveJob(), "Grüße \x1bX\r\n\f");
  printerWriteLine("zweites Blatt");
  closePrinter();
  EXPECT_EQ(receiveJob(), "zweites Blatt\r\n");
  // 12 columns at 12 characters per inch: an inch; both sheets keep it.
  for (int job : {1, 2}) {
    EXPECT_EQ(jobAttribute(job, "page-left"), "72") << job;
    EXPECT_EQ(jobAttribute(job, "cpi"), "12") << job;
    EXPECT_EQ(jobAttribute(job, "lpi"), "7") << job;
    EXPECT_EQ(jobAttribute(job, "page-right"), "18") << job;
    EXPECT_EQ(jobAttribute(job, "page-top"), "36") << job;
    EXPECT_EQ(jobAttribute(job, "page-bottom"), "36") << job;
    EXPECT_EQ(jobAttribute(job, "job-name"), "Auswertung juni, Blatt " + std::to_string(job));
  }

  // The next opening has no margin command, and its job is finished by the
  // unit's exit step.
  openPrinter();
  printerWriteLine("DL1ABC");
  guard = PrinterGuard();
  EXPECT_EQ(receiveJob(), "DL1ABC\r\n");
  EXPECT_EQ(jobAttribute(3, "page-left"), "18");
}

// A raw queue (a printer of its own language behind CUPS) gets the stream
// as a device does: CP437, the margin command in it.
TEST_F(CupsPrinterTest, ARawQueueGetsTheRawStream) {
  setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
  PrinterGuard guard = startPrinterUnit();
  setPrinterJobTitle("Logger juni");
  ASSERT_EQ(queryPrinterStatus(1), "on line");
  openPrinter();
  printerWrite("\x1bl\x0c");
  printerWriteLine("SM7\x8e\x99\x9a");
  closePrinter();
  EXPECT_EQ(receiveJob(), "\x1bl\x0cSM7\x8e\x99\x9a\r\n");
  EXPECT_EQ(jobAttribute(1, "document-format"), "application/vnd.cups-raw");
  EXPECT_EQ(jobAttribute(1, "job-name"), "Logger juni, Blatt 1");
}

// Where the printable area leaves more than 36 points, the margins follow
// it and the lines come closer, so that a sheet of 70 lines still fits:
// Letter's area of 792 - 2 x 54 points at 7.4 lines per inch holds 70.
TEST_F(CupsPrinterTest, TheMarginsFollowThePrintableArea) {
  ASSERT_NO_FATAL_FAILURE(addTextQueue("Letter"));
  setenv("TARVIK_PRINTER", "cups:tarviktext", 1);
  PrinterGuard guard = startPrinterUnit();
  ASSERT_EQ(queryPrinterStatus(1), "on line");
  openPrinter();
  std::string sheet;
  for (int i = 1; i <= 70; ++i) {
    printerEchoLine("DL" + std::to_string(i) + "ABC");
    sheet += "DL" + std::to_string(i) + "ABC\r\n";
  }
  EXPECT_EQ(receiveJob(), sheet);  // full: one sheet of 70
  closePrinter();
  EXPECT_EQ(jobAttribute(1, "page-top"), "54");
  EXPECT_EQ(jobAttribute(1, "page-bottom"), "54");
  EXPECT_EQ(jobAttribute(1, "lpi"), "7.4");
}

// A page printer prints a job as soon as it has it: the text goes in jobs of
// one sheet, so each sheet is printed when it is full.
TEST_F(CupsPrinterTest, TheEchoGoesOutASheetAtATime) {
  setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
  PrinterGuard guard = startPrinterUnit();
  openPrinter();
  std::string first, second;
  for (int i = 1; i <= 75; ++i) {
    const std::string line = "15.06.2024  14:01   DL" + std::to_string(i) + "ABC";
    printerEchoLine(line);
    (i <= 70 ? first : second) += line + "\r\n";
  }
  EXPECT_EQ(receiveJob(), first);  // without a close: the sheet is full
  closePrinter();
  EXPECT_EQ(receiveJob(), second);
  awaitPrinter();
  EXPECT_FALSE(takePrinterStop());
}

// Text that waits for its sheet goes out after a while without more.
TEST_F(CupsPrinterTest, AWaitingSheetGoesOutAfterTheIdleTime) {
  setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
  setPrinterIdleSend(std::chrono::milliseconds(300));
  PrinterGuard guard = startPrinterUnit();
  openPrinter();
  printerEchoLine("DL1ABC");
  const auto start = Clock::now();
  EXPECT_EQ(receiveJob(), "DL1ABC\r\n");
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
  printerEchoLine("DL2ABC");
  closePrinter();
  EXPECT_EQ(receiveJob(), "DL2ABC\r\n");
  setPrinterIdleSend(std::chrono::minutes(1));
}

// The answer to requestPrinterOn, waited for as the logger's idle loop waits.
std::optional<PrinterAnswer> waitForAnswer(std::chrono::seconds within = kDeadline) {
  const auto deadline = Clock::now() + within;
  std::optional<PrinterAnswer> answer;
  while (!answer && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    answer = takePrinterAnswer();
  }
  return answer;
}

class HeldSheet;

// What takes the queue away during the contest, what brings it back, and how
// the report says why.
struct QueueFault {
  const char* name;
  std::function<void(HeldSheet&)> take;
  std::function<void(HeldSheet&)> bringBack;  // none: it stays away
  const char* reason;                         // UTF-8
};

class HeldSheet : public CupsPrinterTest, public testing::WithParamInterface<QueueFault> {
 public:
  int run(const std::string& name, std::vector<std::string> args) { return tool(name, std::move(args)); }
  int addQueue() {
    return run("lpadmin", {"-p", kQueue, "-E", "-v", "socket://127.0.0.1:" + std::to_string(port_)});
  }
  test_support::CupsDaemon& daemon() { return *cupsd_; }

 protected:
  // Three lines wait for their sheet when the fault strikes; the fourth
  // finds it, the fifth comes while the printer is closed.
  void fiveLinesAcrossTheFault() {
    setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
    guard_ = startPrinterUnit();
    openPrinter();
    for (int n = 1; n <= 3; ++n) printerEchoLine(line(n), n);
    awaitPrinter();
    GetParam().take(*this);
    printerEchoLine(line(4), 4);
    EXPECT_THROW(awaitPrinter(), FatalError);  // the refused sheet
    printerEchoLine(line(5), 5);
    awaitPrinter();
  }

  static std::string line(int n) { return "DL" + std::to_string(n) + "ABC  590" + std::to_string(10 + n); }
  static std::string lines(int from, int to) {
    std::string text;
    for (int n = from; n <= to; ++n) text += line(n) + "\r\n";
    return text;
  }

  PrinterGuard guard_;
};

// Switched on again (F5's request), the printer prints what it held first,
// in order, then what follows, all of it once.
TEST_P(HeldSheet, IsPrintedFirstWhenPrintingIsBack) {
  fiveLinesAcrossTheFault();
  EXPECT_FALSE(takePrinterStop());  // taken by the failure above
  GetParam().bringBack(*this);
  requestPrinterOn();
  std::optional<PrinterAnswer> answer = waitForAnswer();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->on) << answer->status << " " << cp437ToUtf8(answer->reason);
  printerEchoLine(line(6), 6);
  closePrinter();
  EXPECT_EQ(receiveJob(), lines(1, 6));
  guard_ = PrinterGuard();
  EXPECT_EQ(receiveJob(std::chrono::seconds(1)), "<no connection>");
  EXPECT_EQ(takePrinterReport(), "");
}

class HeldSheetAtTheEnd : public HeldSheet {};

// The end before the queue is back says which lines did not reach paper and
// why; one whose queue is back by then prints them.
TEST_P(HeldSheetAtTheEnd, IsNamedOrPrintedAtTheEnd) {
  fiveLinesAcrossTheFault();
  guard_ = PrinterGuard();
  EXPECT_EQ(cp437ToUtf8(takePrinterReport()), std::string("Der Drucker »cups:tarviktest« konnte nicht ") +
                                                  GetParam().reason +
                                                  "; 5 Zeilen sind nicht gedruckt (Nr. 1-5).\n");
  if (!GetParam().bringBack) return;
  GetParam().bringBack(*this);
  fiveLinesAcrossTheFault();
  GetParam().bringBack(*this);
  guard_ = PrinterGuard();
  EXPECT_EQ(receiveJob(), lines(1, 5));
  EXPECT_EQ(takePrinterReport(), "");
}

const QueueFault kDeletedQueue{"QueueDeleted",
                               [](HeldSheet& f) {
                                 ASSERT_EQ(f.run("lpadmin", {"-x", kQueue}), 0);
                               },
                               [](HeldSheet& f) { ASSERT_EQ(f.addQueue(), 0); },
                               "benutzt werden: die Warteschlange »tarviktest« gibt es nicht"};
const QueueFault kRejectingQueue{"QueueRejects",
                                 [](HeldSheet& f) { ASSERT_EQ(f.run("cupsreject", {kQueue}), 0); },
                                 [](HeldSheet& f) { ASSERT_EQ(f.run("cupsaccept", {kQueue}), 0); },
                                 "benutzt werden: die Warteschlange »tarviktest« nimmt keine Aufträge an"};
// A server that is gone and stays away.
const QueueFault kServerGone{"ServerGone",
                             [](HeldSheet& f) {
                               ASSERT_EQ(kill(f.daemon().pid(), SIGKILL), 0);
                               waitpid(f.daemon().pid(), nullptr, 0);
                             },
                             {},
                             "erreicht werden: der CUPS-Server ist nicht erreichbar"};

std::string faultName(const testing::TestParamInfo<QueueFault>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cups, HeldSheet, testing::Values(kDeletedQueue, kRejectingQueue), faultName);
INSTANTIATE_TEST_SUITE_P(Cups, HeldSheetAtTheEnd,
                         testing::Values(kDeletedQueue, kRejectingQueue, kServerGone), faultName);

// A request to switch on while the server does not answer: the caller goes
// on at once, and the answer says why after about two seconds.
TEST_F(CupsPrinterTest, ARequestToSwitchOnNeverWaits) {
  setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
  PrinterGuard guard = startPrinterUnit();
  ASSERT_EQ(kill(cupsd_->pid(), SIGSTOP), 0);
  const auto start = Clock::now();
  requestPrinterOn();
  EXPECT_FALSE(takePrinterAnswer());
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
  std::optional<PrinterAnswer> answer = waitForAnswer();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->on);
  EXPECT_EQ(cp437ToUtf8(answer->reason), "der CUPS-Server antwortet nicht");
  ASSERT_EQ(kill(cupsd_->pid(), SIGCONT), 0);
  requestPrinterOn();
  answer = waitForAnswer();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->on);
  EXPECT_EQ(answer->status, "on line");
}

class CupsReasons;

struct ReasonCase {
  const char* name;
  std::function<void(CupsReasons&)> make;
  const char* reason;  // UTF-8
};

class CupsReasons : public CupsPrinterTest, public testing::WithParamInterface<ReasonCase> {
 public:
  test_support::CupsDaemon& daemon() { return *cupsd_; }
  int run(const std::string& name, std::vector<std::string> args) { return tool(name, std::move(args)); }
};

// Why the queue does not print, in German, for the status query and for the
// echo that finds it so: never libcups's English nor "Success".
TEST_P(CupsReasons, SayWhyInGerman) {
  setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
  PrinterGuard guard = startPrinterUnit();
  ASSERT_EQ(queryPrinterStatus(1), "on line");
  EXPECT_EQ(printerStatusReason(), "");
  openPrinter();
  GetParam().make(*this);
  EXPECT_NE(queryPrinterStatus(1), "on line");
  EXPECT_EQ(cp437ToUtf8(printerStatusReason()), GetParam().reason);
  printerEchoLine("DL1ABC");
  try {
    awaitPrinter();
    ADD_FAILURE() << "no failure";
  } catch (const FatalError& e) {
    const std::string message = cp437ToUtf8(e.what());
    EXPECT_EQ(message.rfind("Der Drucker »cups:tarviktest« konnte nicht ", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with(std::string(": ") + GetParam().reason)) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cups, CupsReasons,
    testing::Values(
        ReasonCase{"ServerStopped",
                   [](CupsReasons& fixture) { ASSERT_EQ(kill(fixture.daemon().pid(), SIGSTOP), 0); },
                   "der CUPS-Server antwortet nicht"},
        ReasonCase{"ServerKilled",
                   [](CupsReasons& fixture) {
                     ASSERT_EQ(kill(fixture.daemon().pid(), SIGKILL), 0);
                     waitpid(fixture.daemon().pid(), nullptr, 0);
                   },
                   "der CUPS-Server ist nicht erreichbar"},
        ReasonCase{"QueueDeleted",
                   [](CupsReasons& fixture) {
                     ASSERT_EQ(fixture.run("lpadmin", {"-x", kQueue}), 0);
                   },
                   "die Warteschlange »tarviktest« gibt es nicht"},
        ReasonCase{"QueueRejects",
                   [](CupsReasons& fixture) { ASSERT_EQ(fixture.run("cupsreject", {kQueue}), 0); },
                   "die Warteschlange »tarviktest« nimmt keine Aufträge an"},
        ReasonCase{"QueuePaused",
                   [](CupsReasons& fixture) { ASSERT_EQ(fixture.run("cupsdisable", {kQueue}), 0); },
                   "die Warteschlange »tarviktest« ist angehalten"}),
    [](const auto& param) { return std::string(param.param.name); });

// cupsd stopped: every request gives up after about two seconds, the calls
// that hand work to the printer never wait, and a sheet that may or may not
// have reached the server is not sent again; the line that found it silent is
// held for the end.
TEST_F(CupsPrinterTest, AServerThatDoesNotAnswerHoldsNothingUp) {
  setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
  PrinterGuard guard = startPrinterUnit();
  openPrinter();
  printerEchoLine("DL1ABC");
  awaitPrinter();  // on line: the line waits for its sheet
  ASSERT_EQ(kill(cupsd_->pid(), SIGSTOP), 0);
  auto start = Clock::now();
  printerEchoLine("DL2ABC");
  closePrinter();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
  // The status query gives up and the printer is closed: its sheet cannot go.
  try {
    awaitPrinter();
    ADD_FAILURE() << "no failure";
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("cups:tarviktest"), std::string::npos) << e.what();
  }
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  start = Clock::now();
  EXPECT_NE(queryPrinterStatus(1), "on line");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
  ASSERT_EQ(kill(cupsd_->pid(), SIGCONT), 0);
  // The server may still take the sheet it had been sent: once at most. The
  // line that found the server silent was held; once the server answers
  // again, the end prints it (a server still silent is not asked again).
  std::string printed = receiveJob(std::chrono::seconds(2));
  EXPECT_EQ(printed.find("DL2ABC"), std::string::npos) << printed;
  EXPECT_EQ(queryPrinterStatus(1), "on line");
  guard = PrinterGuard();
  while (printed.find("DL2ABC") == std::string::npos) {
    const std::string job = receiveJob();
    if (job == "<no connection>") break;
    printed += job;
  }
  EXPECT_EQ(printed.find("DL1ABC"), printed.rfind("DL1ABC")) << printed;
  EXPECT_NE(printed.find("DL2ABC"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("DL2ABC"), printed.rfind("DL2ABC")) << printed;
  EXPECT_EQ(takePrinterReport(), "");
}

// A server that gave no answer is not asked again at the end, which would
// wait as long once more: the held line is named with the reason at once.
TEST_F(CupsPrinterTest, TheEndDoesNotAskAServerThatGaveNoAnswer) {
  setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
  PrinterGuard guard = startPrinterUnit();
  openPrinter();
  printerEchoLine("DL1ABC", 1);
  awaitPrinter();
  ASSERT_EQ(kill(cupsd_->pid(), SIGSTOP), 0);
  printerEchoLine("DL2ABC", 2);
  EXPECT_THROW(awaitPrinter(), FatalError);
  guard = PrinterGuard();
  EXPECT_EQ(cp437ToUtf8(takePrinterReport()),
            "Der Drucker »cups:tarviktest« konnte nicht erreicht werden: der CUPS-Server antwortet nicht; "
            "1 Zeile ist nicht gedruckt (Nr. 2).\n");
  ASSERT_EQ(kill(cupsd_->pid(), SIGCONT), 0);
}

// A server that drops a request connection idle for two seconds.
class CupsIdleTimeoutTest : public CupsPrinterTest {
 protected:
  std::string extraConfiguration() const override { return "Timeout 2\n"; }
};

// A sheet's text waits in the unit, not on a connection the server drops.
TEST_F(CupsIdleTimeoutTest, ASheetOutlivesTheServersTimeout) {
  setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
  PrinterGuard guard = startPrinterUnit();
  openPrinter();
  printerWriteLine("eins");
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  printerWriteLine("zwei");
  closePrinter();
  EXPECT_EQ(receiveJob(), "eins\r\nzwei\r\n");
  EXPECT_EQ(jobAttribute(2, "job-state"), "<none>");  // one job
}

TEST_F(CupsPrinterTest, UnsetOrEmptyQueueUsesTheDefaultQueue) {
  bool device = fs::exists("/dev/usb/lp0") || fs::exists("/dev/lp0");
  for (const char* setting : {"", "cups:"}) {
    setenv("TARVIK_PRINTER", setting, 1);
    PrinterGuard guard = startPrinterUnit();
    // This server has no default queue yet.
    if (!device || *setting != '\0') {
      EXPECT_EQ(queryPrinterStatus(1), "kein Port") << setting;
    }
  }
  ASSERT_EQ(tool("lpadmin", {"-d", kQueue}), 0) << toolOutput();
  for (const char* setting : {"", "cups:"}) {
    setenv("TARVIK_PRINTER", setting, 1);
    PrinterGuard guard = startPrinterUnit();
    EXPECT_EQ(queryPrinterStatus(1), "on line") << setting;
    openPrinter();
    printerWriteLine(std::string("Standard") + setting);
    closePrinter();
    EXPECT_EQ(receiveJob(), std::string("Standard") + setting + "\r\n");
  }
}

// A server that could not be reached when the unit started: the default
// queue is looked for again at the next status query (F5), for both settings.
TEST_F(CupsPrinterTest, TheDefaultQueueIsLookedForAgain) {
  ASSERT_EQ(tool("lpadmin", {"-d", kQueue}), 0) << toolOutput();
  const bool device = fs::exists("/dev/usb/lp0") || fs::exists("/dev/lp0");
  for (const char* setting : {"", "cups:"}) {
    if (device && *setting == '\0') continue;  // unset would take the device
    SCOPED_TRACE(*setting == '\0' ? "unset" : setting);
    setenv("TARVIK_PRINTER", setting, 1);
    setenv("CUPS_SERVER", (scratch_ / "noch-nicht.sock").c_str(), 1);
    cups().cupsSetServer(nullptr);
    PrinterGuard guard = startPrinterUnit();
    EXPECT_EQ(queryPrinterStatus(1), "kein Port");
    EXPECT_EQ(cp437ToUtf8(printerStatusReason()), "der CUPS-Server ist nicht erreichbar");
    setenv("CUPS_SERVER", cupsd_->socket().c_str(), 1);
    cups().cupsSetServer(nullptr);  // the server is back
    EXPECT_EQ(queryPrinterStatus(1), "on line");
    openPrinter();
    printerWriteLine("wieder da");
    closePrinter();
    EXPECT_EQ(receiveJob(), "wieder da\r\n");
  }
}

// A stopped server is said as such also where the default queue is looked
// for, not taken for a server without a default queue.
TEST_F(CupsPrinterTest, AStoppedServerIsSaidForTheDefaultQueueToo) {
  ASSERT_EQ(tool("lpadmin", {"-d", kQueue}), 0) << toolOutput();
  const bool device = fs::exists("/dev/usb/lp0") || fs::exists("/dev/lp0");
  ASSERT_EQ(kill(cupsd_->pid(), SIGSTOP), 0);
  for (const char* setting : {"", "cups:"}) {
    if (device && *setting == '\0') continue;  // unset would take the device
    SCOPED_TRACE(*setting == '\0' ? "unset" : setting);
    setenv("TARVIK_PRINTER", setting, 1);
    PrinterGuard guard = startPrinterUnit();
    EXPECT_NE(queryPrinterStatus(1), "on line");
    EXPECT_EQ(cp437ToUtf8(printerStatusReason()), "der CUPS-Server antwortet nicht");
  }
  ASSERT_EQ(kill(cupsd_->pid(), SIGCONT), 0);
}

}  // namespace
}  // namespace units
