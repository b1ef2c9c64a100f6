#include "units/text/fatal_error.h"

#include <string.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "units/text/cp437.h"
#include "units/text/messages.h"
#include "units/text/text_messages.h"

namespace units {
namespace {

// The participles of the callers that name an action by it.
struct Participle {
  std::string_view german;  // UTF-8
  FileAction action;
};

constexpr Participle kParticiples[] = {
    {"geöffnet", FileAction::Open},
    {"geschrieben", FileAction::Write},
    {"geschlossen", FileAction::Close},
    {"angelegt", FileAction::Create},
};

}  // namespace

std::string systemReason(int err) {
  for (const SystemReasonText& r : kSystemReasons) {
    if (r.err == err) return utf8ToCp437(tr(r.text));
  }
  const char* name = ::strerrorname_np(err);
  if (name == nullptr) return msgCp437(kNumberedSystemError, err);
  return msgCp437(kNamedSystemError, name, err);
}

FileError fileError(const std::string& path, FileAction action, int err) {
  const auto* found = std::find_if(std::begin(kFileActionMessages), std::end(kFileActionMessages),
                                   [action](const FileActionMessage& m) { return m.action == action; });
  if (found == std::end(kFileActionMessages))
    throw std::logic_error("fileError: an action without a message");
  return FileError(msgCp437(found->message, path, systemReason(err)), path, err);
}

FileError fileError(const std::string& path, const std::string& participle, int err) {
  const auto* found = std::find_if(std::begin(kParticiples), std::end(kParticiples),
                                   [&](const Participle& p) { return utf8ToCp437(p.german) == participle; });
  if (found == std::end(kParticiples)) throw std::logic_error("fileError: no message for " + participle);
  return fileError(path, found->action, err);
}

}  // namespace units
