// The entry form's surroundings on the headless console, as the form's
// procedures find them: a logger state and a console whose window is the
// form's, whose signals are kept in `tones`. For the tests of the logger's
// parts (they link logger_core).
#pragma once

#include <gtest/gtest.h>

#include "logger/entry_form.h"
#include "logger/logger_state.h"
#include "tests/support/signal_log.h"
#include "units/console/headless_backend.h"

namespace test_support {

class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    con.setWindow(logger::kFormWindow);
    con.setToneOutput(&tones);
  }

  units::HeadlessBackend backend;
  units::Console con{backend};
  SignalLog tones;
  logger::LoggerState st;
};

}  // namespace test_support
