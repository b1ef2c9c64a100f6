/*
 * Runs rotctld as a child process on a loopback port and questions it through a separate rotctl
 * process. start picks the port once, spawns the daemon and tries TCP connections until one is
 * accepted; setting and heading build their address from that same port. Both programs' output
 * goes to files in the scratch folder, which log joins and heading parses. kill reaps the child
 * but keeps the port, so a later start comes back at the same address.
 */
#include "tests/support/rotctld_daemon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/cups_daemon.h"

namespace test_support {

namespace {

constexpr const char* kRotctld = "/usr/bin/rotctld";
constexpr const char* kRotctl = "/usr/bin/rotctl";

bool connects(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

// Returns 0 on failure, the same value that marks port_ as not chosen yet.
int freeLocalPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0: the kernel picks a free one, read back before the socket closes.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    return 0;
  }
  close(fd);
  return ntohs(address.sin_port);
}

RotctldDaemon::RotctldDaemon(const ScratchDir& scratch) : folder_(scratch.path().string()) {}

RotctldDaemon::~RotctldDaemon() { kill(); }

bool RotctldDaemon::start(const std::string& conf) {
  if (port_ == 0) port_ = freeLocalPort();
  std::vector<std::string> argv = {kRotctld, "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port_)};
  if (!conf.empty()) argv.insert(argv.end(), {"-C", conf});
  pid_ = spawnChild(argv, folder_ + "/rotctld.out");
  // The child needs time before it listens, so refused connections are normal here. On a false
  // return pid_ stays set, and kill or the destructor still reaps the child.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (connects(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void RotctldDaemon::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // Makes a second kill, such as the destructor's, do nothing.
  pid_ = -1;
}

std::string RotctldDaemon::setting() const { return "rotctld:127.0.0.1:" + std::to_string(port_); }

std::optional<double> RotctldDaemon::heading() const {
  const std::string out = folder_ + "/rotctl.out";
  // Empties what an earlier call left, so an old heading cannot be taken for this one. On the
  // first call there is no file and the failure does not matter.
  truncate(out.c_str(), 0);
  pid_t pid = spawnChild({kRotctl, "-m", "2", "-r", "127.0.0.1:" + std::to_string(port_), "p"}, out);
  if (waitChild(pid, std::chrono::steady_clock::now() + std::chrono::seconds(5)) != 0) return std::nullopt;
  // The azimuth is the first line that is a number (hamlib may trace before it).
  std::string text = readFile(out);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    char* rest = nullptr;
    const double value = std::strtod(line.c_str(), &rest);
    // The number must fill the line: "12.5" is taken, while "12.5 deg" stops at the blank and is
    // passed over.
    if (!line.empty() && rest != line.c_str() && *rest == '\0') return value;
    at = end + 1;
  }
  return std::nullopt;
}

std::string RotctldDaemon::log() const {
  return readFile(folder_ + "/rotctld.out") + readFile(folder_ + "/rotctl.out");
}

}  // namespace test_support
