// SPDX-License-Identifier: MIT
// Signals outside a run (a run's end is in serial_programming_test.cpp).
// Each case runs in a child process (a death test): the handlers are
// process-wide.
#include "interrupt.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace flix {

namespace {

TEST(Interrupt, SignalOutsideARunEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    EXPECT_EXIT(
        {
          InstallInterruptHandlers();
          std::raise(signal);
          std::exit(2);
        },
        ::testing::ExitedWithCode(1), "")
        << signal;
  }
}

TEST(Interrupt, SignalIgnoredFromTheStartStaysIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);  // as nohup starts a program
        InstallInterruptHandlers();
        RunGuard guard;
        std::raise(SIGHUP);
        std::exit(InterruptRequested() ? 2 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace flix
