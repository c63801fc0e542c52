#include "Tools/Hash.h"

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

bool Hash::AllocateTable(int32_t& count)
{
    for (;;) {
        try {
            m_buckets.assign(static_cast<size_t>(count), std::vector<int32_t>());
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
    try {
        m_buckets[bucket].push_back(item);
    } catch (const std::bad_alloc&) {
        return;
    }
    ++m_entries;
    Grow();
}

void Hash::Grow()
{
    const int32_t size = static_cast<int32_t>(m_buckets.size());
    if (m_growthStopped || m_entries < static_cast<int32_t>(int64_t(size) * 3 / 4))
        return;
    int32_t count = static_cast<int32_t>(std::min<int64_t>(std::numeric_limits<int32_t>::max(),
                                                           std::max<int64_t>(kSmallestTable, int64_t(size) * 2)));
    m_buckets.clear();
    m_buckets.shrink_to_fit();
    m_entries = 0;
    if (!AllocateTable(count))
        return;
    Rehash(count);
}

bool Hash::GetBucket(int32_t bucket, std::vector<int32_t>& out) const
{
    if (bucket >= 0 && bucket < static_cast<int32_t>(m_buckets.size()))
        out = m_buckets[bucket];
    else
        out.clear();
    return !out.empty();
}

const std::vector<int32_t>* Hash::FindBucket(int32_t bucket) const
{
    return bucket >= 0 && bucket < static_cast<int32_t>(m_buckets.size()) ? &m_buckets[bucket] : nullptr;
}

void Hash::SetWantedBuckets(int32_t count)
{
    m_wanted = std::max(kSmallestTable, count);
}

void Hash::ClearHash()
{
    m_buckets.clear();
    m_buckets.shrink_to_fit();
    m_entries = 0;
}

}  // namespace Tessarin::Tools
