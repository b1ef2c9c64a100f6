// The printer as a line printer device or as a file: the raw CP437 stream
// goes to one file descriptor, open from open() to close(). A device answers
// the kernel's status byte, a file the byte it was given.
#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "units/printer/printer_backend.h"
#include "units/printer/printer_messages.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

class FdPrinter : public PrinterBackend {
 public:
  FdPrinter(std::string path, int openFlags) : path_(std::move(path)), flags_(openFlags) {}
  ~FdPrinter() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void open() override {
    if (fd_ >= 0) return;
    fd_ = ::open(path_.c_str(), flags_ | O_CLOEXEC, 0644);
    if (fd_ < 0) throw failure(PrinterAction::Open, errno);
  }

  void write(std::string_view bytes) override {
    if (fd_ < 0) throw failure(PrinterAction::Write, EBADF);
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw failure(PrinterAction::Write, n < 0 ? errno : EIO);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  std::string name() const override { return path_; }

  void close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    // A close that reports an error may have lost buffered bytes.
    if (::close(fd) != 0 && errno != EINTR) throw failure(PrinterAction::Close, errno);
  }

 protected:
  virtual PrinterFailure failure(PrinterAction action, int err) const = 0;
  const std::string& path() const { return path_; }
  int fd() const { return fd_; }

 private:
  std::string path_;
  int flags_;
  int fd_ = -1;
};

class DevicePrinter : public FdPrinter {
 public:
  explicit DevicePrinter(std::string path)
      : FdPrinter(std::move(path), O_WRONLY), usb_(this->path().rfind("/dev/usb/", 0) == 0) {}

  // The kernel's LPGETSTATUS; the device allows one opener, so an open
  // printer is asked through its own descriptor.
  std::optional<std::uint8_t> statusByte() override {
    int fd = this->fd();
    bool own = fd < 0;
    if (own) fd = ::open(path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return missing(errno) ? std::nullopt : std::optional<std::uint8_t>(0);
    int status = 0;
    bool ok = ::ioctl(fd, LPGETSTATUS, &status) == 0;
    if (own) ::close(fd);
    if (!ok) return 0;
    // A USB printer's status byte has no busy bit: it counts as not busy.
    if (usb_) status |= 0x80;
    return static_cast<std::uint8_t>(status);
  }

 private:
  static bool missing(int err) { return err == ENOENT || err == ENODEV || err == ENXIO; }

  PrinterFailure failure(PrinterAction action, int err) const override {
    return printerFailure(path(), action, systemReason(err));
  }

  bool usb_;
};

class FilePrinter : public FdPrinter {
 public:
  FilePrinter(std::string path, std::uint8_t status)
      : FdPrinter(std::move(path), O_WRONLY | O_APPEND | O_CREAT), status_(status) {}

  std::optional<std::uint8_t> statusByte() override { return status_; }

 private:
  // A file fails as the files do: opened, written or closed.
  PrinterFailure failure(PrinterAction action, int err) const override {
    const FileAction file = action == PrinterAction::Open    ? FileAction::Open
                            : action == PrinterAction::Close ? FileAction::Close
                                                             : FileAction::Write;
    return {fileError(path(), file, err).what(), systemReason(err)};
  }

  std::uint8_t status_;
};

}  // namespace

std::unique_ptr<PrinterBackend> makeDevicePrinter(std::string path) {
  return std::make_unique<DevicePrinter>(std::move(path));
}

std::unique_ptr<PrinterBackend> makeFilePrinter(std::string path, std::uint8_t status) {
  return std::make_unique<FilePrinter>(std::move(path), status);
}

}  // namespace units
