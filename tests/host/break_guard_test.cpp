/*
 * Checks that a guard ignores SIGINT and SIGQUIT from Install on and then puts back what it found,
 * whether through Restore or by being destroyed. A counting SIGINT handler serves as the earlier
 * one, so the test can compare both the handler in place and the signals that really arrive.
 */
#include "host/terminal/break_guard.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace host {
namespace {

volatile sig_atomic_t g_interrupts = 0;
void CountInterrupt(int) {
  g_interrupts = g_interrupts + 1;
}

// With a null new action sigaction only reports the current one, so looking changes nothing.
void (*Disposition(int signal_number))(int) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  return current.sa_handler;
}

TEST(BreakGuard, IgnoresBreaksWhileInForceAndGivesTheOldHandlersBack) {
  struct sigaction counting {};
  counting.sa_handler = CountInterrupt;
  sigemptyset(&counting.sa_mask);
  struct sigaction saved_int {};
  struct sigaction saved_quit {};
  sigaction(SIGINT, &counting, &saved_int);
  sigaction(SIGQUIT, nullptr, &saved_quit);
  g_interrupts = 0;

  {
    BreakGuard guard;
    guard.Install();
    // If this call saved the handlers again, it would save SIG_IGN as the old one, and Restore
    // would leave breaks ignored.
    guard.Install();  // a guard in force is not installed again
    EXPECT_TRUE(guard.in_force());
    EXPECT_EQ(Disposition(SIGINT), SIG_IGN);
    EXPECT_EQ(Disposition(SIGQUIT), SIG_IGN);
    raise(SIGINT);
    raise(SIGQUIT);  // would end the test program if it were not ignored
    EXPECT_EQ(g_interrupts, 0);
    guard.Restore();
    EXPECT_FALSE(guard.in_force());
    EXPECT_EQ(Disposition(SIGINT), &CountInterrupt);
    EXPECT_EQ(Disposition(SIGQUIT), saved_quit.sa_handler);
    raise(SIGINT);
    EXPECT_EQ(g_interrupts, 1) << "Ctrl-C works as before after the end";
    guard.Restore();  // one not in force is not restored
    EXPECT_EQ(Disposition(SIGINT), &CountInterrupt);
  }
  {
    BreakGuard guard;
    guard.Install();
  }
  EXPECT_EQ(Disposition(SIGINT), &CountInterrupt) << "a guard going away restores";
  sigaction(SIGINT, &saved_int, nullptr);
}

}  // namespace
}  // namespace host
