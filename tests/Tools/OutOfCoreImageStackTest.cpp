/*
 * Drives an image stack that loads slices on access and unloads earlier ones when their bytes
 * exceed a budget. The fixture gives it a reader that fills a slice with its own index and logs
 * loads and saves, so samples, log and IsSliceLoaded together show what was read, dropped or
 * written back. Unloading happens during a later access, so the tests make further GetSlice calls
 * before they look for its effect.
 */
#include "Tools/OutOfCoreImageStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace Tessarin::Tools;
using Grey = Gray_Base<short>;
using Stack = OutOfCoreImageStack<Grey>;

namespace {

// A recording reader: slices of its size filled with their index; the calls go to a log its clones share.
struct SliceLog {
    std::vector<int> loads;
    std::vector<std::string> saves;
    std::map<std::string, int64_t> savedBytes;
    bool failLoads = false;
    bool failSaves = false;
};

class RecordingReader : public Stack::SliceIO {
public:
    RecordingReader(int width, int height, std::shared_ptr<SliceLog> log)
        : m_width(width), m_height(height), m_log(std::move(log))
    {
    }
    // The fixture passes Initialize a temporary reader, so later calls reach a clone. The shared
    // log makes these calls visible to the test and passes its failure switches on to the clone.
    SliceIO* Clone() const override { return new RecordingReader(m_width, m_height, m_log); }
    bool LoadSlice(const FilePath&, Array2D<Grey>& slice, int32_t index) override
    {
        m_log->loads.push_back(index);
        if (!slice.Allocate(m_width, m_height))
            return false;
        slice.Fill(Grey(short(index)));
        // Fails only after the slice is filled, like a reader that got part of the data.
        return !m_log->failLoads;
    }
    bool SaveSlice(const FilePath& name, const Array2D<Grey>& slice) override
    {
        // Logged before the answer, so a failed save appears in the list as well. GetName gives
        // the name without folder and extension, "s0" for the first slice.
        m_log->saves.push_back(name.GetName());
        m_log->savedBytes[name.GetName()] = slice.GetSizeInBytes();
        return !m_log->failSaves;
    }

private:
    int m_width;
    int m_height;
    std::shared_ptr<SliceLog> m_log;
};

std::vector<FilePath> Names(int n)
{
    std::vector<FilePath> names;
    for (int i = 0; i < n; ++i)
        names.emplace_back("/slices/s" + std::to_string(i) + ".dcm");
    return names;
}

struct Fixture {
    std::shared_ptr<SliceLog> log = std::make_shared<SliceLog>();
    Stack stack;

    Fixture(uint32_t budget, int width, int height, int slices, uint32_t flags) : stack(budget)
    {
        stack.Initialize(width, height, Names(slices), flags, RecordingReader(width, height, log));
    }
    // Asks through IsSliceLoaded, which loads nothing, so looking does not change the state.
    std::vector<int> Loaded() const
    {
        std::vector<int> loaded;
        for (int i = 0; i < stack.GetNumberOfSlices(); ++i)
            if (stack.IsSliceLoaded(i))
                loaded.push_back(i);
        return loaded;
    }
};

std::vector<int> Range(int first, int last)
{
    std::vector<int> values;
    for (int i = first; i <= last; ++i)
        values.push_back(i);
    return values;
}

}  // namespace

TEST(OutOfCoreImageStack, KeepsTheLoadedSlicesWithinTheBudget)
{
    // A slice takes 512 * 512 * 2 = 524288 bytes. Nineteen make 9961472 and fit; the twentieth
    // would bring 10485760, so slice 0 has to go.
    Fixture f(10000000, 512, 512, 30, 1);
    for (int i = 0; i <= 18; ++i)
        EXPECT_EQ(f.stack.GetSlice(i)[0][0].gray, i);
    EXPECT_EQ(f.Loaded(), Range(0, 18));
    EXPECT_EQ(f.stack.GetSlice(19)[511][511].gray, 19);
    EXPECT_EQ(f.Loaded(), Range(1, 19));
    EXPECT_EQ(f.stack.GetLoadedBytes(), 19 * 524288);
    // Asked again, a slice is loaded only when it was unloaded.
    f.stack.GetSlice(5);
    // Slice 0 was dropped above, so it is loaded a second time, and slice 1 makes room for it.
    f.stack.GetSlice(0);
    EXPECT_EQ(std::count(f.log->loads.begin(), f.log->loads.end(), 5), 1);
    EXPECT_EQ(std::count(f.log->loads.begin(), f.log->loads.end(), 0), 2);
    std::vector<int> expected = Range(2, 19);
    expected.insert(expected.begin(), 0);
    EXPECT_EQ(f.Loaded(), expected);
}

TEST(OutOfCoreImageStack, ATotalEqualToTheBudgetUnloadsNothing)
{
    // A slice takes 10 * 5 * 2 = 100 bytes, so three reach the budget of 300 exactly; only a total
    // above it unloads.
    Fixture f(300, 10, 5, 4, 0);
    for (int i = 0; i < 3; ++i)
        f.stack.GetSlice(i);
    EXPECT_EQ(f.Loaded(), Range(0, 2));
}

TEST(OutOfCoreImageStack, TheSliceOfTheCurrentAccessStaysLoaded)
{
    // No slice fits into one byte, yet the one asked for must stay, or the returned reference
    // would point to emptied data. The second access still leaves both slices loaded; the third
    // drops both.
    Fixture f(1, 10, 5, 3, 0);
    f.stack.GetSlice(0);
    f.stack.GetSlice(1);
    EXPECT_EQ(f.Loaded(), Range(0, 1));
    Array2D<Grey>& third = f.stack.GetSlice(2);
    EXPECT_EQ(f.Loaded(), std::vector<int>{2});
    EXPECT_EQ(third.GetWidth(), 10);
    EXPECT_EQ(third[4][9].gray, 2);
}

TEST(OutOfCoreImageStack, ModifiedSlicesAreSavedOnlyWithWriteBack)
{
    Fixture without(1, 10, 5, 4, 0);
    without.stack.GetSlice(0);
    without.stack.SetSliceModified(0, true);
    without.stack.GetSlice(1);
    without.stack.GetSlice(2);
    EXPECT_FALSE(without.stack.IsSliceLoaded(0));
    // Without write-back the changed samples are dropped unsaved, but the mark stays.
    // WriteBackModifiedSlices then saves nothing and still answers true.
    EXPECT_TRUE(without.stack.IsSliceModified(0));
    EXPECT_TRUE(without.log->saves.empty());
    EXPECT_TRUE(without.stack.WriteBackModifiedSlices());
    EXPECT_TRUE(without.log->saves.empty());

    Fixture with(1, 10, 5, 4, Stack::Flag_WriteBack);
    with.stack.GetSlice(0);
    with.stack.SetSliceModified(0, true);
    with.stack.GetSlice(1);
    with.stack.GetSlice(2);
    EXPECT_FALSE(with.stack.IsSliceLoaded(0));
    EXPECT_FALSE(with.stack.IsSliceModified(0));
    EXPECT_EQ(with.log->saves, std::vector<std::string>{"s0"});
    // The full 100 bytes show that the slice was saved before its memory was released.
    EXPECT_EQ(with.log->savedBytes["s0"], 100);

    // A slice marked before it was ever loaded is saved, empty, by the write-back.
    with.stack.SetSliceModified(3, true);
    EXPECT_TRUE(with.stack.WriteBackModifiedSlices());
    EXPECT_EQ(with.log->saves.back(), "s3");
    EXPECT_EQ(with.log->savedBytes["s3"], 0);
}

TEST(OutOfCoreImageStack, AReaderAnsweringFalseKeepsWhatItGaveAndFailedSavesKeepTheData)
{
    Fixture f(1, 10, 5, 3, Stack::Flag_WriteBack);
    // A reader that converted part of a slice answers false: the stack keeps the samples and names the slice
    // incomplete on every access, without asking the reader again.
    f.log->failLoads = true;
    Array2D<Grey> copy;
    EXPECT_FALSE(f.stack.CopySlice(1, copy));
    EXPECT_TRUE(f.stack.IsSliceLoaded(1));
    ASSERT_EQ(copy.GetWidth(), 10);
    EXPECT_EQ(copy[4][9].gray, 1);
    f.log->failLoads = false;
    Array2D<Grey>* kept = nullptr;
    // This overload reports the incomplete slice by its result and still sets the pointer, so a
    // caller can use the samples that arrived.
    EXPECT_FALSE(f.stack.GetSlice(1, kept));
    EXPECT_EQ((*kept)[0][0].gray, 1);
    EXPECT_TRUE(f.stack.CopySlice(0, copy));
    EXPECT_EQ(copy[4][9].gray, 0);
    // Slice 1 was asked for twice but loaded once; the failed load was not repeated.
    EXPECT_EQ(f.log->loads, (std::vector<int>{1, 0}));

    f.log->failSaves = true;
    f.stack.SetSliceModified(0, true);
    f.stack.GetSlice(1);
    f.stack.GetSlice(2);
    // The accesses above would have unloaded slice 0, but its save failed. It stays loaded and
    // marked, beyond the budget, so that the change is not lost and a later write-back can
    // succeed.
    EXPECT_TRUE(f.stack.IsSliceLoaded(0));
    EXPECT_TRUE(f.stack.IsSliceModified(0));
    EXPECT_EQ(f.stack.GetSlice(0)[0][0].gray, 0);
    EXPECT_FALSE(f.stack.WriteBackModifiedSlices());
    f.log->failSaves = false;
    EXPECT_TRUE(f.stack.WriteBackModifiedSlices());
    EXPECT_FALSE(f.stack.IsSliceModified(0));
}

TEST(OutOfCoreImageStack, FreeMemoryEmptiesAllButTheBudget)
{
    // Six slices of 128 bytes stay far below the budget, so the save below comes from FreeMemory
    // and not from unloading.
    Fixture f(4096, 8, 8, 6, Stack::Flag_WriteBack);
    EXPECT_EQ(f.stack.GetDepth(), 6);
    EXPECT_EQ(f.stack.GetFlags(), Stack::Flag_WriteBack);
    f.stack.GetSlice(1);
    f.stack.SetSliceModified(1, true);
    f.stack.FreeMemory();
    EXPECT_EQ(f.log->saves, std::vector<std::string>{"s1"});
    EXPECT_EQ(f.stack.GetNumberOfSlices(), 0);
    EXPECT_EQ(f.stack.GetDepth(), 0);
    EXPECT_EQ(f.stack.GetWidth(), 0);
    EXPECT_EQ(f.stack.GetHeight(), 0);
    EXPECT_EQ(f.stack.GetFlags(), 0u);
    EXPECT_TRUE(f.stack.GetFileNames().empty());
    // The budget belongs to the stack and not to the loaded series, so it survives.
    EXPECT_EQ(f.stack.GetMemoryBudget(), 4096u);
}
