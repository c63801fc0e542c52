/*
 * Checks the stream interface of IFile through disk files, comparing what is written with exact
 * bytes and feeding hand-made bytes back in. The fixture keeps one folder and one stream: Writer
 * and Reader open that stream on the same path, and Written closes it before the bytes are looked
 * at. A recurring rule is that a read that cannot be completed leaves the caller's value as it
 * was. Later tests cover annotation hooks, text, copies between streams, class versions, and
 * region locks across handles and threads.
 */
#include "TempFolder.h"

#include "Tools/ColorRgba.h"
#include "Tools/File.h"
#include "Tools/IFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// A stream over a file in a fresh folder: written through the library, read back as plain bytes.
class StreamTest : public testing::Test {
protected:
    FilePath Path() const { return FilePath(m_folder.File("stream.bin")); }

    // Returns the shared m_file, so references from earlier Writer or Reader calls all mean the
    // same stream.
    File& Writer()
    {
        EXPECT_TRUE(m_file.OpenForWrite(Path()));
        return m_file;
    }

    std::string Written()
    {
        // Closing comes first so that no bytes are still held back when the file is read. It also
        // puts the byte order back to the machine's, so a test that reads the bytes again must set
        // its order again.
        m_file.Close();
        return m_folder.Read("stream.bin");
    }

    // Replaces the file's contents before opening it; loops call this while the stream is still
    // open from the round before.
    File& Reader(const std::string& bytes)
    {
        m_folder.Write("stream.bin", bytes);
        EXPECT_TRUE(m_file.OpenForRead(Path()));
        return m_file;
    }

    // Declared ahead of m_file, so it is destroyed after it.
    LumivaneTest::TempFolder m_folder;
    File m_file;
};

// An annotation recorder, to see that the writers call the hooks and nothing reaches the bytes.
class DescribingFile : public File {
public:
    void DescribeValue(int32_t typeCode, std::string_view label, int32_t* outId, int32_t) override
    {
        m_calls.push_back(std::to_string(typeCode) + ":" + std::string(label));
        // The fixed id 7 can be recognised when a writer passes it on: WriteString hands the id of
        // its length to DescribeArray, which records it after the # sign.
        if (outId != nullptr)
            *outId = 7;
    }
    void DescribeArray(int32_t typeCode, uint64_t count, std::string_view label, int32_t countId, int32_t*) override
    {
        m_calls.push_back("array " + std::to_string(typeCode) + "x" + std::to_string(count) + ":" +
                          std::string(label) + "#" + std::to_string(countId));
    }
    std::vector<std::string> m_calls;
};

}  // namespace

TEST_F(StreamTest, EndianMarkerSetsTheReadersByteOrder)
{
    ASSERT_TRUE(Writer().WriteEndianMarker());
    EXPECT_EQ(Written(), std::string("\x01\x02\x03\x04", 4));

    struct Case {
        std::string bytes;
        int32_t order;
        int16_t shortValue;
    };
    // The two bytes after the marker are the same in each case, so the value shows which order was
    // chosen: 12 34 reads as 0x3412 in little-endian and 0x1234 in big-endian. A marker of zeros
    // is accepted and taken as big-endian.
    const Case cases[] = {
        {std::string("\x01\x02\x03\x04\x12\x34", 6), IFile::kLittleEndian, 0x3412},
        {std::string("\x04\x03\x02\x01\x12\x34", 6), IFile::kBigEndian, 0x1234},
        {std::string("\x00\x00\x00\x00\x12\x34", 6), IFile::kBigEndian, 0x1234},
    };
    for (const Case& c : cases) {
        File& file = Reader(c.bytes);
        ASSERT_TRUE(file.ReadEndianMarker());
        EXPECT_EQ(file.GetByteOrder(), c.order);
        int16_t value = 0;
        ASSERT_TRUE(file.ReadShort(value));
        EXPECT_EQ(value, c.shortValue);
        file.Close();
        // The order set by a marker lasts only until Close.
        EXPECT_EQ(file.GetByteOrder(), IFile::GetMachineByteOrder());
    }

    // One byte of the marker is missing, so reading it fails and does not switch the stream to
    // big-endian.
    File& cut = Reader(std::string("\x04\x03\x02", 3));
    EXPECT_FALSE(cut.ReadEndianMarker());
    EXPECT_EQ(cut.GetByteOrder(), IFile::kLittleEndian);
}

TEST_F(StreamTest, ScalarsTakeTheirStoredWidthsInEitherOrder)
{
    // Whatever the machine, one of the two orders needs its bytes swapped, so both paths run.
    for (int32_t order : {IFile::kLittleEndian, IFile::kBigEndian}) {
        File& file = Writer();
        file.SetByteOrder(order);
        ASSERT_TRUE(file.WriteChar('c', "c"));
        ASSERT_TRUE(file.WriteBool(true, "b"));
        ASSERT_TRUE(file.WriteShort(-2, "s"));
        ASSERT_TRUE(file.WriteInt(0x01020304, "i"));
        ASSERT_TRUE(file.WriteLong(-5, "l"));
        ASSERT_TRUE(file.WriteULong(0xA0B0C0D0u, "ul"));
        ASSERT_TRUE(file.WriteFloat(1.5f, "f"));
        ASSERT_TRUE(file.WriteDouble(-0.25, "d"));
        ASSERT_TRUE(file.WriteInt64(0x0102030405060708ll, "i64"));
        std::string bytes = Written();
        // Long and ULong take four bytes in the file, whatever width the platform gives its long.
        ASSERT_EQ(bytes.size(), 1u + 1 + 2 + 4 + 4 + 4 + 4 + 8 + 8);
        EXPECT_EQ(bytes[1], '\x01');
        // The int starts at offset 4, after one byte each for char and bool and two for the short.
        EXPECT_EQ(bytes.substr(4, 4), order == IFile::kBigEndian ? std::string("\x01\x02\x03\x04", 4)
                                                                  : std::string("\x04\x03\x02\x01", 4));

        File& reader = Reader(bytes);
        // No marker was written, so nothing in the bytes tells the reader their order.
        reader.SetByteOrder(order);
        char c = 0;
        bool b = false;
        int16_t s = 0;
        int32_t i = 0, l = 0;
        uint32_t ul = 0;
        float f = 0;
        double d = 0;
        int64_t i64 = 0;
        // The values carry no tags, so they must be read in the order they were written; && keeps
        // that order and stops at the first failure.
        ASSERT_TRUE(reader.ReadChar(c) && reader.ReadBool(b) && reader.ReadShort(s) && reader.ReadInt(i) &&
                    reader.ReadLong(l) && reader.ReadULong(ul) && reader.ReadFloat(f) && reader.ReadDouble(d) &&
                    reader.ReadInt64(i64));
        EXPECT_EQ(c, 'c');
        EXPECT_TRUE(b);
        EXPECT_EQ(s, -2);
        EXPECT_EQ(i, 0x01020304);
        EXPECT_EQ(l, -5);
        EXPECT_EQ(ul, 0xA0B0C0D0u);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(d, -0.25);
        EXPECT_EQ(i64, 0x0102030405060708ll);
        m_file.Close();
    }
}

TEST_F(StreamTest, FailedReadsLeaveTheCallersValues)
{
    // The first byte shows that any non-zero value, here 7, reads as true. The two bytes left are
    // too few for an int.
    File& file = Reader(std::string("\x07\x01\x02", 3));
    bool b = false;
    ASSERT_TRUE(file.ReadBool(b));
    EXPECT_TRUE(b);
    int32_t value = 99;
    EXPECT_FALSE(file.ReadInt(value));
    EXPECT_EQ(value, 99);

    File writeOnly;
    ASSERT_TRUE(writeOnly.OpenForWrite(FilePath(m_folder.File("w.bin"))));
    EXPECT_FALSE(writeOnly.ReadInt(value));
    EXPECT_EQ(value, 99);
    File readOnly;
    ASSERT_TRUE(readOnly.OpenForRead(Path()));
    EXPECT_FALSE(readOnly.WriteInt(1, "x"));
    // The refused write has not made the file longer.
    EXPECT_EQ(readOnly.GetLength(), 3u);
}

TEST_F(StreamTest, StringsAreLengthAndBytes)
{
    File& file = Writer();
    ASSERT_TRUE(file.WriteString("ab", "s"));
    ASSERT_TRUE(file.WriteString("", "empty"));
    // The length takes four bytes and no terminator follows, so the empty string is just four
    // zeros. The literal is split because a and b are hex digits and would otherwise become part
    // of the escape before them.
    EXPECT_EQ(Written(), std::string("\x02\x00\x00\x00" "ab" "\x00\x00\x00\x00", 10));

    std::string text = "kept";
    // The length promises five bytes but only three follow.
    File& cut = Reader(std::string("\x05\x00\x00\x00" "abc", 7));
    EXPECT_FALSE(cut.ReadString(text));
    EXPECT_EQ(text, "kept");

    std::string bytes = std::string("\x80\x00\x00\x00", 4) + std::string(128, 'x');
    File& limited = Reader(bytes);
    // The stored length, 0x80, is 128. One over the limit, it is refused once the length is read,
    // which leaves the position at 4 with the text unread.
    EXPECT_FALSE(limited.ReadString(text, 127));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(limited.Tell(), 4);
    ASSERT_TRUE(limited.Rewind());
    // The limit is inclusive: 128 characters pass a limit of 128.
    ASSERT_TRUE(limited.ReadString(text, 128));
    EXPECT_EQ(text, std::string(128, 'x'));
    text = "kept";

    // The largest signed length, and one with all bits set, which is -1 when signed; both must
    // fail with three bytes left.
    for (const std::string& hostile : {std::string("\xFF\xFF\xFF\x7F", 4), std::string("\xFF\xFF\xFF\xFF", 4)}) {
        File& huge = Reader(hostile + "abc");
        EXPECT_FALSE(huge.ReadString(text));
        EXPECT_EQ(text, "kept");
    }

    // The text ends at the first zero byte, but all three stored bytes are consumed: the position
    // is 4 + 3 = 7, where the next value begins.
    File& zero = Reader(std::string("\x03\x00\x00\x00" "a\0b" "\x01", 8));
    ASSERT_TRUE(zero.ReadString(text));
    EXPECT_EQ(text, "a");
    EXPECT_EQ(zero.Tell(), 7);
}

TEST_F(StreamTest, VectorsAreCountAndElements)
{
    File& file = Writer();
    ASSERT_TRUE(file.WriteVector(std::vector<int32_t>{}, "empty"));
    ASSERT_TRUE(file.WriteVector(std::vector<int32_t>{1, -1}, "ints"));
    ASSERT_TRUE(file.WriteVector(std::vector<std::string>{"a", "bc"}, "texts"));
    std::string bytes = Written();
    // A vector's count takes eight bytes, unlike the four of a string's length, so the empty
    // vector is eight zeros.
    EXPECT_EQ(bytes.substr(0, 8), std::string(8, '\0'));
    EXPECT_EQ(bytes.substr(8, 16), std::string("\x02\0\0\0\0\0\0\0\x01\0\0\0\xFF\xFF\xFF\xFF", 16));

    File& reader = Reader(bytes);
    // The old element shows that reading an empty vector clears the target.
    std::vector<int32_t> ints{5};
    ASSERT_TRUE(reader.ReadVector(ints));
    EXPECT_TRUE(ints.empty());
    ASSERT_TRUE(reader.ReadVector(ints));
    EXPECT_EQ(ints, (std::vector<int32_t>{1, -1}));
    std::vector<std::string> texts;
    ASSERT_TRUE(reader.ReadVector(texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "bc"}));

    // Counts beyond the bytes left, or of 2^32 and more, fail before anything is allocated.
    const std::string hostile[] = {std::string("\x10\0\0\0\0\0\0\0\x01\0\0\0", 12),
                                   std::string("\0\0\0\0\x01\0\0\0", 8), std::string(8, '\xFF')};
    // The first claims sixteen ints with one present. The second is exactly 2^32, which cut to 32
    // bits would look like an empty vector and seem to succeed.
    for (const std::string& bad : hostile) {
        File& r = Reader(bad);
        std::vector<int32_t> kept{42};
        EXPECT_FALSE(r.ReadVector(kept));
        EXPECT_EQ(kept, std::vector<int32_t>{42});
    }
}

TEST_F(StreamTest, ConvertedArraysLeaveTheCallersArray)
{
    const int32_t values[3] = {1, 2, 0x01020304};
    int32_t copy[3];
    std::memcpy(copy, values, sizeof copy);
    File& file = Writer();
    file.SetByteOrder(IFile::kBigEndian);
    // On a little-endian machine the values must be swapped for the file. The comparison below
    // shows that this is not done in the caller's memory.
    ASSERT_TRUE(file.WriteIntArray(copy, 3, "ints"));
    EXPECT_EQ(std::memcmp(copy, values, sizeof copy), 0);
    // A null pointer is accepted when the count is zero.
    EXPECT_TRUE(file.WriteIntArray(nullptr, 0, "none"));
    std::string bytes = Written();
    EXPECT_EQ(bytes, std::string("\0\0\0\x01\0\0\0\x02\x01\x02\x03\x04", 12));

    File& reader = Reader(bytes);
    reader.SetByteOrder(IFile::kBigEndian);
    int32_t read[3] = {};
    ASSERT_TRUE(reader.ReadIntArray(read, 3));
    EXPECT_EQ(std::memcmp(read, values, sizeof read), 0);

    File closed;
    // On a closed stream, reading nothing succeeds but writing nothing fails.
    EXPECT_TRUE(closed.ReadIntArray(read, 0));
    EXPECT_FALSE(closed.WriteIntArray(read, 0, "none"));
}

TEST_F(StreamTest, ConvertedArraysLargerThanOnePieceMatchOneConversion)
{
    std::vector<uint16_t> values(9 * 1024 * 1024);
    // The multiplication scatters the values, so elements skipped, repeated or moved by a
    // piecewise conversion would show up.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
    File& file = Writer();
    file.SetByteOrder(IFile::kBigEndian);
    ASSERT_TRUE(file.WriteUShortArray(values.data(), values.size(), "big"));
    std::string bytes = Written();
    ASSERT_EQ(bytes.size(), values.size() * 2);
    // Both ends are checked, and the two elements on either side of 8 * 1024 * 1024, which is 16
    // MiB into the file. Big-endian order puts the high byte first.
    for (size_t i : {size_t(0), size_t(8 * 1024 * 1024 - 1), size_t(8 * 1024 * 1024), values.size() - 1}) {
        EXPECT_EQ(uint8_t(bytes[2 * i]), values[i] >> 8) << i;
        EXPECT_EQ(uint8_t(bytes[2 * i + 1]), values[i] & 0xFF) << i;
    }
}

TEST_F(StreamTest, WritersAnnounceEveryValueToTheHooks)
{
    DescribingFile file;
    ASSERT_TRUE(file.OpenForWrite(Path()));
    int32_t id = -1;
    ASSERT_TRUE(file.WriteInt(3, "count", &id));
    EXPECT_EQ(id, 7);
    ASSERT_TRUE(file.WriteString("xy", "name"));
    ASSERT_TRUE(file.WriteUCharArray(nullptr, 0, "nothing", 4));
    file.Close();
    // A string is announced twice, first its length and then its data, tied together by id 7. The
    // empty array is announced too, with the caller's own count id 4.
    EXPECT_EQ(file.m_calls, (std::vector<std::string>{"5:count", "5:String length", "array 1x2:String data#7",
                                                      "array 1x0:nothing#4"}));
    // Four bytes for the int, four for the string length and two for its text: the annotations add
    // nothing.
    EXPECT_EQ(m_folder.Read("stream.bin").size(), 4u + 4 + 2);
}

TEST_F(StreamTest, TextReading)
{
    std::string text;
    File& lines = Reader("x\r\ny");
    EXPECT_TRUE(lines.ReadLine(text));
    EXPECT_EQ(text, "x");
    // The read that meets the end of a disk file fails, so the last line answers false with its text.
    EXPECT_FALSE(lines.ReadLine(text));
    EXPECT_EQ(text, "y");

    File& word = Reader("x\r\ny");
    ASSERT_TRUE(word.ReadLine(text));
    // Unlike ReadLine above, ReadWord succeeds on text that runs up to the end of the file.
    EXPECT_TRUE(word.ReadWord(text));
    EXPECT_EQ(text, "y");

    File& words = Reader("   abc def");
    ASSERT_TRUE(words.ReadWord(text));
    EXPECT_EQ(text, "abc");
    // Three blanks and three letters make six; the seventh byte is the blank after the word, which
    // is consumed as well.
    EXPECT_EQ(words.Tell(), 7);

    File& breaks = Reader("\r\n\n\r\n");
    // Line breaks are skipped like blanks, so a file of nothing else holds no word.
    EXPECT_FALSE(breaks.ReadWord(text));

    File& tokens = Reader(",,a,b");
    // Leading separators are skipped rather than giving empty tokens.
    ASSERT_TRUE(tokens.ReadToken(text, ','));
    EXPECT_EQ(text, "a");
    // Only the text is checked here, as this token is ended by the end of the file and not by a
    // separator.
    tokens.ReadToken(text, ',');
    EXPECT_EQ(text, "b");

    File& writer = Writer();
    ASSERT_TRUE(writer.WriteWord("one", "w"));
    ASSERT_TRUE(writer.WriteWord("two", ';', "w"));
    ASSERT_TRUE(writer.WriteLine("three", "l", nullptr, true));
    ASSERT_TRUE(writer.WriteLine("four", "l"));
    // A word is followed by a space unless another separator is given, and the last argument of
    // WriteLine chooses \r\n over \n.
    EXPECT_EQ(Written(), "one two;three\r\nfour\n");
}

TEST_F(StreamTest, PeekAndCopiesKeepTheirPositions)
{
    File& source = Reader("0123456789");
    ASSERT_TRUE(source.SeekTo(2));
    char peeked[3] = {};
    ASSERT_TRUE(source.Peek(peeked, 3));
    EXPECT_EQ(std::string(peeked, 3), "234");
    EXPECT_EQ(source.Tell(), 2);

    File destination;
    ASSERT_TRUE(destination.OpenForWrite(FilePath(m_folder.File("copy.bin"))));
    // Copies 2345 and puts the source back at 2, while the destination moves on to 4.
    ASSERT_TRUE(source.ReadIntoBuffer(destination, 4));
    EXPECT_EQ(source.Tell(), 2);
    EXPECT_EQ(destination.Tell(), 4);
    // The whole source is copied from its start, not from position 2, so ten bytes follow the
    // first four.
    ASSERT_TRUE(destination.WriteFrom(source));
    destination.Close();
    EXPECT_EQ(m_folder.Read("copy.bin"), "23450123456789");
    std::error_code ignored;
    // Removes any leftover from an earlier run, so that the check below speaks only of this call.
    // With an error code, a file that is not there raises no exception.
    std::filesystem::remove("IFile::ReadIntoBuffer", ignored);
    EXPECT_FALSE(source.ReadIntoBuffer(destination, 20));
    // The closed disk file is not reopened under a made-up name in the working folder.
    EXPECT_FALSE(std::filesystem::exists("IFile::ReadIntoBuffer"));
}

TEST_F(StreamTest, ClassVersionsLiveUntilClose)
{
    File& file = Writer();
    EXPECT_EQ(file.GetClassVersion("Tools::Kestrow"), -1);
    file.SetClassVersion("Tools::Kestrow", 257);
    File other;
    file.CopyStateTo(other);
    EXPECT_EQ(other.GetClassVersion("Tools::Kestrow"), 257);
    file.RemoveClassVersion("Tools::Kestrow");
    EXPECT_EQ(file.GetClassVersion("Tools::Kestrow"), -1);
    // This stream was never opened, yet Close still clears its class versions.
    other.Close();
    EXPECT_EQ(other.GetClassVersion("Tools::Kestrow"), -1);
}

TEST_F(StreamTest, RegionLocks)
{
    File& first = Writer();
    File second;
    ASSERT_TRUE(second.OpenForReadWrite(Path()));

    std::string error;
    uint32_t a = 0, b = 0, refused = 99;
    ASSERT_TRUE(first.LockRegion(0, 10, &a, "Kestrow::LockMainHeader", error));
    EXPECT_EQ(a, 1u);
    // The first region covers bytes 0 to 9, so one starting at 10 touches it without overlapping.
    ASSERT_TRUE(first.LockRegion(10, 10, &b, "touching", error));
    EXPECT_EQ(b, 2u);

    // Another handle on the same file in this process is refused at once.
    EXPECT_FALSE(second.LockRegion(5, 1, &refused, "other", error));
    // A refusal overwrites the caller's 99 with 0, which UnlockRegion below rejects as a handle.
    EXPECT_EQ(refused, 0u);
    // Offset 0 with length 0 asks for the whole file and so collides with both held regions.
    EXPECT_FALSE(second.LockRegion(0, 0, &refused, "whole", error));

    // Through the same stream an overlapping region is refused too, naming its holder.
    EXPECT_FALSE(first.LockRegion(9, 1, &refused, "again", error));
    // The error text is the label given by the holder of the region, here of bytes 0 to 9.
    EXPECT_EQ(error, "Kestrow::LockMainHeader");

    EXPECT_FALSE(first.UnlockRegion(0, error));
    EXPECT_EQ(error, "Invalid lock handle - not found: 0x0");
    EXPECT_FALSE(first.UnlockRegion(0x2A, error));
    EXPECT_EQ(error, "Invalid lock handle - not found: 0x2A");

    ASSERT_TRUE(first.UnlockRegion(a, error));
    // Success clears the message left by the failed unlock before it.
    EXPECT_TRUE(error.empty());
    uint32_t c = 0;
    EXPECT_TRUE(second.LockRegion(0, 10, &c, "after", error));
    EXPECT_EQ(c, 3u);
    EXPECT_TRUE(second.UnlockRegion(c, error));

    // The region at 10 is still held; closing the stream releases it.
    EXPECT_EQ(first.GetRegionLockCount(), 1u);
    EXPECT_TRUE(first.Close());
    EXPECT_EQ(first.GetRegionLockCount(), 0u);
    EXPECT_TRUE(first.Close());
    // The whole file can be locked only because the close gave up that last region. The second
    // close above succeeded with nothing left to do.
    EXPECT_TRUE(second.LockRegion(0, 0, &c, "whole", error));
}

TEST_F(StreamTest, RegionLocksFromManyThreadsOnOneStream)
{
    File& file = Writer();
    // Sized before the threads start and indexed by thread number, so each thread appends to its
    // own list and the lists need no lock.
    std::vector<std::vector<uint32_t>> handles(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                std::string error;
                uint32_t handle = 0;
                // Thread 1 takes bytes 1000 to 1499 in steps of ten, thread 2 starts at 2000, and
                // so on. No two regions overlap, so none of the 400 requests may be refused.
                if (file.LockRegion(uint64_t(t) * 1000 + i * 10, 10, &handle, "worker", error))
                    handles[t].push_back(handle);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<uint32_t> unique;
    for (const auto& list : handles)
        unique.insert(list.begin(), list.end());
    // A set drops duplicates, so 400 entries mean that no handle was given out twice.
    EXPECT_EQ(unique.size(), 400u);
    EXPECT_EQ(file.GetRegionLockCount(), 400u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetRegionLockCount(), 0u);
}

TEST(LockData, OverlapRule)
{
    struct Case {
        uint64_t offset1, length1, offset2, length2;
        bool overlap;
    };
    // Length 0 at offset 0 covers everything, but two empty regions at 5 do not overlap. In the
    // last case offset plus length wraps round to 8, so comparing plain sums would miss that both
    // regions hold byte UINT64_MAX - 1.
    const Case cases[] = {
        {0, 10, 10, 10, false}, {0, 10, 9, 10, true}, {0, 0, 100, 1, true},
        {100, 1, 0, 0, true},   {5, 0, 5, 0, false},  {UINT64_MAX - 1, 10, UINT64_MAX - 2, 2, true},
    };
    for (const Case& c : cases) {
        IFile::LockData one{c.offset1, c.length1, "one"};
        IFile::LockData two{c.offset2, c.length2, "two"};
        EXPECT_EQ(one.Overlaps(two), c.overlap) << c.offset1 << "+" << c.length1 << " " << c.offset2;
    }
}

TEST_F(StreamTest, ColoursAreFourFloats)
{
    File& file = Writer();
    ASSERT_TRUE(file.WriteColorRgba(ColorRgba<float>(0.25f, 0.5f, 0.75f, 1.0f), "colour"));
    std::string bytes = Written();
    ASSERT_EQ(bytes.size(), 16u);
    ColorRgba<float> colour(9, 9, 9, 9);
    // Twelve bytes hold three whole floats, yet none of them may reach the colour when the fourth
    // is missing.
    File& cut = Reader(bytes.substr(0, 12));
    EXPECT_FALSE(cut.ReadColorRgba(colour));
    EXPECT_EQ(colour, ColorRgba<float>(9, 9, 9, 9));
    File& reader = Reader(bytes);
    ASSERT_TRUE(reader.ReadColorRgba(colour));
    EXPECT_EQ(colour, ColorRgba<float>(0.25f, 0.5f, 0.75f, 1.0f));
}
