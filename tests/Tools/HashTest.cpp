/*
 * Checks the bucket functions and the entry table of Hash. The static position functions are
 * tested by value, by spread and at awkward inputs; the table is tested through a small subclass
 * that supplies the Rehash callback. Insert calls back into that subclass when the table grows,
 * and the subclass then puts its items in again.
 */
#include "Tools/Hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Items keyed by their own value, as a mesh keys vertex indices by position.
class ValueHash : public Hash {
public:
    ValueHash() : Hash(100003) {}
    void Rehash(int32_t buckets) override
    {
        rehashes.push_back(buckets);
        // Add raises count before it inserts, so this loop also puts back the item whose insertion
        // set off the growth. The growth test then finds 75002 entries and a single copy of item
        // 75001.
        for (int32_t i = 0; i < count; ++i)
            Insert(i % buckets, i);
    }
    void Add()
    {
        const int32_t item = count++;
        Insert(item % GetNumberOfBuckets(), item);
    }

    int32_t count = 0;
    std::vector<int32_t> rehashes;
};

}  // namespace

TEST(Hash, PositionsHashAsStored)
{
    EXPECT_EQ(Hash::HashPosition(0, 0, 0, 100003), 0u);
    EXPECT_EQ(Hash::HashPosition(1, 2, 3, 100003), 134u);
    EXPECT_EQ(Hash::HashPosition(-1, 0, 0, 100003), 28447u);
    // A table of zero buckets answers 0, a case a plain modulo could not take.
    EXPECT_EQ(Hash::HashPosition(1, 2, 3, 0), 0u);
    // Positions beyond the 32-bit range still have a bucket.
    EXPECT_LT(Hash::HashPosition(1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(), 7), 7u);
}

TEST(Hash, GridPositionsSpreadOverTheTable)
{
    // About 75,000 corners each of a micrometre grid (whose products the folded form saturates into one
    // bucket), of a fine grid (whose small terms fold into a few thousand) and of a cubic lattice.
    struct Grid {
        const char* name;
        float spacing;
        int side;
        int layers;
    };
    constexpr uint32_t kBuckets = 100003;
    for (const Grid& grid : {Grid{"100 um", 100.0f, 274, 1}, Grid{"1/1024", 1.0f / 1024, 274, 1},
                             Grid{"lattice", 1.0f, 42, 42}}) {
        // 274 * 274 is 75,076 positions and 42 * 42 * 42 is 74,088, so each grid puts about three
        // positions to four buckets, near the load at which the table grows.
        std::vector<int> fill(kBuckets, 0);
        int most = 0;
        for (int z = 0; z < grid.layers; ++z)
            for (int y = 0; y < grid.side; ++y)
                for (int x = 0; x < grid.side; ++x) {
                    const uint32_t b = Hash::SpreadPosition(grid.spacing * float(x), grid.spacing * float(y),
                                                            grid.spacing * float(z), kBuckets);
                    most = std::max(most, ++fill[b]);
                }
        // Some sharing is normal at this load, so the limit leaves room for it and still fails on
        // clusters.
        EXPECT_LE(most, 12) << grid.name;
    }
    // Positions quantised alike meet, the two zeros among them; outside the float range there is still a bucket.
    EXPECT_EQ(Hash::SpreadPosition(1, 2, 3, kBuckets), Hash::SpreadPosition(1.000001f, 2, 3, kBuckets));
    EXPECT_EQ(Hash::SpreadPosition(0.0f, 0, 0, kBuckets), Hash::SpreadPosition(-0.0f, -0.0f, -0.0f, kBuckets));
    EXPECT_EQ(Hash::SpreadPosition(1, 2, 3, 0), 0u);
    EXPECT_LT(Hash::SpreadPosition(1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(), 7), 7u);
}

TEST(Hash, GrowsAtThreeQuartersAndRehashes)
{
    ValueHash hash;
    EXPECT_EQ(hash.GetNumberOfBuckets(), 100003);
    std::vector<int32_t> bucket;
    EXPECT_FALSE(hash.GetBucket(0, bucket));
    // Three quarters of 100003 is 75002 rounded down: 75001 entries leave the table alone, and the
    // next one doubles the buckets.
    for (int i = 0; i < 75001; ++i)
        hash.Add();
    EXPECT_TRUE(hash.rehashes.empty());
    EXPECT_EQ(hash.GetNumberOfEntries(), 75001);
    hash.Add();
    EXPECT_EQ(hash.rehashes, (std::vector<int32_t>{200006}));
    EXPECT_EQ(hash.GetNumberOfBuckets(), 200006);
    EXPECT_EQ(hash.GetNumberOfEntries(), 75002);
    ASSERT_TRUE(hash.GetBucket(75001, bucket));
    EXPECT_EQ(bucket, (std::vector<int32_t>{75001}));
    // Valid buckets run from 0 to 200005, so this is one past the end.
    EXPECT_FALSE(hash.GetBucket(200006, bucket));
    EXPECT_FALSE(hash.GetBucket(-1, bucket));

    // Clearing also takes the table back from 200006 buckets to the size given at construction.
    hash.ClearHash();
    EXPECT_EQ(hash.GetNumberOfEntries(), 0);
    EXPECT_FALSE(hash.GetBucket(1, bucket));
    EXPECT_EQ(hash.GetNumberOfBuckets(), 100003);
}

TEST(Hash, BucketsKeepTheirItemsInInsertionOrder)
{
    ValueHash hash;
    for (const auto& [bucket, item] : {std::pair{5, 9}, {5, 2}, {6, 1}, {5, 7}, {100002, 4}})
        hash.Insert(bucket, item);
    // One past the last bucket: the item is dropped and the count stays at five.
    hash.Insert(100003, 8);
    EXPECT_EQ(hash.GetNumberOfEntries(), 5);
    std::vector<int32_t> bucket;
    ASSERT_TRUE(hash.GetBucket(5, bucket));
    EXPECT_EQ(bucket, (std::vector<int32_t>{9, 2, 7}));
    std::vector<int32_t> walked;
    // A negative entry ends the walk; an empty or invalid bucket gives -1 at once.
    for (int32_t e = hash.FirstEntry(5); e >= 0; e = hash.NextEntry(e))
        walked.push_back(hash.EntryItem(e));
    EXPECT_EQ(walked, bucket);
    // The vector still holds 9, 2, 7 here, so this also shows that GetBucket replaces its
    // contents.
    ASSERT_TRUE(hash.GetBucket(100002, bucket));
    EXPECT_EQ(bucket, (std::vector<int32_t>{4}));
    EXPECT_EQ(hash.FirstEntry(7), -1);
    EXPECT_EQ(hash.FirstEntry(-1), -1);
}
