#pragma once

namespace host {

// Large blocks (128 KB and more) are mapped from the system when they are
// made and given back when they are freed, rather than kept in the heap,
// which otherwise grows with the run of a program that makes and frees
// buffers of a sheet's size for every sheet (glibc raises its threshold for
// mapping to the largest block freed). Call once, at the start.
void GiveLargeBlocksBack();

}  // namespace host
