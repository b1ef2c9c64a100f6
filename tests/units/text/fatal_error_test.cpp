// The German reasons of the system's errors and the message of a failed file
// operation, both in CP437 as the programs print them.
#include "units/text/fatal_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "units/text/cp437.h"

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

}  // namespace
}  // namespace units
