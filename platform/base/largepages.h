#pragma once
// Large buffers filled at once (a whole file read into memory, the index of
// its items) fault in every 4 KiB page on first touch; on a virtual machine
// that costs more than filling them. Where the system lets a program ask for
// them, such a buffer is given large pages instead.

#include <cstddef>

namespace vlt {

// Asks for large pages for the part of [data, data + bytes) that whole large
// pages cover; nothing happens for small buffers or where the system has no
// such pages. Call it before the buffer is first written.
void AdviseLargePages(void *data, std::size_t bytes);

} // namespace vlt
