// A logger on the headless console with its contest files in a temp folder and
// the printer as a file, for the tests of the dialog, the form and the commit.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "logger/logger_state.h"
#include "units/headless_backend.h"
#include "units/printer.h"

namespace logger::testing {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class LoggerFixture : public ::testing::Test {
 protected:
  units::HeadlessBackend backend;
  units::Console con{backend};
  LoggerState st;
  std::filesystem::path dir;
  std::filesystem::path printerPath;
  std::unique_ptr<units::PrinterGuard> printer;

  void SetUp() override {
    char pattern[] = "/tmp/tarvik-logger-XXXXXX";
    dir = mkdtemp(pattern);
    printerPath = dir / "printer.out";
    usePrinterStatus(nullptr);
  }

  void TearDown() override {
    printer.reset();
    unsetenv("TARVIK_PRINTER");
    unsetenv("TARVIK_PRINTER_STATUS");
    std::filesystem::remove_all(dir);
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

}  // namespace logger::testing
