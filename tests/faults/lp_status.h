#pragma once

// The status lines of a parallel printer, for a printer target that is a
// FIFO: a FIFO does not answer the LPGETSTATUS ioctl that lp and usblp
// answer, so this test binary defines ioctl() itself (the host layer, linked
// statically into it, calls this one), answers LPGETSTATUS with the lines
// set here while they are set, and passes every other request to the
// kernel. That is how the program meets a printer that reports "out of
// paper" or "selected" while its device takes, or stops taking, bytes.

namespace faults {

// The kernel's status byte (linux/lp.h: 0x80 not busy, 0x40 acknowledge
// and 0x08 error active low, 0x20 paper out, 0x10 selected), or -1 (the
// default) to let the kernel answer (a FIFO does not).
void SetLpStatusLines(int lp_status);

// The lines whose BIOS status (host::BiosStatusFromLp) is `bios_status`.
int LpLinesForBiosStatus(int bios_status);

}  // namespace faults
