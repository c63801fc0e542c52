#include "Tools/Hash.h"

#include "Tools/HugePages.h"
#include "Tools/LowMemoryNotice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace Tessarin::Tools {

namespace {

constexpr int32_t kSmallestTable = 7;

// Truncation toward zero; a value outside the 32-bit range (or NaN) gives the integer indefinite value the
// processor's own conversion gives, so that every position has a defined bucket.
uint32_t HashTerm(float value, float factor)
{
    const float product = value * factor + 0.5f;
    int32_t truncated = std::numeric_limits<int32_t>::min();
    if (std::isfinite(product) && product > -2147483648.0f && product < 2147483648.0f)
        truncated = static_cast<int32_t>(product);
    return static_cast<uint32_t>(truncated) / 10u;
}

// The same truncation in 64 bits: every finite product the 32-bit form saturates keeps its own value. Only
// NaN, the infinities and products beyond the 64-bit range share one value.
uint64_t WideHashTerm(float value, float factor)
{
    const double product = double(value * factor + 0.5f);
    int64_t truncated = std::numeric_limits<int64_t>::min();
    if (std::isfinite(product) && product > -9.2e18 && product < 9.2e18)
        truncated = static_cast<int64_t>(product);
    return static_cast<uint64_t>(truncated) / 10u;
}

uint64_t MixTerm(uint64_t h, uint64_t term)
{
    h = (h ^ term) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

}  // namespace

Hash::Hash(int32_t bucketCount) : m_wanted(std::max(kSmallestTable, bucketCount)) {}

int32_t Hash::GetNumberOfBuckets() const
{
    return m_buckets.empty() ? m_wanted : static_cast<int32_t>(m_buckets.size());
}

uint32_t Hash::HashPosition(float x, float y, float z, uint32_t buckets)
{
    const uint32_t h = HashTerm(x, 200341.0f) ^ HashTerm(y, 300331.0f) ^ HashTerm(z, 100333.0f) ^
                       HashTerm(z, 200341.0f) ^ HashTerm(x, 300331.0f) ^ HashTerm(y, 100333.0f);
    return buckets == 0 ? 0 : h % buckets;
}

uint32_t Hash::SpreadPosition(float x, float y, float z, uint32_t buckets)
{
    if (buckets == 0)
        return 0;
    uint64_t h = 0;
    h = MixTerm(h, WideHashTerm(x, 200341.0f));
    h = MixTerm(h, WideHashTerm(y, 300331.0f));
    h = MixTerm(h, WideHashTerm(z, 100333.0f));
    h = MixTerm(h, WideHashTerm(z, 200341.0f));
    h = MixTerm(h, WideHashTerm(x, 300331.0f));
    h = MixTerm(h, WideHashTerm(y, 100333.0f));
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    // The high half of the mixed value scaled to the table: a multiplication where a remainder would divide.
    return static_cast<uint32_t>(((h >> 32) * buckets) >> 32);
}

bool Hash::AllocateTable(int32_t& count)
{
    for (;;) {
        try {
            // A large table is touched all over at once: huge pages spare most of its first-touch faults.
            m_buckets.reserve(static_cast<size_t>(count));
            AdviseHugePages(m_buckets.data(), m_buckets.capacity() * sizeof(Slot));
            m_buckets.assign(static_cast<size_t>(count), Slot());
            ReserveChain(count);
            return true;
        } catch (const std::bad_alloc&) {
            m_buckets.clear();
            m_buckets.shrink_to_fit();
            m_growthStopped = true;
            if (count <= kSmallestTable)
                return false;
            count = std::max(kSmallestTable, count * 2 / 3);
        }
    }
}

// The entries of a large table get their block at once, as many as the table takes before it grows, so that
// they are not copied on the way; a block that cannot be had now grows entry by entry instead.
void Hash::ReserveChain(int32_t count)
{
    if (m_buckets.size() * sizeof(Slot) < kHugePageBytes)
        return;
    try {
        m_chain.reserve(static_cast<size_t>(count) * 3 / 4 + 1);
        AdviseHugePages(m_chain.data(), m_chain.capacity() * sizeof(Entry));
    } catch (const std::bad_alloc&) {
    }
}

void Hash::Insert(int32_t bucket, int32_t item)
{
    if (m_buckets.empty()) {
        const bool wasStopped = m_growthStopped;
        const bool made = AllocateTable(m_wanted);
        if (m_growthStopped && !wasStopped)
            ShowLowMemoryNotice();
        if (!made)
            return;
    }
    if (bucket < 0 || bucket >= static_cast<int32_t>(m_buckets.size()))
        return;
    const int32_t entry = static_cast<int32_t>(m_chain.size());
    try {
        m_chain.push_back({item, -1});
    } catch (const std::bad_alloc&) {
        return;
    }
    Slot& slot = m_buckets[bucket];
    if (slot.last >= 0)
        m_chain[slot.last].next = entry;
    else
        slot.first = entry;
    slot.last = entry;
    Grow();
}

void Hash::Grow()
{
    const int32_t size = static_cast<int32_t>(m_buckets.size());
    if (m_growthStopped || GetNumberOfEntries() < static_cast<int32_t>(int64_t(size) * 3 / 4))
        return;
    int32_t count = static_cast<int32_t>(std::min<int64_t>(std::numeric_limits<int32_t>::max(),
                                                           std::max<int64_t>(kSmallestTable, int64_t(size) * 2)));
    m_buckets.clear();
    m_buckets.shrink_to_fit();
    // The chain keeps its block: the rehash fills it with as many entries again.
    m_chain.clear();
    if (!AllocateTable(count))
        return;
    Rehash(count);
}

bool Hash::HoldsWithoutGrowth(int64_t count) const
{
    return m_growthStopped || count < int64_t(GetNumberOfBuckets()) * 3 / 4;
}

bool Hash::InsertInOrder(const int32_t* buckets, int32_t count)
{
    if (!m_buckets.empty() || !m_chain.empty() || !HoldsWithoutGrowth(count))
        return false;
    const int32_t wanted = m_wanted;
    int32_t size = m_wanted;
    if (!AllocateTable(size) || size != wanted) {
        m_wanted = wanted;
        ClearHash();
        return false;
    }
    try {
        m_chain.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        ClearHash();
        return false;
    }
    const size_t n = size_t(count);
    ForEachPart(PartsOf(n), kPartThreads, [&](size_t part) {
        for (size_t k = PartBegin(n, part); k < PartBegin(n, part + 1); ++k)
            m_chain[k] = {int32_t(k), -1};
    });
    VisitByBucketRanges(buckets, n, size, [&](size_t k, int32_t bucket) {
        Slot& slot = m_buckets[size_t(bucket)];
        if (slot.last >= 0)
            m_chain[size_t(slot.last)].next = int32_t(k);
        else
            slot.first = int32_t(k);
        slot.last = int32_t(k);
    });
    return true;
}

bool Hash::GetBucket(int32_t bucket, std::vector<int32_t>& out) const
{
    out.clear();
    for (int32_t e = FirstEntry(bucket); e >= 0; e = NextEntry(e))
        out.push_back(EntryItem(e));
    return !out.empty();
}

void Hash::SetWantedBuckets(int32_t count)
{
    m_wanted = std::max(kSmallestTable, count);
}

void Hash::ClearHash()
{
    m_buckets.clear();
    m_buckets.shrink_to_fit();
    m_chain.clear();
    m_chain.shrink_to_fit();
}

}  // namespace Tessarin::Tools
