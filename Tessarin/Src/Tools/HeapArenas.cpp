#include "Tools/HeapArenas.h"

#include <malloc.h>

#include <cstdlib>

namespace Tessarin::Tools {

namespace {

// By default every thread that allocates gets an arena of its own, up to eight per processor. The GL driver's
// rasterising threads of each window and the loading workers leave about a hundred, each keeping its partly used
// pages, which a specimen's open then holds on top of its own memory at its peak. The large blocks (voxels,
// surface arrays, the pool's blocks) are mappings of their own and never pass through an arena, so eight arenas
// shared by all threads cost the open no time.
constexpr int kHeapArenas = 8;

}  // namespace

void LimitHeapArenas()
{
    if (std::getenv("MALLOC_ARENA_MAX") != nullptr)
        return;
    mallopt(M_ARENA_MAX, kHeapArenas);
}

}  // namespace Tessarin::Tools
