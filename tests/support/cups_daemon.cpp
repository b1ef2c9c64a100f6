// cupsd in the foreground as a child of the test, on settings written here.
#include "tests/support/cups_daemon.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

namespace test_support {

namespace fs = std::filesystem;

// A failed fork comes back to the caller as -1. In the child this function never returns: it
// becomes the program or exits. argv[0] must be a full path, since execv does not search PATH.
pid_t spawnChild(const std::vector<std::string>& argv, const fs::path& out) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Set between fork and execv because a fork does not inherit it, while an ordinary exec keeps
  // it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  dup2(fd, 1);
  dup2(fd, 2);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from the
  // test process, which would otherwise run or flush twice.
  _exit(127);
}

// Polls, since waitpid has no timeout. A child ended by a signal also gives -1, so -1 alone does
// not prove that the deadline passed.
int waitChild(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Blocks only briefly, as SIGKILL cannot be caught, and reaps the child so that no zombie
      // stays behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// socket_ is built from folder_, so folder_ must stay declared first. The extra lines go in
// directly before <Location />, so they must end with a newline.
CupsDaemon::CupsDaemon(const ScratchDir& scratch, std::string_view extraConfiguration)
    : folder_(scratch / "cups"), socket_((folder_ / "cups.sock").string()) {
  fs::create_directory(folder_);
  // cupsd runs its filters and backends as another user, who must reach the spool.
  for (const fs::path& p : {scratch.path(), folder_}) fs::permissions(p, fs::perms(0755));
  // "client" stays empty here; env() names it as the client's configuration folder.
  for (const char* sub : {"spool", "cache", "state", "log", "client"}) fs::create_directory(folder_ / sub);
  // As root the server runs its filters as lp; otherwise as the test's user.
  const bool root = geteuid() == 0;
  const std::string user = root ? "lp" : getpwuid(geteuid())->pw_name;
  const std::string group = root ? "lp" : getgrgid(getegid())->gr_name;
  const std::string d = folder_.string();
  std::ofstream(folder_ / "cups-files.conf")
      << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nTempDir " << d << "/spool\nCacheDir " << d
      << "/cache\nStateDir " << d << "/state\nErrorLog " << d << "/log/error_log\nAccessLog " << d
      << "/log/access_log\nPageLog " << d << "/log/page_log\nUser " << user << "\nGroup " << group
      << "\nSystemGroup " << (root ? "root" : group) << "\n";
  // Only our own socket, no browsing, and no authentication for anything.
  std::ofstream(folder_ / "cupsd.conf")
      << "Listen " << socket_ << "\nLogLevel debug\nBrowsing No\nDefaultAuthType None\n"
      << extraConfiguration << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
      << "<Policy default>\nJobPrivateValues none\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
}

CupsDaemon::~CupsDaemon() {
  // Covers a server never started and a failed fork; kill with -1 would signal every process the
  // user may reach.
  if (pid_ <= 0) return;
  // A stopped process would leave SIGTERM pending until continued.
  kill(pid_, SIGCONT);
  kill(pid_, SIGTERM);
  if (waitChild(pid_, Clock::now() + std::chrono::seconds(5)) == -1) ADD_FAILURE() << "cupsd hung";
}

bool CupsDaemon::start() {
  const std::string d = folder_.string();
  pid_ = spawnChild({"/usr/sbin/cupsd", "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"},
                    folder_ / "cupsd.out");
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    // A new socket for each try, because one whose connect failed is not reliably reusable.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket_.c_str(), sizeof addr.sun_path - 1);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    if (connected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // pid_ stays set, so the destructor still ends the child.
  return false;
}

Env CupsDaemon::env() const {
  return {{"CUPS_SERVER", socket_},
          {"HOME", folder_.string()},
          {"CUPS_SERVERROOT", (folder_ / "client").string()}};
}

// tool("lpadmin", {"-p", "x"}) runs /usr/sbin/lpadmin -h <socket> -p x.
int CupsDaemon::tool(const std::string& name, std::vector<std::string> args) const {
  args.insert(args.begin(), {"/usr/sbin/" + name, "-h", socket_});
  return waitChild(spawnChild(args, folder_ / "tools.out"), Clock::now() + kDeadline);
}

std::string CupsDaemon::toolOutput() const { return readFile(folder_ / "tools.out"); }

std::string CupsDaemon::log() const {
  return readFile(folder_ / "log" / "error_log") + readFile(folder_ / "cupsd.out") + toolOutput();
}

}  // namespace test_support
