// Every step goes through attempt() or writeAll(), which consult the fault
// injector first, so a test can fail each step of each operation. Errors are
// carried as errno values inside this file and thrown only after the cleanup
// of the operation has run.
#include "units/files/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "units/files/temp_names.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

FileFaultInjector& faultInjector() {
  static FileFaultInjector injector;
  return injector;
}

int injectedFault(FileOp op, const std::string& path) {
  const FileFaultInjector& injector = faultInjector();
  return injector ? injector(op, path) : 0;
}

std::string systemPath(const std::string& path) { return cp437ToUtf8(path); }

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Runs one system call unless a fault is injected; its errno on failure, else 0.
template <class Call>
int attempt(FileOp op, const std::string& path, Call call) {
  if (int err = injectedFault(op, path)) return err;
  while (call() < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Opens `file`; the injector sees `path`, the name the caller gave.
int openFile(const std::string& path, const std::string& file, int flags, int& fd) {
  return attempt(FileOp::Open, path,
                 [&] { return fd = ::open(systemPath(file).c_str(), flags | O_CLOEXEC, 0666); });
}

int openFile(const std::string& path, int flags, int& fd) { return openFile(path, path, flags, fd); }

// Opens an existing contest file. A FIFO or a device would block the open or
// never end a read, so the open does not wait and anything but a regular file
// (after following symbolic links) is refused; errno or kNotARegularFile, else 0.
int openRegularFile(const std::string& path, int flags, int& fd) {
  if (int err = openFile(path, flags | O_NONBLOCK, fd)) return err;
  struct stat info {};
  int err = ::fstat(fd, &info) < 0 ? errno : 0;
  if (err == 0 && !S_ISREG(info.st_mode)) err = kNotARegularFile;
  if (err == 0 && ::fcntl(fd, F_SETFL, flags) < 0) err = errno;
  if (err != 0) {
    ::close(fd);
    fd = -1;
  }
  return err;
}

// Closes the descriptor in every case; the errno of a failed close, else 0.
int closeFile(const std::string& path, int fd) {
  int err = injectedFault(FileOp::Close, path);
  // Linux releases the descriptor even when close reports EINTR; retrying would
  // close someone else's.
  if (::close(fd) < 0 && errno != EINTR && err == 0) err = errno;
  return err;
}

int writeAll(const std::string& path, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (int err = injectedFault(FileOp::Write, path)) {
      if (bytes.size() > 1) {
        [[maybe_unused]] ssize_t partial = ::write(fd, bytes.data(), bytes.size() / 2);
      }
      return err;
    }
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int syncFile(const std::string& path, int fd) {
  return attempt(FileOp::Fsync, path, [&] { return ::fsync(fd); });
}

// Flushes the folder holding `path`, which makes a created or renamed entry durable.
int syncFolder(const std::string& path) {
  int fd = ::open(systemPath(folderOf(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = attempt(FileOp::FsyncDir, path, [&] { return ::fsync(fd); });
  if (::close(fd) < 0 && errno != EINTR && err == 0) err = errno;
  return err;
}

// Removes a temporary file of this name that a crashed run of the same
// process number left behind. It may be a second
// name of the file itself (linked into place by createFileDurably, not yet
// removed), so it is never opened and truncated; errno, else 0.
int removeStaleTemp(const std::string& temp) {
  if (::unlink(systemPath(temp).c_str()) == 0 || errno == ENOENT) return 0;
  return errno;
}

// Opens a fresh temporary file beside `path` for writing.
int openTemp(const std::string& path, const std::string& temp, int& fd) {
  if (int err = removeStaleTemp(temp)) return err;
  return openFile(path, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, fd);
}

// Writes, flushes and closes a freshly opened file; the first errno, else 0.
int fillAndClose(const std::string& path, int fd, const std::function<std::string_view()>& nextPiece) {
  int err = 0;
  off_t written = 0;
  for (std::string_view piece = nextPiece(); err == 0 && !piece.empty(); piece = nextPiece()) {
    err = writeAll(path, fd, piece);
    // A large file goes to the disk while the rest is made, so that the
    // flush at its end has little left to wait for. Only a start: the flush
    // below is what makes it durable.
    if (err == 0) {
      [[maybe_unused]] int ignored =
          ::sync_file_range(fd, written, static_cast<off_t>(piece.size()), SYNC_FILE_RANGE_WRITE);
      written += static_cast<off_t>(piece.size());
    }
  }
  if (err == 0) err = syncFile(path, fd);
  int closeErr = closeFile(path, fd);
  return err != 0 ? err : closeErr;
}

// The whole content as one piece.
std::function<std::string_view()> onePiece(std::string_view bytes) {
  return [bytes, given = false]() mutable {
    std::string_view piece = given ? std::string_view() : bytes;
    given = true;
    return piece;
  };
}

int readAll(const std::string& path, int fd, std::string& content) {
  char buffer[65536];
  while (true) {
    ssize_t got = 0;
    if (int err = attempt(FileOp::Read, path, [&] { return got = ::read(fd, buffer, sizeof buffer); }))
      return err;
    if (got == 0) return 0;
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

[[noreturn]] void fail(const std::string& path, FileAction action, int err) {
  throw fileError(path, action, err);
}

}  // namespace

void setFileFaultInjector(FileFaultInjector injector) { faultInjector() = std::move(injector); }

std::string readWholeFile(const std::string& path) {
  int fd = -1;
  if (int err = openRegularFile(path, O_RDONLY, fd)) fail(path, FileAction::Open, err);
  std::string content;
  int err = readAll(path, fd, content);
  int closeErr = closeFile(path, fd);
  if (err != 0 || closeErr != 0) fail(path, FileAction::Read, err != 0 ? err : closeErr);
  return content;
}

std::vector<std::string> readLines(const std::string& path) {
  std::string content = readWholeFile(path);
  std::vector<std::string> lines;
  // A file an editor saved twice may carry the mark twice.
  std::size_t start = 0;
  while (std::string_view(content).substr(start).starts_with(kUtf8ByteOrderMark))
    start += kUtf8ByteOrderMark.size();
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    // CR CR LF is a file whose line ends were converted twice.
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

int openForReading(const std::string& path) {
  int fd = -1;
  if (int err = openRegularFile(path, O_RDONLY, fd)) fail(path, FileAction::Open, err);
  return fd;
}

std::string readTail(const std::string& path, std::size_t count) {
  int fd = -1;
  if (int err = openRegularFile(path, O_RDONLY, fd)) fail(path, FileAction::Open, err);
  struct stat info {};
  int err = ::fstat(fd, &info) < 0 ? errno : 0;
  std::string tail;
  if (err == 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    tail.resize(std::min(count, size));
    ssize_t got = 0;
    err = attempt(FileOp::Read, path, [&] {
      return got = ::pread(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size()));
    });
    if (err == 0) tail.resize(static_cast<std::size_t>(got));
  }
  int closeErr = closeFile(path, fd);
  if (err != 0 || closeErr != 0) fail(path, FileAction::Read, err != 0 ? err : closeErr);
  return tail;
}

bool canOpenForReading(const std::string& path) {
  int fd = -1;
  if (int err = openRegularFile(path, O_RDONLY, fd)) {
    // Only a missing file is an answer; any other failure (a file that exists
    // but cannot be read) must not pass for a contest that is not there yet.
    if (err == ENOENT || err == ENOTDIR) return false;
    fail(path, FileAction::Open, err);
  }
  if (int err = closeFile(path, fd)) fail(path, FileAction::Close, err);
  return true;
}

std::string replacementTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(systemPath(path).c_str(), &info) < 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = ::realpath(systemPath(path).c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target = utf8ToCp437(resolved);
  const bool named = cp437ToUtf8(target) == resolved;
  std::free(resolved);
  return named ? target : path;
}

void replaceFileAtomically(const std::string& path, std::string_view bytes) {
  replaceFileAtomically(path, onePiece(bytes));
}

void replaceFileAtomically(const std::string& path, const std::function<std::string_view()>& nextPiece) {
  PendingReplacement(path, nextPiece).commit();
}

PendingReplacement::PendingReplacement(const std::string& path,
                                       const std::function<std::string_view()>& nextPiece)
    : path_(path), target_(replacementTarget(path)), temp_(tempNameFor(target_)) {
  int fd = -1;
  if (int err = openTemp(path, temp_, fd)) fail(path, FileAction::Write, err);
  // The new file keeps the old one's access rights.
  struct stat old {};
  if (::stat(systemPath(target_).c_str(), &old) == 0) {
    [[maybe_unused]] int ignored = ::fchmod(fd, old.st_mode & 07777);
  }
  int err = 0;
  try {
    err = fillAndClose(path, fd, nextPiece);
  } catch (...) {
    // What the pieces came from failed: nothing of them stays.
    ::close(fd);
    removeFileQuietly(temp_);
    throw;
  }
  if (err != 0) {
    removeFileQuietly(temp_);
    fail(path, FileAction::Write, err);
  }
}

PendingReplacement::~PendingReplacement() {
  if (pending_) removeFileQuietly(temp_);
}

void PendingReplacement::commit() {
  pending_ = false;
  if (int err = attempt(FileOp::Rename, path_,
                        [&] { return ::rename(systemPath(temp_).c_str(), systemPath(target_).c_str()); })) {
    removeFileQuietly(temp_);
    fail(path_, FileAction::Replace, err);
  }
  if (int err = syncFolder(target_)) fail(path_, FileAction::Store, err);
}

void appendDurably(const std::string& path, std::string_view bytes) {
  int fd = -1;
  if (int err = openRegularFile(path, O_WRONLY | O_APPEND, fd)) fail(path, FileAction::Open, err);
  struct stat before {};
  if (::fstat(fd, &before) < 0) {
    int err = errno;
    ::close(fd);
    fail(path, FileAction::Open, err);
  }
  int err = writeAll(path, fd, bytes);
  if (err == 0) err = syncFile(path, fd);
  if (err != 0) {
    // Take back whatever part of the bytes reached the file.
    [[maybe_unused]] int ignored = ::ftruncate(fd, before.st_size);
    ::fsync(fd);
    ::close(fd);
    fail(path, FileAction::Write, err);
  }
  if (int closeErr = closeFile(path, fd)) {
    [[maybe_unused]] int ignored = ::truncate(systemPath(path).c_str(), before.st_size);
    fail(path, FileAction::Close, closeErr);
  }
}

void cutAndAppendDurably(const std::string& path, std::uint64_t keep, std::string_view bytes) {
  int fd = -1;
  if (int err = openRegularFile(path, O_WRONLY, fd)) fail(path, FileAction::Open, err);
  const auto at = static_cast<off_t>(keep);
  int err = attempt(FileOp::Write, path, [&] { return ::ftruncate(fd, at); });
  if (err == 0 && ::lseek(fd, at, SEEK_SET) < 0) err = errno;
  if (err == 0) err = writeAll(path, fd, bytes);
  if (err == 0) err = syncFile(path, fd);
  if (err != 0) {
    [[maybe_unused]] int ignored = ::ftruncate(fd, at);
    ::fsync(fd);
    ::close(fd);
    fail(path, FileAction::Write, err);
  }
  if (int closeErr = closeFile(path, fd)) {
    [[maybe_unused]] int ignored = ::truncate(systemPath(path).c_str(), at);
    fail(path, FileAction::Close, closeErr);
  }
}

// The file appears under its name only complete: it is written as a
// temporary file and linked into place, which also refuses an existing name.
void createFileDurably(const std::string& path, std::string_view bytes) {
  const std::string temp = tempNameFor(path);
  int fd = -1;
  if (int err = openTemp(path, temp, fd)) fail(path, FileAction::Create, err);
  if (int err = fillAndClose(path, fd, onePiece(bytes))) {
    removeFileQuietly(temp);
    fail(path, FileAction::Write, err);
  }
  if (int err = attempt(FileOp::Rename, path,
                        [&] { return ::link(systemPath(temp).c_str(), systemPath(path).c_str()); })) {
    removeFileQuietly(temp);
    fail(path, FileAction::Create, err);
  }
  // The temporary name goes before the folder is flushed, which makes both
  // changes durable at once.
  if (::unlink(systemPath(temp).c_str()) != 0) {
    int err = errno;
    removeFileQuietly(path);
    fail(path, FileAction::Create, err);
  }
  if (int syncErr = syncFolder(path)) {
    removeFileQuietly(path);
    fail(path, FileAction::Write, syncErr);
  }
}

void removeFileQuietly(const std::string& path) {
  if (::unlink(systemPath(path).c_str()) == 0) {
    int fd = ::open(systemPath(folderOf(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  if (removes_) ::unlink(systemPath(path_).c_str());
  ::close(fd_);
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), removes_(other.removes_) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      if (removes_) ::unlink(systemPath(path_).c_str());
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    removes_ = other.removes_;
  }
  return *this;
}

void FileLock::release() {
  if (fd_ < 0) return;
  // Removed while still locked: a logger that opened it meanwhile finds its
  // lock on a file no longer under the name and takes the name's again.
  const int removeErr = removes_ && ::unlink(systemPath(path_).c_str()) < 0 && errno != ENOENT ? errno : 0;
  const int fd = std::exchange(fd_, -1);
  if (int err = closeFile(path_, fd)) fail(path_, FileAction::Close, err);
  if (removeErr != 0) fail(path_, FileAction::Remove, removeErr);
}

namespace {

// What flock answers on a file system without locks: ENOSYS comes from some
// FUSE file systems.
bool cannotLock(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS; }

// Locks an open descriptor without waiting; closes it unless it is locked.
LockResult lockDescriptor(const std::string& path, int fd, FileLock& lock) {
  int err = 0;
  while (::flock(fd, LOCK_EX | LOCK_NB) < 0) {
    if (errno == EINTR) continue;
    err = errno;
    break;
  }
  if (err == 0) {
    lock = FileLock(fd, path);
    return LockResult::Locked;
  }
  ::close(fd);
  if (err == EWOULDBLOCK) return LockResult::HeldElsewhere;
  if (cannotLock(err)) return LockResult::NotSupported;
  fail(path, FileAction::Lock, err);
}

}  // namespace

LockResult lockForWriting(const std::string& path, FileLock& lock) {
  int fd = -1;
  if (int err = openRegularFile(path, O_WRONLY | O_APPEND, fd)) fail(path, FileAction::OpenForWriting, err);
  return lockDescriptor(path, fd, lock);
}

LockResult lockLockFile(const std::string& path, FileLock& lock) {
  for (;;) {
    int fd = -1;
    if (int err = openFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, fd)) fail(path, FileAction::Create, err);
    FileLock taken;
    const LockResult result = lockDescriptor(path, fd, taken);
    if (result != LockResult::Locked) return result;
    // The logger before may have removed it between our open and our lock:
    // then the lock is on a file no longer under the name, and that one's
    // is taken.
    struct stat held {};
    const std::optional<FileIdentity> now = fileIdentity(path);
    if (::fstat(fd, &held) == 0 && now &&
        *now == FileIdentity{static_cast<unsigned long long>(held.st_dev),
                             static_cast<unsigned long long>(held.st_ino)}) {
      lock = FileLock(std::move(taken), true);
      return LockResult::Locked;
    }
  }
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  struct stat info {};
  if (::stat(systemPath(path).c_str(), &info) < 0) return std::nullopt;
  return FileIdentity{static_cast<unsigned long long>(info.st_dev),
                      static_cast<unsigned long long>(info.st_ino)};
}

std::optional<FileState> fileState(const std::string& path) {
  struct stat info {};
  if (::stat(systemPath(path).c_str(), &info) < 0) return std::nullopt;
  return FileState{
      {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)},
      static_cast<std::uint64_t>(info.st_size)};
}

void checkFolderWritable(const std::string& path) {
  const std::string temp = tempNameFor(path);
  int fd = -1;
  if (int err = openTemp(path, temp, fd)) fail(path, FileAction::Write, err);
  int err = closeFile(path, fd);
  if (::unlink(systemPath(temp).c_str()) != 0 && err == 0) err = errno;
  if (err != 0) fail(path, FileAction::Write, err);
}

}  // namespace units
