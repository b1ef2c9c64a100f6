// Failures that end a program. A failed file or device operation throws
// FatalError with a German message; main lets the exit guards run, prints the
// message and ends with status 1. ProgramExit carries an interrupt's status.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace units {

class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ctrl+C (status 0), SIGTERM and SIGHUP (128 + signal): the program ends
// through its exit steps without a message.
struct ProgramExit {
  int status;
};

// Not an errno value: a contest file that is a FIFO, a device or a folder,
// which the programs refuse to open.
inline constexpr int kNotARegularFile = -1;

// The system's reason for errno value `err` (or kNotARegularFile) in the
// operator's language (CP437): its text, or for a value no operation of the
// programs is known to give, its symbolic name ("Systemfehler ENOTUNIQ (Nr. 76)").
std::string systemReason(int err);

// A failed operation on a file, with the file and the errno value for a
// caller that goes on and tells it in fewer words.
class FileError : public FatalError {
 public:
  FileError(const std::string& message, std::string path, int err)
      : FatalError(message), path_(std::move(path)), err_(err) {}
  const std::string& path() const { return path_; }
  int error() const { return err_; }

 private:
  std::string path_;
  int err_;
};

// What could not be done to a file; each has its message.
enum class FileAction : std::uint8_t {
  Open,
  OpenForWriting,
  Read,
  Write,
  Close,
  Create,
  Replace,
  Store,  // made durable on the disk
  Remove,
  Lock,
  Find,
};

// "Die Datei »PATH« konnte nicht gelesen werden: REASON", the sentence of
// `action` in the operator's language with the file and the system's reason.
// Texts are CP437.
FileError fileError(const std::string& path, FileAction action, int err);

// The same for a caller that names the action by its German participle
// (CP437): "geöffnet", "geschrieben", "geschlossen" or "angelegt".
FileError fileError(const std::string& path, const std::string& participle, int err);

}  // namespace units
