// The German reasons of the system's errors and the message of a failed file
// operation, both in CP437 as the programs print them.
#include "units/text/fatal_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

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

TEST(SystemReasonTest, AnotherErrorIsTheSystemsText) {
  EXPECT_EQ(systemReason(EPIPE), utf8ToCp437(std::strerror(EPIPE)));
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
