// The files read beside the contest: only regular files are opened (a FIFO
// is not even opened, so its writer never notices), a read stops at its
// bound, the notice keeps the file's name in view, and the end of a
// background read is not waited for.
#include "logger/side_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "tests/support/scratch_dir.h"
#include "units/text/cp437.h"

namespace logger {
namespace {

using test_support::writeFile;

class SideFileTest : public ::testing::Test {
 protected:
  test_support::ScratchDir dir{"side-file"};
};

TEST_F(SideFileTest, OnlyARegularFileIsOpened) {
  writeFile(dir / "calls", "DL1ABC\n");
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "calls", dir / "link");
  std::filesystem::create_symlink(dir / "missing", dir / "dangling");
  struct Case {
    std::string path;
    SideFileFault fault;
  };
  const Case cases[] = {
      {dir.file("calls"), SideFileFault::None},       {dir.file("link"), SideFileFault::None},
      {dir.file("folder"), SideFileFault::Folder},    {dir.file("fifo"), SideFileFault::NotAFile},
      {"/dev/zero", SideFileFault::NotAFile},         {dir.file("missing"), SideFileFault::Missing},
      {dir.file("dangling"), SideFileFault::Missing},
  };
  for (const Case& c : cases) {
    const SideFile file = openSideFile(c.path);
    EXPECT_EQ(file.fault, c.fault) << c.path;
    EXPECT_EQ(file.fd >= 0, c.fault == SideFileFault::None) << c.path;
    if (file.fd >= 0) {
      std::string text;
      EXPECT_EQ(readSideFile(file.fd, text), SideFileFault::None);
      EXPECT_EQ(text, "DL1ABC\n");
    }
  }
  // Nobody opened the FIFO for reading: a writer that does not wait finds no reader.
  const int writer = ::open((dir / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_EQ(writer, -1);
  EXPECT_EQ(errno, ENXIO);
}

TEST_F(SideFileTest, AReadStopsAtItsBound) {
  constexpr std::uint64_t kLimit = 100'000;  // more than one block of the read
  for (std::uint64_t size : {kLimit - 1, kLimit, kLimit + 1, 3 * kLimit}) {
    writeFile(dir / "calls", std::string(size, 'A'));
    const SideFile file = openSideFile(dir.file("calls"));
    ASSERT_GE(file.fd, 0);
    std::string text = "left from before";
    const SideFileFault fault = readSideFile(file.fd, text, kLimit);
    EXPECT_EQ(fault, size <= kLimit ? SideFileFault::None : SideFileFault::TooLarge) << size;
    EXPECT_EQ(text.size(), size <= kLimit ? size : 0) << size;
  }
}

// The row shows what was left out and why, and as much of the path as fits:
// its end, where the file's name is.
TEST(SideFileNotice, KeepsTheFileNameInView) {
  struct Case {
    std::string path;
    std::size_t width;
  };
  const Case cases[] = {
      {"/dev/zero", 71},
      {"/usr/share/hamradio-files", 71},
      {"/home/operator/kontest/listen/rufzeichen-aus-dem-letzten-jahr/master.scp", 71},
      {"/ein/sehr/langer/pfad/" + std::string(100, 'x') + "/master.scp", 71},
  };
  const std::string head = units::utf8ToCp437("Rufzeichenliste ausgelassen (keine gewöhnliche Datei): ");
  for (const Case& c : cases) {
    const std::string notice = sideFileNotice(SideFileFault::NotAFile, c.path, c.width);
    EXPECT_LE(notice.size(), c.width) << notice;
    ASSERT_TRUE(notice.starts_with(head)) << notice;
    const std::string shown = notice.substr(head.size());
    if (head.size() + c.path.size() <= c.width) {
      EXPECT_EQ(shown, c.path);
    } else {
      EXPECT_EQ(notice.size(), c.width);
      EXPECT_TRUE(shown.starts_with("..") && c.path.ends_with(shown.substr(2))) << shown;
    }
    if (c.path.ends_with("/master.scp")) {
      EXPECT_TRUE(notice.ends_with("/master.scp")) << notice;
    }
  }
}

// The future of a background work goes while the work still runs, without
// waiting for it, as the program's end must not wait for a slow file.
TEST(InBackground, TheFutureDoesNotWaitForTheWorkWhenItGoes) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> done;
  std::future<void> workDone = done.get_future();
  const auto before = std::chrono::steady_clock::now();
  {
    std::future<int> result = inBackground([released, done = std::move(done)]() mutable {
      released.wait_for(std::chrono::seconds(60));
      done.set_value();
      return 1;
    });
  }
  const auto gone = std::chrono::steady_clock::now() - before;
  EXPECT_LT(gone, std::chrono::seconds(30));  // std::async's future would wait the full minute
  EXPECT_EQ(workDone.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  release.set_value();
  EXPECT_EQ(workDone.wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST(InBackground, TheResultAndAFailureComeThroughTheFuture) {
  EXPECT_EQ(inBackground([] { return 42; }).get(), 42);
  std::future<int> failed = inBackground([]() -> int { throw std::runtime_error("kaputt"); });
  EXPECT_THROW(failed.get(), std::runtime_error);
}

}  // namespace
}  // namespace logger
