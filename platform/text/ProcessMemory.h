#pragma once
// How the programs' memory allocator gives memory back to the system.
//
// A re-read of the calendar, a repaint or a view switch makes and drops a
// few hundred kilobytes of objects at once. By default the C library hands
// such freed memory back to the system at once and asks for it again at the
// next re-read; on a virtual machine each hand-back stops every processor to
// flush its address caches, and the pair costs more than the re-read itself.
// The programs keep freed memory for reuse instead (up to a bound), and take
// large blocks from the same heap rather than mapping each one apart.

namespace cadrelle::text {

// Sets that policy for the whole process; call it first thing in main().
// The benchmarks that measure the programs' work call it too.
void keepFreedMemoryForReuse();

} // namespace cadrelle::text
