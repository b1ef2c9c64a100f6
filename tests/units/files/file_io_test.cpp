// The durable file layer: lenient line reading, and that a failure at any step
// of a write leaves the file as it was.
#include "units/files/file_io.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;
using test_support::writeFile;

class FileIoTest : public ::testing::Test {
 protected:
  test_support::ScratchDir scratch{"file-io"};
  std::string dir = scratch.path().string();

  void TearDown() override { setFileFaultInjector(nullptr); }

  std::string path(const std::string& name) const { return dir + "/" + name; }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }
  // Fails every step `op` with ENOSPC.
  static void failAt(FileOp op) {
    setFileFaultInjector([op](FileOp step, const std::string&) { return step == op ? ENOSPC : 0; });
  }
};

TEST_F(FileIoTest, ReadsLinesWithEitherLineEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\n\r\n\nb", {"a", "", "", "b"}},
      {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},
      {"cr\rinside\r\n", {"cr\rinside"}},
  };
  for (const Case& c : cases) {
    writeFile(path("f"), c.bytes);
    EXPECT_EQ(readLines(path("f")), c.lines) << c.bytes;
  }
}

TEST_F(FileIoTest, ReadFailuresThrowWithTheFileName) {
  try {
    readLines(path("fehlt.log"));
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find(path("fehlt.log")), std::string::npos) << e.what();
  }
  writeFile(path("f"), "a\r\n");
  failAt(FileOp::Read);
  EXPECT_THROW(readLines(path("f")), FatalError);
}

// Only a missing file is "no": a file that is there but cannot be opened or
// closed must not pass for a contest that does not exist yet.
TEST_F(FileIoTest, TellsWhetherAFileCanBeOpened) {
  writeFile(path("da"), "x");
  EXPECT_TRUE(canOpenForReading(path("da")));
  EXPECT_FALSE(canOpenForReading(path("fehlt")));
  EXPECT_FALSE(canOpenForReading(path("fehlt/da")));
  failAt(FileOp::Open);
  EXPECT_THROW(canOpenForReading(path("da")), FatalError);
  failAt(FileOp::Close);
  EXPECT_THROW(canOpenForReading(path("da")), FatalError);
}

TEST_F(FileIoTest, Cp437PathsReachTheFileSystemAsUtf8AndMessagesKeepThem) {
  const std::string name = path("m\x84rz.dat");  // "märz.dat" in CP437
  createFileDurably(name, "x");
  EXPECT_TRUE(fs::exists(dir + "/m\xC3\xA4rz.dat"));
  try {
    createFileDurably(name, "y");
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find(name), std::string::npos);
  }
}

TEST_F(FileIoTest, ReplacesAFileWholeAndLeavesNoTemporaryFile) {
  writeFile(path("s.dat"), "alt\r\n");
  replaceFileAtomically(path("s.dat"), "neu\r\nneu\r\n");
  EXPECT_EQ(readFile(path("s.dat")), "neu\r\nneu\r\n");
  replaceFileAtomically(path("neu.dat"), "x");
  EXPECT_EQ(readFile(path("neu.dat")), "x");
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_THROW(replaceFileAtomically(path("fehlt/s.dat"), "x"), FatalError);
}

// The durable order: flushed before the rename, the folder flushed after it.
TEST_F(FileIoTest, ReplaceFlushesBeforeAndAfterTheRename) {
  std::vector<FileOp> steps;
  setFileFaultInjector([&](FileOp op, const std::string&) {
    steps.push_back(op);
    return 0;
  });
  replaceFileAtomically(path("s.dat"), "neu");
  const std::vector<FileOp> expected = {FileOp::Open,  FileOp::Write,  FileOp::Fsync,
                                        FileOp::Close, FileOp::Rename, FileOp::FsyncDir};
  EXPECT_EQ(steps, expected);
}

TEST_F(FileIoTest, AFailedReplaceBeforeTheRenameKeepsTheOldFile) {
  for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Fsync, FileOp::Close, FileOp::Rename}) {
    writeFile(path("s.dat"), "alt\r\n");
    failAt(op);
    EXPECT_THROW(replaceFileAtomically(path("s.dat"), "neuer Inhalt\r\n"), FatalError)
        << static_cast<int>(op);
    setFileFaultInjector(nullptr);
    EXPECT_EQ(readFile(path("s.dat")), "alt\r\n") << static_cast<int>(op);
    EXPECT_EQ(entries(), std::vector<std::string>{"s.dat"}) << static_cast<int>(op);
  }
}

TEST_F(FileIoTest, AFailedFolderFlushAfterTheRenameLeavesTheWholeNewFile) {
  writeFile(path("s.dat"), "alt\r\n");
  failAt(FileOp::FsyncDir);
  EXPECT_THROW(replaceFileAtomically(path("s.dat"), "neu\r\n"), FatalError);
  EXPECT_EQ(readFile(path("s.dat")), "neu\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"s.dat"});
}

// A file made piece by piece: every piece in order, each written before the
// next is made; a write that fails in the third piece keeps the old file.
TEST_F(FileIoTest, ReplacesAFileFromItsPieces) {
  writeFile(path("s.edi"), "alt\r\n");
  const std::vector<std::string> pieces = {"[A]\r\n", "1;2\r\n", "3;4\r\n", "[END]\r\n"};
  std::size_t next = 0, writes = 0;
  setFileFaultInjector([&](FileOp op, const std::string&) {
    if (op == FileOp::Write) {
      EXPECT_EQ(++writes, next) << "piece written before the next is made";
    }
    return 0;
  });
  replaceFileAtomically(path("s.edi"),
                        [&] { return next < pieces.size() ? std::string_view(pieces[next++]) : ""; });
  EXPECT_EQ(readFile(path("s.edi")), "[A]\r\n1;2\r\n3;4\r\n[END]\r\n");
  EXPECT_EQ(writes, 4u);

  next = 0;
  int write = 0;
  setFileFaultInjector(
      [&](FileOp op, const std::string&) { return op == FileOp::Write && ++write == 3 ? EIO : 0; });
  EXPECT_THROW(replaceFileAtomically(path("s.edi"),
                                     [&] { return next++ < pieces.size() ? std::string_view("neu") : ""; }),
               FatalError);
  setFileFaultInjector(nullptr);
  EXPECT_EQ(readFile(path("s.edi")), "[A]\r\n1;2\r\n3;4\r\n[END]\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"s.edi"});
}

// Made first, in place only at commit: until then the old file stays, and a
// replacement given up (never committed, or its pieces failing to be made)
// leaves no temporary file.
TEST_F(FileIoTest, APendingReplacementTakesThePlaceOnlyWhenCommitted) {
  writeFile(path("s.adi"), "alt");
  {
    PendingReplacement pending(path("s.adi"), [given = false]() mutable {
      const std::string_view piece = given ? "" : "neu";
      given = true;
      return piece;
    });
    EXPECT_EQ(readFile(path("s.adi")), "alt");
    EXPECT_EQ(entries().size(), 2u);
    pending.commit();
  }
  EXPECT_EQ(readFile(path("s.adi")), "neu");
  EXPECT_EQ(entries(), std::vector<std::string>{"s.adi"});
  {
    PendingReplacement given(path("s.adi"), [] { return std::string_view(); });
  }
  EXPECT_EQ(readFile(path("s.adi")), "neu");
  EXPECT_EQ(entries(), std::vector<std::string>{"s.adi"});
  struct PiecesFailed {};
  int made = 0;
  EXPECT_THROW(replaceFileAtomically(path("s.adi"),
                                     [&made]() -> std::string_view {
                                       if (++made == 3) throw PiecesFailed{};
                                       return "x";
                                     }),
               PiecesFailed);
  EXPECT_EQ(readFile(path("s.adi")), "neu");
  EXPECT_EQ(entries(), std::vector<std::string>{"s.adi"});
}

TEST_F(FileIoTest, AppendsToAnExistingFileOnly) {
  writeFile(path("l.log"), "Titel\r\n");
  appendDurably(path("l.log"), "eins\r\n");
  appendDurably(path("l.log"), "zwei\r\n");
  EXPECT_EQ(readFile(path("l.log")), "Titel\r\neins\r\nzwei\r\n");
  EXPECT_THROW(appendDurably(path("fehlt.log"), "x\r\n"), FatalError);
  EXPECT_FALSE(fs::exists(path("fehlt.log")));
}

// A Write fault writes half the record first, so this also shows the cut back.
TEST_F(FileIoTest, AFailedAppendLeavesNoPartOfTheRecord) {
  for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Fsync, FileOp::Close}) {
    writeFile(path("l.log"), "Titel\r\neins\r\n");
    failAt(op);
    EXPECT_THROW(appendDurably(path("l.log"), "zwei und mehr\r\n"), FatalError) << static_cast<int>(op);
    setFileFaultInjector(nullptr);
    EXPECT_EQ(readFile(path("l.log")), "Titel\r\neins\r\n") << static_cast<int>(op);
  }
}

// The end of a log behind its last record cut away and the next bytes put
// there; a failure at any step leaves the kept part and nothing of the new
// bytes (the cut part held nothing worth keeping).
TEST_F(FileIoTest, CutsAFileAndAppendsThere) {
  writeFile(path("l.log"), "Titel\r\neins\r\n\x1a\r\n");
  cutAndAppendDurably(path("l.log"), 13, "zwei\r\n");
  EXPECT_EQ(readFile(path("l.log")), "Titel\r\neins\r\nzwei\r\n");
  cutAndAppendDurably(path("l.log"), 13, "");
  EXPECT_EQ(readFile(path("l.log")), "Titel\r\neins\r\n");
  for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Fsync, FileOp::Close}) {
    writeFile(path("l.log"), "Titel\r\neins\r\n\x1a");
    failAt(op);
    EXPECT_THROW(cutAndAppendDurably(path("l.log"), 13, "zwei\r\n"), FatalError) << static_cast<int>(op);
    setFileFaultInjector(nullptr);
    const std::string after = readFile(path("l.log"));
    EXPECT_TRUE(after == "Titel\r\neins\r\n" || after == "Titel\r\neins\r\n\x1a") << static_cast<int>(op);
  }
  EXPECT_THROW(cutAndAppendDurably(path("fehlt.log"), 0, "x"), FatalError);
  EXPECT_FALSE(fs::exists(path("fehlt.log")));
}

TEST_F(FileIoTest, CreatesOnlyANewFile) {
  createFileDurably(path("n.log"), "Titel\r\n");
  EXPECT_EQ(readFile(path("n.log")), "Titel\r\n");
  EXPECT_THROW(createFileDurably(path("n.log"), "anders\r\n"), FatalError);
  EXPECT_EQ(readFile(path("n.log")), "Titel\r\n");
}

TEST_F(FileIoTest, ACreatedFileIsNeverSeenIncomplete) {
  const std::string file = path("neu.dat");
  bool seenWhileWriting = true;
  setFileFaultInjector([&](FileOp op, const std::string&) {
    if (op == FileOp::Write || op == FileOp::Fsync) seenWhileWriting = seenWhileWriting && !fs::exists(file);
    return 0;
  });
  createFileDurably(file, "JO62QM\r\n");
  EXPECT_TRUE(seenWhileWriting) << "the name stood before its content was on disk";
  EXPECT_EQ(entries(), std::vector<std::string>{"neu.dat"});
}

// Two creators of the same file at once (two loggers setting up one new
// contest): each writes a temporary file of its own, the one that comes second
// to the name is told that the file exists, and the file is the first one's.
TEST_F(FileIoTest, TwoCreatorsAtOnceShareNoTemporaryFile) {
  const std::string file = path("neu.log");
  bool second = false;
  setFileFaultInjector([&](FileOp op, const std::string&) {
    if (op == FileOp::Open && !second) {
      second = true;
      createFileDurably(file, "B\r\n");
    }
    return 0;
  });
  try {
    createFileDurably(file, "A\r\n");
    ADD_FAILURE() << "both created the file";
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find(systemReason(EEXIST)), std::string::npos) << e.what();
  }
  EXPECT_EQ(readFile(file), "B\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"neu.log"});
}

TEST_F(FileIoTest, AFailedCreateLeavesNoFile) {
  for (FileOp op :
       {FileOp::Open, FileOp::Write, FileOp::Fsync, FileOp::Close, FileOp::Rename, FileOp::FsyncDir}) {
    failAt(op);
    EXPECT_THROW(createFileDurably(path("n.log"), "Titel\r\n"), FatalError) << static_cast<int>(op);
    setFileFaultInjector(nullptr);
    EXPECT_TRUE(entries().empty()) << static_cast<int>(op);
  }
}

TEST_F(FileIoTest, MessagesAreGermanWithTheSystemReason) {
  writeFile(path("l.log"), "");
  failAt(FileOp::Write);
  try {
    appendDurably(path("l.log"), "x\r\n");
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(std::string(e.what()),
              utf8ToCp437("Die Datei »") + path("l.log") +
                  utf8ToCp437("« konnte nicht geschrieben werden: Kein Platz mehr auf dem "
                              "Datenträger"));
  }
}

}  // namespace
}  // namespace units
