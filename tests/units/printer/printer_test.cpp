// The printer unit without a print server: the status table, the file
// backend (status setting, bytes appended exactly, open/close cycles), a
// missing device, the missing port, and libcups loaded only for a CUPS queue.
#include "units/printer/printer.h"
#include "units/printer/printer_thread.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "tests/support/scratch_dir.h"
#include "tests/support/stalled_fifo.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;

// Makes a loaded libcups read CUPS_SERVER again; one not loaded yet reads it
// when it loads, and is left unloaded.
void forgetCupsServer() {
  void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (lib == nullptr) return;
  if (void* set = dlsym(lib, "cupsSetServer")) reinterpret_cast<decltype(&cupsSetServer)>(set)(nullptr);
  dlclose(lib);
}

// Whether libcups is mapped into this process.
bool cupsMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/libcups.so") != std::string::npos) return true;
  }
  return false;
}

TEST(PrinterStatusText, FollowsTheStatusTable) {
  struct Case {
    std::uint8_t status;
    const char* text;
  };
  const Case cases[] = {
      {0x90, "on line"},
      {0x10, "off line"},
      {0x30, "paper out"},
      {0xB0, "paper out"},
      {0x80, "on line - Error"},
      {0x00, "off line - Error"},
      {0x20, "paper out - Error"},
      {0xA0, "paper out - Error"},
      // Bits 6, 3, 2, 1 and 0 change nothing.
      {0xDF, "on line"},
      {0x5F, "off line"},
      {0x7F, "paper out"},
      {0xCF, "on line - Error"},
      {0x4F, "off line - Error"},
      {0xEF, "paper out - Error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printerStatusText(c.status), c.text) << "status 0x" << std::hex << int{c.status};
  }
}

// Sets the printer settings for one test and puts the old ones back.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // No print server is reachable: the unset case must not find one.
    setenv("CUPS_SERVER", (dir_ / "no-server.sock").c_str(), 1);
    forgetCupsServer();
    unsetenv("TARVIK_PRINTER");
    unsetenv("TARVIK_PRINTER_STATUS");
  }

  void TearDown() override {
    takePrinterReport();  // what a test left for the next
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
    forgetCupsServer();
  }

  static constexpr const char* kVariables[] = {"TARVIK_PRINTER", "TARVIK_PRINTER_STATUS", "CUPS_SERVER",
                                               "LPDEST", "PRINTER"};
  test_support::ScratchDir scratch_{"printer"};
  fs::path dir_ = scratch_.path();
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(PrinterTest, FileStatusComesFromTheSetting) {
  struct Case {
    const char* setting;  // nullptr: unset
    const char* text;
  };
  const Case cases[] = {
      {nullptr, "on line"},
      {"0x30", "paper out"},
      {"0X10", "off line"},
      {"144", "on line"},
      {"128", "on line - Error"},
      // Like every number read, one that does not convert counts as 0.
      {"0x100", "off line - Error"},
      {"bereit", "off line - Error"},
  };
  setenv("TARVIK_PRINTER", ("file:" + (dir_ / "out.prn").string()).c_str(), 1);
  for (const Case& c : cases) {
    if (c.setting)
      setenv("TARVIK_PRINTER_STATUS", c.setting, 1);
    else
      unsetenv("TARVIK_PRINTER_STATUS");
    PrinterGuard guard = startPrinterUnit();
    EXPECT_EQ(queryPrinterStatus(1), c.text) << (c.setting ? c.setting : "unset");
  }
}

TEST_F(PrinterTest, FileGetsTheRawStreamAppendedAcrossOpenings) {
  const fs::path out = dir_ / "out.prn";
  std::ofstream(out, std::ios::binary) << "alt\r\n";
  setenv("TARVIK_PRINTER", ("file:" + out.string()).c_str(), 1);
  PrinterGuard guard = startPrinterUnit();

  openPrinter();
  printerWrite(std::string("\x1bl\x0c", 3));  // margin command, raw
  printerWriteLine("DL1ABC  59001 \x84\x94\x81");
  printerWrite("\x0c");
  closePrinter();
  closePrinter();  // a second close does nothing
  openPrinter();
  openPrinter();  // nor does a second open
  printerWriteLine("");
  closePrinter();
  awaitPrinter();

  EXPECT_EQ(readFile(out),
            "alt\r\n\x1bl\x0c"
            "DL1ABC  59001 \x84\x94\x81\r\n\x0c\r\n");
}

TEST_F(PrinterTest, OnlyPortOneExists) {
  setenv("TARVIK_PRINTER", ("file:" + (dir_ / "out.prn").string()).c_str(), 1);
  PrinterGuard guard = startPrinterUnit();
  EXPECT_EQ(queryPrinterStatus(1), "on line");
  for (int port : {0, 2, 3, 4, -1}) EXPECT_EQ(queryPrinterStatus(port), "kein Port") << port;
}

TEST_F(PrinterTest, FailuresNameTheFileOrDevice) {
  struct Case {
    std::string setting;
    std::string named;
    const char* status;
  };
  const Case cases[] = {
      {"file:" + (dir_ / "fehlt" / "out.prn").string(), (dir_ / "fehlt" / "out.prn").string(), "on line"},
      {(dir_ / "lp9").string(), (dir_ / "lp9").string(), "kein Port"},
      // A device that is no printer answers no status byte.
      {"/dev/null", "", "off line - Error"},
  };
  for (const Case& c : cases) {
    setenv("TARVIK_PRINTER", c.setting.c_str(), 1);
    // Waiting, the call throws; queued, it returns and the thread keeps it.
    PrinterGuard guard = startPrinterUnit(PrinterMode::waiting);
    EXPECT_EQ(queryPrinterStatus(1), c.status) << c.setting;
    if (c.named.empty()) continue;
    try {
      openPrinter();
      ADD_FAILURE() << "opened " << c.setting;
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
    guard = startPrinterUnit(PrinterMode::queued);
    EXPECT_NO_THROW(openPrinter());
    EXPECT_THROW(awaitPrinter(), FatalError);
  }
}

// The stop the printer thread keeps, waited for up to two seconds.
std::optional<PrinterStop> waitForStop() {
  std::optional<PrinterStop> stop;
  for (int i = 0; i < 1000 && !stop; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    stop = takePrinterStop();
  }
  return stop;
}

TEST_F(PrinterTest, AQueuedFailureClosesThePrinterUntilItOpensAgain) {
  const fs::path missing = dir_ / "fehlt" / "out.prn";
  setenv("TARVIK_PRINTER", ("file:" + missing.string()).c_str(), 1);
  PrinterGuard guard = startPrinterUnit();
  openPrinter();  // returns, though the file cannot be made
  std::optional<PrinterStop> stop = waitForStop();
  ASSERT_TRUE(stop);
  EXPECT_NE(stop->message.find(missing.string()), std::string::npos) << stop->message;
  EXPECT_EQ(stop->reason, systemReason(ENOENT));
  EXPECT_FALSE(takePrinterStop());  // taken once
  fs::create_directory(dir_ / "fehlt");
  printerWriteLine("DL1ABC");  // dropped: the printer is closed
  openPrinter();
  printerWriteLine("DL2ABC");
  closePrinter();
  awaitPrinter();
  EXPECT_EQ(readFile(missing), "DL2ABC\r\n");
}

// An echo line that finds the printer not on line is held, and so is one
// that comes while it is closed: the end names them with their numbers.
TEST_F(PrinterTest, AnEchoLineNeedsThePrinterOnLine) {
  const fs::path out = dir_ / "out.prn";
  setenv("TARVIK_PRINTER", ("file:" + out.string()).c_str(), 1);
  setenv("TARVIK_PRINTER_STATUS", "0x30", 1);  // paper out
  PrinterGuard guard = startPrinterUnit();
  openPrinter();
  printerEchoLine("DL1ABC", 7);
  printerEchoLine("DL2ABC", 8);  // the printer is closed by now
  awaitPrinter();
  unsetenv("TARVIK_PRINTER_STATUS");
  EXPECT_EQ(readFile(out), "");
  guard = startPrinterUnit();
  EXPECT_EQ(takePrinterReport(),
            "Der Drucker \xaf" + out.string() +
                "\xae ist nicht bereit (paper out); 2 Zeilen sind nicht gedruckt (Nr. 7-8).\n");

  openPrinter();
  printerEchoLine("DL1ABC");
  awaitPrinter();
  EXPECT_FALSE(takePrinterStop());
  EXPECT_EQ(readFile(out), "DL1ABC\r\n");
}

TEST(UnprintedText, CountsTheLinesAndNamesTheirNumbersInRuns) {
  const struct {
    long lines;
    std::vector<int> numbers;
    const char* text;
  } cases[] = {
      {1, {7}, "1 Zeile ist nicht gedruckt (Nr. 7)"},
      {3, {0, 0, 0}, "3 Zeilen sind nicht gedruckt"},  // lines without numbers
      {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 0}, "12 Zeilen sind nicht gedruckt (Nr. 1-10, 12)"},
      // A log read anew may give numbers again: the runs keep their order.
      {4, {5, 3, 4, 9}, "4 Zeilen sind nicht gedruckt (Nr. 5, 3-4, 9)"},
  };
  for (const auto& c : cases) EXPECT_EQ(unprintedText(c.lines, c.numbers), c.text) << c.text;
}

TEST_F(PrinterTest, NotOnLineStopsWithoutAMessage) {
  setenv("TARVIK_PRINTER", ("file:" + (dir_ / "out.prn").string()).c_str(), 1);
  setenv("TARVIK_PRINTER_STATUS", "0x10", 1);
  PrinterGuard guard = startPrinterUnit();
  openPrinter();
  printerEchoLine("DL1ABC");
  awaitPrinter();  // no failure to throw
  unsetenv("TARVIK_PRINTER_STATUS");
  std::optional<PrinterStop> stop = takePrinterStop();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->message, "");
}

// What the exit step could not do is kept for the program to report.
TEST_F(PrinterTest, TheExitStepsFailureIsKeptForTheReport) {
  setenv("TARVIK_PRINTER", "/dev/full", 1);
  {
    PrinterGuard guard = startPrinterUnit();
    openPrinter();
    printerWriteLine("DL1ABC");
  }
  const std::string report = takePrinterReport();
  EXPECT_NE(report.find("/dev/full"), std::string::npos) << report;
  EXPECT_NE(report.find(systemReason(ENOSPC)), std::string::npos) << report;
  EXPECT_EQ(takePrinterReport(), "");
}

// A printer that takes nothing holds up neither a status query nor the end:
// each gives up after about two seconds, and the report says how many lines
// were not printed.
TEST_F(PrinterTest, APrinterThatTakesNothingHoldsUpNothing) {
  using test_support::StalledFifo;
  for (StalledFifo::Reader reader : {StalledFifo::Reader::stalls, StalledFifo::Reader::none}) {
    SCOPED_TRACE(reader == StalledFifo::Reader::none ? "no reader" : "a reader that stalls");
    StalledFifo fifo(dir_ / (reader == StalledFifo::Reader::none ? "ohne" : "voll"), reader);
    setenv("TARVIK_PRINTER", ("file:" + fifo.path().string()).c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    {
      PrinterGuard guard = startPrinterUnit();
      openPrinter();
      printerEchoLine("DL1ABC");
      printerEchoLine("DL2ABC");
      printerWriteLine("DL3ABC");
      if (reader == StalledFifo::Reader::stalls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the thread is at its write
        EXPECT_EQ(queryPrinterStatus(1), "off line");                 // busy
      }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    const std::string report = takePrinterReport();
    EXPECT_EQ(report, "Der Drucker \xaf" + fifo.path().string() +
                          "\xae nimmt nichts an, 3 Zeilen sind nicht gedruckt.\n");
  }
}

// A request to switch on behind a printer that takes nothing is answered
// once the thread has hung for some seconds: the caller is not left waiting.
TEST_F(PrinterTest, ARequestBehindAPrinterThatTakesNothingIsAnswered) {
  test_support::StalledFifo fifo(dir_ / "voll", test_support::StalledFifo::Reader::stalls);
  setenv("TARVIK_PRINTER", ("file:" + fifo.path().string()).c_str(), 1);
  {
    PrinterGuard guard = startPrinterUnit();
    openPrinter();
    printerEchoLine("DL1ABC", 1);
    requestPrinterOn();
    EXPECT_FALSE(takePrinterAnswer());
    std::optional<PrinterAnswer> answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answer && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      answer = takePrinterAnswer();
    }
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->on);
    EXPECT_EQ(answer->reason, "er nimmt nichts an");
  }
  EXPECT_EQ(takePrinterReport(), "Der Drucker \xaf" + fifo.path().string() +
                                     "\xae nimmt nichts an, 1 Zeile ist nicht gedruckt (Nr. 1).\n");
}

// A waiting caller is asked as it waits, and its hook ends the wait (as the
// evaluator's signals do); the end then says that the printer did not open.
TEST_F(PrinterTest, AWaitingCallEndsWhenItsHookSaysSo) {
  test_support::StalledFifo fifo(dir_ / "ohne", test_support::StalledFifo::Reader::none);
  setenv("TARVIK_PRINTER", ("file:" + fifo.path().string()).c_str(), 1);
  struct Interrupted {};
  std::chrono::milliseconds waited{};
  {
    PrinterGuard guard = startPrinterUnit(PrinterMode::waiting, [&](std::chrono::milliseconds ms) {
      waited = ms;
      if (ms >= std::chrono::milliseconds(300)) throw Interrupted{};
    });
    EXPECT_THROW(openPrinter(), Interrupted);
  }
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
  EXPECT_EQ(takePrinterReport(), "Der Drucker \xaf" + fifo.path().string() +
                                     "\xae nimmt nichts an, er lie\xe1 sich nicht \x94"
                                     "ffnen.\n");
}

TEST_F(PrinterTest, WritingAClosedPrinterWritesNothing) {
  setenv("TARVIK_PRINTER", ("file:" + (dir_ / "out.prn").string()).c_str(), 1);
  PrinterGuard guard = startPrinterUnit(PrinterMode::waiting);
  printerWriteLine("DL1ABC");
  EXPECT_FALSE(fs::exists(dir_ / "out.prn"));
}

TEST_F(PrinterTest, UnsetWithoutServerOrDeviceIsNoPort) {
  for (const char* dev : {"/dev/usb/lp0", "/dev/lp0"}) {
    if (fs::exists(dev)) GTEST_SKIP() << dev << " exists on this machine";
  }
  PrinterGuard guard = startPrinterUnit();
  EXPECT_EQ(queryPrinterStatus(1), "kein Port");
  EXPECT_THROW(openPrinter(), FatalError);
}

// Ends the process of a death test with `code` and the reason on standard error.
[[noreturn]] void endChild(int code, const char* reason) {
  std::fputs(reason, stderr);
  _exit(code);
}

// Runs in a process of its own, so that no earlier test has loaded libcups:
// a file printer in use and an unset setting leave it out, a queue brings it.
TEST_F(PrinterTest, OnlyACupsQueueLoadsLibcups) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child ends with _exit, past the fixture's destructor: it removes its
  // own scratch folder first.
  auto end = [this](int code, const char* reason) {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    endChild(code, reason);
  };
  auto child = [this, &end] {
    if (cupsMapped()) end(2, "libcups is linked into the test");
    setenv("TARVIK_PRINTER", ("file:" + (dir_ / "out.prn").string()).c_str(), 1);
    {
      PrinterGuard guard = startPrinterUnit();
      if (queryPrinterStatus(1) != "on line") end(3, "file printer not on line");
      openPrinter();
      printerWriteLine("DL1ABC");
      closePrinter();
    }
    if (cupsMapped()) end(4, "a file printer loaded libcups");
    unsetenv("TARVIK_PRINTER");
    { PrinterGuard guard = startPrinterUnit(); }
    if (cupsMapped()) end(5, "an unset setting loaded libcups before any status query");
    setenv("TARVIK_PRINTER", "cups:tarviktest", 1);
    { PrinterGuard guard = startPrinterUnit(); }
    if (!cupsMapped()) end(6, "a CUPS queue did not load libcups");
    end(0, "");
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PrinterTest, TheLastGuardEndsTheUnit) {
  const fs::path out = dir_ / "out.prn";
  setenv("TARVIK_PRINTER", ("file:" + out.string()).c_str(), 1);
  std::optional<PrinterGuard> moved;
  {
    PrinterGuard guard = startPrinterUnit();
    moved.emplace(std::move(guard));
  }
  EXPECT_EQ(queryPrinterStatus(1), "on line");  // the moved-from guard did nothing
  openPrinter();
  printerWrite("ende");
  moved.reset();  // waits for the thread
  EXPECT_EQ(queryPrinterStatus(1), "kein Port");
  EXPECT_EQ(readFile(out), "ende");
}

}  // namespace
}  // namespace units
