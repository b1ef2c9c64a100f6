#include "tests/support/hamlib_daemon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <utility>

#include "tests/support/cups_daemon.h"

namespace test_support {

namespace {

// Whether a socket listens on the port, seen in the kernel's tables. A
// connection to find out would race with the client that follows: the
// daemons of hamlib 4.5 may close the next connection's socket while they
// close the one before (accepted under the same descriptor).
bool listening(int port) {
  char local[8];
  std::snprintf(local, sizeof local, ":%04X", port);
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::istringstream lines(readFile(table));
    std::string slot, address, remote, state, rest;
    std::getline(lines, rest);  // the heading
    while (lines >> slot >> address >> remote >> state && std::getline(lines, rest))
      if (address.ends_with(local) && state == "0A") return true;
  }
  return false;
}

}  // namespace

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

HamlibDaemon::HamlibDaemon(const ScratchDir& scratch, std::string name)
    : folder_(scratch.path().string()), name_(std::move(name)) {}

HamlibDaemon::~HamlibDaemon() { kill(); }

bool HamlibDaemon::start(const std::string& conf) {
  if (port_ == 0) port_ = freeLocalPort();
  std::vector<std::string> argv = {"/usr/bin/" + name_,  "-m", "1", "-T", "127.0.0.1", "-t",
                                   std::to_string(port_)};
  if (!conf.empty()) argv.insert(argv.end(), {"-C", conf});
  pid_ = spawnChild(argv, folder_ + "/" + name_ + ".out");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (listening(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void HamlibDaemon::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string HamlibDaemon::setting() const { return name_ + ":127.0.0.1:" + std::to_string(port_); }

std::optional<std::string> HamlibDaemon::client(const std::vector<std::string>& command) const {
  const std::string out = folder_ + "/" + name_.substr(0, name_.size() - 1) + ".out";
  truncate(out.c_str(), 0);
  std::vector<std::string> argv = {"/usr/bin/" + name_.substr(0, name_.size() - 1), "-m", "2", "-r",
                                   "127.0.0.1:" + std::to_string(port_)};
  argv.insert(argv.end(), command.begin(), command.end());
  if (waitChild(spawnChild(argv, out), std::chrono::steady_clock::now() + std::chrono::seconds(5)) != 0)
    return std::nullopt;
  return readFile(out);
}

std::string HamlibDaemon::log() const {
  const std::string client = name_.substr(0, name_.size() - 1);
  return readFile(folder_ + "/" + name_ + ".out") + readFile(folder_ + "/" + client + ".out");
}

}  // namespace test_support
