// The reasons of the system's errors and the message of a failed file
// operation, both in CP437 as the programs print them: German, and English
// from the catalogue.
#include "units/text/fatal_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/support/english_messages.h"
#include "units/text/cp437.h"
#include "units/text/text_messages.h"

namespace units {
namespace {

TEST(SystemReasonTest, GermanForTheErrorsOfFilesAndDevices) {
  const struct {
    int err;
    const char* reason;  // UTF-8
  } cases[] = {
      {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
      {ENOSPC, "Kein Platz mehr auf dem Datenträger"},
      {EROFS, "Dateisystem ist schreibgeschützt"},
      {kNotARegularFile, "Keine gewöhnliche Datei (etwa ein Gerät oder eine benannte Pipe)"},
  };
  for (const auto& c : cases) EXPECT_EQ(systemReason(c.err), utf8ToCp437(c.reason)) << c.err;
}

// No reason is the system's English text; those a file, a lock, a pipe or a
// network share can give have a text of their own, any other its name.
TEST(SystemReasonTest, NoReasonIsEnglish) {
  for (int err = 1; err < 134; ++err) {
    EXPECT_NE(systemReason(err), utf8ToCp437(std::strerror(err))) << err;
  }
  for (int err : {ENOSYS, ENOLCK, EOPNOTSUPP, EAGAIN, EXDEV, ESTALE, EPIPE, ETXTBSY, EINVAL, EINTR}) {
    EXPECT_FALSE(systemReason(err).starts_with("Systemfehler")) << err << " " << std::strerror(err);
  }
  EXPECT_EQ(systemReason(ENOTUNIQ), "Systemfehler ENOTUNIQ (Nr. " + std::to_string(ENOTUNIQ) + ")");
}

TEST(FileErrorTest, NamesTheFileTheActionAndTheReason) {
  const FileError e = fileError("juni.log", utf8ToCp437("geöffnet"), EACCES);
  EXPECT_EQ(e.what(), utf8ToCp437("Die Datei »juni.log« konnte nicht geöffnet werden: Zugriff verweigert"));
  // What a caller that goes on tells in fewer words.
  EXPECT_EQ(e.path(), "juni.log");
  EXPECT_EQ(e.error(), EACCES);
}

// Every reason has an English text of its own, plain ASCII, so that it reads
// the same on every terminal; the rest are named as in German.
TEST(SystemReasonTest, EveryReasonHasItsEnglishText) {
  const test_support::EnglishMessages english;
  for (const SystemReasonText& r : kSystemReasons) {
    const std::string reason = systemReason(r.err);
    EXPECT_NE(reason, utf8ToCp437(r.text)) << r.text;
    EXPECT_FALSE(reason.empty()) << r.text;
    for (char c : reason) EXPECT_TRUE(c >= ' ' && c <= '~') << r.text << ": " << reason;
  }
  EXPECT_EQ(systemReason(ENOTUNIQ), "System error ENOTUNIQ (no. " + std::to_string(ENOTUNIQ) + ")");
}

// Each action is one sentence with the file and the reason in it, in both
// languages; the path's CP437 bytes stay as they are.
TEST(FileErrorTest, EachActionIsOneSentenceInBothLanguages) {
  const std::string path = "j\x81ni.log";  // "jüni.log"
  const struct {
    FileAction action;
    const char* participle;  // German
    const char* english;
  } cases[] = {
      {FileAction::Open, "geöffnet", "opened"},
      {FileAction::OpenForWriting, "zum Schreiben geöffnet", "opened for writing"},
      {FileAction::Read, "gelesen", "read"},
      {FileAction::Write, "geschrieben", "written"},
      {FileAction::Close, "geschlossen", "closed"},
      {FileAction::Create, "angelegt", "created"},
      {FileAction::Replace, "ersetzt", "replaced"},
      {FileAction::Store, "dauerhaft gespeichert", "saved to the disk"},
      {FileAction::Remove, "entfernt", "removed"},
      {FileAction::Lock, "gesperrt", "locked"},
      {FileAction::Find, "gefunden", "found"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fileError(path, c.action, EACCES).what(),
              utf8ToCp437("Die Datei »") + path + utf8ToCp437("« konnte nicht ") + utf8ToCp437(c.participle) +
                  utf8ToCp437(" werden: Zugriff verweigert"));
  }
  const test_support::EnglishMessages english;
  for (const auto& c : cases) {
    const FileError e = fileError(path, c.action, ENOSPC);
    EXPECT_EQ(e.what(), "The file \"" + path + "\" could not be " + c.english + ": " + systemReason(ENOSPC));
    EXPECT_EQ(e.path(), path);
  }
  EXPECT_EQ(std::size(cases), std::size(kFileActionMessages));
}

// A caller that names the action by its participle gets the action's message.
TEST(FileErrorTest, AParticipleGivesItsActionsMessage) {
  const std::pair<const char*, FileAction> cases[] = {{"geöffnet", FileAction::Open},
                                                      {"geschrieben", FileAction::Write},
                                                      {"geschlossen", FileAction::Close},
                                                      {"angelegt", FileAction::Create}};
  const test_support::EnglishMessages english;
  for (const auto& [participle, action] : cases) {
    EXPECT_STREQ(fileError("juni.log", utf8ToCp437(participle), EIO).what(),
                 fileError("juni.log", action, EIO).what())
        << participle;
  }
  EXPECT_THROW(fileError("juni.log", "verloren", EIO), std::logic_error);
}

}  // namespace
}  // namespace units
