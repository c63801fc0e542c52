#include "KestrowFixture.h"

#include "TraceRecorder.h"

#include <gtest/gtest.h>

using namespace KestrowTest;

namespace {

// A second, read-only connection to the same file, through a file description of its own. A connection that
// writes keeps new connections out, so the reader connects first and the writer again after it.
struct Reader {
    explicit Reader(StoreFile& writer)
    {
        writer.store.Disconnect();
        EXPECT_TRUE(file.OpenForRead(FilePath(writer.path)));
        EXPECT_TRUE(store.Connect(&file, NoProgress(), 0));
        EXPECT_TRUE(writer.Reconnect());
    }
    File file;
    Kestrow store{kIdentification};
};

bool CanLock(File& file, uint64_t offset, uint64_t length)
{
    uint32_t handle = 0;
    std::string error;
    if (!file.LockRegion(offset, length, &handle, "probe", error))
        return false;
    file.UnlockRegion(handle, error);
    return true;
}

}  // namespace

TEST(KestrowLock, AWholeBlockLockCoversHeaderAndDataArea)
{
    StoreFile store;
    Handle item = store.Add("a", std::string(100, 'a'));
    const uint64_t data = store.Block(item).dataOffset;
    Reader other(store);
    {
        Kestrow::LockHolder holder(store.store);
        ASSERT_TRUE(store.store.LockWholeBlock(item, holder));
        EXPECT_TRUE(CanLock(other.file, data - 513, 1));
        EXPECT_FALSE(CanLock(other.file, data - 512, 1));
        EXPECT_FALSE(CanLock(other.file, data + 99, 1));
        EXPECT_TRUE(CanLock(other.file, data + 100, 1));
    }
    EXPECT_TRUE(CanLock(other.file, data - 512, 612));
    Kestrow::LockHolder holder(store.store);
    EXPECT_FALSE(store.store.LockWholeBlock(999, holder));
}

TEST(KestrowLock, ABlockInUseElsewhereFailsAtOnce)
{
    StoreFile store;
    Handle item = store.Add("a", "content");
    Reader reader(store);
    LumivaneTest::TraceRecorder traces;
    {
        Kestrow::LockHolder holder(store.store);
        ASSERT_TRUE(store.store.LockWholeBlock(item, holder));
        MemoryFile content;
        EXPECT_EQ(reader.store.ReadFileData(item, content, NoProgress()), Kestrow::LockFailed);
    }
    {
        Kestrow::LockHolder holder(reader.store);
        ASSERT_TRUE(reader.store.LockWholeBlock(item, holder));
        EXPECT_EQ(store.Rewrite(item, "other"), Kestrow::LockFailed);
    }
    {
        Kestrow::LockHolder holder(reader.store);
        ASSERT_TRUE(reader.store.LockMainHeader(holder));
        MemoryFile content;
        Fill(content, std::string(5000, 'x'));
        Handle added = 0;
        EXPECT_EQ(store.store.WriteNewFileData(0, "b", content, added, NoProgress()), Kestrow::AllocationFailed);
    }
    EXPECT_GT(traces.Count(), 0u);
    MemoryFile content;
    EXPECT_EQ(reader.store.ReadFileData(item, content, NoProgress()), Kestrow::Success);
    EXPECT_EQ(Bytes(content), "content");
}

TEST(KestrowLock, OnlyOneConnectionWrites)
{
    StoreFile store;
    store.Add("a", "content");
    File second;
    ASSERT_TRUE(second.OpenForReadWrite(FilePath(store.path)));
    Kestrow writer(kIdentification);
    EXPECT_FALSE(writer.Connect(&second, NoProgress(), 0));

    // Deleting takes the whole store for a moment and keeps the writer's claim afterwards.
    Handle other = store.Add("b", "more");
    ASSERT_TRUE(store.store.DeleteBlock(other));
    EXPECT_FALSE(writer.Connect(&second, NoProgress(), 0));
    File third;
    ASSERT_TRUE(third.OpenForRead(FilePath(store.path)));
    Kestrow reader(kIdentification);
    EXPECT_FALSE(reader.Connect(&third, NoProgress(), 0));

    store.store.Disconnect();
    EXPECT_TRUE(reader.Connect(&third, NoProgress(), 0));
    EXPECT_TRUE(writer.Connect(&second, NoProgress(), 0));
}
