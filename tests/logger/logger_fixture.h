// A logger on the headless console with its contest files in a temp folder and
// the printer as a file, for the tests of the dialog, the form and the commit.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "contest/contest_files.h"
#include "logger/classify.h"
#include "logger/clock.h"
#include "logger/commit.h"
#include "logger/entry_form.h"
#include "logger/input_line.h"
#include "logger/locator.h"
#include "logger/logger_state.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/signal_log.h"
#include "units/console/headless_backend.h"
#include "units/printer/printer.h"

namespace logger::testing {

// The printer's answer to F5 or the printer question, taken as the main loop
// takes it while it waits for keys.
inline void awaitPrinterAnswer(units::Console& con, LoggerState& st) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (st.printerSearching && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    notePrinterAnswer(con, st);
  }
  ASSERT_FALSE(st.printerSearching) << "the printer did not answer";
}

class LoggerFixture : public ::testing::Test {
 protected:
  units::HeadlessBackend backend;
  units::Console con{backend};
  test_support::SignalLog tones;  // the signals the logger gave
  LoggerState st;
  test_support::ScratchDir scratch{"logger"};
  std::filesystem::path dir = scratch.path();
  std::filesystem::path printerPath;
  std::unique_ptr<units::PrinterGuard> printer;

  void SetUp() override {
    con.setToneOutput(&tones);
    printerPath = dir / "printer.out";
    usePrinterStatus(nullptr);
    // The form as it stands without a rotator, a rig, earlier contests or a
    // call file, whatever the machine has installed.
    setenv("TARVIK_CALLS", "", 1);
    unsetenv("TARVIK_ROTATOR");
    unsetenv("TARVIK_RIG");
    unsetenv("TARVIK_HISTORY");
  }

  void TearDown() override {
    printer.reset();
    unsetenv("TARVIK_PRINTER");
    unsetenv("TARVIK_PRINTER_STATUS");
    unsetenv("TARVIK_CALLS");
    unsetenv("TARVIK_ROTATOR");
    unsetenv("TARVIK_RIG");
    unsetenv("TARVIK_HISTORY");
  }

  // Restarts the printer unit on a file printer reporting `status` (null: on line).
  void usePrinterStatus(const char* status) {
    printer.reset();
    setenv("TARVIK_PRINTER", ("file:" + printerPath.string()).c_str(), 1);
    if (status != nullptr) {
      setenv("TARVIK_PRINTER_STATUS", status, 1);
    } else {
      unsetenv("TARVIK_PRINTER_STATUS");
    }
    printer = std::make_unique<units::PrinterGuard>(units::startPrinterUnit());
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }
};

// A new contest JO62QM / DL1XYZ / A at the entry form, and the operator's
// steps: typed items and F1.
class ContestFixture : public LoggerFixture {
 protected:
  // Sets the contest up in `folder` below the temp folder ("" for the folder itself).
  void startContest(const std::string& folder = "") {
    if (!folder.empty()) std::filesystem::create_directory(dir / folder);
    const std::string prefix = folder.empty() ? "" : folder + "/";
    st = LoggerState{};
    st.stationFileName = path(prefix + "juni.dat");
    st.logFileName = path(prefix + "juni.log");
    st.stationData.ownLocator = "JO62QM";
    st.stationData.ownCall = "DL1XYZ";
    st.stationData.group = "A";
    contest::createContestFiles(st.stationFileName, st.logFileName, st.stationData);
    contest::allocateLogTable(st.logTable, 1'000'000);
    contest::Position own = contest::locatorToPosition("JO62QM");
    st.ownLongitude = own.longitude;
    st.ownLatitude = own.latitude;
    buildSerialText(st);
    backend.setTime({2026, 6, 6, 14, 30, 0});
    drawEntryForm(con, st);
  }

  void type(std::initializer_list<const char*> items) {
    for (const char* item : items) {
      st.inputLine = item;
      classifyItem(con, st);
    }
  }

  void commit() {
    st.commitRequested = true;
    commitQso(con, st);
  }
};

}  // namespace logger::testing
