#pragma once

#include "Tools/ParallelParts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarin::Tools {

// A table of int lists in buckets, the base through which meshes and polygons merge equal vertex positions. The
// table is made by the first Insert and doubles at three quarters load; the deriving class puts its items back
// through Rehash. Once an allocation has failed the table never grows again, so a short machine keeps merging
// in the table it has.
// The lists are chains through one block of entries in insertion order, the table holding each chain's first and
// last entry: a lookup touches one small table slot, and a million buckets cost no million allocations.
class Hash {
public:
    explicit Hash(int32_t bucketCount);
    Hash(const Hash&) = default;
    Hash& operator=(const Hash&) = default;
    virtual ~Hash() = default;

    // The deriving class inserts all its items again, keyed for the new bucket count.
    virtual void Rehash(int32_t bucketCount) = 0;
    // The table's size, or the count the first Insert will make.
    virtual int32_t GetNumberOfBuckets() const;
    virtual int32_t GetNumberOfEntries() const { return static_cast<int32_t>(m_chain.size()); }
    // The release slot: a deriving class may free more than the table here.
    virtual void Clear() { ClearHash(); }

    // The bucket must lie below GetNumberOfBuckets(); an item that cannot be stored for lack of memory is dropped.
    void Insert(int32_t bucket, int32_t item);
    // A copy of the bucket, empty for a bucket outside the table; true when it holds anything.
    bool GetBucket(int32_t bucket, std::vector<int32_t>& out) const;
    // The chain of a bucket without a copy, in insertion order: FirstEntry gives -1 for an empty bucket or one
    // outside the table, NextEntry -1 after the last. Entries are valid until the next Insert.
    int32_t FirstEntry(int32_t bucket) const
    {
        return bucket >= 0 && bucket < static_cast<int32_t>(m_buckets.size()) ? m_buckets[bucket].first : -1;
    }
    int32_t NextEntry(int32_t entry) const { return m_chain[entry].next; }
    int32_t EntryItem(int32_t entry) const { return m_chain[entry].item; }
    // Ask the processor to bring a bucket's slot or an entry into the cache ahead of a lookup or an insertion.
    void PrefetchBucket(int32_t bucket) const
    {
        if (bucket >= 0 && bucket < static_cast<int32_t>(m_buckets.size()))
            __builtin_prefetch(&m_buckets[bucket], 1);
    }
    void PrefetchEntry(int32_t entry) const
    {
        if (entry >= 0 && entry < static_cast<int32_t>(m_chain.size()))
            __builtin_prefetch(&m_chain[entry]);
    }
    // On an empty table: Insert(buckets[k], k), each bucket below the wanted count, for every k from 0 to count - 1 in turn, done by a few threads, each
    // a range of the buckets. Only for items that leave the table below its growth load, so that none of the
    // inserts would have grown it: false, leaving the table empty, when they would have, when the table would
    // not be made at the wanted count, or when memory ran out.
    bool InsertInOrder(const int32_t* buckets, int32_t count);
    // visit(k, buckets[k]) for every k from 0 to count - 1, each bucket below bucketCount, on a few threads, each
    // a range of the buckets: the calls of one bucket come in ascending order on one thread, so work on a bucket's
    // chain goes as in one pass over them all.
    template <typename Visit>
    static void VisitByBucketRanges(const int32_t* buckets, size_t count, int32_t bucketCount, Visit visit)
    {
        const size_t shards = std::min(kPartThreads, PartsOf(count));
        ForEachPart(shards, kPartThreads, [&](size_t shard) {
            const int32_t low = int32_t(int64_t(bucketCount) * int64_t(shard) / int64_t(shards));
            const int32_t high = int32_t(int64_t(bucketCount) * int64_t(shard + 1) / int64_t(shards));
            for (size_t k = 0; k < count; ++k)
                if (buckets[k] >= low && buckets[k] < high)
                    visit(k, buckets[k]);
        });
    }
    // Whether count entries stay below the load at which the table, or the one the first Insert makes, grows.
    bool HoldsWithoutGrowth(int64_t count) const;
    // Drops the whole table; the next Insert makes a new one with the wanted count.
    void ClearHash();
    // The count the next table is made with, at least 7; a table that exists keeps its size.
    void SetWantedBuckets(int32_t count);

    // The bucket of a position among `buckets` (> 0) buckets. Equal positions always meet; close ones may not.
    static uint32_t HashPosition(float x, float y, float z, uint32_t buckets);
    // The bucket the meshes and polygons file a position under: the coordinates quantised as HashPosition does
    // (so positions it quantises alike meet here too), without its 32-bit saturation, and the terms mixed instead
    // of folded together, so that grid-like positions and far-off coordinates spread over the whole table.
    static uint32_t SpreadPosition(float x, float y, float z, uint32_t buckets);

private:
    void Grow();
    // Makes an empty table of at least 7 buckets, shrinking the count by thirds while memory is short.
    bool AllocateTable(int32_t& count);
    void ReserveChain(int32_t count);

    struct Slot {
        int32_t first = -1;
        int32_t last = -1;
    };
    struct Entry {
        int32_t item;
        int32_t next;
    };

    int32_t m_wanted;
    bool m_growthStopped = false;
    std::vector<Slot> m_buckets;
    std::vector<Entry> m_chain;
};

}  // namespace Tessarin::Tools
