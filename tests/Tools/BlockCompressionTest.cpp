/*
 * Packs the contents of a memory file block by block, checks the stored layout field by field, and
 * unpacks it again. Generated image-like data feeds the tests, and a counting progress object
 * records the steps or cancels at a chosen one. A table of patched streams then shows which kinds
 * of damage make unpacking fail.
 */
#include "Tools/MemoryFile.h"
#include "Tools/ProgressManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

constexpr uint64_t kBlockMiB = 1024 * 1024;

// Counts the steps of a long operation; answers false from the given step on.
class CountingProgress : public ProgressManager {
public:
    explicit CountingProgress(int cancelAt = -1) : ProgressManager(2, false, 1000), m_cancelAt(cancelAt) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    // Starts the count afresh, so one object can serve packing and then unpacking.
    void Reset(int32_t total) override
    {
        m_total = total;
        m_steps = 0;
    }
    // Answers false at the one step whose number equals m_cancelAt. Steps count from 1, so the
    // default of -1 never matches.
    bool Increment() override { return ++m_steps != m_cancelAt; }
    int32_t m_total = -1;
    int m_steps = 0;
    int m_cancelAt;
};

// Slices of a phantom: smooth values with a little noise, as a CT series has.
void FillVolume(MemoryFile& file, uint64_t n)
{
    ASSERT_TRUE(file.OpenForReadWrite("volume"));
    ASSERT_TRUE(file.SetLength(n));
    // A fixed seed gives the same data on each run.
    uint32_t noise = 12345;
    for (uint64_t i = 0; i < n; i += 2) {
        noise = noise * 1103515245u + 12345u;
        // The base rises by one every 512 bytes and wraps after 300 steps, and the noise adds 0 to
        // 7, so values stay within 1000 to 1306.
        uint16_t value = static_cast<uint16_t>(1000 + (i / 512) % 300 + ((noise >> 16) & 7));
        // With an odd length the last step copies a single byte, which keeps the write inside the
        // file.
        std::memcpy(file.GetData() + i, &value, std::min<uint64_t>(2, n - i));
    }
}

uint64_t ReadUInt64At(MemoryFile& file, uint64_t offset)
{
    uint64_t value = 0;
    // Copied rather than read through a cast pointer, since records follow data of any length and
    // may start unaligned.
    std::memcpy(&value, file.GetData() + offset, 8);
    return value;
}

}  // namespace

TEST(BlockCompression, StoredFormOfSeventyMebibytes)
{
    MemoryFile source, packed, restored;
    FillVolume(source, 70 * kBlockMiB);
    // An arbitrary position, to see that packing leaves it where it was.
    ASSERT_TRUE(source.SeekTo(12345));
    CountingProgress progress;
    ASSERT_TRUE(source.CompressByBlock(packed, &progress, IMemoryFile::kDefaultBlockSize));
    // 70 MiB in blocks of 32 MiB gives 32, 32 and 6, so three blocks; the progress makes one step
    // more than that.
    EXPECT_EQ(progress.m_total, 3);
    EXPECT_EQ(progress.m_steps, 4);
    EXPECT_EQ(source.Tell(), 12345);

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed.GetData()), 4), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(ReadUInt64At(packed, 8), 70 * kBlockMiB);
    EXPECT_EQ(ReadUInt64At(packed, 16), 3u);
    // Records begin after the 24-byte header. Each has two 8-byte sizes, unpacked then packed,
    // followed by the packed data, so the next one lies 16 bytes plus the packed size further on.
    uint64_t offset = 24;
    for (uint64_t expected : {32 * kBlockMiB, 32 * kBlockMiB, 6 * kBlockMiB}) {
        EXPECT_EQ(ReadUInt64At(packed, offset), expected);
        offset += 16 + ReadUInt64At(packed, offset + 8);
    }
    // Ending exactly at the file's length shows that nothing follows the last record.
    EXPECT_EQ(offset, packed.GetLength());

    ASSERT_TRUE(packed.SeekTo(99));
    ASSERT_TRUE(packed.UncompressByBlock(restored, -1, &progress));
    EXPECT_EQ(progress.m_steps, 4);
    EXPECT_EQ(packed.Tell(), 99);
    EXPECT_EQ(restored.Compare(source), 0);
}

TEST(BlockCompression, EmptyContentIsTheHeaderAlone)
{
    MemoryFile empty, packed, restored;
    ASSERT_TRUE(empty.OpenForReadWrite("empty"));
    ASSERT_TRUE(empty.CompressByBlock(packed, nullptr, IMemoryFile::kDefaultBlockSize));
    EXPECT_EQ(packed.GetLength(), 24u);
    EXPECT_EQ(ReadUInt64At(packed, 16), 0u);
    ASSERT_TRUE(packed.UncompressByBlock(restored, -1, nullptr));
    EXPECT_EQ(restored.GetLength(), 0u);
}

TEST(BlockCompression, DamagedOrNewerStreamsAreRefused)
{
    MemoryFile source, packed;
    FillVolume(source, 100000);
    // 100000 bytes in blocks of 40000 make three records, the last one of 20000 bytes.
    ASSERT_TRUE(source.CompressByBlock(packed, nullptr, 40000));
    const std::string good(reinterpret_cast<const char*>(packed.GetData()), packed.GetLength());

    // Overwrites bytes without changing the length, so each case differs from the good stream in
    // one field only.
    auto patched = [&](size_t at, const std::string& bytes) {
        std::string copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    // Offsets follow the header and first record: version at 4, total at 8, block count at 16, the
    // first packed size at 24 + 8 = 32, and packed data from 40, so 60 falls inside the first
    // block. The total that is slightly too large is 100001, one byte more than the blocks give.
    const std::pair<const char*, std::string> cases[] = {
        {"version 257", patched(4, std::string("\x01\x01\x00\x00", 4))},
        {"total beyond what the blocks can hold", patched(8, std::string("\0\0\0\0\0\0\0\x10", 8))},
        {"more blocks than records", patched(16, std::string("\xFF\0\0\0\0\0\0\0", 8))},
        {"total larger than the blocks give", patched(8, std::string("\xA1\x86\x01\0\0\0\0\0", 8))},
        {"compressed size past the end", patched(32, std::string("\0\0\0\0\x01\0\0\0", 8))},
        {"damaged block", patched(60, std::string(8, '\x55'))},
        {"cut", good.substr(0, good.size() - 10)},
    };
    for (const auto& [what, bytes] : cases) {
        MemoryFile damaged, out;
        ASSERT_TRUE(damaged.OpenForReadWrite("damaged"));
        ASSERT_TRUE(damaged.WriteRaw(bytes.data(), bytes.size()));
        EXPECT_FALSE(damaged.UncompressByBlock(out, -1, nullptr)) << what;
    }
}

TEST(BlockCompression, CancellationStopsTheWork)
{
    MemoryFile source, packed, restored;
    FillVolume(source, 100000);
    CountingProgress cancel(2);
    EXPECT_FALSE(source.CompressByBlock(packed, &cancel, 10000));
    // Cancelled at the second of ten blocks, so the output stays well short of the full data.
    EXPECT_LT(packed.GetLength(), 50000u);
    ASSERT_TRUE(source.CompressByBlock(packed, nullptr, 10000));
    CountingProgress cancelRestore(3);
    EXPECT_FALSE(packed.UncompressByBlock(restored, -1, &cancelRestore));
}
