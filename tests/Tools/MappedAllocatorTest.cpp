#include "Tools/MappedAllocator.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;

namespace {

using Mapped = std::vector<int, MappedAllocator<int>>;

// Whether the page holding data is mapped in this process: mincore refuses a range with unmapped pages.
bool IsMapped(const void* data)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(data) / page * page);
    unsigned char resident = 0;
    if (mincore(start, page, &resident) == 0)
        return true;
    EXPECT_EQ(errno, ENOMEM);
    return false;
}

}  // namespace

// The heap would keep a block freed at the top of the arena of the thread that made it, resident after the
// program is done with it, once the heap's thresholds have grown with a large block freed before, as a load's
// blocks make them grow.
TEST(MappedAllocator, ALargeArrayMadeOnAWorkerLeavesNothingMappedOnceFreed)
{
    std::unique_ptr<Mapped> made;
    std::thread worker([&] {
        std::free(std::malloc(size_t(24) << 20));
        made = std::make_unique<Mapped>(size_t(4) << 20, 7);
    });
    worker.join();
    ASSERT_EQ(made->size(), size_t(4) << 20);
    EXPECT_EQ((*made)[0] + made->back(), 14);
    const int* first = made->data();
    const int* last = &made->back();
    ASSERT_TRUE(IsMapped(first));
    made.reset();
    EXPECT_FALSE(IsMapped(first));
    EXPECT_FALSE(IsMapped(last));
}

TEST(MappedAllocator, ArraysGrowAndShrinkAcrossTheMappedSize)
{
    // From the heap's sizes through mapped ones and back, the contents move with each new block.
    Mapped values;
    for (int k = 0; k < 600000; ++k)
        values.push_back(k);
    values.resize(100);
    values.shrink_to_fit();
    ASSERT_EQ(values.size(), 100u);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(values[size_t(k)], k);
}
