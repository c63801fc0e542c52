/*
 * Pins the behaviour of the contiguous in-memory file: positions and reservation, reads and writes
 * around the end, copying, compression, comparison and checksums. Most tests load a file through
 * one helper, run an operation and compare the whole content as a string. Several set an unusual
 * position first, because operations on the whole file must start at byte 0 and still leave the
 * caller's position alone.
 */
#include "RandomBytes.h"
#include "Tools/MD5.h"
#include "Tools/MemoryFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Takes the length from the file instead of looking for a terminator, so zero bytes inside the
// content survive. The file's position is not used.
std::string Content(MemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetLength());
}

void MemoryFill(MemoryFile& file, const std::string& bytes)
{
    ASSERT_TRUE(file.OpenForReadWrite("fixture"));
    ASSERT_TRUE(file.WriteRaw(bytes.data(), bytes.size()));
    ASSERT_TRUE(file.Rewind());
}

// The running number changes along the text, so the repetition is strong but not exact. The loop
// may overshoot by part of a phrase, which resize cuts to exactly n.
std::string Compressible(size_t n)
{
    std::string text;
    while (text.size() < n)
        text += "slice " + std::to_string(text.size() % 977) + " of a specimen; ";
    text.resize(n);
    return text;
}

std::string MemoryRandom(size_t n, unsigned seed)
{
    return LumivaneTest::RandomBytes(n, seed);
}

}  // namespace

TEST(MemoryFile, NewFileAndReservation)
{
    MemoryFile file;
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.GetLength(), 0u);
    // A file that was never opened already reports its end, and seeking to 0 reserves nothing.
    EXPECT_TRUE(file.IsEOF());
    EXPECT_TRUE(file.SeekTo(0));
    EXPECT_EQ(file.GetCapacity(), 0u);
    EXPECT_FALSE(file.SeekTo(-1));

    ASSERT_TRUE(file.OpenForReadWrite("rw"));
    ASSERT_TRUE(file.WriteRaw("0123456789", 10));
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.Tell(), 10);
    // The first write of 10 bytes reserves twice that amount, so the growth policy itself is
    // pinned here.
    EXPECT_EQ(file.GetCapacity(), 20u);

    MemoryFile reading;
    ASSERT_TRUE(reading.OpenForRead("r"));
    ASSERT_TRUE(reading.Reserve(100));
    EXPECT_EQ(reading.GetLength(), 100u) << "reserved room becomes content for a reader to fill";
    MemoryFile writing;
    ASSERT_TRUE(writing.OpenForReadWrite("rw"));
    ASSERT_TRUE(writing.Reserve(100));
    EXPECT_EQ(writing.GetLength(), 0u);
    EXPECT_EQ(writing.GetCapacity(), 100u);

    // Raw bytes written into a file opened for reading make exactly the content written.
    MemoryFile filled;
    ASSERT_TRUE(filled.OpenForRead("r"));
    ASSERT_TRUE(filled.WriteRaw("abc", 3));
    EXPECT_EQ(filled.GetLength(), 3u);
}

TEST(MemoryFile, SeeksPastTheEnd)
{
    MemoryFile file;
    MemoryFill(file, "0123456789");
    ASSERT_TRUE(file.SeekTo(50));
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.Tell(), 50);
    // Seeking past the end makes room up to the new position but leaves the length at 10.
    EXPECT_GE(file.GetCapacity(), 50u);
    char c = 0;
    EXPECT_FALSE(file.ReadRaw(&c, 1));
    EXPECT_TRUE(file.IsEOF());
    // The write clears the end state and extends the file to 51 bytes, with 40 zeros filling
    // positions 10 to 49.
    ASSERT_TRUE(file.WriteRaw("x", 1));
    EXPECT_FALSE(file.IsEOF());
    EXPECT_EQ(file.GetLength(), 51u);
    EXPECT_EQ(Content(file), "0123456789" + std::string(40, '\0') + "x");

    // With a length of 51 this would land at -1, so it is refused and the position does not move.
    EXPECT_FALSE(file.Seek(-52, IFile::kFromEnd));
    EXPECT_EQ(file.Tell(), 51);
    ASSERT_TRUE(file.Seek(-1, IFile::kFromEnd));
    // A read of zero bytes succeeds while a byte is still ahead. After the last byte has been
    // read, the same request fails and raises the end state.
    EXPECT_TRUE(file.ReadRaw(&c, 0));
    ASSERT_TRUE(file.ReadRaw(&c, 1));
    EXPECT_EQ(c, 'x');
    EXPECT_FALSE(file.ReadRaw(&c, 0));
    EXPECT_TRUE(file.IsEOF());
    // 3 is not an accepted origin, so the seek fails.
    EXPECT_FALSE(file.Seek(0, 3));
}

TEST(MemoryFile, CopiesAreIndependent)
{
    MemoryFile file;
    MemoryFill(file, "abcdef");
    // Position and byte order are moved off their defaults so that the copy has something to
    // prove.
    ASSERT_TRUE(file.SeekTo(2));
    file.SetByteOrder(IFile::kBigEndian);
    MemoryFile copy(file);
    EXPECT_EQ(Content(copy), "abcdef");
    EXPECT_EQ(copy.Tell(), 2);
    EXPECT_EQ(copy.GetByteOrder(), IFile::kBigEndian);
    copy.GetData()[0] = 'X';
    EXPECT_EQ(Content(file), "abcdef");
    file = copy;
    EXPECT_EQ(Content(file), "Xbcdef");
    MemoryFile empty;
    // Assigning a file that was never opened drops the old content and takes over the end state as
    // well.
    file = empty;
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_TRUE(file.IsEOF());
}

TEST(MemoryFile, CompressionRoundTrips)
{
    // Covers no input, a single byte, long repetitive text and bytes with hardly any pattern to
    // compress.
    const std::string inputs[] = {"", "a", Compressible(300000), MemoryRandom(70000, 1)};
    for (const std::string& input : inputs) {
        MemoryFile source, packed, unpacked;
        MemoryFill(source, input);
        ASSERT_TRUE(source.Compress(packed));
        ASSERT_TRUE(packed.Uncompress(unpacked, -1));
        EXPECT_EQ(Content(unpacked), input);
        EXPECT_EQ(unpacked.Tell(), 0);

        // The outputs of the previous calls are used again, so each call must replace the old
        // content rather than append to it.
        ASSERT_TRUE(source.Deflate(packed));
        ASSERT_TRUE(packed.Inflate(unpacked, static_cast<int32_t>(input.size())));
        EXPECT_EQ(Content(unpacked), input);
        // The size argument is a hint, not a limit: 1 is far too small for the 300000-byte input,
        // and the output is still complete.
        ASSERT_TRUE(packed.Uncompress(unpacked, 1)) << "raw deflate is the fallback";
        EXPECT_EQ(Content(unpacked), input);
        EXPECT_EQ(source.Tell(), 0);
    }
}

TEST(MemoryFile, UncompressReadsZlibStreamsOfEveryLevel)
{
    std::string input = Compressible(50000);
    for (int level : {1, 6, 9}) {
        std::vector<Bytef> packed(compressBound(input.size()));
        // compress2 reads this as the room available and overwrites it with the bytes produced, so
        // just that many are copied below. The level also changes the second byte of the zlib
        // header, so the reader must not expect one fixed value.
        uLongf length = packed.size();
        ASSERT_EQ(compress2(packed.data(), &length, reinterpret_cast<const Bytef*>(input.data()), input.size(), level),
                  Z_OK);
        MemoryFile source, out;
        MemoryFill(source, std::string(reinterpret_cast<const char*>(packed.data()), length));
        ASSERT_TRUE(source.Uncompress(out, -1)) << level;
        EXPECT_EQ(Content(out), input);
    }
}

TEST(MemoryFile, DamagedStreamsFailAndLeaveTheOutputEmpty)
{
    std::string input = Compressible(100000);
    MemoryFile source, packed, out;
    MemoryFill(source, input);
    ASSERT_TRUE(source.Compress(packed));
    std::string bytes = Content(packed);

    MemoryFile cut;
    // Half a stream decodes for a while and then runs out, so output may already exist when the
    // failure is noticed. It must be dropped, with the file left writable.
    MemoryFill(cut, bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(cut.Uncompress(out, -1));
    EXPECT_EQ(out.GetLength(), 0u);
    EXPECT_TRUE(out.IsWritable());

    MemoryFile garbage;
    MemoryFill(garbage, MemoryRandom(1000, 2));
    EXPECT_FALSE(garbage.Uncompress(out, -1));
    EXPECT_EQ(out.GetLength(), 0u);

    // The third argument is a hard limit: 99999 refuses a result of 100000 bytes, while exactly
    // 100000 passes below even with a hint of 10.
    EXPECT_FALSE(packed.Uncompress(out, -1, input.size() - 1)) << "more than the declared size";
    EXPECT_EQ(out.GetLength(), 0u);
    EXPECT_TRUE(packed.Uncompress(out, 10, input.size()));
    EXPECT_EQ(out.GetLength(), input.size());
}

TEST(MemoryFile, CompareKeepsBothPositions)
{
    MemoryFile five, six;
    MemoryFill(five, "abcde");
    MemoryFill(six, "abcdef");
    EXPECT_EQ(five.Compare(six), -1);
    EXPECT_EQ(six.Compare(five), 1);
    MemoryFile empty1, empty2;
    EXPECT_EQ(empty1.Compare(empty2), 0);

    // The difference sits in the last of 40 MiB, so a comparison that stops early would call the
    // files equal.
    std::string big(40u * 1024 * 1024, 'q');
    MemoryFile a, b;
    MemoryFill(a, big);
    big.back() = 'r';
    MemoryFill(b, big);
    // The positions differ on purpose. Comparing from them would misalign the files, so both must
    // be read from the start and then put back at 7 and 9.
    ASSERT_TRUE(a.SeekTo(7));
    ASSERT_TRUE(b.SeekTo(9));
    EXPECT_EQ(a.Compare(b), -1);
    EXPECT_EQ(b.Compare(a), 1);
    EXPECT_EQ(a.Tell(), 7);
    EXPECT_EQ(b.Tell(), 9);
    ASSERT_TRUE(b.Seek(-1, IFile::kFromEnd));
    ASSERT_TRUE(b.WriteRaw("q", 1));
    EXPECT_EQ(a.Compare(b), 0);
}

TEST(MemoryFile, DigestsAndChecksums)
{
    MemoryFile file;
    // Starts at 1 so that the 0 expected for an empty file must really have been stored.
    uint32_t crc = 1;
    ASSERT_TRUE(file.ComputeChecksum(crc));
    EXPECT_EQ(crc, 0u);
    MemoryFill(file, "123456789");
    ASSERT_TRUE(file.ComputeChecksum(crc));
    // The well-known CRC-32 check value for the digits 1 to 9.
    EXPECT_EQ(crc, 0xCBF43926u);
    MD5 digest, direct;
    ASSERT_TRUE(file.ComputeMD5(digest));
    ASSERT_TRUE(direct.Compute("123456789", 9));
    EXPECT_EQ(digest, direct);
}

TEST(MemoryFile, CopiesBetweenStreams)
{
    MemoryFile source, target;
    MemoryFill(source, "0123456789");
    ASSERT_TRUE(source.SeekTo(3));
    ASSERT_TRUE(target.OpenForReadWrite("t"));
    // WriteInto copies the whole source whatever its position, then returns it to 3. ReadFrom
    // below starts at that position and so takes 3456.
    ASSERT_TRUE(source.WriteInto(target));
    EXPECT_EQ(Content(target), "0123456789");
    EXPECT_EQ(source.Tell(), 3);

    MemoryFile part;
    ASSERT_TRUE(part.OpenForReadWrite("p"));
    ASSERT_TRUE(part.ReadFrom(source, 4));
    EXPECT_EQ(Content(part), "3456");
    EXPECT_EQ(part.Tell(), 0);
    EXPECT_FALSE(part.ReadFrom(source, 1ull << 40)) << "a count beyond the source is refused before any allocation";
    EXPECT_EQ(Content(part), "3456");
}
