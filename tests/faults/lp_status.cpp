#include "tests/faults/lp_status.h"

#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>

namespace faults {

namespace {

std::atomic<int> g_lp_status{-1};

}  // namespace

void SetLpStatusLines(int lp_status) {
  g_lp_status = lp_status;
}

int LpLinesForBiosStatus(int bios_status) {
  // The inverse of host::BiosStatusFromLp: the two active-low lines flip.
  return (bios_status & 0xF8) ^ 0x48;
}

}  // namespace faults

// Pre: the third argument, where there is one, is a pointer (every request
// the program makes passes one).
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  const int lines = faults::g_lp_status.load();
  if (request == LPGETSTATUS && lines >= 0) {
    *static_cast<int*>(argument) = lines;
    return 0;
  }
  return static_cast<int>(::syscall(SYS_ioctl, fd, request, argument));
}
