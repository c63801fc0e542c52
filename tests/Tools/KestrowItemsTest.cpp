/*
 * Checks what the store does with its items: where new data goes, how freed space merges, what a
 * connection makes of damaged blocks, and how items are found, deleted and read back. Most tests
 * follow one path: they add items through StoreFile, change the store or its file, often
 * reconnect, and then compare content, offsets or free blocks. Where a hole has to survive, a
 * small item is placed behind it, because free space at the end of the file is cut off. The final
 * test kills a process in the middle of a write and looks at what the next connection finds.
 */
#include "RandomBytes.h"
#include "KestrowFixture.h"

#include "Tools/MemoryFileLarge.h"
#include "Tools/StringUtilities.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace KestrowTest;

namespace {

std::string Noise(size_t n, unsigned seed)
{
    return LumivaneTest::RandomBytes(n, seed);
}

// Free blocks of the given sizes, kept apart by small items so that they do not merge. The free blocks are
// released last to first, so the one nearest the end of the file has the lowest handle.
std::vector<uint64_t> MakeHoles(StoreFile& store, const std::vector<size_t>& sizes)
{
    std::vector<Handle> holes;
    std::vector<uint64_t> offsets;
    // Each hole is followed by its own small item, so even the last hole is not at the end of the
    // file, where it would be cut off. The offsets are returned in file order, not in the order of
    // release.
    for (size_t i = 0; i < sizes.size(); ++i) {
        holes.push_back(store.Add("hole" + std::to_string(i), std::string(sizes[i], 'h')));
        offsets.push_back(store.Block(holes.back()).dataOffset);
        store.Add("keep" + std::to_string(i), "k");
    }
    for (auto hole = holes.rbegin(); hole != holes.rend(); ++hole)
        EXPECT_TRUE(store.store.DeleteBlock(*hole));
    return offsets;
}

size_t FreeBlocks(const StoreFile& store)
{
    size_t count = 0;
    for (auto& [handle, header] : store.store.GetItems())
        count += header->IsFree() ? 1 : 0;
    return count;
}

}  // namespace

TEST(KestrowAllocation, BestFitTakesTheSmallestLeftover)
{
    StoreFile store;
    std::vector<uint64_t> holes = MakeHoles(store, {1000, 900});
    Handle item = store.Add("new", std::string(800, 'n'));
    // The hole of 1000 would leave 200 bytes and the hole of 900 leaves 100, so the second one
    // wins although the first comes earlier in the file. The 100 bytes stay in the block, which is
    // why blockSize is 900 for 800 bytes of data.
    EXPECT_EQ(store.Block(item).dataOffset, holes[1]);
    EXPECT_EQ(store.Block(item).blockSize, 900u);
    EXPECT_EQ(store.Read(item), std::string(800, 'n'));
}

TEST(KestrowAllocation, EqualLeftoversGoToTheLowerHandle)
{
    StoreFile store;
    // Both holes would leave 100 bytes. MakeHoles frees the second one first, which gives it the
    // lower handle, so the result shows that the handle decides and not the place in the file.
    std::vector<uint64_t> holes = MakeHoles(store, {900, 900});
    Handle item = store.Add("new", std::string(800, 'n'));
    EXPECT_EQ(store.Block(item).dataOffset, holes[1]);
}

TEST(KestrowAllocation, OnlyALargeLeftoverIsSplit)
{
    struct Case {
        size_t hole;
        uint64_t blockSize;
        uint64_t remainder;
    };
    // A hole of 2048 leaves 1025 after 1023 bytes of data: 512 go to a new header and 513 to the
    // free block behind it. A hole of 2047 leaves 1024, which is not split, so the item keeps all
    // 2047 bytes.
    for (const Case& c : {Case{2048, 1023, 513}, Case{2047, 2047, 0}}) {
        SCOPED_TRACE(c.hole);
        StoreFile store;
        std::vector<uint64_t> holes = MakeHoles(store, {c.hole});
        Handle item = store.Add("new", std::string(1023, 'n'));
        EXPECT_EQ(store.Block(item).dataOffset, holes[0]);
        EXPECT_EQ(store.Block(item).blockSize, c.blockSize);
        uint64_t remainder = 0;
        for (auto& [handle, header] : store.store.GetItems())
            if (header->IsFree())
                remainder = header->blockSize;
        EXPECT_EQ(remainder, c.remainder);
        ASSERT_TRUE(store.Reconnect());
        EXPECT_EQ(store.Read(item), std::string(1023, 'n'));
    }
}

TEST(KestrowAllocation, ARewriteStaysInPlaceUnlessTheStoreForbidsIt)
{
    for (uint32_t flags : {0u, uint32_t(Kestrow::FlagNeverInPlace)}) {
        SCOPED_TRACE(flags);
        StoreFile store(flags);
        Handle item = store.Add("a", std::string(300, 'a'));
        store.Add("b", "b");
        const uint64_t offset = store.Block(item).dataOffset;
        const uint32_t version = store.Block(item).blockVersion;
        const uint64_t length = store.Length();
        ASSERT_EQ(store.Rewrite(item, std::string(200, 'c')), Kestrow::Success);
        EXPECT_EQ(store.Block(item).blockVersion, version + 1);
        if (flags == 0) {
            EXPECT_EQ(store.Block(item).dataOffset, offset);
            EXPECT_EQ(store.Length(), length);
        } else {
            // Item b sits behind the old block, so the new one goes further back and the old 300
            // bytes remain as a hole that is not cut off.
            EXPECT_GT(store.Block(item).dataOffset, offset);
            EXPECT_EQ(FreeBlocks(store), 1u);
        }
        ASSERT_TRUE(store.Reconnect());
        EXPECT_EQ(store.Read(item), std::string(200, 'c'));
    }
}

TEST(KestrowAllocation, NeighbouringHolesMergeAndATrailingHoleIsCut)
{
    StoreFile store;
    Handle a = store.Add("a", std::string(100, 'a'));
    Handle b = store.Add("b", std::string(200, 'b'));
    Handle c = store.Add("c", std::string(300, 'c'));
    Handle d = store.Add("d", "d");
    // Block b is freed alone, then a joins the hole behind it and c the hole before it, so merging
    // is tried in both directions. Two of the three headers turn into space as well: 600 + 2 * 512
    // = 1624 bytes.
    for (Handle item : {b, a, c})
        ASSERT_TRUE(store.store.DeleteBlock(item));
    ASSERT_EQ(FreeBlocks(store), 1u);
    for (auto& [handle, header] : store.store.GetItems()) {
        if (header->IsFree()) {
            EXPECT_EQ(header->blockSize, 100u + 200u + 300u + 1024u);
        }
    }

    ASSERT_TRUE(store.store.DeleteBlock(d));
    EXPECT_TRUE(store.store.GetItems().empty());
    EXPECT_EQ(store.Length(), 512u);
    ASSERT_TRUE(store.Reconnect());
    EXPECT_TRUE(store.store.GetChildren(0).empty());
}

TEST(KestrowItems, AnEmptyCompressedItemHoldsItsPrefixAndAnEmptyBlockStream)
{
    StoreFile store(Kestrow::FlagCompress);
    Handle item = store.Add("empty", "");
    // In a compressed store dataSize counts the bytes stored and not the bytes given, so it is 32
    // for empty content.
    EXPECT_EQ(store.Block(item).dataSize, 8u + 24u);
    EXPECT_EQ(store.Read(item), "");
}

TEST(KestrowAllocation, AGroupInACompressedStoreNeedsEightBytes)
{
    StoreFile store(Kestrow::FlagCompress);
    Handle group = 0;
    ASSERT_EQ(store.store.CreateGroup(0, "Icons", group, NoProgress()), Kestrow::Success);
    EXPECT_EQ(store.Block(group).blockSize, 8u);
    EXPECT_EQ(store.Block(group).type, Kestrow::TypeGroup);
}

TEST(KestrowConnect, ACutOffLastBlockLeavesOneBlockFewer)
{
    // Cut inside the last header, and inside its data area.
    for (uint64_t into : {100u, 512u + 3u}) {
        SCOPED_TRACE(into);
        StoreFile store;
        Handle a = store.Add("a", "first");
        Handle b = store.Add("b", "second block");
        const uint64_t lost = store.Block(b).GetHeaderPosition();
        store.store.Disconnect();
        ASSERT_TRUE(store.file.SetLength(lost + into));
        ASSERT_TRUE(store.Reconnect());
        EXPECT_EQ(store.store.GetChildren(0), Kestrow::HandleSet{a});
        EXPECT_EQ(store.Read(a), "first");

        // The next item goes where the lost one was.
        Handle c = store.Add("c", "third");
        EXPECT_EQ(store.Block(c).GetHeaderPosition(), lost);
        ASSERT_TRUE(store.Reconnect());
        EXPECT_EQ(store.Read(c), "third");
    }
}

TEST(KestrowConnect, OfTwoBlocksWithOneHandleTheHigherVersionWins)
{
    for (bool laterIsNewer : {true, false}) {
        SCOPED_TRACE(laterIsNewer);
        StoreFile store;
        Handle first = store.Add("a", "earlier block");
        Handle second = store.Add("b", "later block");
        const uint32_t version = store.Block(first).blockVersion;
        // The second block now claims the handle of the first. Either it gets the higher version
        // here, or the first one is raised by 5 below, so the winner is tried in both places of
        // the file.
        store.Patch(second, [&](Kestrow::BlockHeader& header) {
            header.handle = first;
            header.label = "a";
            header.blockVersion = version + (laterIsNewer ? 1 : 0);
        });
        if (!laterIsNewer)
            store.Patch(first, [&](Kestrow::BlockHeader& header) { header.blockVersion = version + 5; });
        ASSERT_TRUE(store.Reconnect());
        EXPECT_EQ(store.store.GetChildren(0), Kestrow::HandleSet{first});
        EXPECT_EQ(store.Read(first), laterIsNewer ? "later block" : "earlier block");
        // The loser becomes free space, which a connection for writing cuts off when it ends the file.
        EXPECT_EQ(FreeBlocks(store), laterIsNewer ? 1u : 0u);
        // No item has the handle second any more, yet the counter stays above it, so a later item
        // does not get that number again.
        EXPECT_GT(store.store.GetBlockCounter(), second);
    }
}

TEST(KestrowConnect, AnInvalidBlockBecomesHiddenFreeSpace)
{
    StoreFile store;
    Handle keep = store.Add("keep", "kept");
    Handle lost = store.Add("lost", "never committed");
    // Without this item the freed block would end the file and be cut off, and there would be
    // nothing left to count.
    store.Add("tail", "t");
    store.Patch(lost, [](Kestrow::BlockHeader& header) { header.valid = false; });
    ASSERT_TRUE(store.Reconnect());
    EXPECT_EQ(store.store.GetChildren(0).count(lost), 0u);
    EXPECT_EQ(store.store.GetChildren(0).count(keep), 1u);
    EXPECT_EQ(FreeBlocks(store), 1u);
    ASSERT_TRUE(store.Reconnect());
    EXPECT_EQ(FreeBlocks(store), 1u);
    for (auto& [handle, header] : store.store.GetItems()) {
        if (header->IsFree()) {
            EXPECT_TRUE(header->valid);
        }
    }
}

TEST(KestrowConnect, ADamagedHeaderBecomesFreeSpaceUpToTheNextHeaderThatReads)
{
    // Each case damages bytes of one header: its digest only (the size still fits between its neighbours), or its
    // block size too, so that the next header must be searched for; in the middle of the file and at its end.
    struct Case {
        const char* what;
        uint64_t offset;
        bool last;
    };
    for (const Case& c : {Case{"digest", 100, false}, Case{"block size", 22, false}, Case{"block size", 22, true}}) {
        SCOPED_TRACE(std::string(c.what) + (c.last ? " of the last block" : ""));
        StoreFile store;
        Handle first = store.Add("first", Noise(3000, 1));
        Handle damaged = store.Add("damaged", Noise(5000, 2));
        Handle after = c.last ? 0 : store.Add("after", Noise(2000, 3));
        const uint64_t position = store.Block(damaged).GetHeaderPosition();
        const uint64_t length = store.Length();
        char byte = 0;
        ASSERT_TRUE(store.file.SeekTo(static_cast<int64_t>(position + c.offset)) && store.file.ReadRaw(&byte, 1));
        byte = static_cast<char>(byte ^ 0x5A);
        ASSERT_TRUE(store.file.SeekTo(static_cast<int64_t>(position + c.offset)) && store.file.WriteRaw(&byte, 1));
        store.store.Disconnect();

        // The read-only look has to come first, because the writing connection below changes the
        // file. It must also get past the damaged header and find the items around it.
        File readOnly;
        ASSERT_TRUE(readOnly.OpenForRead(FilePath(store.path)));
        Kestrow reader(kIdentification);
        ASSERT_TRUE(reader.Connect(&readOnly, NoProgress()));
        EXPECT_EQ(reader.Find("damaged", 0, false, true).size(), 0u);
        EXPECT_EQ(reader.GetChildren(0).size(), c.last ? 1u : 2u);

        ASSERT_TRUE(store.Reconnect());
        EXPECT_EQ(store.Read(first), Noise(3000, 1));
        if (!c.last) {
            EXPECT_EQ(store.Read(after), Noise(2000, 3));
        }
        // The writing connection repairs the header as free space, or cuts it off when it ended the file.
        EXPECT_EQ(FreeBlocks(store), c.last ? 0u : 1u);
        EXPECT_EQ(store.Length(), c.last ? position : length);
        Handle added = store.Add("added", "new");
        ASSERT_TRUE(store.Reconnect());
        EXPECT_EQ(store.Read(added), "new");
        EXPECT_EQ(store.store.GetChildren(0).size(), c.last ? 2u : 3u);
    }
}

TEST(KestrowConnect, ImpossibleHandlesAreFreed)
{
    // Handle 0 stands for the top level, as in GetChildren(0), and so cannot name an item. The
    // value 0xFFFFFFFF must not drag the block counter up with it: the counter has to stay below
    // kFirstDamagedHandle.
    for (Handle bad : {Handle(0), Handle(0xFFFFFFFF)}) {
        SCOPED_TRACE(bad);
        StoreFile store;
        Handle keep = store.Add("keep", "kept");
        Handle lost = store.Add("lost", "x");
        store.Add("tail", "t");
        store.Patch(lost, [&](Kestrow::BlockHeader& header) { header.handle = bad; });
        ASSERT_TRUE(store.Reconnect());
        EXPECT_EQ(store.store.GetChildren(0).size(), 2u);
        EXPECT_EQ(store.store.GetItems().count(0), 0u);
        EXPECT_LT(store.store.GetBlockCounter(), Kestrow::kFirstDamagedHandle);
        EXPECT_EQ(store.Read(keep), "kept");
    }
}

TEST(KestrowConnect, AParentLoopIsNotFollowed)
{
    StoreFile store;
    Handle a = store.Add("a", "a");
    Handle b = store.Add("b", "b", a);
    // Now a is the child of b and b the child of a, so neither can be reached from the top.
    // GetChildren(a) is empty as well, although b names a as its parent. DeleteBlock takes
    // children along, so it too must come to an end in this loop.
    store.Patch(a, [&](Kestrow::BlockHeader& header) { header.parent = b; });
    ASSERT_TRUE(store.Reconnect());
    EXPECT_TRUE(store.store.GetChildren(0).empty());
    EXPECT_TRUE(store.store.GetChildren(a).empty());
    EXPECT_TRUE(store.store.Find("b", 0, true, true).empty());
    EXPECT_TRUE(store.store.DeleteBlock(a));
}

TEST(KestrowItems, StoredContentRoundTripsUnderEveryFlag)
{
    // The contents are nothing, a single byte, noise that hardly compresses and a long run that
    // compresses well.
    const std::vector<std::string> contents = {"", "x", Noise(100000, 1), std::string(70000, 'z')};
    for (uint32_t flags : {0u, 2u, 4u, 8u, 2u | 4u | 8u}) {
        SCOPED_TRACE(flags);
        StoreFile store(flags);
        std::vector<Handle> items;
        for (size_t i = 0; i < contents.size(); ++i)
            items.push_back(store.Add("item" + std::to_string(i), contents[i]));
        // One byte grows to 100000 here, which cannot fit the old block, so the rewrite has to
        // move the item.
        ASSERT_EQ(store.Rewrite(items[1], contents[2]), Kestrow::Success);
        ASSERT_TRUE(store.Reconnect());
        EXPECT_EQ(store.Read(items[0]), contents[0]);
        EXPECT_EQ(store.Read(items[1]), contents[2]);
        EXPECT_EQ(store.Read(items[2]), contents[2]);
        EXPECT_EQ(store.Read(items[3]), contents[3]);
    }
}

TEST(KestrowItems, AnItemAboveSixteenMegabytesTravelsInBlocks)
{
    StoreFile store(Kestrow::FlagCompress | Kestrow::FlagMaintainMD5 | Kestrow::FlagVerifyWrites);
    // The first megabyte is appended 39 times, which makes exactly 40 MB with little random data
    // to produce.
    std::string big = Noise(1 << 20, 3);
    while (big.size() < (40u << 20))
        big += big.substr(0, 1 << 20);
    Handle item = store.Add("volume", big);
    ASSERT_TRUE(store.Reconnect());
    EXPECT_EQ(store.Read(item), big);
    Tessarin::Tools::MemoryFileLarge blocks(Kestrow::kCompressionBlockSize);
    ASSERT_EQ(store.store.ReadFileData(item, blocks, NoProgress()), Kestrow::Success);
    EXPECT_EQ(blocks.GetLength(), big.size());
}

TEST(KestrowItems, AFlippedDataByteIsAMismatch)
{
    StoreFile store(Kestrow::FlagMaintainMD5);
    Handle item = store.Add("a", "checked content");
    const uint64_t at = store.Block(item).dataOffset + 3;
    store.store.Disconnect();
    std::string bytes = store.folder.Read("store.kes");
    bytes[at] ^= 1;
    store.folder.Write("store.kes", bytes);
    // The connection succeeds because the data is not checked until it is read. The mismatch then
    // shows as code 8 in the text that Read makes of a failure.
    ASSERT_TRUE(store.Reconnect());
    EXPECT_EQ(store.Read(item), "<error 8>");
}

TEST(KestrowItems, HandlesAndParentsAreChecked)
{
    StoreFile store;
    Handle group = 0;
    ASSERT_EQ(store.store.CreateGroup(0, "Images", group, NoProgress()), Kestrow::Success);
    Handle item = store.Add("splash.png", "png", group);
    MemoryFile content;
    EXPECT_EQ(store.store.ReadFileData(group, content, NoProgress()), Kestrow::InvalidHandle);
    EXPECT_EQ(store.store.ReadFileData(4242, content, NoProgress()), Kestrow::InvalidHandle);
    EXPECT_EQ(store.Rewrite(group, "x"), Kestrow::InvalidHandle);
    Handle made = 0;
    Fill(content, "x");
    EXPECT_EQ(store.store.WriteNewFileData(4242, "x", content, made, NoProgress()), Kestrow::InvalidHandle);
    EXPECT_EQ(store.store.WriteNewFileData(0, std::string(400, 'l'), content, made, NoProgress()),
              Kestrow::AllocationFailed);
    EXPECT_EQ(store.store.GetChildren(group), Kestrow::HandleSet{item});
}

TEST(KestrowItems, FindMatchesLabelsByCaseAndDepth)
{
    StoreFile store;
    Handle icons = 0;
    ASSERT_EQ(store.store.CreateGroup(0, "Icons", icons, NoProgress()), Kestrow::Success);
    Handle inner = store.Add("icons", "i", icons);
    // The third argument makes the search go below the first level, and the fourth makes case
    // count. The group "Icons" is at the top and the item "icons" inside it, so the four calls
    // have four different answers.
    EXPECT_EQ(store.store.Find("icons", 0, false, true), Kestrow::HandleSet{});
    EXPECT_EQ(store.store.Find("icons", 0, false, false), Kestrow::HandleSet{icons});
    EXPECT_EQ(store.store.Find("icons", 0, true, false), (Kestrow::HandleSet{icons, inner}));
    EXPECT_EQ(store.store.Find("icons", 0, true, true), Kestrow::HandleSet{inner});
}

TEST(KestrowItems, DeletingAGroupTakesItsItemsAndRetiresTheirHandles)
{
    StoreFile store;
    Handle group = 0;
    ASSERT_EQ(store.store.CreateGroup(0, "g", group, NoProgress()), Kestrow::Success);
    Handle a = store.Add("a", "a", group);
    Handle keep = store.Add("keep", "k");
    ASSERT_TRUE(store.store.DeleteBlock(group));
    EXPECT_EQ(store.store.GetChildren(0), Kestrow::HandleSet{keep});
    // The deleted group leaves free space, but its handles are not given out again, so a handle
    // kept from before does not come to mean another item.
    Handle next = store.Add("next", "n");
    EXPECT_GT(next, a);
    EXPECT_GT(next, keep);
    ASSERT_TRUE(store.store.DeleteChildren(0));
    EXPECT_TRUE(store.store.GetChildren(0).empty());
    EXPECT_EQ(store.Length(), 512u);
}

TEST(KestrowItems, TheTreeMirrorsTheItems)
{
    StoreFile store;
    Handle group = 0;
    ASSERT_EQ(store.store.CreateGroup(0, "g", group, NoProgress()), Kestrow::Success);
    Handle a = store.Add("a", "abc", group);
    Tessarin::Tools::Tree<Kestrow::FileInfo> tree;
    store.store.GetTree(tree);
    EXPECT_EQ(tree.GetChildren(0), std::vector<int32_t>{int32_t(group)});
    Kestrow::FileInfo info;
    ASSERT_TRUE(tree.Get(int32_t(a), info));
    EXPECT_EQ(info.label, "a");
    EXPECT_EQ(info.dataSize, 3u);
    ASSERT_EQ(store.Rewrite(a, "ab"), Kestrow::Success);
    store.store.GetTree(tree);
    ASSERT_TRUE(tree.Get(int32_t(a), info));
    EXPECT_EQ(info.dataSize, 2u);
    // The item kept its 3-byte block when it shrank to 2 bytes, so Dump shows 512 + 3 = 515. The
    // number is the header plus the block size, not the size of the data.
    EXPECT_NE(store.store.Dump().find(Tessarin::Tools::FormatToString("[D0x%X:0x%X 515 'a']", a, group)),
              std::string::npos);
}

TEST(KestrowItems, SizesAreShownInKilobytesAndMegabytes)
{
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    // Below 1048576 bytes the size is cut to whole kilobytes, with 1 KB as the least: 1048575 /
    // 1024 is just under 1024 and shows as 1023. From 1048576 on it is in megabytes with one
    // decimal: 3670016 / 1048576 = 3.5.
    for (const Case& c : {Case{0, "1 KB"}, Case{1023, "1 KB"}, Case{1024, "1 KB"}, Case{1048575, "1023 KB"},
                          Case{1048576, "1.0 MB"}, Case{3670016, "3.5 MB"}})
        EXPECT_EQ(Kestrow::FormatSize(c.bytes), c.text) << c.bytes;
}

namespace {

// Dies the moment the data of a write is on disk, before the write is committed.
class DyingStore : public Kestrow {
public:
    DyingStore() : Kestrow(kIdentification) {}

protected:
    // The base method writes the data first, and then the process kills itself. SIGKILL cannot be
    // caught, so no destructor or cleanup runs and the file stays as the base call left it.
    ErrorCode WriteData(BlockHeader& header, Tessarin::Tools::IMemoryFile& data, uint64_t size,
                        Tessarin::Tools::ProgressManager* progress) override
    {
        Kestrow::WriteData(header, data, size, progress);
        ::kill(::getpid(), SIGKILL);
        return Success;
    }
};

}  // namespace

TEST(KestrowTwoPhase, AKilledMoveLeavesTheOldContent)
{
    StoreFile store;
    Handle item = store.Add("a", "old content");
    store.Add("b", "b");
    const uint64_t lengthBefore = store.Length();
    // The parent lets go of the store and the file before the fork, so that the child alone has
    // them open while it writes.
    store.store.Disconnect();
    store.file.Close();

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips exit handlers and the destructors of the objects
    // it shares with the parent, such as the temporary folder. Code 3 means that the store did not
    // open, and 4 that the child outlived the write.
    if (child == 0) {
        File file;
        DyingStore dying;
        if (!file.OpenForReadWrite(FilePath(store.path)) || !dying.Connect(&file, NoProgress(), 0))
            ::_exit(3);
        MemoryFile content;
        content.OpenForReadWrite("new");
        // 5000 bytes cannot fit the 11-byte block of "old content", so the write has to go to new
        // space and leaves the old block alone. A text of 11 bytes or fewer could be written in
        // place, and this test would then no longer cover a move.
        const std::string bigger(5000, 'N');
        content.WriteBytes(bigger.data(), bigger.size());
        dying.WriteFileData(item, content, NoProgress());
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    ASSERT_TRUE(store.Reconnect());
    EXPECT_EQ(store.Read(item), "old content");
    // The block the move was writing ended the file: it is reclaimed and cut off.
    EXPECT_EQ(FreeBlocks(store), 0u);
    EXPECT_EQ(store.Length(), lengthBefore);
}
