/*
 * Checks buffered reading over a memory file, first of plain bytes and then of raw deflate data
 * made with zlib. The helpers build a rewound source, compress a string and produce recognisable
 * bytes. The tests compare what the input returns with the bytes that went in, using buffers both
 * smaller and larger than the reads, and check that reads past the end fail.
 */
#include "Medical/DataSet/BufferedInput.h"

#include "Tools/MemoryFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

using Tessarin::Medical::BufferedInput;
using Tessarin::Tools::MemoryFile;

namespace {

// The rewind matters because writing leaves the cursor behind the last byte, where a reader would
// find nothing.
MemoryFile SourceOf(const std::string& bytes)
{
    MemoryFile source;
    source.OpenForReadWrite("source");
    source.WriteBytes(bytes.data(), bytes.size());
    source.Rewind();
    return source;
}

std::string RawDeflate(const std::string& bytes)
{
    // Zero initialisation leaves the allocator pointers null, which makes zlib use its own.
    z_stream stream{};
    // Negative window bits select a bare deflate stream, with no zlib header or checksum around
    // it.
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound is large enough for the whole result, so a single deflate call with Z_FINISH
    // completes the stream. The string is cut to the bytes really written afterwards.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The values run 3, 10, 17 and so on. As 7 is odd, they repeat only after 256 bytes, so a shift by
// fewer bytes shows up in a comparison.
std::string Pattern(size_t n)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

}  // namespace

TEST(BufferedInput, SmallReadPullsAChunkAndStepsBack)
{
    MemoryFile source = SourceOf(Pattern(100));
    BufferedInput input(source, 8192);
    EXPECT_TRUE(input.IsEOF()) << "nothing pulled in yet";
    uint16_t value = 0;
    ASSERT_TRUE(input.ReadUShort(value));
    // The chunk of 8192 exceeds the source, so a two-byte read pulls in all 100 bytes and leaves
    // the source at its end.
    EXPECT_EQ(input.GetLength(), 100u);
    EXPECT_EQ(source.Tell(), 100);

    // Refills in between never lose the bytes behind the cursor.
    MemoryFile big = SourceOf(Pattern(50000));
    // Reads of 37 bytes through chunks of 16 need refills within a read. Each round steps back 4
    // and reads 4 again, a net advance of 37, so 500 rounds use 18500 of the 50000 bytes.
    BufferedInput chunked(big, 16);
    uint8_t bytes[40];
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(chunked.ReadUCharArray(bytes, 37));
        ASSERT_TRUE(chunked.SeekRelative(-4));
        uint32_t again = 0;
        ASSERT_TRUE(chunked.ReadUInt(again));
        EXPECT_EQ(0, std::memcmp(&again, bytes + 33, 4));
    }
}

TEST(BufferedInput, ReadBeyondTheSourceFails)
{
    MemoryFile source = SourceOf(Pattern(10));
    BufferedInput input(source, 4);
    uint8_t bytes[16];
    EXPECT_FALSE(input.ReadUCharArray(bytes, 11));
    EXPECT_TRUE(input.IsEOF());
}

TEST(BufferedInput, InflatesFromThePointTurnedOn)
{
    std::string plain = Pattern(3000);
    std::string head = "ABCDEFGH";
    MemoryFile source = SourceOf(head + RawDeflate(plain));
    BufferedInput input(source, 64);
    char read[12];
    ASSERT_TRUE(input.ReadCharArray(read, 12));  // the last 4 belong to the deflated data
    // The 12 bytes read are 8 of the head and 4 of compressed data. Handing those 4 back puts the
    // position at 8, where inflating starts.
    ASSERT_TRUE(input.TurnOnZlibDecompression(4));
    EXPECT_EQ(input.Tell(), 8);
    std::string got(plain.size(), '\0');
    ASSERT_TRUE(input.ReadCharArray(got.data(), 100));
    // From here the position counts inflated bytes: 8 + 100 = 108.
    EXPECT_EQ(input.Tell(), 108);
    ASSERT_TRUE(input.ReadCharArray(got.data() + 100, plain.size() - 100));
    EXPECT_EQ(got, plain);
    char more;
    EXPECT_FALSE(input.ReadChar(more));
    EXPECT_TRUE(input.IsEOF());
}

TEST(BufferedInput, HighlyCompressedStreamIsReadWhole)
{
    std::string plain(4'000'000, 'z');
    std::string packed = RawDeflate(plain);
    // The packed data must stay below 4000 bytes, so it fits into one chunk of 8192. The input
    // then has to go on producing output long after the source has run dry.
    ASSERT_LT(packed.size() * 1000, plain.size());
    MemoryFile source = SourceOf(packed);
    BufferedInput input(source, 8192);
    ASSERT_TRUE(input.TurnOnZlibDecompression(0));
    std::string got(plain.size(), '\0');
    for (size_t at = 0; at < plain.size(); at += 100'000)
        ASSERT_TRUE(input.ReadCharArray(got.data() + at, 100'000));
    EXPECT_EQ(got, plain);
}

TEST(BufferedInput, DeflateStreamCutShortFailsTheRead)
{
    std::string packed = RawDeflate(Pattern(20000));
    // Half of the stream still inflates in part, but it cannot yield the 20000 bytes asked for, so
    // the read must fail.
    MemoryFile source = SourceOf(packed.substr(0, packed.size() / 2));
    BufferedInput input(source, 8192);
    ASSERT_TRUE(input.TurnOnZlibDecompression(0));
    std::string got(20000, '\0');
    EXPECT_FALSE(input.ReadCharArray(got.data(), got.size()));
    EXPECT_TRUE(input.IsEOF());
}
