/*
 * Exercises the array family: packed arrays that own or view one block, and large arrays that keep
 * each row or slice as an array of its own. The cases follow sizes, copies, views and failed
 * allocations, and read results back through raw pointers to show where the elements really lie.
 * The fixture counts low-memory notices, so a test can tell exhausted memory from a size that is
 * refused outright. One helper element fails on demand, and one helper array counts how often its
 * memory is released.
 */
#include "Tools/Array1D.h"
#include "Tools/Array2D.h"
#include "Tools/Array2DLarge.h"
#include "Tools/Array3D.h"
#include "Tools/Array3DLarge.h"
#include "Tools/LowMemoryNotice.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Records low-memory notices instead of printing them, and makes the notice showable again.
class Arrays : public testing::Test {
protected:
    void SetUp() override
    {
        // The sink captures this fixture, so TearDown must put the previous one back before the
        // object dies.
        m_previous = SetLowMemoryNoticeSink([this](const std::string&) { ++m_notices; });
        ResetLowMemoryNoticeForTesting();
    }
    void TearDown() override
    {
        SetLowMemoryNoticeSink(m_previous);
        ResetLowMemoryNoticeForTesting();
    }

    int m_notices = 0;
    NoticeSink m_previous;
};

// An element whose construction runs out of memory once a budget of constructions is spent.
struct Budgeted {
    // Shared by all elements, so a test that lowers it must raise it again afterwards.
    static inline int budget = 1 << 30;
    int value = 7;
    Budgeted()
    {
        // Counts down before comparing: a budget of 3 lets three constructions pass and the fourth
        // throws.
        if (--budget < 0)
            throw std::bad_alloc();
    }
};

class CountingArray : public Array2D<int> {
public:
    // Overrides the base's virtual release, so the count also includes calls made from inside the
    // base class.
    void FreeMemory() override
    {
        ++frees;
        Array2D<int>::FreeMemory();
    }
    int frees = 0;
};

}  // namespace

TEST_F(Arrays, AllocateClampsNegativeCountsAndKeepsTheCurrentSize)
{
    Array2D<float> a;
    // Only the negative count becomes 0. The four rows remain, so even the last of them has a
    // non-null pointer although it holds no elements.
    EXPECT_TRUE(a.Allocate(-3, 4));
    EXPECT_EQ(a.GetWidth(), 0);
    EXPECT_EQ(a.GetHeight(), 4);
    EXPECT_NE(a.GetRow(3), nullptr);
    EXPECT_TRUE(a.IsOwner());

    Array2D<float> empty;
    EXPECT_TRUE(empty.Allocate(0, 0));
    EXPECT_EQ(empty.GetData(), nullptr);

    Array1D<short> line;
    EXPECT_TRUE(line.Allocate(-2));
    EXPECT_EQ(line.GetSize(), 0);
    EXPECT_EQ(m_notices, 0);
}

TEST_F(Arrays, RowsAndSlicesArePackedInOneBlock)
{
    Array2D<int> image;
    ASSERT_TRUE(image.Allocate(3, 2));
    EXPECT_EQ(image.GetRow(1), image.GetData() + 3);
    Array3D<short> volume;
    ASSERT_TRUE(volume.Allocate({4, 3, 2}));
    // Slice 1 starts after 4 * 3 = 12 elements, and its row 2 another 2 * 4 = 8 further on.
    EXPECT_EQ(volume.GetSlice(1)[2], volume.GetData() + 12 + 8);
    volume.Fill(5);
    EXPECT_EQ(volume.GetData()[23], 5);
    EXPECT_EQ(volume.GetSizeInBytes(), 48);
}

TEST_F(Arrays, AViewOfTheSameSizeReceivesTheCopyInTheViewedBuffer)
{
    std::vector<int> buffer(6, 0);
    Array2D<int> view;
    ASSERT_TRUE(view.SetData(buffer.data(), 3, 2));
    EXPECT_FALSE(view.IsOwner());
    // Allocating the size it already has leaves a view on its buffer, which is why the assignment
    // below writes into the vector.
    EXPECT_TRUE(view.Allocate(3, 2));
    EXPECT_EQ(view.GetData(), buffer.data());

    Array2D<int> source;
    source.Allocate(3, 2);
    source.Fill(9);
    view = source;
    EXPECT_EQ(buffer[5], 9);

    // Releasing a view only detaches it; the viewed elements keep their values.
    view.FreeMemory();
    EXPECT_EQ(view.GetData(), nullptr);
    EXPECT_EQ(buffer[0], 9);
}

TEST_F(Arrays, CopyFromAnArrayWithoutRowsEmptiesTheTarget)
{
    Array2D<int> target;
    target.Allocate(2, 2);
    target.Fill(1);
    target = Array2D<int>();
    EXPECT_EQ(target.GetWidth(), 0);
    EXPECT_EQ(target.GetHeight(), 0);
    Array2D<int> none;
    none.Fill(3);  // no row table: nothing happens
    EXPECT_EQ(none.GetHeight(), 0);
}

TEST_F(Arrays, AttachRowsNeedsWholeElementsPerRow)
{
    Array2DLarge<unsigned char> bytes;
    // Thirteen bytes hold three floats (12 bytes) with one byte left over, but not four (16
    // bytes).
    ASSERT_TRUE(bytes.Allocate(13, 2));
    Array2D<float> floats;
    EXPECT_TRUE(floats.AttachRows(bytes, 3, 2));
    EXPECT_EQ(floats.GetRow(1), reinterpret_cast<float*>(bytes.GetRow(1).GetData()));
    // The rows lie in separate blocks, so there is no single data pointer to hand out.
    EXPECT_EQ(floats.GetData(), nullptr);
    EXPECT_FALSE(floats.AttachRows(bytes, 4, 2));
    // A refused attach also drops the earlier view instead of keeping it.
    EXPECT_EQ(floats.GetWidth(), 0);
    EXPECT_EQ(floats.GetHeight(), 0);
    // The width fits here, but three rows are asked of an array that has two.
    EXPECT_FALSE(floats.AttachRows(bytes, {3, 3}));

    Array2DLarge<float> large;
    large.Allocate(5, 3);
    Array2D<float> rows;
    ASSERT_TRUE(rows.SetRows(large));
    rows.GetRow(2)[4] = 1.5f;
    EXPECT_EQ(large.GetRow(2)[4], 1.5f);
}

TEST_F(Arrays, AttachSlicesViewsOneLargeRowPerSlice)
{
    Array2DLarge<unsigned char> bytes;
    // Each large row holds one slice of 4 x 3 shorts, 24 bytes, and the five rows make the depth.
    ASSERT_TRUE(bytes.Allocate(4 * 3 * 2, 5));
    Array3D<short> volume;
    ASSERT_TRUE(volume.AttachSlices(bytes, 4, 3, 5));
    volume.GetSlice(4)[2][3] = 0x0102;
    const unsigned char* row = bytes.GetRow(4).GetData();
    // Row 2, column 3 is element 2 * 4 + 3 = 11 of the slice, thus byte 22 of the large row.
    EXPECT_EQ(*reinterpret_cast<const short*>(row + 2 * (2 * 4 + 3)), 0x0102);
    // Asking for fewer slices than there are rows is refused as well, and it empties the volume.
    EXPECT_FALSE(volume.AttachSlices(bytes, {4, 3, 4}));
    EXPECT_EQ(volume.GetDepth(), 0);
}

TEST_F(Arrays, AVolumeViewsTheSlicesOfALargeVolume)
{
    Array3DLarge<short> large;
    ASSERT_TRUE(large.Allocate(3, 2, 4));
    Array3D<short> view;
    ASSERT_TRUE(view.SetData(large, 3, 2, 4));
    view[3][1][2] = 77;
    EXPECT_EQ(large.GetSlice(3).GetRow(1)[2], 77);
    EXPECT_EQ(view.GetData(), nullptr);
    EXPECT_FALSE(view.SetData(large, 3, 2, 5));
    EXPECT_EQ(view.GetDepth(), 0);
}

TEST_F(Arrays, ClearEmptiesThroughFreeMemory)
{
    CountingArray a;
    a.Allocate(2, 2);
    // Taken after Allocate, which can itself go through FreeMemory.
    const int before = a.frees;
    a.Clear();
    EXPECT_EQ(a.frees, before + 1);
    EXPECT_EQ(a.GetHeight(), 0);
    Array2DLarge<int> large;
    large.Allocate(3, 3);
    large.Clear();
    EXPECT_EQ(large.GetWidth(), 0);
    EXPECT_EQ(large.GetHeight(), 0);
}

TEST_F(Arrays, ThreeDimensionalSetDataRefusesNull)
{
    Array3D<float> volume;
    volume.Allocate(2, 2, 2);
    // A null buffer is refused and the volume's earlier contents are gone too, whereas the
    // one-dimensional Attach further down takes null with a size.
    EXPECT_FALSE(volume.SetData(nullptr, 2, 2, 2));
    EXPECT_EQ(volume.GetWidth(), 0);
    EXPECT_EQ(volume.GetData(), nullptr);
    float voxels[8] = {};
    EXPECT_TRUE(volume.SetData(voxels, {2, 2, 2}));
    volume.Fill(2.5f);
    EXPECT_EQ(voxels[7], 2.5f);
}

TEST_F(Arrays, SizesInBytesAreSixtyFourBit)
{
    float anchor = 0;
    Array2D<float> huge;
    // The 1.6 billion elements fit an int but their 6.4 billion bytes do not. Just one float backs
    // this view, so no element past it may be touched.
    ASSERT_TRUE(huge.SetData(&anchor, 40000, 40000));
    EXPECT_EQ(huge.GetSizeInBytes(), 6400000000LL);
    Array1D<double> line;
    line.Attach(nullptr, 1 << 30);
    EXPECT_EQ(line.GetSizeInBytes(), 8LL << 30);
}

// No memory could hold such a size, so the notice's advice (free memory, install more) does not apply: the
// caller names the size instead. A 65535 x 65535 image is one.
TEST_F(Arrays, ACountBeyondThirtyTwoBitsFailsWithoutTheNotice)
{
    Array2D<unsigned char> image;
    // Filled first, so that the failure below is seen to drop the old size and data.
    image.Allocate(2, 2);
    EXPECT_FALSE(image.Allocate(100000, 100000));
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetData(), nullptr);
    Array2D<short> slice;
    // 65535 * 65535 is 4,294,836,225: it would fit an unsigned 32-bit count, but not a signed one.
    EXPECT_FALSE(slice.Allocate(65535, 65535));
    Array3D<short> volume;
    EXPECT_FALSE(volume.Allocate(2048, 2048, 2048));
    EXPECT_EQ(volume.GetDepth(), 0);
    Array3DLarge<short> large;
    EXPECT_FALSE(large.AllocateOnHugePages(65535, 65535, 1));
    EXPECT_EQ(m_notices, 0);
}

TEST_F(Arrays, ClassElementsAreConstructedAndAFailingConstructorCountsAsExhaustion)
{
    // The fourth of four constructions throws. The array catches it, ends up empty and raises one
    // notice.
    Budgeted::budget = 3;
    Array1D<Budgeted> items;
    EXPECT_FALSE(items.Allocate(4));
    EXPECT_EQ(items.GetSize(), 0);
    Budgeted::budget = 1 << 30;
    ASSERT_TRUE(items.Allocate(4));
    EXPECT_EQ(items[3].value, 7);
    EXPECT_EQ(m_notices, 1);
}

TEST_F(Arrays, ResetsGoThroughTheDerivedFreeMemory)
{
    CountingArray a;
    a.Allocate(2, 2);
    a.Allocate(2, 2);
    // Two allocations of the same size release memory once in total; taking a foreign buffer adds
    // one more release.
    EXPECT_EQ(a.frees, 1);
    int buffer[4];
    a.SetData(buffer, 2, 2);
    EXPECT_EQ(a.frees, 2);
}

TEST_F(Arrays, LargeAllocateKeepsRowObjectsOfAnUnchangedCount)
{
    Array2DLarge<int> large;
    ASSERT_TRUE(large.Allocate(8, 5));
    Array1D<int>* firstRow = &large.GetRow(0);
    ASSERT_TRUE(large.Allocate(10, 5));
    // With the row count unchanged the row objects stay where they are and merely resize, so
    // references to them remain valid.
    EXPECT_EQ(&large.GetRow(0), firstRow);
    EXPECT_EQ(large.GetRow(4).GetSize(), 10);
    ASSERT_TRUE(large.Allocate(8, 6));
    EXPECT_EQ(large.GetHeight(), 6);
    EXPECT_EQ(large.GetRow(5).GetSize(), 8);
    // The negative height becomes 0 while the width is still recorded.
    EXPECT_TRUE(large.Allocate(3, -1));
    EXPECT_EQ(large.GetHeight(), 0);
    EXPECT_EQ(large.GetWidth(), 3);
}

TEST_F(Arrays, LargeAllocateStopsAtTheFailingRow)
{
    Array2DLarge<Budgeted> large;
    ASSERT_TRUE(large.Allocate(8, 5));
    // Pays for two new rows of ten elements, so row 2 fails on its first element. Rows 0 and 1
    // have the new size, row 2 is empty, and rows 3 and 4 still have eight elements. The array
    // already reports width 10, so after a failure the width does not describe each row.
    Budgeted::budget = 2 * 10;
    EXPECT_FALSE(large.Allocate(10, 5));
    Budgeted::budget = 1 << 30;
    EXPECT_EQ(large.GetWidth(), 10);
    EXPECT_EQ(large.GetRow(0).GetSize(), 10);
    EXPECT_EQ(large.GetRow(1).GetSize(), 10);
    EXPECT_EQ(large.GetRow(2).GetSize(), 0);
    EXPECT_EQ(large.GetRow(3).GetSize(), 8);
    EXPECT_EQ(large.GetRow(4).GetSize(), 8);
    EXPECT_EQ(m_notices, 1);
}

TEST_F(Arrays, LargeAssignmentCopiesEveryRow)
{
    Array2DLarge<int> source;
    source.Allocate(4, 3);
    source.Fill(6);
    source.GetRow(2)[3] = 8;
    Array2DLarge<int> target;
    target.Allocate(2, 2);
    target = source;
    // Assigning the array to itself through a second name must leave its rows intact.
    const auto& itself = target;
    target = itself;
    EXPECT_EQ(target.GetHeight(), 3);
    EXPECT_EQ(target.GetRow(2).GetSize(), 4);
    EXPECT_EQ(target.GetRow(2)[3], 8);
    EXPECT_EQ(target.GetSizeInBytes(), 4 * 3 * 4);
    const Array2DLarge<int> copy(target);
    EXPECT_EQ(copy.GetRow(0)[0], 6);
}

// Slices carved from shared blocks must not overlap, also across a block boundary and in the last, partly filled
// block; the carving is kept for a volume of the same size, dropped by any other allocation, and not shared by a
// copy.
TEST_F(Arrays, LargeVolumeSlicesCarvedFromBlocksStayApart)
{
    constexpr int w = 700, h = 500, d = 50;  // 47 slices of 700,000 bytes fill a 32 MiB block
    Array3DLarge<short> volume;
    ASSERT_TRUE(volume.AllocateOnHugePages(w, h, d));
    ASSERT_TRUE(volume.IsCarved());
    ASSERT_EQ(volume.GetSize(), Point3D<int>(w, h, d));
    for (int z = 0; z < d; ++z) {
        ASSERT_EQ(volume.GetSlice(z).GetWidth(), w);
        ASSERT_EQ(volume.GetSlice(z).GetHeight(), h);
        // Each slice gets its own number from 1 to 50, so a stray write from a neighbour can be
        // recognised.
        volume.GetSlice(z).Fill(short(z + 1));
    }
    // Checked in a second pass, after all slices are filled; otherwise a later slice overwriting
    // an earlier one would go unnoticed. First and last elements are read because overlaps would
    // show at the ends.
    for (int z = 0; z < d; ++z) {
        const Array2D<short>& slice = volume.GetSlice(z);
        EXPECT_EQ(slice.GetRow(0)[0], z + 1) << z;
        EXPECT_EQ(slice.GetRow(h - 1)[w - 1], z + 1) << z;
        EXPECT_EQ(slice.GetRow(h - 1), slice.GetData() + size_t(h - 1) * w);
    }
    const short* first = volume.GetSlice(0).GetData();
    // The unchanged first address shows that the same size reuses the blocks.
    EXPECT_TRUE(volume.AllocateOnHugePages(w, h, d));
    EXPECT_EQ(volume.GetSlice(0).GetData(), first);

    Array3DLarge<short> copy(volume);
    EXPECT_FALSE(copy.IsCarved());
    EXPECT_NE(copy.GetSlice(d - 1).GetData(), volume.GetSlice(d - 1).GetData());
    // Freed before the copy is read, to prove that the copy does not lean on the original's
    // blocks.
    volume.FreeMemory();
    EXPECT_EQ(copy.GetSlice(d - 1).GetRow(h - 1)[w - 1], d);

    ASSERT_TRUE(copy.AllocateOnHugePages(w, h, d));
    ASSERT_TRUE(copy.IsCarved());
    // One row less is already another size, so the carving goes and the slices get blocks of their
    // own.
    ASSERT_TRUE(copy.Allocate(w, h - 1, d));
    EXPECT_FALSE(copy.IsCarved());
    EXPECT_EQ(copy.GetSlice(d - 1).GetHeight(), h - 1);

    // Below two huge pages the slices keep blocks of their own.
    Array3DLarge<short> small;
    // The whole volume is 3 * 2 * 4 shorts, 48 bytes.
    ASSERT_TRUE(small.AllocateOnHugePages(3, 2, 4));
    EXPECT_FALSE(small.IsCarved());
    EXPECT_EQ(small.GetSlice(3).GetWidth(), 3);
}

TEST_F(Arrays, LargeVolumeSlicesAreContiguousArrays)
{
    Array3DLarge<short> volume;
    ASSERT_TRUE(volume.Allocate(4, 3, 2));
    volume.Fill(3);
    Array2D<short>& slice = volume.GetSlice(1);
    // Rows of a slice are packed: row 2 starts at element 2 * 4 = 8, and element 11 is the last of
    // the 4 x 3.
    EXPECT_EQ(slice.GetRow(2), slice.GetData() + 8);
    EXPECT_EQ(slice.GetData()[11], 3);
    EXPECT_TRUE(volume.GetSize() == Point3D<int>(4, 3, 2));
    EXPECT_EQ(volume.GetSizeInBytes(), 48);
    volume.FreeMemory();
    EXPECT_EQ(volume.GetWidth(), 0);
    EXPECT_EQ(volume.GetDepth(), 0);
}
