// Durable file operations for the contest files: the only place that makes
// file system calls for them. Paths are CP437 texts like every other text and
// are turned into UTF-8 only for the system calls; messages name the CP437
// path. Every operation either completes or throws FatalError and leaves the
// file as it was (the one exception is noted at replaceFileAtomically).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace units {

// The steps of a file operation, as a test's fault injector sees them.
enum class FileOp { Open, Write, Fsync, Rename, FsyncDir, Close, Read };

// Called before each step with the path the caller passed in (not the name of
// a temporary file); returns 0 to let the step run or an errno value to fail it
// with. An injected Write failure first writes half of what is left, as a disk
// that fills up in the middle of a write does.
using FileFaultInjector = std::function<int(FileOp op, const std::string& path)>;

// Installs the fault injector for tests; nullptr removes it.
void setFileFaultInjector(FileFaultInjector injector);

// The whole content of a file.
std::string readWholeFile(const std::string& path);

// All lines of a text file without their line ends. Lines end in CR LF or LF
// alone; a last line without a line end counts, an empty file has no lines.
std::vector<std::string> readLines(const std::string& path);

// Opens an existing regular file for reading (never a FIFO or a device, which
// would block) and hands its descriptor to the caller, who closes it;
// FatalError naming the file when it cannot be opened or is not a regular file.
int openForReading(const std::string& path);

// The last `count` bytes of a file, all of it when it is shorter.
std::string readTail(const std::string& path, std::size_t count);

// Whether the file can be opened for reading right now: false when it does
// not exist; any other failure to open or close it throws FatalError.
bool canOpenForReading(const std::string& path);

// Replaces the file's whole content: a temporary file in the same folder is
// written and flushed, renamed over the old one and the folder flushed. A
// failure before the rename removes the temporary file and keeps the old file;
// a failure to flush the folder after the rename leaves the new content in
// place (the rename cannot be taken back any more safely) and still throws.
void replaceFileAtomically(const std::string& path, std::string_view bytes);

// The file a replace of `path` writes: the one a symbolic link at `path`
// leads to, so that the contest's file is replaced where it really lives and
// the link stays; `path` itself when it is no link or its target cannot be
// named as a CP437 path.
std::string replacementTarget(const std::string& path);

// The same for content made piece by piece: `nextPiece` is called until it
// gives an empty piece, and each piece is written before the next is asked
// for, so a large file never has to be held whole.
void replaceFileAtomically(const std::string& path, const std::function<std::string_view()>& nextPiece);

// Appends the bytes to an existing file and flushes them to disk. On any
// failure the file is cut back to its old size, so no part of them remains.
void appendDurably(const std::string& path, std::string_view bytes);

// Cuts the file at `keep` bytes (at most its size) and appends the bytes
// there, flushed to disk. For a file whose end beyond `keep` holds nothing
// worth keeping: on any failure the file is cut back to `keep`.
void cutAndAppendDurably(const std::string& path, std::uint64_t keep, std::string_view bytes);

// Creates a file that must not exist yet with the given content, flushed to
// disk together with its folder entry. The name appears only with the whole
// content behind it (a crash never leaves an empty or half file); on any
// failure the new file is removed.
void createFileDurably(const std::string& path, std::string_view bytes);

// Removes a file this program created and its folder entry, for taking back a
// step that failed halfway; failures are ignored because an error is already
// on its way.
void removeFileQuietly(const std::string& path);

// A file held open with an exclusive lock (flock) until the object goes; the
// lock goes with the process too, so a crash leaves none behind.
class FileLock {
 public:
  FileLock() = default;
  FileLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // The same lock, its file now one of its own that goes with it.
  FileLock(FileLock&& lock, bool removes) : FileLock(std::move(lock)) { removes_ = removes; }
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }
  // Closes the file at a normal end, where a failed close is reported
  // (FatalError); the destructor's close cannot report. A lock file is
  // removed first.
  void release();

 private:
  void removeLockFile() const;

  int fd_ = -1;
  std::string path_;
  bool removes_ = false;  // a lock file of its own, removed with the lock
};

enum class LockResult {
  Locked,         // the lock is held until the FileLock goes
  HeldElsewhere,  // another process holds it
  NotSupported,   // the file system cannot lock (flock: ENOLCK, EOPNOTSUPP, EINVAL, ENOSYS)
};

// Opens an existing regular file for appending, which proves it may be
// written, and locks it without waiting. Any other failure to open or lock
// throws FatalError.
LockResult lockForWriting(const std::string& path, FileLock& lock);

// The same for a file of its own that only stands for a lock, so a rename of
// the files it guards cannot move it: created when missing, and removed while
// still locked when the lock goes. A lock taken on a file that was removed
// meanwhile is taken again on the file now under the name. FatalError when
// it cannot be made.
LockResult lockLockFile(const std::string& path, FileLock& lock);

// Which file a name leads to right now (device and inode): a file renamed over
// the name is another one.
struct FileIdentity {
  unsigned long long device = 0, inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The file under `path`; nullopt when there is none.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// The file under `path` and its length right now: a writer that compares it
// with what its own last write left sees a file replaced or changed since.
struct FileState {
  FileIdentity identity;
  std::uint64_t size = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

// nullopt when there is no file under `path`.
std::optional<FileState> fileState(const std::string& path);

// Proves that new files can be made beside `path` (the atomic replace needs
// them): the temporary name is created and removed again; FatalError if not.
void checkFolderWritable(const std::string& path);

}  // namespace units
