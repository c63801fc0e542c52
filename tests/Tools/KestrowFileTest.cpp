#include "KestrowFixture.h"
#include "TraceRecorder.h"

#include "Tools/IKestrowTwoPass.h"
#include "Tools/KestrowFile.h"
#include "Tools/KestrowFileTwoPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <cstring>

using namespace KestrowTest;
using Tessarin::Tools::IKestrowTwoPass;
using Tessarin::Tools::KestrowFile;
using Tessarin::Tools::KestrowFileTwoPass;
using Tessarin::Tools::ProgressManager;

TEST(KestrowFile, ReadingNeedsADataItemAndWritingBackARegisteredOne)
{
    StoreFile store;
    Handle group = 0;
    ASSERT_EQ(store.store.CreateGroup(0, "g", group, NoProgress()), Kestrow::Success);
    KestrowFile onGroup(&store.store, group);
    EXPECT_FALSE(onGroup.OpenForRead(NoProgress()));
    KestrowFile missing(&store.store, 777);
    EXPECT_FALSE(missing.OpenForRead(NoProgress()));
    ASSERT_TRUE(missing.OpenForWrite());
    ASSERT_TRUE(missing.WriteInt(5, "value"));
    EXPECT_FALSE(missing.Close());
}

TEST(KestrowFile, OnlyAWrittenFileIsWrittenBack)
{
    StoreFile store;
    Handle item = store.Add("a", "abcdef");
    const uint32_t version = store.Block(item).blockVersion;
    {
        KestrowFile file(&store.store, item);
        ASSERT_TRUE(file.OpenForRead(NoProgress()));
        char bytes[3] = {};
        ASSERT_TRUE(file.ReadCharArray(bytes, 3));
        EXPECT_EQ(std::string(bytes, 3), "abc");
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(store.Block(item).blockVersion, version);
    {
        KestrowFile file(&store.store, item);
        ASSERT_TRUE(file.OpenForReadWrite(NoProgress()));
        ASSERT_TRUE(file.SeekTo(1));
        ASSERT_TRUE(file.WriteChar('X', "byte"));
    }
    EXPECT_EQ(store.Block(item).blockVersion, version + 1);
    EXPECT_EQ(store.Read(item), "aXcdef");
}

// A large item of a store that neither compresses nor keeps digests is read where it lies; the others are read
// whole. Both must give the same bytes through every kind of access.
TEST(KestrowFile, ALargeItemReadsAlikeInPlaceAndWhole)
{
    std::string bytes(size_t(Kestrow::kLargeBufferThreshold) + 5000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / 4096) & 0xFF);
    for (uint32_t flags : {0u, uint32_t(Kestrow::FlagCompress), uint32_t(Kestrow::FlagMaintainMD5)}) {
        SCOPED_TRACE(flags);
        StoreFile store(flags);
        Handle item = store.Add("big", bytes);
        KestrowFile file(&store.store, item);
        ASSERT_TRUE(file.OpenForRead(NoProgress()));
        EXPECT_EQ(file.GetLength(), bytes.size());
        std::string small(4, ' '), large(300 * 1024, ' ');
        ASSERT_TRUE(file.ReadRaw(small.data(), small.size()));
        EXPECT_EQ(small, bytes.substr(0, 4));
        // Starts in what a small read brought in and goes on past it.
        ASSERT_TRUE(file.ReadRaw(large.data(), large.size()));
        EXPECT_EQ(large, bytes.substr(4, large.size()));
        EXPECT_EQ(file.Tell(), int64_t(4 + large.size()));
        ASSERT_TRUE(file.SeekTo(10) && file.ReadRaw(small.data(), small.size()));
        EXPECT_EQ(small, bytes.substr(10, 4));
        ASSERT_TRUE(file.Seek(-4, Tessarin::Tools::IFile::kFromEnd) && file.ReadRaw(small.data(), small.size()));
        EXPECT_EQ(small, bytes.substr(bytes.size() - 4));
        EXPECT_FALSE(file.ReadRaw(small.data(), 1));
        EXPECT_FALSE(file.Seek(-1, Tessarin::Tools::IFile::kFromBeginning));
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(store.Read(item), bytes);
    }
}

// Arrays that follow one another are read on several threads where the item lies in place, and as one by one
// otherwise: both give the same shorts, end at the same position, and fail alike for arrays past the end.
TEST(KestrowFile, ArraysOfShortsReadAlikeOnSeveralThreadsAndInTurn)
{
    constexpr size_t kArrays = 37, kShorts = 3001;
    std::string bytes(size_t(Kestrow::kLargeBufferThreshold) + kArrays * kShorts * 2 + 6, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 13 + i / 977) & 0xFF);
    for (uint32_t flags : {0u, uint32_t(Kestrow::FlagCompress)}) {
        SCOPED_TRACE(flags);
        StoreFile store(flags);
        Handle item = store.Add("big", bytes);
        KestrowFile file(&store.store, item);
        ASSERT_TRUE(file.OpenForRead(NoProgress()));
        // The arrays end where the item ends.
        const size_t start = bytes.size() - kArrays * kShorts * 2;
        ASSERT_TRUE(file.SeekTo(int64_t(start)));
        std::vector<std::vector<int16_t>> arrays(kArrays, std::vector<int16_t>(kShorts));
        std::vector<int16_t*> targets;
        for (auto& array : arrays)
            targets.push_back(array.data());
        ASSERT_TRUE(file.ReadShortArrays(targets.data(), kArrays, kShorts));
        EXPECT_EQ(file.Tell(), int64_t(bytes.size()));
        for (size_t a = 0; a < kArrays; ++a)
            ASSERT_EQ(std::memcmp(arrays[a].data(), bytes.data() + start + a * kShorts * 2, kShorts * 2), 0) << a;

        // One short further on, the last array passes the end: the read fails.
        ASSERT_TRUE(file.SeekTo(int64_t(start + 2)));
        EXPECT_FALSE(file.ReadShortArrays(targets.data(), kArrays, kShorts));
        ASSERT_TRUE(file.Close());
    }
}

// Lent writes reach the store between the buffered ones in write order; the caller's bytes are read only when the
// file closes. A seek or a position asked for meanwhile copies them first, and stores that compress or keep
// digests never lend: every way gives the same item.
TEST(KestrowFile, LentWritesGiveTheSameItem)
{
    std::string large(size_t(KestrowFile::kLentWriteBytes) + 7, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = char((i * 13 + i / 1000) & 0xFF);
    const std::string expected = "ab" + large + "cd" + large + "e";
    struct Case {
        uint32_t flags;
        bool askPosition;
        bool lends;
    } cases[] = {{0, false, true},
                 {0, true, true},
                 {uint32_t(Kestrow::FlagCompress), false, false},
                 {uint32_t(Kestrow::FlagMaintainMD5), false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.askPosition);
        StoreFile store(c.flags);
        Handle item = store.Add("big", "old");
        std::string lent = large;
        {
            KestrowFile file(&store.store, item);
            ASSERT_TRUE(file.OpenForWrite());
            EXPECT_EQ(file.LendLargeWrites(), c.lends);
            ASSERT_TRUE(file.WriteCharArray("ab", 2, "a"));
            ASSERT_TRUE(file.WriteCharArray(lent.data(), lent.size(), "l"));
            ASSERT_TRUE(file.WriteCharArray("cd", 2, "c"));
            ASSERT_TRUE(file.WriteCharArray(lent.data(), lent.size(), "l"));
            if (c.askPosition) {
                EXPECT_EQ(file.Tell(), int64_t(4 + 2 * large.size()));
            }
            ASSERT_TRUE(file.WriteCharArray("e", 1, "e"));
            // What was taken in before is safe from the caller's later changes; what is still lent is not copied.
            if (c.askPosition || !c.lends)
                lent.assign(lent.size(), 'z');
            ASSERT_TRUE(file.Close());
        }
        EXPECT_EQ(store.Read(item), expected);
    }
    // Only a file open for writing alone lends.
    StoreFile store;
    Handle item = store.Add("a", "abcdef");
    KestrowFile file(&store.store, item);
    ASSERT_TRUE(file.OpenForReadWrite(NoProgress()));
    EXPECT_FALSE(file.LendLargeWrites());
}

// An item read where it lies cannot change under its reader: writing it back through a second item file, in its
// own block or moved to a larger one, and deleting it or a group above it are refused and change nothing.
TEST(KestrowFile, AnItemReadInPlaceCannotBeWrittenOrDeletedMeanwhile)
{
    const std::string bytes(size_t(Kestrow::kLargeBufferThreshold) + 100, 'r');
    StoreFile store;
    Handle group = 0;
    ASSERT_EQ(store.store.CreateGroup(0, "g", group, NoProgress()), Kestrow::Success);
    Handle item = store.Add("big", bytes, group);
    Handle other = store.Add("other", "free to go", group);
    const uint64_t length = store.Length();
    const std::string dump = store.store.Dump();

    KestrowFile reader(&store.store, item);
    ASSERT_TRUE(reader.OpenForRead(NoProgress()));
    LumivaneTest::TraceRecorder traces;
    for (size_t size : {size_t(10), bytes.size() + 5000}) {
        SCOPED_TRACE(size);
        KestrowFile writer(&store.store, item);
        ASSERT_TRUE(writer.OpenForWrite());
        const std::string replacement(size, 'w');
        ASSERT_TRUE(writer.WriteRaw(replacement.data(), replacement.size()));
        EXPECT_FALSE(writer.Close());
    }
    EXPECT_EQ(store.Rewrite(item, "x"), Kestrow::OpenForReading);
    EXPECT_FALSE(store.store.DeleteBlock(item));
    EXPECT_FALSE(store.store.DeleteBlock(group));
    EXPECT_FALSE(store.store.DeleteChildren(group));
    EXPECT_FALSE(store.store.DeleteBlock(0));
    EXPECT_FALSE(store.store.DeleteChildren(0));
    const std::vector<std::string> lines = traces.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("item is open for reading") != std::string::npos; }),
              8);
    EXPECT_EQ(store.Length(), length);
    EXPECT_EQ(store.store.Dump(), dump);

    std::string back(bytes.size(), ' ');
    ASSERT_TRUE(reader.ReadRaw(back.data(), back.size()));
    EXPECT_EQ(back, bytes);
    ASSERT_TRUE(reader.Close());
    EXPECT_EQ(store.Rewrite(item, "small"), Kestrow::Success);
    EXPECT_EQ(store.Read(item), "small");
    EXPECT_TRUE(store.store.DeleteBlock(other));
    EXPECT_TRUE(store.store.DeleteBlock(group));
}

namespace {

// A light description and a heavy payload, each a stored string.
class Sample : public IKestrowTwoPass {
public:
    bool ReadLight(KestrowFile& file, ProgressManager*) override { return Read(file, light); }
    bool WriteLight(KestrowFile& file, ProgressManager*) override { return Write(file, light) && !failWrite; }
    bool ReadHeavy(KestrowFile& file, ProgressManager*) override { return Read(file, heavy); }
    bool WriteHeavy(KestrowFile& file, ProgressManager*) override { return Write(file, heavy); }
    bool OnSaveLightChildren(Kestrow&, ProgressManager*) override
    {
        ++childSaves;
        return true;
    }

    std::string light;
    std::string heavy;
    int childSaves = 0;
    bool busyInside = false;
    bool failWrite = false;

private:
    bool Read(KestrowFile& file, std::string& text)
    {
        busyInside = IsInUse();
        return file.ReadEndianMarker() && file.ReadString(text);
    }
    bool Write(KestrowFile& file, const std::string& text)
    {
        busyInside = IsInUse();
        return file.WriteEndianMarker() && file.WriteString(text, "text");
    }
};

}  // namespace

TEST(KestrowTwoPass, LightAndHeavyPartsTravelInTheirOwnItems)
{
    StoreFile store;
    Handle item = 0;
    ASSERT_EQ(store.store.CreateEmptyFile(0, "scan", item), Kestrow::Success);
    Sample saved;
    EXPECT_FALSE(saved.SaveLight(store.store, NoProgress()));
    saved.SetID(item);
    saved.light = "description";
    saved.heavy = std::string(100000, 'v');
    saved.SetDirty();
    saved.SetHeavyLoaded(true);
    ASSERT_TRUE(saved.SaveLight(store.store, NoProgress()));
    EXPECT_TRUE(saved.busyInside);
    ASSERT_TRUE(saved.SaveHeavy(store.store, NoProgress()));
    EXPECT_FALSE(saved.IsInUse());
    EXPECT_EQ(saved.childSaves, 1);

    ASSERT_TRUE(store.Reconnect());
    Kestrow::HandleSet heavy = store.store.Find("_HEAVY_TESSARIN", item, false, true);
    ASSERT_EQ(heavy.size(), 1u);
    Sample loaded;
    loaded.SetID(item);
    ASSERT_TRUE(loaded.LoadLight(store.store, NoProgress()));
    EXPECT_EQ(loaded.light, "description");
    EXPECT_FALSE(loaded.IsHeavyLoaded());
    ASSERT_TRUE(loaded.LoadHeavy(store.store, NoProgress()));
    EXPECT_TRUE(loaded.IsHeavyLoaded());
    EXPECT_EQ(loaded.heavy, saved.heavy);

    // A clean object writes nothing of its own but still saves its children.
    const uint32_t version = store.Block(item).blockVersion;
    ASSERT_TRUE(loaded.SaveLight(store.store, NoProgress()));
    EXPECT_EQ(loaded.childSaves, 1);
    EXPECT_EQ(store.Block(item).blockVersion, version);
}

TEST(KestrowTwoPass, AHeavyPartNeverSavedIsAnEmptyItem)
{
    StoreFile store;
    Handle item = store.Add("scan", "light");
    Sample sample;
    sample.SetID(item);
    EXPECT_FALSE(sample.LoadHeavy(store.store, NoProgress()));
    EXPECT_FALSE(sample.IsHeavyLoaded());
    Kestrow::HandleSet heavy = store.store.Find("_HEAVY_TESSARIN", item, false, true);
    ASSERT_EQ(heavy.size(), 1u);
    Kestrow::FileInfo info;
    ASSERT_TRUE(store.store.GetFileInfo(*heavy.begin(), info));
    EXPECT_EQ(info.dataSize, 0u);

    Handle second = store.Add("_HEAVY_TESSARIN", "second", item);
    KestrowFileTwoPass<0> file(&store.store, item);
    EXPECT_EQ(file.GetItemHandle(), *heavy.begin());
    EXPECT_LT(*heavy.begin(), second);
    EXPECT_TRUE(file.IsHeavyPass());
}

TEST(KestrowTwoPass, AFailedWriteKeepsThePartInTheStore)
{
    StoreFile store;
    Handle item = 0;
    ASSERT_EQ(store.store.CreateEmptyFile(0, "scan", item), Kestrow::Success);
    Sample sample;
    sample.SetID(item);
    sample.light = "first";
    sample.SetLightDirty();
    ASSERT_TRUE(sample.SaveLight(store.store, NoProgress()));

    sample.light = "second, half written";
    sample.failWrite = true;
    EXPECT_FALSE(sample.SaveLight(store.store, NoProgress()));
    Sample loaded;
    loaded.SetID(item);
    ASSERT_TRUE(loaded.LoadLight(store.store, NoProgress()));
    EXPECT_EQ(loaded.light, "first");
}
