// A fault injector loaded into a real program with LD_PRELOAD. It counts the
// file operations on paths at or below the folder TARVIK_FAULT_DIR names, and
// on the descriptors opened there, and fails the TARVIK_FAULT_AT-th of them
// with errno TARVIK_FAULT_ERRNO without carrying it out (a close still
// releases its descriptor, as Linux does). Every counted call is written as one
// line "N name path" (with " FAIL" on the failed one) to the file
// TARVIK_FAULT_TRACE, so a clean run tells how many operations there are.
// TARVIK_FAULT_FLOCK_ERRNO makes every flock there fail with that errno.
// TARVIK_FAULT_KILL_AT kills the program with SIGKILL at the start of that
// counted operation instead, as a kill -9 or a power cut ends it there.
// TARVIK_FAULT_UNCOUNTED names opening calls, separated by blanks, that are
// neither counted nor followed (a listing of the folder from a thread of its
// own would otherwise move every later number from run to run).
// Descriptors 0-2 and anything outside the folder (the terminal, the trace)
// are never counted. The glibc entry points the programs really call are
// covered, with their 64-bit and fortified forms.
#define _GNU_SOURCE  // NOLINT(bugprone-reserved-identifier): glibc's switch for RTLD_NEXT and O_TMPFILE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum { kMaxFds = 1024 };

static char gDir[PATH_MAX];
static size_t gDirLength;
static long gFailAt;
static long gKillAt;
static int gFailErrno = EIO;
static int gFlockErrno;  // every flock in the folder fails with it: a file system without locks
static int gTraceFd = -1;
static char gUncounted[256];  // " name name ", the opening calls not counted
static long gCount;
static char* gFdPath[kMaxFds];  // the path of each descriptor opened in the folder

static void* realFunction(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (f == NULL) abort();
  return f;
}

// The next definition of `name`, looked up once; stored through a void* since
// ISO C has no conversion from an object pointer to a function pointer.
#define REAL(name, type)               \
  static __typeof__(type) real = NULL; \
  if (real == NULL) *(void**)&real = realFunction(name)

static int realOpen(const char* path, int flags, mode_t mode) {
  REAL("open", int (*)(const char*, int, ...));
  return real(path, flags, mode);
}

static ssize_t realWrite(int fd, const void* bytes, size_t n) {
  REAL("write", ssize_t(*)(int, const void*, size_t));
  return real(fd, bytes, n);
}

__attribute__((constructor)) static void setUp(void) {
  const char* dir = getenv("TARVIK_FAULT_DIR");
  if (dir == NULL || *dir == '\0' || realpath(dir, gDir) == NULL) return;
  gDirLength = strlen(gDir);
  const char* at = getenv("TARVIK_FAULT_AT");
  gFailAt = at != NULL ? strtol(at, NULL, 10) : 0;
  const char* killAt = getenv("TARVIK_FAULT_KILL_AT");
  gKillAt = killAt != NULL ? strtol(killAt, NULL, 10) : 0;
  const char* err = getenv("TARVIK_FAULT_ERRNO");
  if (err != NULL && *err != '\0') gFailErrno = (int)strtol(err, NULL, 10);
  const char* flockErr = getenv("TARVIK_FAULT_FLOCK_ERRNO");
  if (flockErr != NULL && *flockErr != '\0') gFlockErrno = (int)strtol(flockErr, NULL, 10);
  const char* uncounted = getenv("TARVIK_FAULT_UNCOUNTED");
  if (uncounted != NULL) snprintf(gUncounted, sizeof gUncounted, " %s ", uncounted);
  const char* trace = getenv("TARVIK_FAULT_TRACE");
  if (trace != NULL && *trace != '\0') {
    gTraceFd = realOpen(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
}

// Drops "." and empty components and takes back a component for "..".
static void normalise(char* path) {
  char* out = path;
  const char* in = path;
  while (*in != '\0') {
    while (*in == '/') ++in;
    const char* end = strchrnul(in, '/');
    size_t length = (size_t)(end - in);
    if (length == 0 || (length == 1 && in[0] == '.')) {
      // nothing to keep
    } else if (length == 2 && in[0] == '.' && in[1] == '.') {
      while (out > path && *--out != '/') {
      }
    } else {
      *out++ = '/';
      memmove(out, in, length);
      out += length;
    }
    in = end;
  }
  if (out == path) *out++ = '/';
  *out = '\0';
}

// The absolute path `path` stands for, relative paths taken from `dirFd`.
static int absolutePath(int dirFd, const char* path, char* out) {
  char base[PATH_MAX];
  if (path[0] == '/') {
    base[0] = '\0';
  } else if (dirFd == AT_FDCWD) {
    if (getcwd(base, sizeof base) == NULL) return 0;
  } else if (dirFd >= 0 && dirFd < kMaxFds && gFdPath[dirFd] != NULL) {
    snprintf(base, sizeof base, "%s", gFdPath[dirFd]);
  } else {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
    ssize_t n = readlink(link, base, sizeof base - 1);
    if (n < 0) return 0;
    base[n] = '\0';
  }
  if (snprintf(out, PATH_MAX, "%s/%s", base, path) >= PATH_MAX) return 0;
  normalise(out);
  return 1;
}

static int inFolder(const char* absolute) {
  return gDirLength > 0 && strncmp(absolute, gDir, gDirLength) == 0 &&
         (absolute[gDirLength] == '\0' || absolute[gDirLength] == '/');
}

static void trace(long count, const char* name, const char* path, int failed) {
  if (gTraceFd < 0) return;
  char line[PATH_MAX + 64];
  int n = snprintf(line, sizeof line, "%ld %s %s%s\n", count, name, path, failed ? " FAIL" : "");
  if (n > 0) realWrite(gTraceFd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
}

// Counts one call; true when it is the one to fail (errno is then set).
static int countCall(const char* name, const char* path) {
  long count = __atomic_add_fetch(&gCount, 1, __ATOMIC_SEQ_CST);
  int failed = count == gFailAt;
  trace(count, name, path, failed);
  if (count == gKillAt) kill(getpid(), SIGKILL);
  if (failed) errno = gFailErrno;
  return failed;
}

static int uncounted(const char* name) {
  char padded[64];
  snprintf(padded, sizeof padded, " %s ", name);
  return strstr(gUncounted, padded) != NULL;
}

// The absolute path of a path argument when it lies in the folder, else NULL.
static const char* watchedPath(const char* name, int dirFd, const char* path, char* buffer) {
  if (gDirLength == 0 || path == NULL || uncounted(name)) return NULL;
  return absolutePath(dirFd, path, buffer) && inFolder(buffer) ? buffer : NULL;
}

static const char* watchedFd(int fd) { return fd > 2 && fd < kMaxFds ? gFdPath[fd] : NULL; }

static void remember(int fd, const char* path) {
  if (fd <= 2 || fd >= kMaxFds) return;
  free(gFdPath[fd]);
  gFdPath[fd] = strdup(path);
}

static void forget(int fd) {
  if (fd <= 2 || fd >= kMaxFds) return;
  free(gFdPath[fd]);
  gFdPath[fd] = NULL;
}

// By address, so the caller's own list is read (a list passed by value is
// indeterminate in the caller afterwards, which the analyzer cannot follow).
static mode_t modeArgument(int flags, va_list* args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(*args, int) : 0;
}

// One opening call: counted and maybe failed; a descriptor it gives in the
// folder is remembered.
#define OPEN_AT(name, dirFd, path, forward)                       \
  do {                                                            \
    char buffer[PATH_MAX];                                        \
    const char* watched = watchedPath(name, dirFd, path, buffer); \
    if (watched != NULL && countCall(name, watched)) return -1;   \
    int fd = forward;                                             \
    if (watched != NULL && fd >= 0) remember(fd, watched);        \
    return fd;                                                    \
  } while (0)

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeArgument(flags, &args);
  va_end(args);
  REAL("open", int (*)(const char*, int, ...));
  OPEN_AT("open", AT_FDCWD, path, real(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeArgument(flags, &args);
  va_end(args);
  REAL("open64", int (*)(const char*, int, ...));
  OPEN_AT("open64", AT_FDCWD, path, real(path, flags, mode));
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): glibc's fortified entry point
int __open_2(const char* path, int flags) {
  REAL("__open_2", int (*)(const char*, int));
  OPEN_AT("__open_2", AT_FDCWD, path, real(path, flags));
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): glibc's fortified entry point
int __open64_2(const char* path, int flags) {
  REAL("__open64_2", int (*)(const char*, int));
  OPEN_AT("__open64_2", AT_FDCWD, path, real(path, flags));
}

int openat(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeArgument(flags, &args);
  va_end(args);
  REAL("openat", int (*)(int, const char*, int, ...));
  OPEN_AT("openat", dirFd, path, real(dirFd, path, flags, mode));
}

int openat64(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeArgument(flags, &args);
  va_end(args);
  REAL("openat64", int (*)(int, const char*, int, ...));
  OPEN_AT("openat64", dirFd, path, real(dirFd, path, flags, mode));
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): glibc's fortified entry point
int __openat_2(int dirFd, const char* path, int flags) {
  REAL("__openat_2", int (*)(int, const char*, int));
  OPEN_AT("__openat_2", dirFd, path, real(dirFd, path, flags));
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): glibc's fortified entry point
int __openat64_2(int dirFd, const char* path, int flags) {
  REAL("__openat64_2", int (*)(int, const char*, int));
  OPEN_AT("__openat64_2", dirFd, path, real(dirFd, path, flags));
}

int creat(const char* path, mode_t mode) {
  REAL("creat", int (*)(const char*, mode_t));
  OPEN_AT("creat", AT_FDCWD, path, real(path, mode));
}

int creat64(const char* path, mode_t mode) {
  REAL("creat64", int (*)(const char*, mode_t));
  OPEN_AT("creat64", AT_FDCWD, path, real(path, mode));
}

// glibc's opendir opens the folder through an internal call no preload sees.
DIR* opendir(const char* path) {
  REAL("opendir", DIR * (*)(const char*));
  char buffer[PATH_MAX];
  const char* watched = watchedPath("opendir", AT_FDCWD, path, buffer);
  if (watched != NULL && countCall("opendir", watched)) return NULL;
  return real(path);
}

// One call on a descriptor: counted and maybe failed before it is made.
#define ON_FD(name, fd, failure, forward)                            \
  do {                                                               \
    const char* watched = watchedFd(fd);                             \
    if (watched != NULL && countCall(name, watched)) return failure; \
    return forward;                                                  \
  } while (0)

ssize_t read(int fd, void* bytes, size_t n) {
  REAL("read", ssize_t(*)(int, void*, size_t));
  ON_FD("read", fd, -1, real(fd, bytes, n));
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): glibc's fortified entry point
ssize_t __read_chk(int fd, void* bytes, size_t n, size_t size) {
  REAL("__read_chk", ssize_t(*)(int, void*, size_t, size_t));
  ON_FD("__read_chk", fd, -1, real(fd, bytes, n, size));
}

ssize_t pread(int fd, void* bytes, size_t n, off_t offset) {
  REAL("pread", ssize_t(*)(int, void*, size_t, off_t));
  ON_FD("pread", fd, -1, real(fd, bytes, n, offset));
}

ssize_t pread64(int fd, void* bytes, size_t n, off64_t offset) {
  REAL("pread64", ssize_t(*)(int, void*, size_t, off64_t));
  ON_FD("pread64", fd, -1, real(fd, bytes, n, offset));
}

ssize_t write(int fd, const void* bytes, size_t n) { ON_FD("write", fd, -1, realWrite(fd, bytes, n)); }

ssize_t pwrite(int fd, const void* bytes, size_t n, off_t offset) {
  REAL("pwrite", ssize_t(*)(int, const void*, size_t, off_t));
  ON_FD("pwrite", fd, -1, real(fd, bytes, n, offset));
}

ssize_t pwrite64(int fd, const void* bytes, size_t n, off64_t offset) {
  REAL("pwrite64", ssize_t(*)(int, const void*, size_t, off64_t));
  ON_FD("pwrite64", fd, -1, real(fd, bytes, n, offset));
}

int fsync(int fd) {
  REAL("fsync", int (*)(int));
  ON_FD("fsync", fd, -1, real(fd));
}

int fdatasync(int fd) {
  REAL("fdatasync", int (*)(int));
  ON_FD("fdatasync", fd, -1, real(fd));
}

int ftruncate(int fd, off_t length) {
  REAL("ftruncate", int (*)(int, off_t));
  ON_FD("ftruncate", fd, -1, real(fd, length));
}

int ftruncate64(int fd, off64_t length) {
  REAL("ftruncate64", int (*)(int, off64_t));
  ON_FD("ftruncate64", fd, -1, real(fd, length));
}

// A failed close still releases the descriptor, as on Linux.
int close(int fd) {
  REAL("close", int (*)(int));
  const char* watched = watchedFd(fd);
  if (watched == NULL) return real(fd);
  int failed = countCall("close", watched);
  forget(fd);
  int result = real(fd);
  if (failed) {
    errno = gFailErrno;
    return -1;
  }
  return result;
}

// One call on path arguments: counted when any of them lies in the folder.
#define ON_PATHS(name, dirFd1, path1, dirFd2, path2, forward)                 \
  do {                                                                        \
    char buffer1[PATH_MAX], buffer2[PATH_MAX];                                \
    const char* watched = watchedPath(name, dirFd1, path1, buffer1);          \
    if (watched == NULL) watched = watchedPath(name, dirFd2, path2, buffer2); \
    if (watched != NULL && countCall(name, watched)) return -1;               \
    return forward;                                                           \
  } while (0)

int truncate(const char* path, off_t length) {
  REAL("truncate", int (*)(const char*, off_t));
  ON_PATHS("truncate", AT_FDCWD, path, AT_FDCWD, NULL, real(path, length));
}

int truncate64(const char* path, off64_t length) {
  REAL("truncate64", int (*)(const char*, off64_t));
  ON_PATHS("truncate64", AT_FDCWD, path, AT_FDCWD, NULL, real(path, length));
}

int rename(const char* from, const char* to) {
  REAL("rename", int (*)(const char*, const char*));
  ON_PATHS("rename", AT_FDCWD, to, AT_FDCWD, from, real(from, to));
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  REAL("renameat", int (*)(int, const char*, int, const char*));
  ON_PATHS("renameat", toDir, to, fromDir, from, real(fromDir, from, toDir, to));
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned));
  ON_PATHS("renameat2", toDir, to, fromDir, from, real(fromDir, from, toDir, to, flags));
}

int link(const char* from, const char* to) {
  REAL("link", int (*)(const char*, const char*));
  ON_PATHS("link", AT_FDCWD, to, AT_FDCWD, from, real(from, to));
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  REAL("linkat", int (*)(int, const char*, int, const char*, int));
  ON_PATHS("linkat", toDir, to, fromDir, from, real(fromDir, from, toDir, to, flags));
}

int unlink(const char* path) {
  REAL("unlink", int (*)(const char*));
  ON_PATHS("unlink", AT_FDCWD, path, AT_FDCWD, NULL, real(path));
}

int unlinkat(int dirFd, const char* path, int flags) {
  REAL("unlinkat", int (*)(int, const char*, int));
  ON_PATHS("unlinkat", dirFd, path, AT_FDCWD, NULL, real(dirFd, path, flags));
}

// A file system that cannot lock (TARVIK_FAULT_FLOCK_ERRNO): flock on any
// descriptor opened in the folder fails, every time and uncounted.
int flock(int fd, int operation) {
  REAL("flock", int (*)(int, int));
  if (gFlockErrno != 0 && watchedFd(fd) != NULL) {
    errno = gFlockErrno;
    return -1;
  }
  return real(fd, operation);
}
