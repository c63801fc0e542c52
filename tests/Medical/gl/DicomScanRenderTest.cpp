// A DICOM scan's two render passes in a pbuffer: the order and the saved state in which its sections draw, the
// landmarks before or after them, a busy scan drawing nothing, pixels of two sections, and a render thread beside
// a loading worker or a heavy read.
#include "../../Corlune/gl/InsightDrawing.h"
#include "../../Tools/KestrowFixture.h"
#include "../DicomSliceFiles.h"
#include "../HoldGate.h"
#include "FixedSliceAvatar.h"
#include "TempFolder.h"

#include "Corlune/Landmark/LandmarkManager3D.h"
#include "Medical/Dicom/DicomScan.h"
#include "Tools/ProgressManager.h"
#include "Tools/WriterLock.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarin;
using Medical::DicomScan;
using Medical::DicomSection;
using Tools::Box3D;
using Tools::Point3D;

namespace {

// What one draw call saw of the GL state.
struct ScanDraw {
    std::string what;
    GLint savedStates = 0;
    bool blend = false;
    bool lighting = false;

    bool operator==(const ScanDraw&) const = default;
};

ScanDraw SeenByScanDraw(const std::string& what)
{
    ScanDraw draw{what};
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &draw.savedStates);
    draw.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    draw.lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    return draw;
}

class DrawnScan;

// Notes each draw in its scan's log, then draws as any section; a volume draw turns blending on, so that a later
// section shows whether it shares the saved state.
class DrawnSection : public DicomSection {
public:
    DrawnSection(DrawnScan& scan, int index) : m_scan(scan), m_index(index) {}
    bool RenderVolume(const VolumeRenderParams& params) override;
    bool RenderSlice(const SliceRenderParams& params) override;

private:
    DrawnScan& m_scan;
    int m_index;
};

// Notes its draws and the plane it was given instead of drawing.
class DrawnLandmarks : public Corlune::LandmarkManager3D {
public:
    explicit DrawnLandmarks(DrawnScan& scan) : m_scan(scan) {}
    ~DrawnLandmarks() override { Stop(); }
    void Render3D(Corlune::RenderingCompanion*, const std::vector<Workflow::SelectionRequest>&, int option) override;
    void RenderSlice(Corlune::RenderingCompanion*, const Tools::Ray3D<float>& plane, float distance,
                     const std::vector<Workflow::SelectionRequest>&, int option) override;

private:
    DrawnScan& m_scan;
};

class DrawnScan : public DicomScan {
public:
    DicomSection* CreateSection() override { return new DrawnSection(*this, created++); }
    std::unique_ptr<Corlune::LandmarkManager3D> CreateLandmarkManager() override
    {
        return std::make_unique<DrawnLandmarks>(*this);
    }

    // A section of the box with size voxels, appended as a loader appends it; null for an empty entry.
    DicomSection* Add(const Box3D<float>& box, const Point3D<int>& size, bool empty = false)
    {
        DicomSection* section = nullptr;
        if (!empty) {
            section = CreateSection();
            EXPECT_TRUE(section->Allocate(box, size));
        }
        Tools::WriterLock lock(&GetSectionList(), "test");
        if (section != nullptr)
            AdoptSection(section);
        GetSectionList().push_back(section);
        return section;
    }

    std::vector<ScanDraw> draws;
    Tools::Ray3D<float> landmarkPlane;
    float landmarkDistance = 0;
    // Written by the drawing thread only; read after it has joined.
    int landmarkDraws = 0;
    int created = 0;
    bool record = true;
};

bool DrawnSection::RenderVolume(const VolumeRenderParams& params)
{
    if (m_scan.record)
        m_scan.draws.push_back(SeenByScanDraw("volume " + std::to_string(m_index)));
    glEnable(GL_BLEND);
    return DicomSection::RenderVolume(params);
}

bool DrawnSection::RenderSlice(const SliceRenderParams& params)
{
    if (m_scan.record)
        m_scan.draws.push_back(SeenByScanDraw("slice " + std::to_string(m_index)));
    return DicomSection::RenderSlice(params);
}

void DrawnLandmarks::Render3D(Corlune::RenderingCompanion*, const std::vector<Workflow::SelectionRequest>&,
                              int option)
{
    ++m_scan.landmarkDraws;
    if (m_scan.record)
        m_scan.draws.push_back(SeenByScanDraw("landmarks " + std::to_string(option)));
}

void DrawnLandmarks::RenderSlice(Corlune::RenderingCompanion*, const Tools::Ray3D<float>& plane, float distance,
                                 const std::vector<Workflow::SelectionRequest>&, int option)
{
    ++m_scan.landmarkDraws;
    m_scan.landmarkPlane = plane;
    m_scan.landmarkDistance = distance;
    if (m_scan.record)
        m_scan.draws.push_back(SeenByScanDraw("landmarks on slice " + std::to_string(option)));
}

// Progress that nobody watches.
class ScanLoadQuiet : public Tools::ProgressManager {
public:
    ScanLoadQuiet() : ProgressManager(4, false, 1000) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
};

// Waits at the first top-level "Done." until released: a load there has built its sections and holds the scan
// busy without holding its lock.
class ScanLoadHeld : public ScanLoadQuiet, public MedicalTest::HoldGate {
public:
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        if (lines.size() == 1 && lines[0] == "Done.")
            HoldOnce();
    }
};

class ScanDrawing : public InsightTest::InsightDrawing {
protected:
    void SetUp() override
    {
        InsightDrawing::SetUp();
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &outerStates);
        // The records must carry a companion, which the sections and the logged landmarks do not read.
        const auto companion = reinterpret_cast<Corlune::RenderingCompanion*>(&standIn);
        volume.window = &window;
        volume.selectionSnapshot = &snapshot;
        volume.companion = companion;
        slice.window = &window;
        slice.selectionSnapshot = &snapshot;
        slice.companion = companion;
        slice.avatar = &avatar;
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < scan.GetNumberOfSections(); ++i)
            if (DicomSection* section = scan.GetSection(i))
                section->GetInsight()->DestroyPrograms(&window);
        InsightDrawing::TearDown();
    }

    std::vector<std::string> DrawOrder() const
    {
        std::vector<std::string> order;
        for (const ScanDraw& draw : scan.draws)
            order.push_back(draw.what);
        return order;
    }

    // Files of 4 x 4 slices at the locations, each slice one value.
    std::vector<Tools::FilePath> WriteSeries(const std::vector<double>& locations)
    {
        std::vector<Tools::FilePath> files;
        for (double location : locations) {
            const int instance = int(files.size()) + 1;
            const std::string name = "r" + std::to_string(instance) + ".dcm";
            folder.Write(name, LumivaneTest::MakeSlice(LumivaneTest::CtTags(4, 4, location, instance),
                                                       LumivaneTest::Words(std::vector<int>(16, 100 * instance))));
            files.emplace_back(folder.File(name));
        }
        return files;
    }

    bool Load(const std::vector<Tools::FilePath>& files, Tools::ProgressManager& progress)
    {
        return scan.Load(nullptr, DicomScan::Patient(), DicomScan::Study(), DicomScan::Series(), files, progress);
    }

    DrawnScan scan;
    Workflow::SelectionContextSnapshot snapshot;
    LumivaneTest::FixedSliceAvatar avatar;
    DicomSection::VolumeRenderParams volume;
    DicomSection::SliceRenderParams slice;
    GLint outerStates = 0;
    int standIn = 0;
    LumivaneTest::TempFolder folder;
};

}  // namespace

TEST_F(ScanDrawing, TheVolumePassDrawsTheLandmarksThenTheSectionsBackToFrontInOneSavedState)
{
    // Centres (10, 50, 0), (30, 0, 0) and (-20, 5, 0), an empty entry between the last two. Along +x the first is
    // the farthest from the eye but the nearest along the view: the order goes by the view direction.
    scan.Add(Box3D<float>(9, 49, -1, 2, 2, 2), Point3D<int>(2, 2, 2));
    scan.Add(Box3D<float>(29, -1, -1, 2, 2, 2), Point3D<int>(2, 2, 2));
    scan.Add(Box3D<float>(), Point3D<int>(), true);
    scan.Add(Box3D<float>(-21, 4, -1, 2, 2, 2), Point3D<int>(2, 2, 2));
    struct Case {
        Tools::Vector3D<float> direction;
        std::vector<std::string> order;
    } cases[] = {
        {{2, 0, 0}, {"landmarks 3", "volume 1", "volume 0", "volume 2"}},
        {{-1, 0, 0}, {"landmarks 3", "volume 2", "volume 0", "volume 1"}},
        {{0, 0.5f, 0}, {"landmarks 3", "volume 0", "volume 2", "volume 1"}},
    };
    for (const Case& c : cases) {
        scan.draws.clear();
        glDisable(GL_BLEND);
        volume.viewRay = Tools::Ray3D<float>(Point3D<float>(0, -10, 0), c.direction);
        scan.Render(volume);
        EXPECT_EQ(DrawOrder(), c.order) << c.direction.x << " " << c.direction.y;
        ASSERT_EQ(scan.draws.size(), 4u);
        EXPECT_EQ(scan.draws[0].savedStates, outerStates) << "the landmarks draw before the state is saved";
        for (size_t i = 1; i < 4; ++i) {
            EXPECT_EQ(scan.draws[i].savedStates, outerStates + 1) << i;
            EXPECT_EQ(scan.draws[i].blend, i > 1) << "one saved state for all sections, " << i;
        }
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "restored after the last section";
    }

    scan.draws.clear();
    volume.drawLandmarks = false;
    scan.Render(volume);
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"volume 0", "volume 2", "volume 1"}));
}

TEST_F(ScanDrawing, TheSlicePassDrawsEverySectionUnlitThenTheLandmarksNearThePlane)
{
    scan.Add(Box3D<float>(0, 0, 0, 10, 10, 10), Point3D<int>(2, 2, 2));
    scan.Add(Box3D<float>(0, 0, 10, 10, 10, 10), Point3D<int>(2, 2, 2));
    avatar.frame.origin = Point3D<float>(4, 6, 15);
    glEnable(GL_LIGHTING);
    scan.Render(slice);
    const std::vector<ScanDraw> expected = {
        {"slice 0", outerStates + 1, false, false},
        {"slice 1", outerStates + 1, false, false},
        {"landmarks on slice 3", outerStates, false, true},
    };
    EXPECT_EQ(scan.draws, expected);
    // The centre of the square in which the plane z = 15 cuts the second section, along its normal.
    EXPECT_EQ(scan.landmarkPlane.origin, Point3D<float>(5, 5, 15));
    EXPECT_EQ(scan.landmarkPlane.direction, Tools::Vector3D<float>(0, 0, 1));
    EXPECT_FLOAT_EQ(scan.landmarkDistance, scan.GetLandmarkManager()->GetLandmarkRadius());

    struct Case {
        const char* what;
        bool hasFrame;
        bool companion;
        bool landmarks;
        std::vector<std::string> order;
    } cases[] = {
        {"no landmarks asked for", true, true, false, {"slice 0", "slice 1"}},
        {"no avatar frame", false, true, true, {}},
        {"no companion", true, false, true, {}},
    };
    for (const Case& c : cases) {
        scan.draws.clear();
        avatar.hasFrame = c.hasFrame;
        slice.companion = c.companion ? reinterpret_cast<Corlune::RenderingCompanion*>(&standIn) : nullptr;
        slice.drawLandmarks = c.landmarks;
        scan.Render(slice);
        EXPECT_EQ(DrawOrder(), c.order) << c.what;
    }
    glDisable(GL_LIGHTING);
}

TEST_F(ScanDrawing, ABusyScanDrawsNothing)
{
    const std::vector<Tools::FilePath> files = WriteSeries({0, 1, 10, 11});
    ScanLoadHeld held;
    std::thread worker([&] { EXPECT_TRUE(Load(files, held)); });
    held.WaitUntilHeld();
    ASSERT_TRUE(scan.IsBusy());
    ASSERT_EQ(scan.GetNumberOfSections(), 2);
    avatar.frame.origin = Point3D<float>(-9, -19, 0.5f);
    volume.viewRay = Tools::Ray3D<float>(Point3D<float>(-9, -19, -100), Tools::Vector3D<float>(0, 0, 1));
    scan.Render(volume);
    scan.Render(slice);
    EXPECT_TRUE(scan.draws.empty());
    held.Release();
    worker.join();

    scan.Render(volume);
    scan.Render(slice);
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"landmarks 3", "volume 1", "volume 0", "slice 0", "slice 1",
                                                      "landmarks on slice 3"}));
}

TEST_F(ScanDrawing, EachSectionDrawsItsOwnPartOfTheSlice)
{
    // Two sections side by side along x, voxel centres on whole units: the first all 2048, the second all 0.
    const short values[2] = {2048, 0};
    for (int s = 0; s < 2; ++s) {
        DicomSection* section = scan.Add(Box3D<float>(10.0f * s, 0, 0, 9, 9, 9), Point3D<int>(10, 10, 10));
        for (int z = 0; z < 10; ++z)
            for (int y = 0; y < 10; ++y)
                std::fill_n(section->GetVoxels().GetSlice(z).GetRow(y), 10, values[s]);
    }
    ASSERT_TRUE(scan.NeedToAllocateTextures());
    ASSERT_TRUE(scan.AllocateTextures(nullptr, false));
    Corlune::TransferFunction1D function;
    function.SetNumberOfColors(2);
    function.SetColors({{1, 0, 0}, {0, 0, 1}});
    function.SetOpacityPoints({{0.0f, 1.0f}, {1.0f, 1.0f}});
    scan.SetTransferFunction(function);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 19, 0, 9, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    avatar.frame.origin = Point3D<float>(4.5f, 4.5f, 4.5f);
    slice.drawLandmarks = false;

    scan.Render(slice);
    const std::array<GLubyte, 4> first = PixelAt(10, 32);
    const std::array<GLubyte, 4> second = PixelAt(54, 32);
    EXPECT_LE(first[0], 2);
    EXPECT_GE(first[2], 253) << "2048 is the table's last entry";
    EXPECT_GE(second[0], 254);
    EXPECT_LE(second[2], 1) << "0 is its first";
}

TEST_F(ScanDrawing, ARenderThreadBesideALoadingWorkerDrawsWholeScansOnly)
{
    const std::vector<Tools::FilePath> files = WriteSeries({0, 1, 10, 11, 20, 21});
    scan.record = false;
    avatar.frame.origin = Point3D<float>(-9, -19, 10.5f);
    volume.viewRay = Tools::Ray3D<float>(Point3D<float>(-9, -19, 100), Tools::Vector3D<float>(0, 0, -1));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i) {
            ScanLoadQuiet progress;
            EXPECT_TRUE(Load(files, progress));
        }
        done = true;
    });
    int frames = 0;
    while (!done.load() || frames < 5) {
        scan.AllocateTextures(nullptr, false);
        scan.Render(volume);
        scan.Render(slice);
        Tools::Ray3D<float> plane;
        scan.GetSlicePlane(slice, plane);
        ++frames;
    }
    worker.join();

    ASSERT_EQ(scan.GetNumberOfSections(), 3);
    EXPECT_TRUE(scan.AllocateTextures(nullptr, false));
    EXPECT_FALSE(scan.NeedToAllocateTextures());
    const int before = scan.landmarkDraws;
    scan.Render(slice);
    EXPECT_EQ(scan.landmarkDraws, before + 1);
}

// A heavy read frees and refills every section's texture while the scan is busy; a render that found the scan
// idle just before it began must not draw a section at the same moment (run under ThreadSanitizer and
// AddressSanitizer).
TEST_F(ScanDrawing, ARenderBesideAHeavyReadNeverMeetsASectionBeingRead)
{
    for (int s = 0; s < 2; ++s) {
        DicomSection* section = scan.Add(Box3D<float>(10.0f * s, 0, 0, 9, 9, 9), Point3D<int>(10, 10, 10));
        for (int z = 0; z < 10; ++z)
            for (int y = 0; y < 10; ++y)
                std::fill_n(section->GetVoxels().GetSlice(z).GetRow(y), 10, short(100 * (s + 1)));
    }
    KestrowTest::StoreFile store;
    // Assembled here rather than loaded: the scan's own heavy part is marked changed and in memory by hand.
    scan.SetDirty();
    scan.SetHeavyLoaded(true);
    scan.SetID(store.Add("scan", ""));
    ASSERT_TRUE(scan.AssignHandles(store.store));
    ASSERT_TRUE(scan.SaveLight(store.store, KestrowTest::NoProgress()));
    ASSERT_TRUE(scan.SaveHeavy(store.store, KestrowTest::NoProgress()));
    ASSERT_TRUE(scan.LoadHeavy(store.store, KestrowTest::NoProgress()));
    scan.record = false;
    avatar.frame.origin = Point3D<float>(4.5f, 4.5f, 4.5f);
    volume.viewRay = Tools::Ray3D<float>(Point3D<float>(4.5f, 4.5f, 100), Tools::Vector3D<float>(0, 0, -1));

    std::atomic<int> rounds{0};
    std::atomic<int> failed{0};
    std::thread reader([&] {
        for (int i = 0; i < 200; ++i) {
            ScanLoadQuiet progress;
            failed += scan.LoadHeavy(store.store, &progress) ? 0 : 1;
            ++rounds;
        }
    });
    int frames = 0;
    while (rounds.load() < 200 || frames < 5) {
        scan.AllocateTextures(nullptr, false);
        scan.Render(volume);
        scan.Render(slice);
        ++frames;
    }
    reader.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_FALSE(scan.IsBusy());
    EXPECT_TRUE(scan.AllocateTextures(nullptr, false));
    EXPECT_FALSE(scan.NeedToAllocateTextures());
    EXPECT_EQ(scan.GetSection(1)->GetVoxels().GetSlice(9).GetRow(9)[9], 200);
}
