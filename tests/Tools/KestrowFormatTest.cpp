/*
 * Pins down the bytes of the store format: the main header of 512 bytes, the block header with its
 * label, and both byte orders. Some tests write headers into a memory file and compare offsets,
 * others damage a field and expect the connection or the read to fail. DamagedStore builds whole
 * stores from impossible numbers. The last tests turn to the store object itself: its state before
 * a connection, its end offset and its name.
 */
#include "KestrowFixture.h"
#include "TraceRecorder.h"

#include "Tools/MD5.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace KestrowTest;

namespace {

// memcpy is used because a field can start at an unaligned offset, such as 42 for the flags. The
// value is taken in the machine's own byte order.
uint32_t Word(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::string HeaderBytes(const std::string& name, uint32_t flags)
{
    MemoryFile stream;
    EXPECT_TRUE(stream.OpenForReadWrite("header"));
    EXPECT_TRUE(Kestrow::InitializeFile(stream, name, flags, kIdentification));
    EXPECT_EQ(stream.Tell(), 0);
    return Bytes(stream);
}

}  // namespace

TEST(KestrowFormat, AnEmptyStoreIsOneMainHeader)
{
    const std::string bytes = HeaderBytes("Bundle", 4);
    ASSERT_EQ(bytes.size(), 512u);
    // The identification has 30 bytes, so the flags are at 42, the name length at 46, the name at
    // 50 and the counter at 56. The digest fills 68 to 99, and from 100 to the end there are
    // zeros.
    const size_t idLength = kIdentification.size();
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(Word(bytes, 4), 256u);
    EXPECT_EQ(Word(bytes, 8), idLength);
    EXPECT_EQ(bytes.substr(12, idLength), kIdentification);
    size_t at = 12 + idLength;
    EXPECT_EQ(Word(bytes, at), 4u);
    EXPECT_EQ(Word(bytes, at + 4), 6u);
    EXPECT_EQ(bytes.substr(at + 8, 6), "Bundle");
    at += 14;
    EXPECT_EQ(Word(bytes, at), 1u);
    EXPECT_EQ(Word(bytes, at + 4), 0u);
    EXPECT_EQ(Word(bytes, at + 8), 32u);
    const std::string digest = bytes.substr(at + 12, 32);
    EXPECT_EQ(digest.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(bytes.find_first_not_of('\0', at + 44), std::string::npos);
}

TEST(KestrowFormat, ALongNameIsStoredCutTo127)
{
    // A name of 128 bytes is accepted and loses its last byte, whereas a block label that is too
    // long is refused.
    StoreFile store(0, std::string(128, 'n'));
    EXPECT_EQ(store.store.GetName(), std::string(127, 'n'));
}

TEST(KestrowFormat, TheHeaderDigestCoversEveryFieldButThePadding)
{
    // With the four-byte name "name" the flags are at 42, the text at 50, the counter at 54 and
    // the block count at 58. The digest ends at 97, so byte 500 is padding.
    const size_t nameAt = 12 + kIdentification.size() + 8;
    struct Case {
        const char* what;
        size_t offset;
        bool connects;
    };
    const Case cases[] = {
        {"flags", nameAt - 8, false},    {"name", nameAt + 1, false},  {"counter", nameAt + 4, false},
        {"count", nameAt + 8, false},    {"padding", 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFile store(0, "name");
        store.store.Disconnect();
        std::string bytes = store.folder.Read("store.kes");
        bytes[c.offset] ^= 0x10;
        store.folder.Write("store.kes", bytes);
        EXPECT_EQ(store.Reconnect(), c.connects);
    }
}

TEST(KestrowFormat, AnotherIdentificationIsRefused)
{
    StoreFile store;
    Kestrow other("Another store");
    EXPECT_FALSE(other.Connect(&store.file, NoProgress(), 0));
    EXPECT_FALSE(other.IsConnected());
}

TEST(KestrowFormat, ABlockLabelFitsUpTo399Bytes)
{
    // The label starts at byte 77, after its length at 73, so 399 bytes end before 476 and leave
    // 36 of the 512. A refused Write must leave the stream empty, not with half a header.
    for (size_t length : {399u, 400u}) {
        SCOPED_TRACE(length);
        MemoryFile stream;
        ASSERT_TRUE(stream.OpenForReadWrite("block"));
        Kestrow::BlockHeader header;
        header.label = std::string(length, 'x');
        header.handle = 7;
        header.valid = true;
        const bool fits = length == 399;
        EXPECT_EQ(header.Write(stream), fits);
        EXPECT_EQ(stream.GetLength(), fits ? 512u : 0u);
        if (!fits)
            continue;
        ASSERT_TRUE(stream.Rewind());
        Kestrow::BlockHeader back;
        ASSERT_TRUE(back.Read(stream));
        EXPECT_EQ(back.label, header.label);
        EXPECT_EQ(back.handle, 7u);
        EXPECT_EQ(back.dataOffset, 512u);
    }
}

TEST(KestrowFormat, HostileBlockHeadersAreRefused)
{
    MemoryFile stream;
    ASSERT_TRUE(stream.OpenForReadWrite("block"));
    Kestrow::BlockHeader header;
    header.valid = true;
    header.blockSize = 10;
    header.dataSize = 11;
    // Write accepts more data than the block can hold; it is Read that must refuse to take 11
    // bytes from a block of 10.
    ASSERT_TRUE(header.Write(stream));
    ASSERT_TRUE(stream.Rewind());
    Kestrow::BlockHeader back;
    EXPECT_FALSE(back.Read(stream));

    // A label length far beyond the header is refused without being allocated.
    header.dataSize = 0;
    ASSERT_TRUE(stream.Rewind());
    ASSERT_TRUE(header.Write(stream));
    const size_t labelLengthAt = 73;
    const uint32_t huge = 0x7FFFFFF0;
    std::memcpy(stream.GetData() + labelLengthAt, &huge, 4);
    ASSERT_TRUE(stream.Rewind());
    EXPECT_FALSE(back.Read(stream));
}

namespace {

// A store whose digests are all right but whose numbers cannot be: the size of its one block wraps the offset
// round to the block's own header, or its main header announces more blocks than the file has room for.
std::string DamagedStore(bool wrappingSize)
{
    MemoryFile stream;
    EXPECT_TRUE(stream.OpenForReadWrite("damaged"));
    // A fixed byte order keeps the seeds the same on machines of either order.
    stream.SetByteOrder(Tessarin::Tools::IFile::kLittleEndian);
    // The counter of 2 is one past the only handle, 1. A count of 1000000 would need 512,000,000
    // bytes for the headers alone, while the file has 512 + 512 + 16 = 1040.
    EXPECT_TRUE(Kestrow::WriteHeader(0, stream, Kestrow::kVersion, kIdentification, 0, "damaged", 2,
                                     wrappingSize ? 1 : 1000000));
    Kestrow::BlockHeader block;
    block.valid = true;
    block.blockVersion = 1;
    block.handle = 1;
    block.type = Kestrow::TypeData;
    // The wrapping size is 2^64 - 512. The data starts at 1024, so the next header would be at
    // 1024 + 2^64 - 512, which wraps to 512, and a walk would read the same block again.
    block.blockSize = wrappingSize ? ~uint64_t(0) - 511 : 16;
    block.dataSize = wrappingSize ? 0 : 16;
    block.label = "item";
    EXPECT_TRUE(stream.SeekTo(512));
    EXPECT_TRUE(block.Write(stream));
    const std::string data(16, 'd');
    EXPECT_TRUE(stream.WriteRaw(data.data(), data.size()));
    return Bytes(stream);
}

}  // namespace

// Both are refused at once as damaged, and both are seeds of the store's fuzz target, whose mutations would never
// get their digests right; LUMIVANE_WRITE_FUZZ_SEEDS=1 writes them anew.
TEST(KestrowFormat, AStoreWhoseSizesOrCountsCannotBeIsDamaged)
{
    const std::pair<const char*, bool> cases[] = {{"wrapping-block-size", true}, {"more-blocks-than-room", false}};
    for (const auto& [name, wrapping] : cases) {
        SCOPED_TRACE(name);
        const std::string bytes = DamagedStore(wrapping);
        const std::string seed = std::string(LUMIVANE_FUZZ_SEEDS) + "/KestrowFuzz/" + name;
        // When the variable is set, the seed is written first and then compared with itself. The
        // temporary stream closes at the end of its statement, so the file is complete before it
        // is read back.
        if (std::getenv("LUMIVANE_WRITE_FUZZ_SEEDS") != nullptr) {
            std::ofstream(seed, std::ios::binary) << bytes;
        }
        std::ifstream committed(seed, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(committed), {}), bytes);

        LumivaneTest::TraceRecorder traces;
        MemoryFile stream;
        Fill(stream, bytes);
        Kestrow store(kIdentification);
        EXPECT_FALSE(store.Connect(&stream, NoProgress(), 0));
        EXPECT_FALSE(store.IsConnected());
        const std::vector<std::string> lines = traces.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("Kestrow::Update() - damaged store: ", 0), 0u) << lines[0];
    }
    // One block announced past what is there is what a writer killed after cutting a free tail leaves.
    MemoryFile stream;
    ASSERT_TRUE(stream.OpenForReadWrite("one more"));
    // The file ends at 512 although the header counts one block, and the connection is still
    // accepted.
    ASSERT_TRUE(Kestrow::WriteHeader(0, stream, Kestrow::kVersion, kIdentification, 0, "test", 1, 1));
    Kestrow one(kIdentification);
    EXPECT_TRUE(one.Connect(&stream, NoProgress(), 0));
}

TEST(KestrowFormat, ABigEndianStoreReadsHere)
{
    MemoryFile stream;
    ASSERT_TRUE(stream.OpenForReadWrite("big"));
    stream.SetByteOrder(Tessarin::Tools::IFile::kBigEndian);
    ASSERT_TRUE(Kestrow::InitializeFile(stream, "big", Kestrow::FlagMaintainMD5, kIdentification));
    {
        Kestrow writer(kIdentification);
        ASSERT_TRUE(writer.Connect(&stream, NoProgress(), 0));
        MemoryFile content;
        Fill(content, "written on a big-endian machine");
        Handle handle = 0;
        ASSERT_EQ(writer.WriteNewFileData(0, "item", content, handle, NoProgress()), Kestrow::Success);
    }
    const std::string bytes = Bytes(stream);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x04\x03\x02\x01\x00\x00\x01\x00", 8));

    // The copy is told no byte order, so the reader has to find it out from the first four bytes,
    // 04 03 02 01.
    MemoryFile copy;
    Fill(copy, bytes);
    Kestrow reader(kIdentification);
    ASSERT_TRUE(reader.Connect(&copy, NoProgress(), 0));
    EXPECT_EQ(reader.GetName(), "big");
    Kestrow::HandleSet found = reader.Find("item", 0, false, true);
    ASSERT_EQ(found.size(), 1u);
    MemoryFile content;
    ASSERT_EQ(reader.ReadFileData(*found.begin(), content, NoProgress()), Kestrow::Success);
    EXPECT_EQ(Bytes(content), "written on a big-endian machine");
}

TEST(KestrowObject, ANewStoreObjectIsEmptyAndDisconnected)
{
    Kestrow store(kIdentification);
    EXPECT_FALSE(store.IsConnected());
    EXPECT_EQ(store.GetFlags(), 0u);
    EXPECT_EQ(store.GetBlockCounter(), 1u);
    EXPECT_TRUE(store.GetItems().empty());
    EXPECT_TRUE(store.GetChildren(0).empty());
    MemoryFile content;
    // Handle 0 is refused even before the missing connection matters, while handle 1 gets as far
    // as NotConnected. SetName below returns false without a connection but still changes the name
    // in memory.
    EXPECT_EQ(store.ReadFileData(0, content, NoProgress()), Kestrow::InvalidHandle);
    EXPECT_EQ(store.ReadFileData(1, content, NoProgress()), Kestrow::NotConnected);
    EXPECT_FALSE(store.SetName("renamed"));
    EXPECT_EQ(store.GetName(), "renamed");
}

TEST(KestrowObject, TheLastBlockEndsTheStore)
{
    StoreFile store;
    EXPECT_EQ(store.store.GetLastBlockOffset(), 512u);
    Handle item = store.Add("a", std::string(100, 'a'));
    // Main header, block header and 100 bytes of data give 1124, the offset just behind the last
    // block.
    EXPECT_EQ(store.store.GetLastBlockOffset(), 512u + 512u + 100u);
    EXPECT_EQ(store.Block(item).dataOffset, 1024u);
}

TEST(KestrowObject, SetNameRewritesTheMainHeader)
{
    StoreFile store;
    store.Add("a", "aaa");
    // The rewritten header must keep its block count too, or the item would not be found after the
    // reconnect.
    ASSERT_TRUE(store.store.SetName("renamed"));
    ASSERT_TRUE(store.Reconnect());
    EXPECT_EQ(store.store.GetName(), "renamed");
    EXPECT_EQ(store.Read(*store.store.Find("a", 0, false, true).begin()), "aaa");
}
