// The printer unit against a real CUPS server: each test starts its own
// cupsd in a temporary folder, with a queue whose device is a TCP socket the
// test listens on. Every wait has a deadline; cupsd dies with the test.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "units/printer/printer.h"

namespace units {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::readFile;

constexpr auto kDeadline = std::chrono::seconds(10);
constexpr const char* kQueue = "tarviktest";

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

// Starts argv as a child that dies with the test; its output goes to `log`.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& log) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  dup2(fd, 1);
  dup2(fd, 2);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// The child's exit status, or -1 when it had to be killed at the deadline.
int waitChild(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool :
         {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/sbin/cupsdisable", "/usr/lib/cups/backend/socket"}) {
      if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " missing (Debian packages cups, cups-client)";
    }
    if (cupsHandle() == nullptr) GTEST_SKIP() << "libcups.so.2 missing (Debian package libcups2)";
    // cupsd runs its backends as another user, who must reach the spool.
    fs::permissions(dir_, fs::perms(0755));
    socket_ = (dir_ / "cups.sock").string();
    writeConfiguration();
    listenForPrinter();
    cupsd_ = spawn({"/usr/sbin/cupsd", "-f", "-c", (dir_ / "cupsd.conf").string(), "-s",
                    (dir_ / "cups-files.conf").string()},
                   dir_ / "cupsd.out");
    ASSERT_TRUE(serverAnswers()) << readFile(dir_ / "log" / "error_log") << readFile(dir_ / "cupsd.out");
    for (const char* name :
         {"TARVIK_PRINTER", "CUPS_SERVER", "CUPS_SERVERROOT", "LPDEST", "PRINTER", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    // No default queue from this machine's or this user's lpoptions.
    setenv("HOME", dir_.c_str(), 1);
    setenv("CUPS_SERVERROOT", (dir_ / "client").c_str(), 1);
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    cups().cupsSetServer(socket_.c_str());
    ASSERT_EQ(tool("lpadmin", {"-p", kQueue, "-E", "-v", "socket://127.0.0.1:" + std::to_string(port_)}), 0)
        << readFile(dir_ / "tools.out");
  }

  void TearDown() override {
    if (cupsd_ > 0) {
      kill(cupsd_, SIGTERM);
      if (waitChild(cupsd_, Clock::now() + std::chrono::seconds(5)) == -1) ADD_FAILURE() << "cupsd hung";
    }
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

  void writeConfiguration() {
    bool root = geteuid() == 0;
    std::string user = root ? "lp" : getpwuid(geteuid())->pw_name;
    std::string group = root ? "lp" : getgrgid(getegid())->gr_name;
    const std::string d = dir_.string();
    for (const char* sub : {"spool", "cache", "state", "log"}) fs::create_directory(dir_ / sub);
    std::ofstream(dir_ / "cups-files.conf")
        << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nTempDir " << d << "/spool\nCacheDir " << d
        << "/cache\nStateDir " << d << "/state\nErrorLog " << d << "/log/error_log\nAccessLog " << d
        << "/log/access_log\nPageLog " << d << "/log/page_log\nUser " << user << "\nGroup " << group
        << "\nSystemGroup " << (root ? "root" : group) << "\n";
    // Only our own socket, no browsing, and no authentication for anything.
    std::ofstream(dir_ / "cupsd.conf")
        << "Listen " << socket_ << "\nLogLevel debug\nBrowsing No\nDefaultAuthType None\n"
        << extraConfiguration() << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
        << "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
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

  bool serverAnswers() {
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
      if (http_t* http = cups().httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                                             200, nullptr)) {
        cups().httpClose(http);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Runs an administration tool of the cups packages against our server.
  int tool(const std::string& name, std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/sbin/" + name, "-h", socket_});
    return waitChild(spawn(args, dir_ / "tools.out"), Clock::now() + kDeadline);
  }

  // Sets the queue's printer-state-reasons as a printer's backend would.
  void setReasons(const std::vector<const char*>& reasons) {
    http_t* http =
        cups().httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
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
  std::string receiveJob() {
    const auto deadline = Clock::now() + kDeadline;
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

  // Waits until the server's log has `text`.
  bool serverLogged(const std::string& text) {
    const auto deadline = Clock::now() + kDeadline;
    while (readFile(dir_ / "log" / "error_log").find(text) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }

  // The job's attribute `name` as text, from the server's job history.
  std::string jobAttribute(int job, const char* name) {
    http_t* http =
        cups().httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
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
  fs::path dir_ = scratch_.path();
  std::string socket_;
  int listener_ = -1;
  int port_ = 0;
  pid_t cupsd_ = -1;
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
  ASSERT_EQ(tool("cupsdisable", {kQueue}), 0) << readFile(dir_ / "tools.out");
  EXPECT_EQ(queryPrinterStatus(1), "off line");
  ASSERT_EQ(tool("cupsenable", {kQueue}), 0) << readFile(dir_ / "tools.out");
  EXPECT_EQ(queryPrinterStatus(1), "on line");
}

TEST_F(CupsPrinterTest, UnknownQueueIsNoPort) {
  setenv("TARVIK_PRINTER", "cups:gibtsnicht", 1);
  PrinterGuard guard = startPrinterUnit();
  EXPECT_EQ(queryPrinterStatus(1), "kein Port");
}

TEST_F(CupsPrinterTest, TextJobCarriesTheStreamAndTheMargin) {
  setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
  PrinterGuard guard = startPrinterUnit();
  openPrinter();
  // The margin command (ESC 'l' 12: 12 is also a form feed) split over writes.
  printerWrite("\x1b");
  printerWrite("l\x0c");
  printerWriteLine(
      "Gr\x81\xe1"
      "e \x1bX");  // another escape stays in the text
  printerWrite("\x0c");
  closePrinter();
  EXPECT_EQ(receiveJob(), "Grüße \x1bX\r\n\f");
  EXPECT_EQ(jobAttribute(1, "page-left"), "86");  // 12 columns at 10 cpi: 86.4 points

  // The next job has no margin and is finished by the unit's exit step.
  openPrinter();
  printerWriteLine("DL1ABC");
  guard = PrinterGuard();
  EXPECT_EQ(receiveJob(), "DL1ABC\r\n");
  EXPECT_EQ(jobAttribute(2, "page-left"), "<none>");
}

// A server that drops a request connection idle for two seconds.
class CupsIdleTimeoutTest : public CupsPrinterTest {
 protected:
  std::string extraConfiguration() const override { return "Timeout 2\n"; }
};

TEST_F(CupsIdleTimeoutTest, AJobOutlivesTheServersTimeout) {
  setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
  PrinterGuard guard = startPrinterUnit();
  openPrinter();
  printerWriteLine("eins");
  ASSERT_TRUE(serverLogged("after 2 seconds of inactivity")) << "the server kept the job";
  printerWriteLine("zwei");
  closePrinter();
  EXPECT_EQ(receiveJob(), "eins\r\nzwei\r\n");
  EXPECT_EQ(jobAttribute(1, "job-state"), "canceled");  // the dropped job prints nothing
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
  ASSERT_EQ(tool("lpadmin", {"-d", kQueue}), 0) << readFile(dir_ / "tools.out");
  for (const char* setting : {"", "cups:"}) {
    setenv("TARVIK_PRINTER", setting, 1);
    PrinterGuard guard = startPrinterUnit();
    EXPECT_EQ(queryPrinterStatus(1), "on line") << setting;
    openPrinter();
    printerWriteLine(setting);
    closePrinter();
    EXPECT_EQ(receiveJob(), std::string(setting) + "\r\n");
  }
}

}  // namespace
}  // namespace units
