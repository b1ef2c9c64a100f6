// A CUPS server of the test's own for the end-to-end printing tests: cupsd in
// a scratch folder, listening only on a socket there (never the machine's
// server), with a queue on the PDF printer (cups-pdf) whose files land in the
// folder. cups-pdf's backend runs only as root and reads its settings from
// /etc/cups/cups-pdf-NAME.conf, so the server writes that file under a name
// of its own and removes it again. Every wait has a deadline; cupsd dies with
// the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"

namespace e2e {

class CupsServer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kDeadline = std::chrono::seconds(10);

  // Why the server cannot run here; none when it can.
  static std::optional<std::string> missing() {
    for (const char* tool :
         {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/lib/cups/backend/cups-pdf",
          "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", "/usr/bin/pdftotext", "/usr/bin/pdfinfo"}) {
      if (access(tool, F_OK) != 0)
        return std::string(tool) + " missing (Debian packages cups, printer-driver-cups-pdf, poppler-utils)";
    }
    if (geteuid() != 0) return std::string("the PDF printer's backend runs only as root");
    if (access("/etc/cups", W_OK) != 0) return std::string("/etc/cups is not writable");
    return std::nullopt;
  }

  explicit CupsServer(const test_support::ScratchDir& dir)
      : dir_(dir.path() / "cups"),
        socket_((dir_ / "cups.sock").string()),
        tag_("tarvik" + std::to_string(getpid()) + "x" + std::to_string(++instances())) {
    std::filesystem::create_directories(dir_);
    // cupsd's filters run as another user, who must reach the spool.
    for (std::filesystem::path p = dir_; p != dir.path().parent_path(); p = p.parent_path())
      std::filesystem::permissions(p, std::filesystem::perms(0755));
    for (const char* sub : {"spool", "cache", "state", "log", "pdf", "pdfspool", "client"})
      std::filesystem::create_directory(dir_ / sub);
    std::filesystem::permissions(dir_ / "pdf", std::filesystem::perms(0777));
    const std::string d = dir_.string();
    std::ofstream(dir_ / "cups-files.conf")
        << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nTempDir " << d << "/spool\nCacheDir " << d
        << "/cache\nStateDir " << d << "/state\nErrorLog " << d << "/log/error_log\nAccessLog " << d
        << "/log/access_log\nPageLog " << d << "/log/page_log\nUser lp\nGroup lp\nSystemGroup root\n";
    std::ofstream(dir_ / "cupsd.conf")
        << "Listen " << socket_
        << "\nLogLevel debug\nBrowsing No\nDefaultAuthType None\n"
           "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
           "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
    std::ofstream(pdfSettings()) << "Out " << d << "/pdf\nAnonDirName " << d << "/pdf\nSpool " << d
                                 << "/pdfspool\nLog " << d << "/log\nLabel 1\nGrp root\nUserUMask 0000\n";
    pid_ = spawn({"/usr/sbin/cupsd", "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"},
                 dir_ / "cupsd.out");
  }

  ~CupsServer() {
    std::filesystem::remove(pdfSettings());
    if (pid_ > 0) {
      kill(pid_, SIGCONT);
      kill(pid_, SIGTERM);
      if (waitChild(pid_, Clock::now() + std::chrono::seconds(5)) == -1) ADD_FAILURE() << "cupsd hung";
    }
  }

  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  pid_t pid() const { return pid_; }

  // The server takes connections on its socket.
  bool answers() const {
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::strncpy(addr.sun_path, socket_.c_str(), sizeof addr.sun_path - 1);
      const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      close(fd);
      if (connected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The settings that point a program at this server and at no user's or
  // machine's default queue.
  test_support::Env env() const {
    return {
        {"CUPS_SERVER", socket_}, {"HOME", dir_.string()}, {"CUPS_SERVERROOT", (dir_ / "client").string()}};
  }

  // An administration tool of the cups packages against this server.
  int tool(const std::string& name, std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/sbin/" + name, "-h", socket_});
    return waitChild(spawn(args, dir_ / "tools.out"), Clock::now() + kDeadline);
  }

  // The PDF printer as queue `name` on paper `pageSize` (A4, Letter).
  int addPdfQueue(const std::string& name, const std::string& pageSize) const {
    return tool("lpadmin", {"-p", name, "-E", "-v", "cups-pdf:/" + tag_, "-P",
                            "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", "-o", "PageSize=" + pageSize});
  }

  // The PDF files made so far, in the order of their jobs.
  std::vector<std::filesystem::path> pdfs() const {
    std::vector<std::pair<int, std::filesystem::path>> jobs;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "pdf")) {
      // Named "TITLE-job_N.pdf".
      const std::string name = entry.path().stem().string();
      const std::size_t job = name.rfind("job_");
      if (entry.path().extension() == ".pdf" && job != std::string::npos)
        jobs.emplace_back(std::stoi(name.substr(job + 4)), entry.path());
    }
    std::sort(jobs.begin(), jobs.end());
    std::vector<std::filesystem::path> files;
    files.reserve(jobs.size());
    for (auto& job : jobs) files.push_back(job.second);
    return files;
  }

  // Waits until `count` PDF files are complete (their jobs are done).
  bool waitForPdfs(std::size_t count, std::chrono::seconds within = kDeadline) const {
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
      if (pdfs().size() >= count && jobsDone()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The server's log, the tools' output and what the PDF printer made.
  std::string log() const {
    std::string text = test_support::readFile(dir_ / "log" / "error_log") +
                       test_support::readFile(dir_ / "tools.out") + "PDF files:";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ / "pdf"))
      text += " " + entry.path().lexically_relative(dir_ / "pdf").string();
    return text + "\n";
  }

  // Runs argv with its output to `out`; the child dies with the test.
  static pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& out) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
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
  static int waitChild(pid_t pid, Clock::time_point deadline) {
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

 private:
  static int& instances() {
    static int count = 0;
    return count;
  }

  std::filesystem::path pdfSettings() const { return "/etc/cups/cups-pdf-" + tag_ + ".conf"; }

  // No job of the server is still pending or printing.
  bool jobsDone() const {
    const std::filesystem::path out = dir_ / "lpstat.out";
    std::filesystem::remove(out);
    const int status =
        waitChild(spawn({"/usr/bin/lpstat", "-h", socket_, "-o"}, out), Clock::now() + kDeadline);
    return status == 0 && test_support::readFile(out).empty();
  }

  std::filesystem::path dir_;
  std::string socket_;
  std::string tag_;
  pid_t pid_ = -1;
};

}  // namespace e2e
