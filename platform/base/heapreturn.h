#pragma once
// The process's heap keeps memory a query frees (see db::Connection::Open),
// so a large job (a backup, a restore, a compaction, an export) would leave
// its peak resident long after it ended. Such a job gives it back when it ends.

namespace vlt {

// Hands the heap's free pages back to the system; a no-op where the C
// library has no way to.
void ReturnFreedMemory();

// Returns the freed memory when the scope ends, however it ends.
class FreedMemoryReturn
{
public:
    FreedMemoryReturn() = default;
    ~FreedMemoryReturn() { ReturnFreedMemory(); }
    FreedMemoryReturn(const FreedMemoryReturn &) = delete;
    FreedMemoryReturn &operator=(const FreedMemoryReturn &) = delete;
};

} // namespace vlt
