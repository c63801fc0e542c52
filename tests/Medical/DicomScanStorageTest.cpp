// The DICOM scan in a block store: its numbered section children, its own light and heavy parts, the round trip
// of a loaded series, what the reads make of missing, short or newer parts, and what a save writes.
#include "../Tools/KestrowFixture.h"
#include "DicomSliceFiles.h"
#include "TempFolder.h"

#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkManager3D.h"
#include "Medical/Dicom/DicomFile.h"
#include "Medical/Dicom/DicomScan.h"
#include "Medical/Dicom/DicomSection.h"
#include "Tools/KestrowFileTwoPass.h"
#include "Tools/MD5.h"
#include "Tools/MemoryFile.h"
#include "Tools/WriterLock.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <utility>

using namespace Tessarin;
using KestrowTest::Handle;
using KestrowTest::NoProgress;
using Medical::DicomScan;
using Medical::DicomSection;
using Tools::Box3D;
using Tools::FilePath;
using Tools::Kestrow;
using Tools::MemoryFile;
using Tools::Point3D;

namespace {

// Names two things in the store: the group under the scan's item, and, behind a number and an
// underscore, each section's child in that group, so the first child is "0_" followed by this
// text.
const std::string kSections = DicomScan::kSectionsGroup;

// Counts what reaches the file and refuses to create items once a given number was made.
class RecordingStore : public Kestrow {
public:
    RecordingStore() : Kestrow(KestrowTest::kIdentification) {}

    ErrorCode WriteFileData(Handle handle, Tools::IMemoryFile& source, Tools::ProgressManager* progress) override
    {
        // Noted before the base class runs, so a write that fails is listed as well. Handles stand
        // in the order of the calls, and one written twice appears twice.
        written.push_back(handle);
        return Kestrow::WriteFileData(handle, source, progress);
    }
    ErrorCode CreateEmptyFile(Handle parent, const std::string& label, Handle& handle) override
    {
        // With creations at 1, the first call finds 1, lowers it to 0 and goes through; the second
        // finds 0, lowers it to -1 and is refused. At -1 the limit is off again, so one setting
        // refuses exactly one call and the calls after it reach the base class.
        if (creations >= 0 && creations-- == 0)
            return WriteFailed;
        ++changes;
        return Kestrow::CreateEmptyFile(parent, label, handle);
    }
    ErrorCode CreateGroup(Handle parent, const std::string& label, Handle& handle,
                          Tools::ProgressManager* progress) override
    {
        // Groups count as changes, but creations is not consulted here. The test of a child that
        // cannot be made relies on this: it allows one item and expects the group and the first
        // child to exist.
        ++changes;
        return Kestrow::CreateGroup(parent, label, handle, progress);
    }
    bool DeleteBlock(Handle handle) override
    {
        // Counted whether or not the base class finds anything to delete, so a count of 0 means
        // that no deletion was even tried.
        ++changes;
        return Kestrow::DeleteBlock(handle);
    }

    std::vector<Handle> written;
    int changes = 0;
    // Items still allowed to be made; -1 for no limit.
    int creations = -1;
};

// A store file of its own with the recording store connected to it, and one item for the scan.
class StorageStore {
public:
    StorageStore()
    {
        // The fixture's own store lets go of the file before the recording store connects to it,
        // so that a single store works on the file during a test.
        m_file.store.Disconnect();
        EXPECT_TRUE(store.Connect(&m_file.file, NoProgress()));
        scanItem = Add("scan", "");
        // Adding the scan's item went through the recording store too. Both records start over
        // here, so that a test finds only what its own saves and loads caused.
        store.written.clear();
        store.changes = 0;
    }

    Handle Add(const std::string& label, const std::string& bytes, Handle parent = 0)
    {
        MemoryFile content;
        KestrowTest::Fill(content, bytes);
        Handle handle = 0;
        EXPECT_EQ(store.WriteNewFileData(parent, label, content, handle, NoProgress()), Kestrow::Success);
        return handle;
    }

    // A failed read comes back as a text of its own, because an empty string is also what an item
    // without bytes gives, such as the scan's item before its first save.
    std::string Read(Handle handle)
    {
        MemoryFile content;
        return store.ReadFileData(handle, content, NoProgress()) == Kestrow::Success ? KestrowTest::Bytes(content)
                                                                                      : "<error>";
    }

    // The write goes through the recording store and so shows up in its list of written handles.
    // The assertion ends only this helper: after a failure the calling test goes on, with the
    // failure recorded.
    void Rewrite(Handle handle, const std::string& bytes)
    {
        MemoryFile content;
        KestrowTest::Fill(content, bytes);
        ASSERT_EQ(store.WriteFileData(handle, content, NoProgress()), Kestrow::Success);
    }

    // Answers 0 when the scan's item has no such group, which is the case before the first save
    // and after a test has deleted it.
    Handle Group()
    {
        const Kestrow::HandleSet found = store.Find(kSections, scanItem, false, true);
        return found.empty() ? 0 : *found.begin();
    }

    std::vector<std::string> ChildLabels(Handle parent) { return KestrowTest::ChildLabels(store, parent); }

    bool Exists(Handle handle)
    {
        // Being listed is not enough: an item can still be in the store's table while its block is
        // marked free, and such an item counts as gone.
        const auto found = store.GetItems().find(handle);
        return found != store.GetItems().end() && !found->second->IsFree();
    }

private:
    // Declared before the store that is connected to it. Members are destroyed in reverse order,
    // so the recording store goes first and its file is still there while it does.
    KestrowTest::StoreFile m_file;

public:
    RecordingStore store;
    Handle scanItem = 0;
};

// Every step text of one level, with the level below recorded apart; cancels at the text named.
class StorageSteps : public Tools::ProgressManager {
public:
    // Builds a chain of levels: a depth of 2 gives this level and one below it. The last level has
    // nothing below and hands out the null manager instead, so steps reported deeper than the
    // chain are dropped.
    explicit StorageSteps(int depth = 2) : ProgressManager(4, false, 1000)
    {
        if (depth > 1)
            m_below = std::make_unique<StorageSteps>(depth - 1);
    }
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    bool SetStatusText(const char* format, ...) override
    {
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        // The text is formatted before it is stored, so tests compare finished texts such as
        // "Section 2 of 3". Anything past 255 characters is cut off.
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        texts.emplace_back(text);
        // The flag stays set, so every later text on this level is answered with false as well. An
        // empty cancelAt cancels nothing, and the levels above and below keep flags of their own.
        if (!cancelAt.empty() && texts.back() == cancelAt)
            cancelled = true;
        return !cancelled;
    }
    Tools::ProgressManager* GetSubProgressManager() override
    {
        // The same object is handed out on each call, so the texts of one operation after another
        // gather in one list. That is why the tests look at the tail of the list and not at all of
        // it.
        return m_below ? static_cast<Tools::ProgressManager*>(m_below.get())
                       : &Tools::NullProgressManager::GetInstance();
    }
    // Only for a level that was made with a depth above 1; the last level of the chain has no
    // object to refer to.
    StorageSteps& Below() { return *m_below; }

    std::vector<std::string> texts;
    std::string cancelAt;
    bool cancelled = false;

private:
    std::unique_ptr<StorageSteps> m_below;
};

constexpr int kStoredColumns = 3;
constexpr int kStoredRows = 2;

// The four bytes lie in the order of the machine's memory, just as memcpy finds them.
std::string Int32(int32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Builds expected bytes by running an object's own writer over an empty memory file. Comparing
// them with an item's bytes checks what is stored and in which order, not the format of the single
// pieces.
std::string Written(const std::function<bool(MemoryFile&)>& write)
{
    MemoryFile file;
    EXPECT_TRUE(file.OpenForReadWrite("expected"));
    EXPECT_TRUE(write(file));
    return KestrowTest::Bytes(file);
}

std::string HeaderBytes(const DicomSection& section)
{
    // Two headers are compared through the bytes they write, so a difference in anything that is
    // written shows up without listing the fields.
    Medical::DicomFile header = section.GetHeader();
    return Written([&](MemoryFile& file) { return header.Write(file); });
}

std::string Digest(DicomScan& scan)
{
    Tools::MD5 digest;
    if (!scan.ComputeMD5(digest, Tools::NullProgressManager::GetInstance()))
        return "<no digest>";
    return digest.ToString();
}

std::vector<std::string> Tail(const std::vector<std::string>& texts, size_t count)
{
    // The smaller of the two numbers keeps the start inside the list: asking for the last 4 of 3
    // texts gives all 3 instead of stepping before the beginning.
    return std::vector<std::string>(texts.end() - std::ptrdiff_t(std::min(count, texts.size())), texts.end());
}

int32_t AddLandmark(DicomScan& scan, const Point3D<float>& at)
{
    Corlune::Landmark3D landmark;
    landmark.AssignRay(Tools::Ray3D<float>(at, {0, 0, 1}));
    // The number handed back is the landmark's key. The tests use it to find the same landmark in
    // a scan that was loaded from the store.
    return scan.GetLandmarkManager()->AddLandmark(landmark);
}

// The texels of a section's one brick, slice by slice, as its level 0 holds them; and the voxels they come from.
std::vector<short> Texels(DicomSection& section)
{
    std::vector<short> texels;
    GL::LargeTexture3D::Table& table = section.GetTexture()->GetTable();
    // A table of any other shape than one brick gives an empty list, which cannot equal the voxels
    // of a filled section, so the comparison fails instead of reading a part of the texture.
    if (table.GetWidth() != 1 || table.GetHeight() != 1 || table.GetDepth() != 1)
        return texels;
    table[0][0][0].texture->WithLevels([&](const Tools::MipMap3D& map) {
        // A level can be wider than the data in it. Rows are stepped by size but only data.x
        // texels are taken: with 4 texels a row of which 3 hold data, row 1 is read from texel 4
        // to texel 6.
        const Point3D<int> size = map.GetSize(0), data = map.GetDataSize(0);
        for (int z = 0; z < data.z; ++z) {
            const auto* slice = reinterpret_cast<const short*>(map.GetLevelBuffer(0)->GetRow(z).GetData());
            for (int y = 0; y < data.y; ++y)
                texels.insert(texels.end(), slice + y * size.x, slice + y * size.x + data.x);
        }
    });
    return texels;
}

std::vector<short> Voxels(DicomSection& section)
{
    std::vector<short> voxels;
    // Walks slices, then rows, then columns, the same order in which the texels are gathered, so
    // the two lists can be compared directly.
    const Tools::Array3DLarge<short>& volume = section.GetVoxels();
    for (int z = 0; z < volume.GetDepth(); ++z)
        for (int y = 0; y < volume.GetHeight(); ++y)
            for (int x = 0; x < volume.GetWidth(); ++x)
                voxels.push_back(volume.GetSlice(z)[y][x]);
    return voxels;
}

// Sections that count the fills of their textures and fail the one numbered failAt (counted over the scan).
class TextureCountingSection : public DicomSection {
public:
    TextureCountingSection(std::vector<std::pair<short, short>>& fills, int failAt) : m_fills(fills), m_failAt(failAt)
    {
    }
    bool AllocateTexture(short low, short high, Tools::ProgressManager* progress) override
    {
        // Noted before the check, so a failing fill is counted too: with failAt at 2 the list ends
        // with two entries if nothing is tried after the failure. The list is never empty at the
        // check, so a failAt of 0 fails nothing.
        m_fills.emplace_back(low, high);
        if (int(m_fills.size()) == m_failAt)
            return false;
        return DicomSection::AllocateTexture(low, high, progress);
    }

private:
    // Refers to the list in the scan, so that fills are counted over all of its sections. That
    // list belongs to the derived scan and is destroyed before the base class part, so a section's
    // destructor must not touch it.
    std::vector<std::pair<short, short>>& m_fills;
    int m_failAt;
};

class TextureCountingScan : public DicomScan {
public:
    explicit TextureCountingScan(int failAt = 0) : m_failAt(failAt) {}
    DicomSection* CreateSection() override { return new TextureCountingSection(fills, m_failAt); }

    std::vector<std::pair<short, short>> fills;

private:
    int m_failAt;
};

class DicomScanStorageTest : public ::testing::Test {
protected:
    // Runs of slices at the locations, each slice's voxels distinct from every other slice's.
    void LoadLocations(DicomScan& scan, const std::vector<double>& locations)
    {
        std::vector<FilePath> files;
        for (double location : locations) {
            // The count runs on through the whole test, so a second load gets other file names and
            // other voxels. After a first scan of six slices the next scan's slices are 7 to 12,
            // which the tests that need different voxels build on.
            const int instance = ++m_count;
            std::vector<int> pixels;
            for (int i = 0; i < kStoredColumns * kStoredRows; ++i)
                pixels.push_back(instance * 50 + i - 300);
            const std::string name = "t" + std::to_string(instance) + ".dcm";
            m_folder.Write(name, LumivaneTest::MakeSlice(
                                     LumivaneTest::CtTags(kStoredColumns, kStoredRows, location, instance),
                                     LumivaneTest::Words(pixels)));
            files.emplace_back(m_folder.File(name));
        }
        StorageSteps progress(1);
        ASSERT_TRUE(scan.Load(nullptr, DicomScan::Patient(), DicomScan::Study(), DicomScan::Series(), files,
                              progress));
    }

    // Three sections of 2, 3 and 1 slices.
    void LoadThree(DicomScan& scan) { LoadLocations(scan, {0, 1, 10, 11, 12, 20}); }

    // Three sections saved into the scan's item.
    void StoreThree(DicomScan& scan)
    {
        LoadThree(scan);
        // The item has to be set before the save, since a scan without one is refused by
        // AssignHandles.
        scan.SetID(m_store.scanItem);
        ASSERT_TRUE(SaveAll(scan, m_store.store));
    }

    bool LoadBoth(DicomScan& loaded)
    {
        loaded.SetID(m_store.scanItem);
        // The light read comes first because it makes the sections, and the heavy read then fills
        // them with voxels. If the light read fails, the heavy one is not tried.
        return loaded.LoadLight(m_store.store, NoProgress()) && loaded.LoadHeavy(m_store.store, NoProgress());
    }

    static bool SaveAll(DicomScan& scan, Kestrow& store, Tools::ProgressManager* progress = NoProgress())
    {
        // The handles come first: the two writes need an item for each section to go into. Each
        // step runs only if the one before it succeeded, so a store that refuses a child ends the
        // save before any part is written.
        return scan.AssignHandles(store) && scan.SaveLight(store, progress) && scan.SaveHeavy(store, progress);
    }

    std::vector<Handle> SectionIDs(DicomScan& scan)
    {
        std::vector<Handle> handles;
        // An entry without a section gives 0, as does a section without an item, so the list keeps
        // one place for each entry of the scan.
        for (int32_t i = 0; i < scan.GetNumberOfSections(); ++i)
            handles.push_back(scan.GetSection(i) ? scan.GetSection(i)->GetID() : 0);
        return handles;
    }

    static void RemoveLastSection(DicomScan& scan)
    {
        // The list holds plain pointers, so the section is deleted by hand before its entry goes.
        // Both happen under the writer lock, so no reader that takes the list's lock meets a
        // deleted section.
        Tools::WriterLock lock(&scan.GetSectionList(), "test");
        delete scan.GetSectionList().back();
        scan.GetSectionList().pop_back();
    }

    LumivaneTest::TempFolder m_folder;
    int m_count = 0;
    StorageStore m_store;
};

}  // namespace

TEST_F(DicomScanStorageTest, SectionsAreNumberedChildrenOfOneGroupAndARemovedSectionsChildGoes)
{
    DicomScan scan;
    StoreThree(scan);

    const std::vector<std::string> labels = m_store.ChildLabels(m_store.scanItem);
    // Compared as sets, since the order in which the two children were made does not matter here.
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()),
              (std::set<std::string>{"_HEAVY_TESSARIN", kSections}));
    const Handle group = m_store.Group();
    ASSERT_NE(group, 0u);
    EXPECT_EQ(m_store.ChildLabels(group),
              (std::vector<std::string>{"0_" + kSections, "1_" + kSections, "2_" + kSections}));
    const std::vector<Handle> handles = SectionIDs(scan);
    const Kestrow::HandleSet children = m_store.store.GetChildren(group);
    // In a fresh store the children are made one after another, so the order of their handles is
    // also the order of the sections. A later test breaks this agreement on purpose.
    EXPECT_EQ(handles, (std::vector<Handle>(children.begin(), children.end())));
    for (Handle child : handles)
        EXPECT_EQ(m_store.ChildLabels(child), std::vector<std::string>{"_HEAVY_TESSARIN"});

    RemoveLastSection(scan);
    // The second save has to reuse the first two children and take away only the third, so the
    // remaining sections keep the handles they had and the third handle no longer stands for an
    // item.
    ASSERT_TRUE(SaveAll(scan, m_store.store));
    EXPECT_EQ(m_store.ChildLabels(group), (std::vector<std::string>{"0_" + kSections, "1_" + kSections}));
    EXPECT_FALSE(m_store.Exists(handles[2]));
    EXPECT_EQ(SectionIDs(scan), (std::vector<Handle>{handles[0], handles[1]}));
}

TEST_F(DicomScanStorageTest, AChildThatCannotBeMadeLeavesItsSectionAndTheLaterOnesWithoutAnItem)
{
    DicomScan scan;
    LoadThree(scan);
    scan.SetID(m_store.scanItem);
    // The first child is made, the second fails.
    m_store.store.creations = 1;
    // The store refuses a single call and would accept the next one. That the third section has no
    // item either therefore shows that assigning stops at the first failure instead of skipping
    // over it.
    EXPECT_FALSE(scan.AssignHandles(m_store.store));
    const std::vector<Handle> handles = SectionIDs(scan);
    EXPECT_NE(handles[0], 0u);
    EXPECT_EQ(handles[1], 0u);
    EXPECT_EQ(handles[2], 0u);
    EXPECT_EQ(m_store.ChildLabels(m_store.Group()), std::vector<std::string>{"0_" + kSections});

    // A scan that was given no item of its own has no place to put the group, so assigning fails
    // at once.
    DicomScan unstored;
    EXPECT_FALSE(unstored.AssignHandles(m_store.store));
}

TEST_F(DicomScanStorageTest, TheScansOwnPartsHoldVersionTypeOrientationAndLandmarks)
{
    DicomScan scan;
    LoadThree(scan);
    scan.SetType(5);
    AddLandmark(scan, {1, 2, 3});
    scan.SetID(m_store.scanItem);
    ASSERT_TRUE(SaveAll(scan, m_store.store));

    const Medical::AnatomicalOrientation orientation = scan.GetAnatomicalOrientation();
    const std::string orientationBytes = Written([&](MemoryFile& file) { return orientation.Write(file); });
    // Pins the length on which the test of a short light part depends: its cut after 12 bytes has
    // to fall inside the orientation.
    ASSERT_EQ(orientationBytes.size(), 28u);
    const std::string landmarkBytes =
        Written([&](MemoryFile& file) { return scan.GetLandmarkManager()->Write(file, true); });
    const std::string light = m_store.Read(m_store.scanItem);
    // The version fills bytes 0 to 3, the type bytes 4 to 7, the orientation bytes 8 to 35, and
    // the landmarks follow from byte 36.
    EXPECT_EQ(light, Int32(256) + Int32(5) + orientationBytes + landmarkBytes);
    const Kestrow::HandleSet heavy = m_store.store.Find("_HEAVY_TESSARIN", m_store.scanItem, false, true);
    ASSERT_EQ(heavy.size(), 1u);
    // The scan's own heavy part is a bare version number; the voxels lie in the heavy parts below
    // the sections' items.
    EXPECT_EQ(m_store.Read(*heavy.begin()), Int32(256));

    // A newer version of either part is refused before anything changes.
    DicomScan target;
    // One section of three slices, while the store holds three sections, so any change the refused
    // read made to the list would show in its length.
    LoadLocations(target, {0, 1, 2});
    target.SetID(m_store.scanItem);
    const DicomSection* kept = target.GetSection(0);
    // Only the first four bytes differ from what was saved, 257 instead of 256, so the refusal can
    // come from nothing but the version.
    m_store.Rewrite(m_store.scanItem, Int32(257) + light.substr(4));
    EXPECT_FALSE(target.LoadLight(m_store.store, NoProgress()));
    EXPECT_EQ(target.GetNumberOfSections(), 1);
    EXPECT_EQ(target.GetSection(0), kept);
    EXPECT_EQ(target.GetType(), 0);
    EXPECT_EQ(target.GetSection(0)->GetID(), 0u);
    EXPECT_FALSE(target.IsBusy());

    m_store.Rewrite(*heavy.begin(), Int32(257));
    EXPECT_FALSE(target.LoadHeavy(m_store.store, NoProgress()));
    EXPECT_EQ(target.GetSection(0)->GetID(), 0u);
    EXPECT_FALSE(target.IsBusy());
}

TEST_F(DicomScanStorageTest, ASavedScanLoadsBackWhole)
{
    DicomScan scan;
    LoadThree(scan);
    scan.SetType(3);
    const int32_t landmark = AddLandmark(scan, {-9, -19, 4});
    scan.SetID(m_store.scanItem);
    ASSERT_TRUE(SaveAll(scan, m_store.store));
    EXPECT_FALSE(scan.IsDirty());

    DicomScan loaded;
    loaded.SetID(m_store.scanItem);
    StorageSteps light;
    ASSERT_TRUE(loaded.LoadLight(m_store.store, &light));
    // After the texts of the item's own read.
    EXPECT_EQ(Tail(light.Below().texts, 4),
              (std::vector<std::string>{"Section 1 of 3", "Section 2 of 3", "Section 3 of 3", "Done."}));
    // Between the two reads the scan knows its sections but holds no voxels, and it has to say so.
    EXPECT_FALSE(loaded.IsHeavyLoaded());
    StorageSteps heavy;
    ASSERT_TRUE(loaded.LoadHeavy(m_store.store, &heavy));
    EXPECT_EQ(Tail(heavy.Below().texts, 5), (std::vector<std::string>{"Section 1 of 3", "Section 2 of 3", "Section 3 of 3",
                                                              "Allocating textures", "Done."}));

    ASSERT_EQ(loaded.GetNumberOfSections(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Box3D<float> want, got;
        ASSERT_TRUE(scan.GetSectionBounds(i, want));
        ASSERT_TRUE(loaded.GetSectionBounds(i, got));
        EXPECT_EQ(got.GetPosition(), want.GetPosition());
        EXPECT_EQ(got.GetSize(), want.GetSize());
        EXPECT_EQ(HeaderBytes(*loaded.GetSection(i)), HeaderBytes(*scan.GetSection(i)));
        // The loaded sections point at the items they were read from, so that a later save writes
        // to the same places instead of making new children.
        EXPECT_EQ(loaded.GetSection(i)->GetID(), scan.GetSection(i)->GetID());
    }
    EXPECT_EQ(loaded.GetType(), 3);
    const Medical::AnatomicalOrientation a = scan.GetAnatomicalOrientation(), b = loaded.GetAnatomicalOrientation();
    EXPECT_EQ((std::vector<int>{b.GetPositiveX(), b.GetNegativeX(), b.GetPositiveY(), b.GetNegativeY(),
                                b.GetPositiveZ(), b.GetNegativeZ()}),
              (std::vector<int>{a.GetPositiveX(), a.GetNegativeX(), a.GetPositiveY(), a.GetNegativeY(),
                                a.GetPositiveZ(), a.GetNegativeZ()}));
    ASSERT_EQ(loaded.GetLandmarkManager()->GetNumberOfLandmarks(), 1u);
    ASSERT_NE(loaded.GetLandmarkManager()->GetLandmark3D(landmark), nullptr);
    EXPECT_EQ(loaded.GetLandmarkManager()->GetLandmark3D(landmark)->origin, Point3D<float>(-9, -19, 4));
    EXPECT_FLOAT_EQ(loaded.GetLandmarkManager()->GetLandmarkSize(), scan.GetLandmarkManager()->GetLandmarkSize());
    EXPECT_EQ(Digest(loaded), Digest(scan));
    EXPECT_TRUE(loaded.IsHeavyLoaded());
    EXPECT_FALSE(loaded.IsDirty());
    EXPECT_FALSE(loaded.IsBusy());
    // The textures' bricks are filled in memory on the loading thread; nothing reached GL.
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        DicomSection& section = *loaded.GetSection(i);
        EXPECT_TRUE(section.IsTextureAllocated());
        EXPECT_TRUE(section.GetTexture()->HasData());
        EXPECT_EQ(section.GetTextureSize(), section.GetSize());
        EXPECT_FALSE(section.GetTexture()->IsUploaded());
    }
}

TEST_F(DicomScanStorageTest, TheLightReadKeepsSectionsOfTheSameCountAndDropsThemWithoutTheGroup)
{
    DicomScan scan;
    StoreThree(scan);

    // Three other sections, elsewhere: the objects stay and take the stored boxes.
    DicomScan target;
    LoadLocations(target, {100, 101, 110, 111, 112, 120});
    ASSERT_EQ(target.GetNumberOfSections(), 3);
    const std::vector<const DicomSection*> objects = {target.GetSection(0), target.GetSection(1),
                                                      target.GetSection(2)};
    target.SetID(m_store.scanItem);
    ASSERT_TRUE(target.LoadLight(m_store.store, NoProgress()));
    for (int32_t i = 0; i < 3; ++i) {
        // The same objects are still in the list. Code that holds a pointer to a section keeps a
        // valid one across a light read as long as the number of sections does not change.
        EXPECT_EQ(target.GetSection(i), objects[size_t(i)]);
        Box3D<float> want, got;
        scan.GetSectionBounds(i, want);
        target.GetSectionBounds(i, got);
        EXPECT_EQ(got.GetPosition(), want.GetPosition());
    }

    // Without the group there are no children to make sections from. The scan's own part is still
    // complete, so the read succeeds, takes the type and leaves an empty list.
    ASSERT_TRUE(m_store.store.DeleteBlock(m_store.Group()));
    ASSERT_TRUE(target.LoadLight(m_store.store, NoProgress()));
    EXPECT_EQ(target.GetNumberOfSections(), 0);
    EXPECT_EQ(target.GetType(), scan.GetType());
}

TEST_F(DicomScanStorageTest, AShortLightPartStillMakesTheSectionsButReadsNone)
{
    DicomScan scan;
    StoreThree(scan);
    const std::vector<Handle> handles = SectionIDs(scan);
    // The version and the type, then the orientation cut short.
    m_store.Rewrite(m_store.scanItem, m_store.Read(m_store.scanItem).substr(0, 12));

    DicomScan loaded;
    loaded.SetID(m_store.scanItem);
    EXPECT_FALSE(loaded.LoadLight(m_store.store, NoProgress()));
    ASSERT_EQ(loaded.GetNumberOfSections(), 3);
    EXPECT_EQ(SectionIDs(loaded), handles);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(loaded.GetSectionDepth(i), 0) << i;
    EXPECT_FALSE(loaded.IsBusy());
}

TEST_F(DicomScanStorageTest, TheHeavyReadLeavesSectionsBeyondTheChildrenWithoutAnItem)
{
    DicomScan scan;
    StoreThree(scan);

    DicomScan loaded;
    loaded.SetID(m_store.scanItem);
    ASSERT_TRUE(loaded.LoadLight(m_store.store, NoProgress()));
    // The child disappears between the two reads, so the scan has three sections while the store
    // has two children. The heavy read answers false but still fills the two sections that have
    // one.
    ASSERT_TRUE(m_store.store.DeleteBlock(SectionIDs(loaded)[2]));
    EXPECT_FALSE(loaded.LoadHeavy(m_store.store, NoProgress()));
    EXPECT_EQ(loaded.GetSection(2)->GetID(), 0u);
    EXPECT_FALSE(loaded.GetSection(2)->IsHeavyLoaded());
    EXPECT_TRUE(loaded.GetSection(0)->IsHeavyLoaded());
    // The last voxel of the section: slice 2 of 0 to 2, row 1 of 0 to 1, column 2 of 0 to 2. If it
    // is right, the section was read to its end despite the failure of the whole.
    EXPECT_EQ(loaded.GetSection(1)->GetVoxels().GetSlice(2).GetRow(1)[2],
              scan.GetSection(1)->GetVoxels().GetSlice(2).GetRow(1)[2]);
}

TEST_F(DicomScanStorageTest, AMovedLandmarkAloneMakesTheScansOwnPartWorthWriting)
{
    DicomScan scan;
    LoadThree(scan);
    const int32_t landmark = AddLandmark(scan, {0, 0, 0});
    scan.SetID(m_store.scanItem);
    ASSERT_TRUE(SaveAll(scan, m_store.store));

    // Nothing changed: nothing is written, made or deleted.
    m_store.store.written.clear();
    m_store.store.changes = 0;
    EXPECT_FALSE(scan.IsLightDirty());
    EXPECT_FALSE(scan.NeedsLightWrite());
    ASSERT_TRUE(SaveAll(scan, m_store.store));
    EXPECT_EQ(m_store.store.written, std::vector<Handle>{});
    EXPECT_EQ(m_store.store.changes, 0);

    ASSERT_TRUE(scan.GetLandmarkManager()->SetPosition3D(landmark, {4, 5, 6}));
    EXPECT_TRUE(scan.IsLightDirty());
    EXPECT_TRUE(scan.NeedsLightWrite());
    // The qualified call goes past the scan's override to the base class's own flag, which is
    // unset. The scan counts as changed only because the override also asks the landmarks.
    EXPECT_FALSE(scan.Tools::IKestrowTwoPass::IsLightDirty());
    EXPECT_FALSE(scan.IsHeavyDirty());
    ASSERT_TRUE(scan.SaveLight(m_store.store, NoProgress()));
    // One write, to the scan's own item; neither the heavy part nor the items of the sections are
    // touched for a landmark.
    EXPECT_EQ(m_store.store.written, std::vector<Handle>{m_store.scanItem});
    EXPECT_FALSE(scan.NeedsLightWrite());

    DicomScan loaded;
    loaded.SetID(m_store.scanItem);
    ASSERT_TRUE(loaded.LoadLight(m_store.store, NoProgress()));
    EXPECT_EQ(loaded.GetLandmarkManager()->GetLandmark3D(landmark)->origin, Point3D<float>(4, 5, 6));
}

TEST_F(DicomScanStorageTest, ASaveAfterACancelledLightReadKeepsTheSectionsNotRead)
{
    DicomScan scan;
    StoreThree(scan);
    const std::vector<Handle> handles = SectionIDs(scan);

    DicomScan cut;
    cut.SetID(m_store.scanItem);
    StorageSteps cancelling;
    // The texts that name the sections come on the level below the one passed in, so the cancel
    // has to be set there. It answers the second section's text, when only the first section
    // exists.
    cancelling.Below().cancelAt = "Section 2 of 3";
    EXPECT_FALSE(cut.LoadLight(m_store.store, &cancelling));
    ASSERT_EQ(cut.GetNumberOfSections(), 3);
    EXPECT_NE(cut.GetSection(0), nullptr);
    // The list already has its full length, with empty entries for the sections that were not
    // reached. Code that walks the list has to expect such entries.
    EXPECT_EQ(cut.GetSection(1), nullptr);
    EXPECT_EQ(cut.GetSection(2), nullptr);
    EXPECT_FALSE(cut.IsBusy());

    // Forces the scan's own part to be written although nothing changed. The save must then treat
    // the two empty entries as sections not read, not as removed ones, and leave their children
    // alone.
    cut.SetLightDirty();
    ASSERT_TRUE(SaveAll(cut, m_store.store));
    for (Handle handle : handles)
        EXPECT_TRUE(m_store.Exists(handle)) << handle;

    DicomScan loaded;
    ASSERT_TRUE(LoadBoth(loaded));
    EXPECT_EQ(SectionIDs(loaded), handles);
    EXPECT_EQ(Digest(loaded), Digest(scan));
}

TEST_F(DicomScanStorageTest, SectionsLoadInTheOrderOfTheirChildrensNumbersWhateverTheirHandles)
{
    DicomScan scan;
    LoadLocations(scan, {0, 1, 10, 11, 12});
    scan.SetID(m_store.scanItem);
    ASSERT_TRUE(SaveAll(scan, m_store.store));

    // The first child made again after the second, as a child placed in a reused block can be: the store now
    // lists it last.
    const Handle first = scan.GetSection(0)->GetID();
    const Kestrow::HandleSet heavy = m_store.store.Find("_HEAVY_TESSARIN", first, false, true);
    ASSERT_EQ(heavy.size(), 1u);
    const std::string lightBytes = m_store.Read(first), heavyBytes = m_store.Read(*heavy.begin());
    ASSERT_TRUE(m_store.store.DeleteBlock(first));
    const Handle remade = m_store.Add("0_" + kSections, lightBytes, m_store.Group());
    m_store.Add("_HEAVY_TESSARIN", heavyBytes, remade);
    // Checks the setup: were the remade handle the lower one, sorting by handle would give the
    // expected order as well and the test would show nothing.
    ASSERT_GT(remade, scan.GetSection(1)->GetID());

    DicomScan loaded;
    ASSERT_TRUE(LoadBoth(loaded));
    EXPECT_EQ(SectionIDs(loaded), (std::vector<Handle>{remade, scan.GetSection(1)->GetID()}));
    EXPECT_EQ(loaded.GetSectionDepth(0), 2);
    EXPECT_EQ(Digest(loaded), Digest(scan));
}

TEST_F(DicomScanStorageTest, TheHeavyReadFillsTheTexturesOfTheSectionsItReadAndFailsWithTheFirstFillThatFails)
{
    DicomScan scan;
    StoreThree(scan);
    const std::pair<short, short> range(0, 8192);

    // A second load into the same sections reads new voxels, so their textures are filled again.
    TextureCountingScan loaded;
    ASSERT_TRUE(LoadBoth(loaded));
    // One fill for each section, each with the range from 0 to 8192.
    EXPECT_EQ(loaded.fills, (std::vector<std::pair<short, short>>(3, range)));
    ASSERT_TRUE(LoadBoth(loaded));
    EXPECT_EQ(loaded.fills.size(), 6u);

    // The second section's fill fails: the third is not filled, the read answers false and ends its lock.
    TextureCountingScan failing(2);
    failing.SetID(m_store.scanItem);
    ASSERT_TRUE(failing.LoadLight(m_store.store, NoProgress()));
    EXPECT_FALSE(failing.LoadHeavy(m_store.store, NoProgress()));
    EXPECT_EQ(failing.fills.size(), 2u);
    EXPECT_TRUE(failing.GetSection(0)->IsTextureAllocated());
    EXPECT_FALSE(failing.GetSection(2)->IsTextureAllocated());
    // The textures are filled after the voxels of all three sections were read, so the failing
    // second fill costs no voxels, not even those of the third section.
    EXPECT_EQ(Digest(failing), Digest(scan)) << "the voxels were all read";
    EXPECT_FALSE(failing.IsBusy());
    failing.FreeMemory();
    EXPECT_EQ(failing.GetNumberOfSections(), 0);

    // Other voxels of the same shapes read into the same sections: the bricks are filled again where they lie.
    DicomScan other;
    LoadThree(other);
    other.SetID(m_store.scanItem);
    ASSERT_TRUE(SaveAll(other, m_store.store));
    auto brickOf = [&](int32_t i) { return loaded.GetSection(i)->GetTexture()->GetTable()[0][0][0].texture.get(); };
    // The address is kept to see after the next read that the same brick object was filled again
    // and not replaced by a new one.
    GL::Texture3D* brick = brickOf(1);
    ASSERT_TRUE(LoadBoth(loaded));
    EXPECT_EQ(Digest(loaded), Digest(other));
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Texels(*loaded.GetSection(i)), Voxels(*loaded.GetSection(i)));
        EXPECT_NE(Texels(*loaded.GetSection(i)), Voxels(*scan.GetSection(i)));
    }
    EXPECT_EQ(brickOf(1), brick);
    EXPECT_EQ(brickOf(1)->GetMipMap().GetNumberOfLevels(), 0) << "the brick is made from the voxels, not copied";

    // A refill that fails at the second section leaves the third, which still held the old voxels' texture,
    // without one.
    TextureCountingScan refilling(5);
    // The first load makes fills 1 to 3 and the second starts with fill 4, so the fifth fill, the
    // one that fails, is that of the second section in the second load.
    ASSERT_TRUE(LoadBoth(refilling));
    DicomScan third;
    LoadThree(third);
    third.SetID(m_store.scanItem);
    ASSERT_TRUE(SaveAll(third, m_store.store));
    EXPECT_FALSE(LoadBoth(refilling));
    EXPECT_EQ(refilling.fills.size(), 5u);
    EXPECT_EQ(Texels(*refilling.GetSection(0)), Voxels(*refilling.GetSection(0)));
    EXPECT_FALSE(refilling.GetSection(2)->IsTextureAllocated());
    EXPECT_EQ(Digest(refilling), Digest(third));
}

TEST_F(DicomScanStorageTest, AHeavySaveCancelledInsideASectionKeepsThatSectionsStoredVoxels)
{
    DicomScan scan;
    StoreThree(scan);
    // Taken before the voxel is changed, so it stands for what the store holds and has to go on
    // holding.
    const std::string stored = Digest(scan);
    // One voxel is made different and the section marked as changed, so a save that went through
    // would alter the stored digest.
    scan.GetSection(1)->GetVoxels().GetSlice(0).GetRow(0)[0] += 1;
    scan.GetSection(1)->SetHeavyDirty();

    // The scan's steps, the section's, its own part's, the write's: the cancel comes with the section's slices.
    StorageSteps cancelling(5);
    StorageSteps& write = cancelling.Below().Below().Below().Below();
    write.cancelAt = "Writing slices.";
    EXPECT_FALSE(scan.SaveHeavy(m_store.store, &cancelling));
    // Shows that the cancel came at the slices and that the save did not fail earlier for some
    // other reason.
    EXPECT_TRUE(write.cancelled);

    DicomScan loaded;
    ASSERT_TRUE(LoadBoth(loaded));
    EXPECT_EQ(Digest(loaded), stored);
}
