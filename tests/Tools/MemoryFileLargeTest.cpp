/*
 * Runs the block-based memory file against the contiguous one: the same bytes go into both, and
 * contents, digests and stored forms must agree. Generated data is loaded by a shared fill helper,
 * and small subclasses of the file and progress types record what the code under test calls on
 * them. The compression tests pass each file's packed form to the other kind for unpacking, then
 * damage or cancel the work to see the whole call fail.
 */
#include "Tools/MD5.h"
#include "Tools/MemoryFile.h"
#include "Tools/MemoryFileLarge.h"
#include "Tools/ProgressManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// The value steps up every 4096 bytes and two bits of noise are added, so the data compresses
// without being constant. For i = 8192 the result is 2 plus 0 to 3; the largest value is 199 + 3 =
// 202, which fits a byte. The fixed seed makes every run produce the same bytes.
std::vector<uint8_t> Volume(uint64_t n)
{
    std::vector<uint8_t> bytes(n);
    uint32_t noise = 99;
    for (uint64_t i = 0; i < n; ++i) {
        noise = noise * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>((i / 4096) % 200 + ((noise >> 20) & 3));
    }
    return bytes;
}

// A template so that both kinds of file load the same way. The rewind leaves the position at 0 for
// the caller. A failed ASSERT returns from this helper alone, and the calling test carries on.
template <typename F>
void FillLarge(F& file, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(file.OpenForReadWrite("volume"));
    ASSERT_TRUE(file.WriteRaw(bytes.data(), bytes.size()));
    ASSERT_TRUE(file.Rewind());
}

std::string MemoryFileBytes(MemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetLength());
}

// Records the size of every array written to it.
class PieceRecorder : public MemoryFile {
public:
    void DescribeArray(int32_t, uint64_t count, std::string_view, int32_t, int32_t*) override
    {
        m_pieces.push_back(count);
    }
    std::vector<uint64_t> m_pieces;
};

// Answers false from the given step on, counting every step.
class StoppingProgress : public ProgressManager {
public:
    explicit StoppingProgress(int stopAt) : ProgressManager(2, false, 1000), m_stopAt(stopAt) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    void Reset(int32_t total) override { m_total = total; }
    // Counts before comparing, so a stop at 1 refuses the very first step, and a stop at 5 allows
    // four steps and refuses the fifth.
    bool Increment() override { return ++m_steps < m_stopAt; }
    int m_stopAt;
    int m_total = 0;
    int m_steps = 0;
};

// Block compression reports progress only away from the main thread, so the calls that watch it run on another.
bool CompressOnWorker(MemoryFileLarge& file, MemoryFile& out, ProgressManager* progress)
{
    bool ok = false;
    // The thread writes ok through a reference, so the join has to come before the return reads
    // it. The block size passed is 0; the file's own block size then applies, which is why a
    // contiguous file must name that size to get equal output.
    std::thread worker([&] { ok = file.CompressByBlock(out, progress, 0); });
    worker.join();
    return ok;
}

}  // namespace

TEST(MemoryFileLarge, BlocksGrowAndShrinkWithTheLength)
{
    MemoryFileLarge file;
    // A new large file does not report its end, unlike a new MemoryFile, which does.
    EXPECT_FALSE(file.IsEOF());
    std::vector<uint8_t> bytes = Volume(70 * kMiB);
    FillLarge(file, bytes);
    // 70 MiB need three blocks of 32 MiB, hence a capacity of 96 MiB. Cutting the length to 10 MiB
    // leaves one block.
    EXPECT_EQ(file.GetBlockCount(), 3u);
    EXPECT_EQ(file.GetCapacity(), 96 * kMiB);
    ASSERT_TRUE(file.SeekTo(50 * kMiB));
    ASSERT_TRUE(file.SetLength(10 * kMiB));
    EXPECT_EQ(file.GetBlockCount(), 1u);
    EXPECT_EQ(file.GetCapacity(), 32 * kMiB);
    // Shrinking does not pull the position back. It stays at 50 MiB, beyond the new end, and the
    // next read is what fails and raises the end-of-file state.
    EXPECT_EQ(file.Tell(), int64_t(50 * kMiB));
    uint8_t c = 0;
    EXPECT_FALSE(file.ReadRaw(&c, 1));
    EXPECT_TRUE(file.IsEOF());
}

TEST(MemoryFileLarge, ReadsAndWritesSpanBlocks)
{
    MemoryFileLarge file(16);
    ASSERT_TRUE(file.OpenForReadWrite("small blocks"));
    const std::string text = "a text that runs across several sixteen-byte blocks";
    ASSERT_TRUE(file.WriteRaw(text.data(), text.size()));
    // The text has 51 characters, so it fills three blocks of 16 and part of a fourth. Reading 30
    // bytes from 10 then touches the first three blocks.
    EXPECT_EQ(file.GetBlockCount(), 4u);
    ASSERT_TRUE(file.SeekTo(10));
    char middle[30] = {};
    ASSERT_TRUE(file.ReadRaw(middle, 30));
    EXPECT_EQ(std::string(middle, 30), text.substr(10, 30));
    // The position is now 40 and 11 bytes remain, so a request for 30 fails.
    EXPECT_FALSE(file.ReadRaw(middle, 30));
    // The write lands at 60, past the end at 51. The nine bytes between must read back as zero,
    // and the length becomes 61.
    ASSERT_TRUE(file.SeekTo(60));
    ASSERT_TRUE(file.WriteRaw("!", 1));
    ASSERT_TRUE(file.Rewind());
    std::string back(61, 'x');
    ASSERT_TRUE(file.ReadRaw(back.data(), 61));
    EXPECT_EQ(back, text + std::string(60 - text.size(), '\0') + "!");

    MemoryFile plain;
    ASSERT_TRUE(plain.OpenForReadWrite("plain"));
    ASSERT_TRUE(plain.WriteRaw(back.data(), back.size()));
    EXPECT_EQ(file.Compare(plain), 0);
    MD5 large, flat;
    ASSERT_TRUE(file.ComputeMD5(large) && plain.ComputeMD5(flat));
    EXPECT_EQ(large, flat);
}

// Closed files hand their huge-page blocks on to the next large file: the old bytes must never show through.
TEST(MemoryFileLarge, AReusedBlockShowsNoneOfItsOldBytes)
{
    const uint64_t blockSize = 2 * kMiB;
    {
        // The inner scope destroys this file before the next one opens, so its blocks can be
        // handed on. One of the two blocks is given up by the shorter length, the other by the
        // destructor.
        MemoryFileLarge old(blockSize);
        ASSERT_TRUE(old.OpenForReadWrite("old"));
        const std::vector<uint8_t> marks(2 * blockSize, 0xAB);
        ASSERT_TRUE(old.WriteRaw(marks.data(), marks.size()));
        ASSERT_TRUE(old.SetLength(blockSize));
    }
    MemoryFileLarge fresh(blockSize);
    ASSERT_TRUE(fresh.OpenForReadWrite("fresh"));
    // Skips the whole first block and 100 bytes of the second, so none of those bytes is ever
    // written by this file.
    ASSERT_TRUE(fresh.SeekTo(blockSize + 100));
    ASSERT_TRUE(fresh.WriteRaw("!", 1));
    EXPECT_EQ(fresh.GetLength(), blockSize + 101);
    // Filled with 0xFF so that a byte the read failed to set would not count as zero.
    std::vector<uint8_t> back(blockSize + 101, 0xFF);
    ASSERT_TRUE(fresh.Rewind() && fresh.ReadRaw(back.data(), back.size()));
    EXPECT_EQ(std::count(back.begin(), back.end() - 1, uint8_t(0)), std::ptrdiff_t(blockSize + 100));
    EXPECT_EQ(back.back(), '!');
}

TEST(MemoryFileLarge, WriteIntoAndReadFromGoBlockByBlock)
{
    MemoryFileLarge file;
    FillLarge(file, Volume(70 * kMiB));
    PieceRecorder target;
    ASSERT_TRUE(target.OpenForReadWrite("target"));
    ASSERT_TRUE(file.WriteInto(target));
    // One array is written per block, the last one holding the 6 MiB left over.
    EXPECT_EQ(target.m_pieces, (std::vector<uint64_t>{32 * kMiB, 32 * kMiB, 6 * kMiB}));
    EXPECT_EQ(file.Compare(target), 0);

    MemoryFileLarge copy;
    ASSERT_TRUE(copy.OpenForReadWrite("copy"));
    // ReadFrom starts at the source's current position, which WriteInto left at the end.
    ASSERT_TRUE(target.Rewind());
    ASSERT_TRUE(copy.ReadFrom(target, target.GetLength()));
    EXPECT_EQ(copy.Compare(file), 0);
    EXPECT_FALSE(copy.ReadFrom(target, 1)) << "nothing is left in the source";
}

TEST(BlockPartition, LargeAndContiguousFilesWriteTheSameStoredForm)
{
    struct Case {
        uint64_t size;
        uint64_t blockSize;
    };
    // The second case makes 64 full blocks and a tail of 5 bytes; the third has no blocks at all,
    // so its stored form is just the 24-byte header.
    for (const Case& c : {Case{70 * kMiB, 32 * kMiB}, Case{64 * 64 * 1024 + 5, 64 * 1024}, Case{0, 1024}}) {
        std::vector<uint8_t> bytes = Volume(c.size);
        MemoryFileLarge large(c.blockSize);
        MemoryFile flat;
        FillLarge(large, bytes);
        FillLarge(flat, bytes);
        MemoryFile fromLarge, fromFlat;
        StoppingProgress progress(1 << 30);
        ASSERT_TRUE(CompressOnWorker(large, fromLarge, &progress)) << c.size;
        ASSERT_TRUE(flat.CompressByBlock(fromFlat, nullptr, c.blockSize));
        EXPECT_TRUE(MemoryFileBytes(fromLarge) == MemoryFileBytes(fromFlat)) << c.size;
        if (c.size == 0)
            EXPECT_EQ(fromLarge.GetLength(), 24u);
        else
            EXPECT_EQ(progress.m_steps, progress.m_total + 1);

        MemoryFileLarge packedLarge(c.blockSize), restoredLarge(c.blockSize);
        ASSERT_TRUE(packedLarge.OpenForReadWrite("packed"));
        ASSERT_TRUE(fromFlat.WriteInto(packedLarge));
        // An odd position shows that unpacking reads from the start of the file and puts the
        // caller's position back afterwards.
        ASSERT_TRUE(packedLarge.SeekTo(3));
        ASSERT_TRUE(packedLarge.UncompressByBlock(restoredLarge, -1, nullptr));
        EXPECT_EQ(packedLarge.Tell(), 3);
        EXPECT_EQ(restoredLarge.Compare(flat), 0);
        MemoryFile restoredFlat;
        ASSERT_TRUE(fromLarge.UncompressByBlock(restoredFlat, -1, nullptr));
        EXPECT_EQ(restoredFlat.Compare(flat), 0);
    }
}

TEST(BlockPartition, AFailedBlockFailsTheWholeCall)
{
    std::vector<uint8_t> bytes = Volume(40 * 64 * 1024);
    MemoryFile flat, packed;
    FillLarge(flat, bytes);
    ASSERT_TRUE(flat.CompressByBlock(packed, nullptr, 64 * 1024));
    // Damage the data of a block in the middle; the records around it stay readable.
    uint64_t offset = 24;
    // Walks the stored form: after the 24-byte header, each record has 16 bytes in front of its
    // data, with the compressed size in the second 8. Twenty steps end at the twenty-first record.
    // The size is copied out with memcpy because records follow data of arbitrary length and need
    // not be aligned.
    for (int i = 0; i < 20; ++i) {
        uint64_t compressed = 0;
        std::memcpy(&compressed, packed.GetData() + offset + 8, 8);
        offset += 16 + compressed;
    }
    std::memset(packed.GetData() + offset + 16 + 2, 0x55, 16);

    MemoryFileLarge damaged(64 * 1024), out(64 * 1024);
    ASSERT_TRUE(damaged.OpenForReadWrite("damaged"));
    ASSERT_TRUE(packed.WriteInto(damaged));
    EXPECT_FALSE(damaged.UncompressByBlock(out, -1, nullptr));

    MemoryFileLarge newer(64 * 1024);
    ASSERT_TRUE(newer.OpenForReadWrite("newer"));
    // Bytes 4 and 5 hold the version, low byte first: 0x01 and 0x01 give 257.
    packed.GetData()[4] = 0x01;
    packed.GetData()[5] = 0x01;
    ASSERT_TRUE(packed.WriteInto(newer));
    EXPECT_FALSE(newer.UncompressByBlock(out, -1, nullptr)) << "version 257";
}

TEST(BlockPartition, CancellationEndsEveryWorker)
{
    std::vector<uint8_t> bytes = Volume(64 * 64 * 1024);
    MemoryFileLarge large(64 * 1024);
    FillLarge(large, bytes);
    for (int stopAt : {1, 2, 10, 40}) {
        MemoryFile out;
        StoppingProgress progress(stopAt);
        EXPECT_FALSE(CompressOnWorker(large, out, &progress)) << stopAt;
        EXPECT_EQ(out.GetLength(), static_cast<uint64_t>(out.Tell())) << "trimmed after the workers joined";
    }
    MemoryFile packed;
    StoppingProgress ignored(1);
    // Called directly rather than through the worker helper. This manager would refuse the first
    // step, yet the call succeeds and no step is counted.
    ASSERT_TRUE(large.CompressByBlock(packed, &ignored, 0)) << "the main thread's manager is not asked";
    EXPECT_EQ(ignored.m_steps, 0);
    MemoryFileLarge source(64 * 1024), restored(64 * 1024);
    ASSERT_TRUE(source.OpenForReadWrite("source"));
    ASSERT_TRUE(packed.WriteInto(source));
    StoppingProgress progress(5);
    // Unpacking does ask its manager on the main thread, so the refusal at the fifth step ends the
    // call.
    EXPECT_FALSE(source.UncompressByBlock(restored, -1, &progress));
}
