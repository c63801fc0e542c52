/*
 * Exercises a section through its whole life: built from a box or from slice headers, cut by a
 * plane, copied, stored, loaded and turned into a surface. Most tests start from FillSample, whose
 * voxel values spell out their own position, so a wrong index shows in the number. Storage is
 * checked twice, on bytes in a MemoryFile and through a block store, where the light part is
 * loaded before the heavy one. StepRecorder stands in for the progress display, to see the order
 * of steps, to cancel at one of them and to watch the busy flag.
 */
#include "../Tools/KestrowFixture.h"
#include "FixedSliceAvatar.h"

#include "Medical/Dicom/DicomSection.h"
#include "Medical/Dicom/DicomSeries.h"
#include "Tools/MD5.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"
#include "ToolsGL/TriangleMesh.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>

using namespace Tessarin;
using Medical::DicomContiguousGroup;
using Medical::DicomFile;
using Medical::DicomFileLight;
using Medical::DicomSection;
using Medical::DicomTag;
using Tools::Box3D;
using Tools::MemoryFile;
using Tools::Point3D;
using Tools::Vector3D;

namespace {

// Records every step text and answers a cancel at the one named.
class StepRecorder : public Tools::ProgressManager {
public:
    // With no text to cancel at, the recorder lets every pass run to its end.
    explicit StepRecorder(std::string cancelAt = "") : ProgressManager(4, false, 1000), m_cancelAt(std::move(cancelAt))
    {
    }
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    bool SetStatusText(const char* format, ...) override
    {
        // Longer texts are cut to 255 characters, and a cut text would no longer match the one to
        // cancel at.
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        texts.emplace_back(text);
        // Sampled inside the step, because the flag has dropped again by the time the pass
        // returns. Set watched before the pass starts, so that busy and texts have matching
        // entries.
        if (watched)
            busy.push_back(watched->IsBusyDontRender());
        // False asks the pass to stop. The text is recorded first, so the cancelled step still
        // appears in the list.
        return m_cancelAt.empty() || texts.back() != m_cancelAt;
    }
    // Nested work reports to the null manager, which keeps its texts out of the recorded list.
    Tools::ProgressManager* GetSubProgressManager() override { return &Tools::NullProgressManager::GetInstance(); }
    bool Saw(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }

    std::vector<std::string> texts;
    // When set, whether the section was busy at each step.
    const DicomSection* watched = nullptr;
    std::vector<bool> busy;

private:
    std::string m_cancelAt;
};

constexpr DicomTag kColumnsTag{0x0028, 0x0011};
constexpr DicomTag kRowsTag{0x0028, 0x0010};
constexpr DicomTag kInstance{0x0020, 0x0013};
constexpr DicomTag kPosition{0x0020, 0x0032};
constexpr DicomTag kLocation{0x0020, 0x1041};
constexpr DicomTag kDescription{0x0008, 0x103E};

// Returns a header that the caller owns: tests put it in a unique_ptr or in a group that they
// release with FreeMemory. Columns give the x size and rows the y size, so a slice is 3 x 2.
DicomFileLight* Header(int instance, float z)
{
    auto* header = new DicomFileLight;
    header->SetValue(kColumnsTag, "3");
    header->SetValue(kRowsTag, "2");
    header->SetValue(kInstance, std::to_string(instance));
    // DICOM separates the values of one element with a backslash. For z = 2 this stores
    // 0\0\2.000000.
    header->SetValue(kPosition, "0\\0\\" + std::to_string(z));
    // Rows run along x and columns along y, so slices that differ only in z stack along the slice
    // normal.
    header->SetValue({0x0020, 0x0037}, "1\\0\\0\\0\\1\\0");
    header->SetValue({0x0028, 0x0030}, "0.5\\0.5");
    header->SetValue(kLocation, std::to_string(z));
    // Comes last, since the geometry is worked out from the values set above.
    header->RecomputeGeometry();
    return header;
}

// A 3 x 2 x 4 section, voxel (x, y, z) = 100 z + 10 y + x, every slice header with its own instance number.
void FillSample(DicomSection& section)
{
    // An ASSERT here leaves only this function, not the calling test, which carries on with
    // whatever the section holds.
    ASSERT_TRUE(section.Allocate(Box3D<float>(1, 2, 3, 4, 5, 6), Point3D<int>(3, 2, 4)));
    for (int z = 0; z < 4; ++z) {
        // The header is deleted at the end of each turn, so the section may not keep a pointer to
        // it.
        std::unique_ptr<DicomFileLight> header(Header(z + 1, float(z)));
        ASSERT_TRUE(section.SetSliceHeader(*header, z));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                section.GetVoxels().GetSlice(z).GetRow(y)[x] = short(100 * z + 10 * y + x);
    }
}

// Uses EXPECT because an ASSERT can't appear in a function that returns a value.
MemoryFile Opened()
{
    MemoryFile file;
    EXPECT_TRUE(file.OpenForReadWrite("section"));
    return file;
}

// The length is passed explicitly because stored integers contain zero bytes, which would end a C
// string early.
std::string Bytes(MemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetLength());
}

void Load(MemoryFile& file, const std::string& bytes)
{
    ASSERT_TRUE(file.OpenForReadWrite("section"));
    ASSERT_TRUE(file.WriteBytes(bytes.data(), bytes.size()));
    // Writing leaves the position at the end, and a reader has to start at the version.
    ASSERT_TRUE(file.Rewind());
}

// Both stored parts begin with a four-byte version. Replacing just that number gives a part of
// another version with the same body, which must be at least four bytes long.
std::string WithVersion(std::string bytes, int32_t version)
{
    std::memcpy(bytes.data(), &version, 4);
    return bytes;
}

}  // namespace

TEST(DicomSection, StartsEmptyAndEmptySizesLeaveItEmpty)
{
    DicomSection section;
    // Starts at 9, as the box below starts at 1, so that the zeros expected later prove that the
    // calls wrote to them.
    Vector3D<float> spacing(9, 9, 9);
    section.GetVoxelSpacing(spacing);
    DicomFile slice;
    EXPECT_EQ(section.GetSize(), Point3D<int>(0, 0, 0));
    Box3D<float> box(1, 1, 1, 1, 1, 1);
    section.GetBoundingBox(box);
    EXPECT_EQ(box.GetPosition(), Point3D<float>(0, 0, 0));
    EXPECT_EQ(box.GetSize(), Point3D<float>(0, 0, 0));
    EXPECT_EQ(spacing, Vector3D<float>(0, 0, 0));
    EXPECT_FALSE(section.GetSlice(0, slice));
    EXPECT_EQ(section.GetInternalNumberOfBits(), 1);
    EXPECT_FALSE(section.IsBusyDontRender());
    EXPECT_FALSE(section.IsFromDatabase());

    // An axis of zero is a valid request for an empty section, not a failure.
    EXPECT_TRUE(section.Allocate(Box3D<float>(0, 0, 0, 5, 5, 5), Point3D<int>(4, 4, 0)));
    EXPECT_EQ(section.GetDepth(), 0);
    EXPECT_EQ(section.GetVoxels().GetDepth(), 0);
    EXPECT_TRUE(section.AllocateFromFiles(DicomContiguousGroup()));
    EXPECT_EQ(section.GetSize(), Point3D<int>(0, 0, 0));

    // One slice: the z spacing is the box depth over 1; so is a one-voxel axis.
    ASSERT_TRUE(section.Allocate(Box3D<float>(0, 0, 0, 4, 6, 3), Point3D<int>(5, 1, 1)));
    section.GetVoxelSpacing(spacing);
    EXPECT_EQ(section.GetDepth(), 1);
    EXPECT_EQ(spacing.z, 3.0f);
    EXPECT_EQ(section.GetVoxels().GetSize(), Point3D<int>(5, 1, 1));

    // Slices beyond the array limit: no voxels at all, not a volume that claims a size its slices lack.
    EXPECT_FALSE(section.Allocate(Box3D<float>(0, 0, 0, 9, 9, 1), Point3D<int>(65535, 65535, 2)));
    // The depth comes from the slice count and the size from the voxel array, so after a failed
    // allocation the two disagree. Code that walks slices can't rely on the depth alone.
    EXPECT_EQ(section.GetDepth(), 2);
    EXPECT_EQ(section.GetVoxels().GetSize(), Point3D<int>(0, 0, 0));
}

TEST(DicomSection, KeepsOneHeaderAndTheDifferencesOfEachSlice)
{
    DicomContiguousGroup group;
    for (int i = 0; i < 3; ++i)
        group.push_back(Header(i + 1, float(2 * i)));
    // One tag exists only in the first slice and one only in the third, to test both directions of
    // the difference: what the section header has extra and what a slice adds.
    group[0]->SetValue(kDescription, "first only");
    group[2]->SetValue({0x0018, 0x0050}, "third only");
    DicomSection section;
    ASSERT_TRUE(section.AllocateFromFiles(group));
    EXPECT_EQ(section.GetSize(), Point3D<int>(3, 2, 3));
    EXPECT_EQ(section.GetVoxels().GetSize(), Point3D<int>(3, 2, 3));
    Box3D<float> box;
    section.GetBoundingBox(box);
    // The slices lie at z = 0, 2 and 4. The box reaches from the first position to the last, hence
    // 4 and not 3 slices times 2.
    EXPECT_EQ(box.GetDepth(), 4.0f);
    for (int i = 0; i < 3; ++i) {
        DicomFile slice;
        ASSERT_TRUE(section.GetSlice(i, slice));
        std::vector<DicomTag> tags;
        group[size_t(i)]->GetTags(tags);
        for (DicomTag tag : tags)
            EXPECT_EQ(slice.GetValue(tag), group[size_t(i)]->GetValue(tag)) << i;
        EXPECT_EQ(slice.GetValue(kDescription), "first only");
        // A slice is the section header with its own differences laid over it. These add or
        // replace tags but take none away, so slices 1 and 2 also show the first slice's
        // description, one tag more than their source.
        EXPECT_EQ(slice.GetNumberOfTags(), int32_t(tags.size()) + (i == 0 ? 0 : 1));
    }

    // Index 0 replaces the section header; its record holds no tag then.
    std::unique_ptr<DicomFileLight> replacement(Header(7, 0));
    ASSERT_TRUE(section.SetSliceHeader(*replacement, 0));
    // The section header is replaced as a whole, not merged, so the old description disappears
    // with it.
    EXPECT_EQ(section.GetHeader().GetValue(kInstance), "7");
    EXPECT_FALSE(section.GetHeader().HasTag(kDescription));
    DicomFile first;
    ASSERT_TRUE(section.GetSlice(0, first));
    EXPECT_EQ(first.GetNumberOfTags(), section.GetHeader().GetNumberOfTags());

    // The nearest indices outside 0..2. A refused call must change neither the section nor the
    // slice passed in.
    for (int index : {-1, 3}) {
        EXPECT_FALSE(section.SetSliceHeader(*replacement, index));
        DicomFile untouched;
        untouched.SetValue(kDescription, "kept");
        EXPECT_FALSE(section.GetSlice(index, untouched));
        EXPECT_EQ(untouched.GetValue(kDescription), "kept");
    }
    EXPECT_EQ(section.GetHeader().GetValue(kInstance), "7");
    // Releases the headers made with new above. They are needed until here, as the values to
    // compare with.
    group.FreeMemory();
}

TEST(DicomSection, CutsItsBoxWithTheAvatarPlane)
{
    DicomSection section;
    ASSERT_TRUE(section.Allocate(Box3D<float>(0, 0, 0, 10, 10, 10), Point3D<int>(4, 4, 4)));
    LumivaneTest::FixedSliceAvatar avatar;
    GL::Texture3D::SliceAvatarParams params;
    params.avatar = &avatar;
    // Starts with a stray point: a count of four below means that the call cleared the list before
    // filling it.
    std::vector<Point3D<float>> polygon{Point3D<float>(1, 1, 1)};

    avatar.frame.origin = Point3D<float>(5, 5, 5);
    EXPECT_TRUE(section.GetSlicePlane(params, polygon).IsTrue());
    EXPECT_EQ(polygon.size(), 4u);
    for (const Point3D<float>& corner : polygon)
        EXPECT_FLOAT_EQ(corner.z, 5.0f);

    // The box ends at z = 10, so this plane misses it completely. That is reported with code -2
    // and a detail entry, unlike the plane that only touches the box further down.
    avatar.frame.origin = Point3D<float>(5, 5, 20);
    Type::Result missed = section.GetSlicePlane(params, polygon);
    EXPECT_FALSE(missed.Evaluate());
    EXPECT_TRUE(polygon.empty());
    ASSERT_EQ(missed.GetDetailEntries().size(), 1u);
    EXPECT_EQ(missed.GetLastCode(), -2);
    EXPECT_NE(missed.GetDetails().find("DicomSection"), std::string::npos);
    EXPECT_NE(missed.GetDetails().find("GetSlicePlane"), std::string::npos);
    EXPECT_NE(missed.GetDetails().find("Slice not found in this section"), std::string::npos);
    missed.IsTrue();

    // A plane through one edge of the box only: quietly false.
    avatar.frame.origin = Point3D<float>(10, 0, 5);
    // With this normal the plane is x - y = 10. Inside a box from 0 to 10 that holds only where x
    // = 10 and y = 0, a vertical edge, so there are fewer than the three corners an area needs.
    // The code is -1 here.
    avatar.frame.zAxis = Point3D<float>(1, -1, 0);
    Type::Result edge = section.GetSlicePlane(params, polygon);
    EXPECT_FALSE(edge.Evaluate());
    EXPECT_EQ(edge.GetLastCode(), -1);
    EXPECT_LT(polygon.size(), 3u);
    edge.IsTrue();
}

TEST(DicomSection, AssignmentCopiesTheContentAndMarksBothPartsDirty)
{
    // The argument marks the section as coming from the database, a flag that both ways of copying
    // have to carry over.
    DicomSection source(true);
    FillSample(source);
    DicomSection copy(source);
    DicomSection assigned;
    assigned = source;
    for (DicomSection* section : {&copy, &assigned}) {
        EXPECT_EQ(section->GetSize(), Point3D<int>(3, 2, 4));
        EXPECT_TRUE(section->IsFromDatabase());
        EXPECT_EQ(section->GetVoxels().GetSlice(3).GetRow(1)[2], 312);
        // Equal values at another address: the voxels are duplicated, so changing one section
        // leaves the other alone.
        EXPECT_NE(section->GetVoxels().GetSlice(3).GetData(), source.GetVoxels().GetSlice(3).GetData());
        // The copy's content has not been stored under the copy itself, so both parts must count
        // as unsaved.
        EXPECT_TRUE(section->IsLightDirty());
        EXPECT_TRUE(section->IsHeavyDirty());
        // The sampler follows the copy's voxels and box; the upper faces are outside.
        EXPECT_EQ(section->GetSampler().Sample(Point3D<float>(3, 2, 3)), 1.0f);
        // This is position plus size: 1 + 4, 2 + 5, 3 + 6. If the upper faces belonged to the box,
        // it would give the last voxel, 312. The point before it lies 2 along x, one spacing of 4
        // / 2, and so hits voxel (1, 0, 0) with value 1.
        EXPECT_EQ(section->GetSampler().Sample(Point3D<float>(5, 7, 9)), 0.0f);
    }
}

TEST(DicomSection, StoredFormsOfAnEmptySection)
{
    DicomSection section;
    MemoryFile light = Opened();
    ASSERT_TRUE(section.WriteLight(light));
    EXPECT_FALSE(section.IsLightDirty());
    // Spells out the light layout field by field: version 256, slice count, box, header. Comparing
    // bytes catches a change of format that a write and read by the same code would hide.
    MemoryFile expected = Opened();
    DicomFile empty;
    ASSERT_TRUE(expected.WriteInt(256, "") && expected.WriteInt(0, "") && expected.WriteBox3D(Box3D<float>(), "") &&
                empty.Write(expected));
    EXPECT_EQ(Bytes(light), Bytes(expected));

    MemoryFile heavy = Opened();
    ASSERT_TRUE(section.WriteHeavy(heavy, nullptr));
    EXPECT_FALSE(section.IsHeavyDirty());
    // The heavy layout opens with version 257 and then width, height and depth, 16 bytes in all.
    // An empty section has nothing after them.
    MemoryFile heavyExpected = Opened();
    ASSERT_TRUE(heavyExpected.WriteInt(257, "") && heavyExpected.WriteInt(0, "") && heavyExpected.WriteInt(0, "") &&
                heavyExpected.WriteInt(0, ""));
    EXPECT_EQ(Bytes(heavy), Bytes(heavyExpected));
}

TEST(DicomSection, RoundTripsThroughTheBlockStore)
{
    KestrowTest::StoreFile store;
    const KestrowTest::Handle item = store.Add("section", "");
    {
        DicomSection section;
        FillSample(section);
        section.SetID(item);
        section.SetHeavyLoaded(true);
        ASSERT_TRUE(section.SaveLight(store.store, KestrowTest::NoProgress()));
        ASSERT_TRUE(section.SaveHeavy(store.store, KestrowTest::NoProgress()));
        EXPECT_FALSE(section.IsDirty());
    }
    // The writing section is gone and the store is opened again, so what follows can come only
    // from the stored data.
    ASSERT_TRUE(store.Reconnect());
    DicomSection loaded;
    loaded.SetID(item);
    // The light part brings the box, the slice count and the section header. The voxels and the
    // differences of the other slices follow with the heavy part.
    ASSERT_TRUE(loaded.LoadLight(store.store, KestrowTest::NoProgress()));
    EXPECT_EQ(loaded.GetDepth(), 4);
    EXPECT_EQ(loaded.GetHeader().GetValue(kInstance), "1");
    ASSERT_TRUE(loaded.LoadHeavy(store.store, KestrowTest::NoProgress()));
    EXPECT_EQ(loaded.GetVoxels().GetSize(), Point3D<int>(3, 2, 4));
    for (int z = 0; z < 4; ++z) {
        DicomFile slice;
        ASSERT_TRUE(loaded.GetSlice(z, slice));
        // Instance numbers differ in every slice, so this fails if the slice records are lost or
        // land at the wrong index.
        EXPECT_EQ(slice.GetValue(kInstance), std::to_string(z + 1));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(loaded.GetVoxels().GetSlice(z).GetRow(y)[x], 100 * z + 10 * y + x);
    }
    Box3D<float> box;
    loaded.GetBoundingBox(box);
    EXPECT_EQ(box.GetPosition(), Point3D<float>(1, 2, 3));
    EXPECT_EQ(box.GetSize(), Point3D<float>(4, 5, 6));
    EXPECT_FALSE(loaded.IsDirty());
    // The sampler has to be set up again for the loaded voxels. Before the load it belonged to an
    // empty section.
    EXPECT_EQ(loaded.GetSampler().GetSize(), Point3D<int>(3, 2, 4));
}

// A section built in memory, by either call, holds its voxels: a heavy save after it writes them.
TEST(DicomSection, ASectionBuiltInMemorySavesItsVoxels)
{
    DicomContiguousGroup group;
    for (int i = 0; i < 4; ++i)
        group.push_back(Header(i + 1, float(i)));
    // Both calls produce a 3 x 2 x 4 section, so one set of checks serves the two of them.
    const std::function<bool(DicomSection&)> builds[] = {
        [](DicomSection& s) { return s.Allocate(Box3D<float>(1, 2, 3, 4, 5, 6), Point3D<int>(3, 2, 4)); },
        [&group](DicomSection& s) { return s.AllocateFromFiles(group); }};
    for (size_t b = 0; b < std::size(builds); ++b) {
        // Each build gets a store of its own, so the second can't pass by reading what the first
        // one saved.
        KestrowTest::StoreFile store;
        const KestrowTest::Handle item = store.Add("section", "");
        Tools::MD5 saved;
        {
            DicomSection section;
            ASSERT_TRUE(builds[b](section)) << b;
            EXPECT_TRUE(section.IsHeavyLoaded()) << b;
            // The build number goes into the thousands: voxel (2, 1, 3) is 1312 in the first build
            // and 2312 in the second. Their checksums therefore differ, and the values still fit
            // in a short.
            for (int z = 0; z < 4; ++z)
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 3; ++x)
                        section.GetVoxels().GetSlice(z).GetRow(y)[x] = short(1000 * (b + 1) + 100 * z + 10 * y + x);
            // Taken from memory before saving, as the reference for the checksum of the loaded
            // section.
            ASSERT_TRUE(section.ComputeMD5(saved, Tools::NullProgressManager::GetInstance()));
            section.SetID(item);
            ASSERT_TRUE(section.SaveLight(store.store, KestrowTest::NoProgress()));
            ASSERT_TRUE(section.SaveHeavy(store.store, KestrowTest::NoProgress()));
        }
        ASSERT_TRUE(store.Reconnect());
        DicomSection loaded;
        loaded.SetID(item);
        ASSERT_TRUE(loaded.LoadLight(store.store, KestrowTest::NoProgress()));
        ASSERT_TRUE(loaded.LoadHeavy(store.store, KestrowTest::NoProgress())) << b;
        ASSERT_EQ(loaded.GetVoxels().GetSize(), Point3D<int>(3, 2, 4)) << b;
        Tools::MD5 read;
        ASSERT_TRUE(loaded.ComputeMD5(read, Tools::NullProgressManager::GetInstance()));
        EXPECT_EQ(read.ToString(), saved.ToString()) << b;
    }
    // Voxels that could not be allocated are not in memory.
    DicomSection huge;
    EXPECT_FALSE(huge.Allocate(Box3D<float>(0, 0, 0, 9, 9, 1), Point3D<int>(65535, 65535, 2)));
    EXPECT_FALSE(huge.IsHeavyLoaded());
    group.FreeMemory();
}

TEST(DicomSection, HeavyPartOfADatabaseSectionIsItsVersionAlone)
{
    DicomSection source;
    FillSample(source);
    // The source is not from the database, so this heavy part carries all the data. It serves
    // below as the body of the older part.
    MemoryFile full = Opened();
    ASSERT_TRUE(source.WriteHeavy(full, nullptr));

    DicomSection database(true);
    FillSample(database);
    // A value that the sample never contains. It shows whether a read has touched the voxels.
    database.GetVoxels().GetSlice(0).GetRow(0)[0] = -5;
    MemoryFile versionOnly = Opened();
    ASSERT_TRUE(database.WriteHeavy(versionOnly, nullptr));
    // Just the version number. Reading it back succeeds and leaves the voxels in memory as they
    // are, so -5 survives.
    ASSERT_EQ(versionOnly.GetLength(), 4u);
    ASSERT_TRUE(versionOnly.Rewind());
    ASSERT_TRUE(database.ReadHeavy(versionOnly, nullptr));
    EXPECT_EQ(database.GetVoxels().GetSlice(0).GetRow(0)[0], -5);
    EXPECT_EQ(database.GetDepth(), 4);

    // An older heavy part always carries its data.
    MemoryFile older;
    // Version 256 is read in full even by a database section, so the -5 gives way to the stored 0.
    Load(older, WithVersion(Bytes(full), 256));
    ASSERT_TRUE(database.ReadHeavy(older, nullptr));
    EXPECT_EQ(database.GetVoxels().GetSlice(0).GetRow(0)[0], 0);
    EXPECT_EQ(database.GetVoxels().GetSlice(3).GetRow(1)[2], 312);
}

TEST(DicomSection, RefusesNewerAndImpossiblePartsWithNothingChanged)
{
    DicomSection source;
    FillSample(source);
    MemoryFile light = Opened();
    MemoryFile heavy = Opened();
    ASSERT_TRUE(source.WriteLight(light));
    ASSERT_TRUE(source.WriteHeavy(heavy, nullptr));

    // 211 is voxel (1, 1, 2) of the sample. Together with the sizes and the header it shows that a
    // refused part has not been half applied.
    auto unchanged = [](DicomSection& section) {
        EXPECT_EQ(section.GetDepth(), 4);
        EXPECT_EQ(section.GetVoxels().GetSize(), Point3D<int>(3, 2, 4));
        EXPECT_EQ(section.GetVoxels().GetSlice(2).GetRow(1)[1], 211);
        EXPECT_EQ(section.GetHeader().GetValue(kInstance), "1");
    };
    DicomSection target;
    FillSample(target);
    MemoryFile file;
    // One above the current version in each case: light parts are at 256 and heavy parts at 257.
    Load(file, WithVersion(Bytes(light), 257));
    EXPECT_FALSE(target.ReadLight(file));
    Load(file, WithVersion(Bytes(heavy), 258));
    EXPECT_FALSE(target.ReadHeavy(file, nullptr));
    unchanged(target);

    // Sizes that the bytes left cannot hold: nothing is resized or allocated.
    const struct {
        int32_t width, height, depth;
    } sizes[] = {{100000, 100000, 100000}, {3, 2, 1000}, {-1, 2, 4}, {3, 2, -4}, {65536, 65536, 1},
                 // Empty rows still take a row pointer each.
                 {0, 800000000, 1}, {0, 2000000, 50}};
    // The sizes must be checked in wide arithmetic against the bytes left, before anything is
    // allocated: 65536 x 65536 is 2^32, which wraps to 0 in 32 bits and would pass as an empty
    // volume. Negative sizes are refused as well, and {0, 2000000, 50} needs no voxel bytes but
    // 100 million row pointers.
    for (const auto& size : sizes) {
        MemoryFile bad = Opened();
        ASSERT_TRUE(bad.WriteInt(257, "") && bad.WriteInt(size.width, "") && bad.WriteInt(size.height, "") &&
                    bad.WriteInt(size.depth, ""));
        // Skips the version and the three sizes, 4 x 4 bytes, and appends the rest of a valid
        // part, so that only the sizes are wrong.
        ASSERT_TRUE(bad.WriteBytes(Bytes(heavy).data() + 16, heavy.GetLength() - 16));
        ASSERT_TRUE(bad.Rewind());
        EXPECT_FALSE(target.ReadHeavy(bad, nullptr)) << size.width << " " << size.height << " " << size.depth;
        unchanged(target);
    }
    // A count that no stored record follows is a number: no record is made for it.
    MemoryFile many = Opened();
    ASSERT_TRUE(many.WriteInt(256, "") && many.WriteInt(2000000000, ""));
    ASSERT_TRUE(many.Rewind());
    EXPECT_FALSE(target.ReadLight(many));
    // The count is taken before the box is read, so it stays although the read fails. After a
    // failed ReadLight the depth may therefore have changed.
    EXPECT_EQ(target.GetDepth(), 2000000000);
    DicomFile slice;
    EXPECT_TRUE(target.GetSlice(1999999999, slice));
    EXPECT_EQ(slice.GetValue(kInstance), "1") << "a slice without a record differs in nothing";
    MemoryFile negative = Opened();
    ASSERT_TRUE(negative.WriteInt(256, "") && negative.WriteInt(-1, ""));
    ASSERT_TRUE(negative.Rewind());
    EXPECT_FALSE(target.ReadLight(negative));
    // A negative count is refused before it is taken, so the depth from the previous read remains.
    EXPECT_EQ(target.GetDepth(), 2000000000);

    // A series longer than any fixed cap stores its count.
    DicomSection longSeries;
    // 70000 doesn't fit in 16 bits, where it would turn into 4464.
    ASSERT_TRUE(longSeries.Allocate(Box3D<float>(0, 0, 0, 1, 1, 69999), Point3D<int>(1, 1, 70000)));
    MemoryFile longLight = Opened();
    ASSERT_TRUE(longSeries.WriteLight(longLight));
    ASSERT_TRUE(longLight.Rewind());
    DicomSection longRead;
    ASSERT_TRUE(longRead.ReadLight(longLight));
    EXPECT_EQ(longRead.GetDepth(), 70000);

    // Another slice count in a light part resizes the records before the header is read.
    DicomSection other;
    // The position is still at the end from writing this part at the start of the test.
    ASSERT_TRUE(light.Rewind());
    ASSERT_TRUE(other.Allocate(Box3D<float>(0, 0, 0, 1, 1, 1), Point3D<int>(1, 1, 1)));
    ASSERT_TRUE(other.ReadLight(light));
    EXPECT_EQ(other.GetDepth(), 4);
    EXPECT_EQ(other.GetHeader().GetValue(kInstance), "1");
}

TEST(DicomSection, ACancelledHeavyPassAnswersFalse)
{
    DicomSection section;
    FillSample(section);
    MemoryFile heavy = Opened();
    StepRecorder cancelWrite("Writing slices.");
    EXPECT_FALSE(section.WriteHeavy(heavy, &cancelWrite));
    // The pass stops after the cancelled step but still reports its closing text, so a progress
    // display is not left open. Only the return value tells a cancel from success.
    EXPECT_EQ(cancelWrite.texts, (std::vector<std::string>{"Writing headers.", "Writing slices.", "Done."}));

    // The cancelled file can't be used for the reading half, which needs a complete part.
    MemoryFile full = Opened();
    ASSERT_TRUE(section.WriteHeavy(full, nullptr));
    ASSERT_TRUE(full.Rewind());
    DicomSection target;
    StepRecorder cancelRead("Reading slices.");
    EXPECT_FALSE(target.ReadHeavy(full, &cancelRead));
    EXPECT_EQ(cancelRead.texts,
              (std::vector<std::string>{"Allocating memory.", "Reading headers.", "Reading slices.", "Done."}));
}

TEST(DicomSection, GridCornersOriginAndSpacingFromTheBox)
{
    DicomSection section;
    FillSample(section);
    Tools::TriangleMesh mesh;
    StepRecorder steps;
    // Has to run before the questions below, since the extraction decides which grid they are
    // answered from. At 3 x 2 x 4 the sample is far below the limit of 256, so that is the voxels
    // themselves.
    ASSERT_TRUE(section.ExtractIsosurface(150.0f, mesh, 256, steps));
    EXPECT_TRUE(section.IsGridUsingFullVoxels());
    EXPECT_FALSE(steps.Saw("Generating mipmap"));
    EXPECT_TRUE(steps.Saw("Extracting surface"));
    EXPECT_GT(mesh.GetNumberOfTriangles(), 0);
    EXPECT_EQ(section.GetMinimumIndex(), Point3D<int>(0, 0, 0));
    EXPECT_EQ(section.GetMaximumIndex(), Point3D<int>(2, 1, 3));
    EXPECT_EQ(section.GetOrigin(), Point3D<float>(1, 2, 3));
    // Box size over the number of steps between voxels: 4 / 2, 5 / 1 and 6 / 3.
    EXPECT_EQ(section.GetSpacing(), Point3D<float>(2, 5, 2));
    float values[8];
    section.GetCubeValues(1, 0, 2, values);
    // The corners go round the lower face, (1,0), (2,0), (2,1), (1,1), and then round the upper
    // one in the same order, 100 higher. The third and fourth are not in row order, and a swap
    // there would twist the surface.
    const float expected[8] = {201, 202, 212, 211, 301, 302, 312, 311};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(values[c], expected[c]) << c;
    float row[3];
    // The arguments are j and k, so this is row y = 1 of slice z = 2. The caller's array must have
    // room for the full grid width.
    section.GetRowValues(1, 2, row);
    EXPECT_EQ(std::vector<float>(row, row + 3), (std::vector<float>{210, 211, 212}));
}

namespace {

// Hands the extraction its rows through the cube corners, as a grid without rows of its own does.
class CubeCornerSection : public DicomSection {
public:
    // The qualified call bypasses the section's own row reader. The surface of this class
    // therefore tests the row reader against GetCubeValues.
    void GetRowValues(int j, int k, float* values) override { Tools::Isosurface::IGrid::GetRowValues(j, k, values); }
};

}  // namespace

TEST(DicomSection, RowsAndCubesGiveTheSameSurface)
{
    // The full voxels (one row shorter than a vector block) and a mip-map level.
    for (const Point3D<int> size : {Point3D<int>(47, 40, 30), Point3D<int>(600, 520, 12)}) {
        DicomSection rows;
        CubeCornerSection cubes;
        // The cast is needed because a braced list must have elements of one pointer type for auto
        // to deduce it.
        for (DicomSection* section : {&rows, static_cast<DicomSection*>(&cubes)}) {
            ASSERT_TRUE(section->Allocate(Box3D<float>(0, 0, 0, 100, 90, 30), size));
            for (int z = 0; z < size.z; ++z)
                for (int y = 0; y < size.y; ++y)
                    for (int x = 0; x < size.x; ++x)
                        section->GetVoxels().GetSlice(z).GetRow(y)[x] = short((x * 7 + y * 3) % 800 - 4 * z);
        }
        Tools::TriangleMesh fromRows;
        Tools::TriangleMesh fromCubes;
        ASSERT_TRUE(rows.ExtractIsosurface(350.0f, fromRows, 256, Tools::NullProgressManager::GetInstance()));
        ASSERT_TRUE(cubes.ExtractIsosurface(350.0f, fromCubes, 256, Tools::NullProgressManager::GetInstance()));
        // Guards the comparison below, which two empty meshes would also pass.
        EXPECT_GT(fromRows.GetNumberOfTriangles(), 1000) << size.x;
        EXPECT_TRUE(fromRows == fromCubes) << size.x;
    }
}

TEST(DicomSection, LargeVolumesAreExtractedFromAMipMapLevel)
{
    // Each mip-map level halves all three axes. With limit 256, 600 x 600 x 40 goes down twice,
    // over 300 x 300 x 20 to 150 x 150 x 10. 600 x 600 x 12 stops after one halving at a depth of
    // 6, although 300 is still over the limit: thin volumes keep their slices.
    const struct {
        Point3D<int> size;
        int32_t limit;
        Point3D<int> grid;
        bool full;
    } cases[] = {
        {{256, 40, 12}, 256, {256, 40, 12}, true},
        {{600, 600, 40}, 256, {150, 150, 10}, false},
        {{600, 600, 12}, 256, {300, 300, 6}, false},
        // Too thin to halve: level 0 is the voxels themselves, and no mip-map is made.
        {{600, 600, 5}, 512, {600, 600, 5}, true},
    };
    for (const auto& c : cases) {
        DicomSection section;
        ASSERT_TRUE(section.Allocate(Box3D<float>(0, 0, 0, 100, 100, 100), c.size));
        // The lower half in x is 1000 and the rest 0, so a surface at 500 crosses the volume at
        // every level and the mesh can't be empty.
        for (int z = 0; z < c.size.z; ++z)
            for (int y = 0; y < c.size.y; ++y)
                for (int x = 0; x < c.size.x; ++x)
                    section.GetVoxels().GetSlice(z).GetRow(y)[x] = short(x < c.size.x / 2 ? 1000 : 0);
        Tools::TriangleMesh mesh;
        StepRecorder steps;
        ASSERT_TRUE(section.ExtractIsosurface(500.0f, mesh, c.limit, steps));
        EXPECT_EQ(steps.Saw("Generating mipmap"), !c.full) << c.size.x;
        EXPECT_EQ(section.GetGridSize(), c.grid);
        EXPECT_EQ(section.IsGridUsingFullVoxels(), c.full);
        EXPECT_GT(mesh.GetNumberOfTriangles(), 0);
        // The box stays the same while the grid gets coarser, so the spacing grows: 100 / 149 for
        // a grid of 150, against 100 / 599 for the full 600.
        EXPECT_FLOAT_EQ(section.GetSpacing().x, 100.0f / float(c.grid.x - 1));
    }
}

TEST(DicomSection, BusyWhileAPassChangesIt)
{
    DicomSection section;
    FillSample(section);
    MemoryFile heavy = Opened();
    ASSERT_TRUE(section.WriteHeavy(heavy, nullptr));
    ASSERT_TRUE(heavy.Rewind());
    StepRecorder steps;
    // Set before the read, so that the very first step is sampled too.
    steps.watched = &section;
    ASSERT_TRUE(section.ReadHeavy(heavy, &steps));
    // One entry for each step of a read: allocating, headers, slices and the closing text. The
    // section is still busy at the last one, and the flag drops only before the call returns.
    EXPECT_EQ(steps.busy, (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(section.IsBusyDontRender());
}

TEST(DicomSection, AnUploadIsOneStepWhileBusyAndNoVoxelsMakeNoTexture)
{
    DicomSection section;
    FillSample(section);
    StepRecorder steps;
    steps.watched = &section;
    ASSERT_TRUE(section.AllocateTexture(0, 8192, &steps));
    EXPECT_EQ(steps.texts, (std::vector<std::string>{"", "Done."}));
    // The flag covers the closing text here as well, so a redraw set off by a progress update
    // finds the section busy.
    EXPECT_EQ(steps.busy, (std::vector<bool>{true, true}));
    EXPECT_FALSE(section.IsBusyDontRender());

    DicomSection empty;
    // Without voxels there is nothing to upload, and that is answered with false, unlike Allocate,
    // which accepts an empty size.
    EXPECT_FALSE(empty.AllocateTexture(0, 8192, nullptr));
}
