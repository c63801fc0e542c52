#pragma once

namespace Tessarin::Tools {

// Bounds the number of heap arenas of the whole process. Call it first in main, before any thread starts: the heap
// fixes its bound when a second thread first allocates, and a later call changes nothing. A bound the user set
// through the environment (MALLOC_ARENA_MAX) is left as it is.
void LimitHeapArenas();

}  // namespace Tessarin::Tools
