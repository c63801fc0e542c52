/*
 * Cancels store operations at a chosen progress message and checks that the store is left as it
 * was. CancelAt compares the status lines passed to OnStatusText with its text and calls Cancel on
 * an exact match; SetPosition then answers false. The tests expect the Cancelled code, the old
 * content and the old file length, for rewrites as well as for new items and groups. The last test
 * cancels reads, directly and through an item file.
 */
#include "KestrowFixture.h"

#include "Tools/KestrowFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KestrowTest;

namespace {

// Cancels the run when it sees the given status text; from then on every report answers "stop".
class CancelAt : public Tessarin::Tools::ProgressManager {
public:
    explicit CancelAt(std::string text) : ProgressManager(4, false, 1000), m_text(std::move(text)) {}

    void OnStatusText(const std::vector<std::string>& lines) override
    {
        for (const std::string& line : lines)
            if (line == m_text)
                Cancel();
    }
    bool SetPosition(int32_t) override { return !IsCancelled(); }

private:
    std::string m_text;
};

}  // namespace

TEST(KestrowCancel, ACancelledWriteIsUndoneAndSaysSo)
{
    struct Case {
        const char* at;
        bool moves;
    };
    for (const Case& c : {Case{"Finding new block.", true}, Case{"Writing to disk.", true},
                          Case{"Finalizing write.", true}, Case{"Finding new block.", false}}) {
        SCOPED_TRACE(std::string(c.at) + (c.moves ? " moving" : " in place"));
        StoreFile store;
        Handle item = store.Add("a", std::string(100, 'o'));
        store.Add("b", "b");
        const uint64_t length = store.Length();
        MemoryFile content;
        // 5000 bytes do not fit in the block of a 100-byte item, so the write has to move it; 50
        // bytes do fit.
        Fill(content, std::string(c.moves ? 5000 : 50, 'n'));
        CancelAt cancel(c.at);
        EXPECT_EQ(store.store.WriteFileData(item, content, &cancel), Kestrow::Cancelled);
        EXPECT_EQ(store.Read(item), std::string(100, 'o'));
        EXPECT_EQ(store.Length(), length);
        ASSERT_TRUE(store.Reconnect());
        EXPECT_EQ(store.Read(item), std::string(100, 'o'));
    }
}

TEST(KestrowCancel, ACancelledNewItemLeavesNothingBehind)
{
    StoreFile store;
    store.Add("a", "a");
    const uint64_t length = store.Length();
    MemoryFile content;
    Fill(content, std::string(3000, 'n'));
    CancelAt cancel("Writing to disk.");
    // Starts at a value other than 0, so that the check below shows the cancelled call itself
    // reset the handle.
    Handle made = 99;
    EXPECT_EQ(store.store.WriteNewFileData(0, "new", content, made, &cancel), Kestrow::Cancelled);
    EXPECT_EQ(made, 0u);
    EXPECT_TRUE(store.store.Find("new", 0, false, true).empty());
    EXPECT_EQ(store.Length(), length);

    CancelAt group("Finding new block.");
    EXPECT_EQ(store.store.CreateGroup(0, "g", made, &group), Kestrow::Cancelled);
    EXPECT_TRUE(store.store.Find("g", 0, false, true).empty());
}

TEST(KestrowCancel, ACancelledReadFailsAnItemFile)
{
    StoreFile store;
    Handle item = store.Add("a", "content");
    MemoryFile content;
    // 7 is the length of "content". The text must equal the reported line exactly, or nothing is
    // cancelled and the read succeeds.
    CancelAt cancel(std::string("Reading ") + Kestrow::FormatSize(7) + " from disk.");
    EXPECT_EQ(store.store.ReadFileData(item, content, &cancel), Kestrow::Cancelled);
    Tessarin::Tools::KestrowFile file(&store.store, item);
    CancelAt again(std::string("Reading ") + Kestrow::FormatSize(7) + " from disk.");
    EXPECT_FALSE(file.OpenForRead(&again));
}
