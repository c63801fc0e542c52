// The product's start as a user meets it: from the process start (signed in to a loopback account service, the
// specimen folder scanned by the local database, the QA automation's open) to the specimen first drawn in the
// main 3-D view, for the bundled sample (128 x 128 x 96 RLE) and a 512 x 512 x 300 int16 explicit-LE CT series
// (bench/DicomPhantom.h). Each run is a fresh process of this program that runs the product's application object
// on the X server (Xvfb of our own when no display is set; Mesa draws both sides); the automation's fixed waits
// (the five seconds before the selection, the second before the open) are set to a millisecond, and the selection
// waits instead until the account is signed in and the database lists a patient, as the fixed waits stand in for.
// The open shows the Volume tab. The 3-D view's place on the screen is read every 2 ms after the load until its
// middle has held still for two seconds; the Volume tab's frame counts as drawn at the first read of that settled
// picture, provided it shows more than one flat face of the empty scene's frame box. Then the Surface tab is
// clicked and the view read again in the same way: the Surface tab's frame is the first read of the settled
// picture that no longer looks like the volume's. A run whose two pictures are alike counts for nothing. Both
// pictures are kept for each run (ProductStartBench-pictures/ beside the program, named at the end of the output),
// and the first frame of each VTK pipeline beside them.
// Median of three each, the product process's peak resident memory up to each tab's settled picture (and, among
// the steps, its resident memory at its peak during the load and after it, read every 2 ms). The comparisons:
// - from the process start to the Volume tab's frame, against the library's own viewer, tools/showscan, on the
//   same series in a fresh headless process, from its start to its first frame drawn and written (the load, the
//   isosurface and the surface frame);
// - from the open to the Volume tab's frame, against a VTK volume-rendering pipeline, and the open and the
//   Surface tab's frame (the open to the Volume tab's frame plus the click to the Surface tab's), against a VTK
//   surface pipeline; both pipelines are what a VTK-based viewer runs on the same files in one Python process
//   (python3-vtk9, python3-vtkgdcm, python3-gdcm) on the same X server, timed after their imports (printed apart),
//   their one frame of the 3-D view's size drawn in a window, read back and its context creation included (see
//   kVtkPipelineStart); the surface's triangles printed for both sides, and the peak resident memory of both.
// The CT is opened twice: at the product's default iso value (from the volume's histogram) and, through a project
// file beside the series that records one surface, at 300 HU (its Volume tab's frame is the default open's).
// The product's steps of the open (the trace of the scan's load and of the surface's derived data) are printed
// after the ratios with their share of the time from the open; steps of the surface's data overlap, as some run
// side by side. The load average of the machine before and after the runs ends the output.
#include "DicomPhantom.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "../tests/Lumivane/Support/CtSeriesDatabase.h"
#include "../tests/Lumivane/Support/SourceTestWorkflow.h"
#include "../tests/Support/LoopbackHttps.h"

#include "App/IApp.h"
#include "Kelvora/EndpointRecord.h"
#include "Kelvora/UserAccess.h"
#include "MainWorkflow/MainWorkflow.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Product/MyTellarionWorkflow.h"
#include "ProjectFile/OrbelleFile.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Product/OrbelleDialogApp.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/ApplicationInformation.h"
#include "Tools/HeapArenas.h"
#include "Http/HttpSession.h"
#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"
#include "UI/IWindow.h"

#include "Platform/Gdi.h"
#include "Platform/User.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kSlices = 300;
// The iso value of the CT's second open, recorded in its project file.
constexpr int kRecordedIso = 300;
constexpr const char* kChildOption = "--product-run";
// The loopback service's answers: anybody is signed in, and there is no newer build.
constexpr const char* kSignInRoutes = R"({
    "/login.php": [{"status": 200, "body": "the login page"}],
    "/perform_login.php": [{"status": 200, "body": "<a href='/x/perform_logout.php?y'>Sign out</a>"}],
    "/user/latestversion.php": [{"status": 200, "body": ""}]
})";

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- the product, in the child process ----

class ProgramFolder : public Tessarin::Tools::ApplicationInformation {
public:
    explicit ProgramFolder(std::string folder) : m_folder(std::move(folder)) {}
    Tessarin::Tools::Folder GetExecutableFolder() const override { return Tessarin::Tools::Folder(m_folder); }

private:
    std::string m_folder;
};

// The product's application object with the moments of the run noted: the open, the load's end and the first
// capture of the 3-D view that shows the specimen; then it ends the run.
class TimedProduct : public OrbelleDialogApp {
public:
    bool OnInitialize() override
    {
        const bool initialised = OrbelleDialogApp::OnInitialize();
        m_watch = std::thread([this] { Watch(); });
        return initialised;
    }
    void OnTimer() override
    {
        if (GetAutomationState() == 1)
            AwaitSignInAndListing();
        if (GetAutomationState() == 2 && m_openedAt.load() == 0) {
            m_beforeOpenMiB = LumivaneBench::HighWaterMiB();
            m_openedAt = Now();
        }
        OrbelleDialogApp::OnTimer();
    }
    void ContinueAutomation(int step) override
    {
        if (GetAutomationState() == 2 && m_openedAt.load() != 0 && m_loadedAt.load() == 0)
            m_loadedAt = Now();
        OrbelleDialogApp::ContinueAutomation(step);
    }
    // The watch ends before the views go.
    void OnExit(int& exitCode) override
    {
        StopWatch();
        OrbelleDialogApp::OnExit(exitCode);
    }
    ~TimedProduct() override { StopWatch(); }

    int64_t openedAt() const { return m_openedAt; }
    int64_t loadedAt() const { return m_loadedAt; }
    int64_t drawnAt() const { return m_drawnAt; }

private:
    void StopWatch()
    {
        m_ended = true;
        if (m_watch.joinable())
            m_watch.join();
    }

    // The fixed wait before the selection stands in for these two.
    void AwaitSignInAndListing()
    {
        const int64_t limit = Now() + int64_t(120) * 1000000000;
        auto* database = GetSharingWorkflow()->GetLocalDatabase();
        std::vector<std::pair<int, std::string>> patients;
        while (Now() < limit) {
            patients.clear();
            if (GetAccountWorkflow()->GetUserAccess()->IsLoggedIn() && database != nullptr &&
                database->GetSelectionItems(*GetSharingWorkflow(), SelectionSet_LocalDatabase::PatientList(),
                                            patients) &&
                !patients.empty())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

public:
    // The middle third of the 3-D view as the screen showed it, blue, green, red and a fourth byte per pixel, with
    // the moment of its first read and the memory figures of that moment.
    struct Picture {
        std::vector<BYTE> pixels;
        int width = 0;
        int height = 0;
        // The size of the whole view.
        int viewWidth = 0;
        int viewHeight = 0;
        int64_t at = 0;
        double highWaterMiB = 0;
        double framePeakMiB = 0;
    };
    // The counted pictures of the two tabs.
    const Picture& volume() const { return m_volume; }
    const Picture& surface() const { return m_surface; }

private:
    static constexpr int64_t kSettledNs = int64_t(2) * 1000000000;
    static constexpr int64_t kLongestWatchNs = int64_t(60) * 1000000000;
    // The application tabs' item of the Surface tab.
    static constexpr int kSurfaceTabItem = 3;
    enum Phase { kVolumeTab, kSurfaceTab, kWatched };

    // Reads the middle third of the 3-D view as the screen shows it, every 2 ms once the load has ended: what the
    // view's last finished frame put on its window. (The GL frame buffer itself is not read: before the view has
    // drawn at its new size it holds whatever memory the driver was given.) Once the picture has held still for
    // kSettledNs (or the watch has gone on for kLongestWatchNs), the tab's frame counts as drawn at the first read
    // of the pictures that look like that last one in a row, when it shows more than the empty scene (over a
    // twentieth of it lies apart from its corner, where the empty scene is one flat face of the frame box). What
    // stood on the view's place before (the specimen browser, still on the screen) never counts, however much of
    // it lies apart from its corner. The Volume tab's frame comes first, as the open shows it; then the Surface
    // tab is clicked, and its frame is the first settled picture that does not look like the volume's.
    void Watch()
    {
        Picture shown;
        std::vector<BYTE> previous;
        int64_t changedAt = 0;
        while (!m_ended.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            NoteResident();
            if (m_loadedAt.load() == 0 || m_phase.load() == kWatched)
                continue;
            auto* view =
                dynamic_cast<Tessarin::UI::IWindow*>(GetSharingWorkflow()->GetMainWorkflow().GetViews()[0]);
            if (view == nullptr || !ReadShownMiddle(view->GetHandle(), shown))
                continue;
            const int64_t now = Now();
            if (shown.pixels != previous) {
                previous = shown.pixels;
                changedAt = now;
            }
            const bool surfacePhase = m_phase.load() == kSurfaceTab;
            const bool stillTheVolume = surfacePhase && LookAlike(shown.pixels, m_volume.pixels);
            if (!stillTheVolume && (m_counted.pixels.empty() || !LookAlike(shown.pixels, m_counted.pixels))) {
                m_counted = shown;
                m_counted.at = now;
                m_counted.highWaterMiB = LumivaneBench::HighWaterMiB();
                m_counted.framePeakMiB = m_framePeakMiB;
            }
            const int64_t phaseStart = surfacePhase ? m_clickedAt.load() : m_loadedAt.load();
            if (now - changedAt < kSettledNs && now - phaseStart < kLongestWatchNs)
                continue;
            if (!surfacePhase && CountVolume()) {
                ClickSurfaceTab();
                previous.clear();
                continue;
            }
            if (surfacePhase)
                CountSurface();
            m_phase = kWatched;
            Quit(0);
        }
    }

    // Whether a picture shows more than the empty scene.
    static bool ShowsSpecimen(const Picture& picture)
    {
        return !picture.pixels.empty() &&
               CountApart(picture.pixels, picture.pixels, true) * 20 >= picture.pixels.size() / 4;
    }

    // The frame's moment and memory are those of the counted picture's first read, the open's peak the most
    // resident memory up to the settled picture; a settled empty scene counts for nothing (the run then reports
    // that it drew no specimen).
    bool CountVolume()
    {
        if (!ShowsSpecimen(m_counted))
            return false;
        m_atFrameMiB = m_counted.highWaterMiB;
        m_framePeakMiB = m_counted.framePeakMiB;
        m_volumePeakMiB = LumivaneBench::HighWaterMiB();
        m_drawnAt = m_counted.at;
        MainWorkflow& main = GetSharingWorkflow()->GetMainWorkflow();
        m_windowWidth = main.GetSelection(SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth());
        m_windowLevel = main.GetSelection(SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel());
        m_volume = m_counted;
        m_counted = Picture();
        return true;
    }

    // A user's click on the Surface tab makes the same selection the strip's pick region holds for it.
    void ClickSurfaceTab()
    {
        m_clickedAt = Now();
        m_phase = kSurfaceTab;
        GetSharingWorkflow()->Select(SelectionSet_Workflow::ApplicationTabs(), kSurfaceTabItem, true).IsTrue();
    }

    void CountSurface()
    {
        if (!ShowsSpecimen(m_counted))
            return;
        m_surfacePeakMiB = LumivaneBench::HighWaterMiB();
        m_surfacedAt = m_counted.at;
        m_surface = m_counted;
    }

    // How many pixels of one picture lie further than a little from those of another of its size; with corner
    // set, from the other's first pixel.
    static size_t CountApart(const std::vector<BYTE>& pixels, const std::vector<BYTE>& other, bool corner)
    {
        size_t apart = 0;
        for (size_t i = 0; i + 3 < pixels.size() && i + 3 < other.size(); i += 4) {
            const BYTE* against = other.data() + (corner ? 0 : i);
            const int change = std::abs(int(pixels[i]) - int(against[0])) +
                               std::abs(int(pixels[i + 1]) - int(against[1])) +
                               std::abs(int(pixels[i + 2]) - int(against[2]));
            apart += change > 24 ? 1 : 0;
        }
        return apart;
    }

    // Two reads of one picture: the same size, and under a fiftieth of the pixels apart (a caret, a status text).
    static bool LookAlike(const std::vector<BYTE>& pixels, const std::vector<BYTE>& other)
    {
        return pixels.size() == other.size() && CountApart(pixels, other, false) * 50 < pixels.size() / 4;
    }

    // The middle third of the window's client area from its place on the screen, as 32-bit pixels; false while
    // the window is too small to tell.
    static bool ReadShownMiddle(HWND window, Picture& picture)
    {
        RECT client{};
        if (window == nullptr || !GetClientRect(window, &client))
            return false;
        const int width = (client.right - client.left) / 3;
        const int height = (client.bottom - client.top) / 3;
        if (width < 10 || height < 10)
            return false;
        picture.width = width;
        picture.height = height;
        picture.viewWidth = client.right - client.left;
        picture.viewHeight = client.bottom - client.top;
        std::vector<BYTE>& pixels = picture.pixels;
        HDC windowDC = GetDC(window);
        if (windowDC == nullptr)
            return false;
        HDC memoryDC = CreateCompatibleDC(windowDC);
        HBITMAP bitmap = CreateCompatibleBitmap(windowDC, width, height);
        HGDIOBJ previous = SelectObject(memoryDC, bitmap);
        const bool copied = BitBlt(memoryDC, 0, 0, width, height, windowDC, width, height, SRCCOPY) != FALSE;
        SelectObject(memoryDC, previous);
        pixels.assign(size_t(width) * size_t(height) * 4, 0);
        const LONG bytes = LONG(pixels.size());
        const bool read = copied && GetBitmapBits(bitmap, bytes, pixels.data()) == bytes;
        DeleteObject(bitmap);
        DeleteDC(memoryDC);
        ReleaseDC(window, windowDC);
        return read;
    }

    // The resident memory at this moment, counted against the load until it ends, then against the first frame.
    void NoteResident()
    {
        if (m_openedAt.load() == 0 || m_phase.load() != kVolumeTab)
            return;
        const double mib = LumivaneBench::ResidentMiB();
        std::atomic<double>& peak = m_loadedAt.load() == 0 ? m_loadPeakMiB : m_framePeakMiB;
        if (mib > peak.load())
            peak = mib;
    }

public:
    double loadPeakMiB() const { return m_loadPeakMiB; }
    double framePeakMiB() const { return m_framePeakMiB; }
    double beforeOpenMiB() const { return m_beforeOpenMiB; }
    double atFrameMiB() const { return m_atFrameMiB; }
    double volumePeakMiB() const { return m_volumePeakMiB; }
    double surfacePeakMiB() const { return m_surfacePeakMiB; }
    int64_t clickedAt() const { return m_clickedAt; }
    int64_t surfacedAt() const { return m_surfacedAt; }
    // The window the volume was drawn with.
    int windowWidth() const { return m_windowWidth; }
    int windowLevel() const { return m_windowLevel; }

private:
    std::atomic<double> m_loadPeakMiB{0};
    std::atomic<double> m_framePeakMiB{0};
    std::atomic<double> m_beforeOpenMiB{0};
    std::atomic<double> m_atFrameMiB{0};
    std::atomic<bool> m_ended{false};
    // The watch's own: the first read of the pictures like the last in a row, and whether the watch has ended.
    Picture m_counted;
    Picture m_volume;
    Picture m_surface;
    std::atomic<int> m_phase{kVolumeTab};
    std::atomic<double> m_volumePeakMiB{0};
    std::atomic<double> m_surfacePeakMiB{0};
    std::atomic<int64_t> m_clickedAt{0};
    std::atomic<int64_t> m_surfacedAt{0};
    std::atomic<int> m_windowWidth{0};
    std::atomic<int> m_windowLevel{0};
    std::thread m_watch;
    std::atomic<int64_t> m_openedAt{0};
    std::atomic<int64_t> m_loadedAt{0};
    std::atomic<int64_t> m_drawnAt{0};
};

// The picture as a binary PPM file, its rows from the top.
void WritePicture(const TimedProduct::Picture& picture, const std::string& path)
{
    if (picture.pixels.empty())
        return;
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    for (size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
        const char rgb[] = {char(picture.pixels[i + 2]), char(picture.pixels[i + 1]), char(picture.pixels[i])};
        file.write(rgb, sizeof rgb);
    }
}

// <automation file> <service base URL> <CA file> <program folder>: prints the moments, one a line, and writes the
// pictures counted as the Volume tab's and the Surface tab's frames to volume.ppm and surface.ppm beside the
// program folder.
int RunProduct(char** argv)
{
    // As the product's own main does before any thread starts.
    Tessarin::Tools::LimitHeapArenas();
    ProgramFolder program(argv[5]);
    Tessarin::Tools::SetApplicationInformation(&program);
    String_Kelvora::ServiceBaseUrl().Set(argv[3]);
    String_HttpSession::TrustedCAFile().Set(argv[4]);
    OrbelleDialogApp::AutomationTimes times;
    times.selectDelay = 1;
    times.pollInterval = 1;
    times.openDelay = 1;
    times.nextDelay = 10 * 60 * 1000;
    OrbelleDialogApp::SetAutomationTimes(times);
    int exitCode = -1;
    int64_t opened = 0, loaded = 0, drawn = 0, clicked = 0, surfaced = 0;
    double volumePeak = 0, surfacePeak = 0;
    int viewWidth = 0, viewHeight = 0, windowWidth = 0, windowLevel = 0;
    std::mutex traced;
    std::vector<std::string> steps;
    Tessarin::Tools::SetTraceSink([&](const std::string& text) {
        if (text.rfind("open: ", 0) != 0 && text.rfind("mesh: ", 0) != 0)
            return;
        std::lock_guard<std::mutex> lock(traced);
        steps.push_back(text.substr(0, text.find('\r')));
    });
    {
        TimedProduct product;
        exitCode = product.Run({"Lumivane", "-qatest", "-u", "bench@lumivane.invalid", "-p", "not-checked",
                                "-automate", argv[2]});
        opened = product.openedAt();
        loaded = product.loadedAt();
        drawn = product.drawnAt();
        clicked = product.clickedAt();
        surfaced = product.surfacedAt();
        volumePeak = product.volumePeakMiB();
        surfacePeak = product.surfacePeakMiB();
        viewWidth = product.volume().viewWidth;
        viewHeight = product.volume().viewHeight;
        windowWidth = product.windowWidth();
        windowLevel = product.windowLevel();
        const std::filesystem::path folder = std::filesystem::path(argv[5]).parent_path();
        WritePicture(product.volume(), (folder / "volume.ppm").string());
        WritePicture(product.surface(), (folder / "surface.ppm").string());
        std::lock_guard<std::mutex> lock(traced);
        steps.push_back(Tessarin::Tools::FormatToString("resident memory at its peak during the load: %.0f MiB",
                                                        product.loadPeakMiB()));
        steps.push_back(Tessarin::Tools::FormatToString(
            "resident memory at its peak from the load's end to the frame: %.0f MiB", product.framePeakMiB()));
        steps.push_back(Tessarin::Tools::FormatToString(
            "the most resident memory before the open: %.0f MiB, up to the frame: %.0f MiB, up to the end: %.0f MiB",
            product.beforeOpenMiB(), product.atFrameMiB(), LumivaneBench::HighWaterMiB()));
    }
    Tessarin::Tools::SetTraceSink({});
    std::printf("opened %lld\nloaded %lld\ndrawn %lld\nclicked %lld\nsurfaced %lld\nexit %d\n",
                static_cast<long long>(opened), static_cast<long long>(loaded), static_cast<long long>(drawn),
                static_cast<long long>(clicked), static_cast<long long>(surfaced), exitCode);
    std::printf("window %d %d\n", windowWidth, windowLevel);
    std::printf("view %d %d\nvolume_peak %.1f\nsurface_peak %.1f\n", viewWidth, viewHeight, volumePeak, surfacePeak);
    for (const std::string& step : steps)
        std::printf("step %s\n", step.c_str());
    std::fflush(stdout);
    Tessarin::Tools::SetApplicationInformation(nullptr);
    return drawn != 0 && surfaced != 0 && exitCode == 0 ? 0 : 1;
}

// ---- the parent ----

struct Series {
    std::string folder;
    std::string firstFile;
};

// The opens measured: the sample, the CT at the product's default iso value, the CT at the recorded one.
enum Open { kSample, kCt, kCtAt300, kOpens };
constexpr const char* kOpenNames[kOpens] = {"sample", "ct512", "ct512at300"};

// Where each run's counted picture is kept, as <open>-<run>.ppm: beside the program, so that the pictures of the
// last run stay with its figures.
std::filesystem::path PictureFolder()
{
    return std::filesystem::path(LumivaneBench::OwnProgram()).parent_path() / "ProductStartBench-pictures";
}

// Records one surface at the given iso value in the project file the product reads when it opens the series in
// root (root holding that series alone), as a user's earlier save would have left it. The window section is left
// out, so that the product's own default window stays.
bool RecordSurface(const std::string& root, int iso)
{
    LumivaneTest::CtSeriesDatabase specimens(root + "/");
    if (!specimens.Scanned())
        return false;
    LumivaneTest::WithPatientBrowser<LumivaneTest::SourceTestWorkflow> workflow;
    workflow.Choose(0, 0, 0);
    OrbelleFile::Record record;
    bool dicom = false;
    if (!specimens.database.GetPatient(&workflow, record.patient, dicom) ||
        !specimens.database.GetStudy(&workflow, record.study) || !specimens.database.GetSeries(&workflow, record.series))
        return false;
    record.surfaces.push_back({0, iso, std::string(), 200, 200, 200});
    Tessarin::Tools::MemoryFile text;
    if (!text.OpenForReadWrite("project") || !OrbelleFile::Write(nullptr, text, OrbelleLandmarkManager(), record))
        return false;
    std::string lines(reinterpret_cast<const char*>(text.GetData()), size_t(text.GetLength()));
    const size_t window = lines.find("[Contrast and Brightness]");
    const size_t next = window == std::string::npos ? window : lines.find('[', window + 1);
    if (window != std::string::npos)
        lines.erase(window, next == std::string::npos ? std::string::npos : next - window);
    const std::string path =
        OrbelleSource::MakeProjectFilePath(record.patient, record.study, record.series).GetFullPath();
    std::ofstream(path, std::ios::binary) << lines;
    return std::filesystem::exists(path);
}

struct Fixture {
    Fixture()
    {
        sample.folder = std::string(LUMIVANE_SAMPLE_DIR) + "/ct-rle";
        uint32_t noise = 1;
        for (int z = 0; z < kSlices; ++z) {
            const std::string bytes = LumivaneBench::MakeCtSliceFile(z, kSlices, noise);
            scratch.Write("ct512/" + LumivaneBench::DicomSliceName(z), bytes.data(), bytes.size());
        }
        large.folder = scratch.File("ct512");
        // The same slices, linked, in a folder of their own with the project file beside them.
        at300.folder = scratch.File("at300/ct512");
        std::filesystem::create_directories(at300.folder);
        for (int z = 0; z < kSlices; ++z)
            std::filesystem::create_hard_link(large.folder + "/" + LumivaneBench::DicomSliceName(z),
                                              at300.folder + "/" + LumivaneBench::DicomSliceName(z));
        recorded = RecordSurface(scratch.File("at300"), kRecordedIso);
        for (Series* series : {&sample, &large, &at300}) {
            std::vector<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(series->folder))
                if (entry.path().extension() != ".qlmr")
                    files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            series->firstFile = files.empty() ? series->folder + "/specimen" : files.front();
        }
    }

    const Series& Of(Open open) const { return open == kSample ? sample : open == kCt ? large : at300; }

    LumivaneBench::ScratchFolder scratch;
    LumivaneTest::LoopbackHttps service{kSignInRoutes};
    Series sample;
    Series large;
    Series at300;
    bool recorded = false;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Spawns argv with the environment changed by the given entries (an entry without '=' is removed), standard
// output into the file; answers the moment just before the spawn and the exit status.
struct Spawned {
    int64_t startedAt = 0;
    int64_t endedAt = 0;
    bool ok = false;
    // The child's peak resident memory.
    double peakMiB = 0;
};

Spawned Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& changes, const std::string& out,
              const std::string& err)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        bool changed = false;
        for (const std::string& change : changes) {
            const std::string name = change.substr(0, change.find('='));
            changed = changed || text.rfind(name + "=", 0) == 0;
        }
        if (!changed)
            variables.push_back(text);
    }
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos)
            variables.push_back(change);
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::fflush(nullptr);
    Spawned spawned;
    spawned.startedAt = Now();
    pid_t child = -1;
    const int error = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (error != 0 || wait4(child, &status, 0, &usage) != child)
        return spawned;
    spawned.endedAt = Now();
    spawned.peakMiB = double(usage.ru_maxrss) / 1024.0;
    spawned.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return spawned;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The product from its process start: the seconds to the drawing, and from the open to it.
struct ProductRun {
    bool ok = false;
    double fromStart = 0;
    double fromOpen = 0;
    double peakMiB = 0;
    // The Surface tab's: the open to the Volume tab's frame and the click to the Surface tab's frame.
    double surfaceFromOpen = 0;
    double clickToSurface = 0;
    // The most resident memory up to each tab's settled picture.
    double volumePeakMiB = 0;
    double surfacePeakMiB = 0;
    // The 3-D view's client size, which the peers' windows take.
    int viewWidth = 0;
    int viewHeight = 0;
    // The window the volume was drawn with, which the volume pipeline's ramps span.
    int windowWidth = 0;
    int windowLevel = 0;
    // Milliseconds by step name, summed over the step's runs (a surface per section), and the traced lines that
    // time nothing (what the open made).
    std::map<std::string, double> steps;
    std::vector<std::string> notes;
    // The surface the open extracted (of its first section): its iso value, resolution cutoff and triangles.
    int iso = 0;
    int cutoff = 0;
    long triangles = 0;
};

ProductRun RunProductOnce(const Series& series, Open open, int index)
{
    Fixture& f = Shared();
    const std::string run = f.scratch.File("product-" + std::to_string(index));
    std::filesystem::remove_all(run);
    std::filesystem::create_directories(run + "/program");
    std::filesystem::create_directories(run + "/home");
    { std::ofstream(run + "/automation.txt") << "Load: " << series.firstFile << "\n"; }
    const Spawned spawned = Spawn({LumivaneBench::OwnProgram(), kChildOption, run + "/automation.txt",
                                   f.service.Url(""), LumivaneTest::LoopbackHttps::CAFile(), run + "/program"},
                                  {"LUMIVANE_HEADLESS", "HOME=" + run + "/home"}, run + "/out.txt",
                                  run + "/err.txt");
    // The product's own report line comes first.
    std::istringstream lines(ReadWhole(run + "/out.txt"));
    std::string line;
    int64_t opened = 0, loaded = 0, drawn = 0, clicked = 0, surfaced = 0;
    ProductRun result;
    while (std::getline(lines, line)) {
        long long moment = 0;
        if (std::sscanf(line.c_str(), "opened %lld", &moment) == 1)
            opened = moment;
        if (std::sscanf(line.c_str(), "loaded %lld", &moment) == 1)
            loaded = moment;
        if (std::sscanf(line.c_str(), "drawn %lld", &moment) == 1)
            drawn = moment;
        if (std::sscanf(line.c_str(), "clicked %lld", &moment) == 1)
            clicked = moment;
        if (std::sscanf(line.c_str(), "surfaced %lld", &moment) == 1)
            surfaced = moment;
        std::sscanf(line.c_str(), "view %d %d", &result.viewWidth, &result.viewHeight);
        std::sscanf(line.c_str(), "window %d %d", &result.windowWidth, &result.windowLevel);
        std::sscanf(line.c_str(), "volume_peak %lf", &result.volumePeakMiB);
        std::sscanf(line.c_str(), "surface_peak %lf", &result.surfacePeakMiB);
        const size_t colon = line.rfind(": ");
        if (line.rfind("step ", 0) != 0 || colon == std::string::npos)
            continue;
        int section = -1, iso = 0, cutoff = 0;
        long triangles = 0;
        if (line.size() > 3 && line.compare(line.size() - 3, 3, " ms") == 0)
            result.steps[line.substr(5, colon - 5)] += std::atof(line.c_str() + colon + 2);
        else
            result.notes.push_back(line.substr(5));
        if (std::sscanf(line.c_str(), "step open: the surface of section %d at %d, cutoff %d: %ld triangles", &section,
                        &iso, &cutoff, &triangles) == 4 &&
            section == 0) {
            result.iso = iso;
            result.cutoff = cutoff;
            result.triangles = triangles;
        }
    }
    if (!spawned.ok || opened == 0 || drawn == 0 || surfaced == 0) {
        std::fprintf(stderr, "the product's run in %s did not draw the specimen on both tabs:\n%s%s\n", run.c_str(),
                     ReadWhole(run + "/out.txt").c_str(), ReadWhole(run + "/err.txt").c_str());
        return result;
    }
    // The two tabs' pictures are kept; a surface frame that is the volume's picture again counts for nothing.
    const std::string volume = ReadWhole(run + "/volume.ppm");
    if (volume.empty() || volume == ReadWhole(run + "/surface.ppm")) {
        std::fprintf(stderr, "the product's run in %s showed the same picture on the Surface tab as on the Volume tab\n",
                     run.c_str());
        return result;
    }
    result.ok = true;
    std::error_code ignored;
    std::filesystem::create_directories(PictureFolder(), ignored);
    for (const char* tab : {"volume", "surface"})
        std::filesystem::copy_file(run + "/" + tab + ".ppm",
                                   PictureFolder() / (std::string(kOpenNames[open]) + "-" + std::to_string(index) +
                                                      "-" + tab + ".ppm"),
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    result.fromStart = double(drawn - spawned.startedAt) / 1e9;
    result.fromOpen = double(drawn - opened) / 1e9;
    result.clickToSurface = double(surfaced - clicked) / 1e9;
    result.surfaceFromOpen = result.fromOpen + result.clickToSurface;
    result.peakMiB = spawned.peakMiB;
    // The load's end is the automation's, once the loading worker has handed the specimen to the views.
    if (loaded != 0) {
        result.steps["the open to the load's end"] = double(loaded - opened) / 1e6;
        result.steps["the load's end to the frame"] = double(drawn - loaded) / 1e6;
    }
    result.steps["the Surface tab's click to its frame"] = result.clickToSurface * 1000;
    return result;
}

// showscan from its start to its "Surface frame" line, which it prints once the frame is drawn and written;
// its standard output goes through line-buffered stdio so that the line is timed as it comes.
double RunViewerOnce(const Series& series, int index)
{
    Fixture& f = Shared();
    const std::string run = f.scratch.File("viewer-" + std::to_string(index));
    std::filesystem::remove_all(run);
    std::filesystem::create_directories(run);
    const std::string fifo = run + "/out.fifo";
    if (mkfifo(fifo.c_str(), 0600) != 0)
        return 0;
    int64_t frameAt = 0;
    std::thread reader([&] {
        std::ifstream lines(fifo);
        std::string line;
        while (std::getline(lines, line))
            if (frameAt == 0 && line.rfind("Surface frame:", 0) == 0)
                frameAt = Now();
    });
    const Spawned spawned = Spawn({"stdbuf", "-oL", SHOWSCAN_PROGRAM, series.folder, run + "/pictures"},
                                  {"LUMIVANE_HEADLESS=1", "DISPLAY"}, fifo, run + "/err.txt");
    reader.join();
    if (!spawned.ok || frameAt == 0) {
        std::fprintf(stderr, "showscan on %s failed:\n%s\n", series.folder.c_str(),
                     ReadWhole(run + "/err.txt").c_str());
        return 0;
    }
    return double(frameAt - spawned.startedAt) / 1e9;
}

std::map<Open, std::vector<ProductRun>>& MadeRuns()
{
    static std::map<Open, std::vector<ProductRun>> runs;
    return runs;
}

// The three runs of the product on an open, made once for both of its comparisons.
const std::vector<ProductRun>& ProductRuns(Open open)
{
    std::map<Open, std::vector<ProductRun>>& runs = MadeRuns();
    auto found = runs.find(open);
    if (found != runs.end())
        return found->second;
    std::vector<ProductRun>& made = runs[open];
    if (open == kCtAt300 && !Shared().recorded)
        return made;
    for (int i = 0; i < 3; ++i) {
        made.push_back(RunProductOnce(Shared().Of(open), open, i));
        if (!made.back().ok)
            break;
    }
    return made;
}

bool AllDrew(const std::vector<ProductRun>& runs)
{
    return runs.size() == 3 && std::all_of(runs.begin(), runs.end(), [](const ProductRun& r) { return r.ok; });
}

void BM_ProductStart(benchmark::State& state, Open open)
{
    const std::vector<ProductRun>& runs = ProductRuns(open);
    for (auto _ : state) {
        if (!AllDrew(runs)) {
            state.SkipWithError("the product did not draw the specimen");
            return;
        }
        std::vector<double> fromStart;
        for (const ProductRun& run : runs)
            fromStart.push_back(run.fromStart);
        state.SetIterationTime(LumivaneBench::Median(fromStart));
    }
}

// The open's two works: to the Volume tab's first frame, as the open shows it, and on to the Surface tab's first frame
// with its surface, the tab clicked once the volume's picture has settled (the settling itself not counted).
enum Tab { kVolume, kSurface };
constexpr const char* kTabNames[] = {"volume", "surface"};

void BM_ProductOpen(benchmark::State& state, Open open, Tab tab)
{
    const std::vector<ProductRun>& runs = ProductRuns(open);
    for (auto _ : state) {
        if (open == kCtAt300 && !Shared().recorded) {
            state.SkipWithError("the project file that records the surface at 300 HU could not be written");
            return;
        }
        if (!AllDrew(runs)) {
            state.SkipWithError("the product did not draw the specimen on both tabs");
            return;
        }
        std::vector<double> fromOpen, peaks;
        for (const ProductRun& run : runs) {
            fromOpen.push_back(tab == kVolume ? run.fromOpen : run.surfaceFromOpen);
            peaks.push_back(tab == kVolume ? run.volumePeakMiB : run.surfacePeakMiB);
        }
        state.SetIterationTime(LumivaneBench::Median(fromOpen));
        state.counters["peak_MiB"] = LumivaneBench::Median(peaks);
        state.counters["iso"] = runs.front().iso;
        state.counters["cutoff"] = runs.front().cutoff;
        state.counters["triangles"] = double(runs.front().triangles);
        state.counters["width"] = runs.front().viewWidth;
        state.counters["height"] = runs.front().viewHeight;
    }
}

void BM_ViewerFirstFrame(benchmark::State& state, Open open)
{
    const Series& series = Shared().Of(open);
    for (auto _ : state) {
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i) {
            const double seconds = RunViewerOnce(series, i);
            if (seconds <= 0) {
                state.SkipWithError("showscan did not draw its first frame");
                return;
            }
            runs.push_back(seconds);
        }
        state.SetIterationTime(LumivaneBench::Median(runs));
    }
}

// The VTK pipelines of a VTK-based viewer, one for each tab. Both read the files as such a viewer does: sorted by
// position (gdcm.IPPSorter), read by vtkGDCMImageReader; the surface's then runs vtkFlyingEdges3D at the iso value
// the product extracted at, vtkPolyDataNormals with splitting and consistency off (the vertex normals the
// product's mesh makes) and a vtkStaticCellLocator for picking, and draws the lit surface; the volume's draws the
// volume through vtkSmartVolumeMapper (the GPU ray caster on Mesa) with a grey ramp and an opacity ramp over the
// window the product opens with. Each draws one frame of the 3-D view's size in a window on the X server, reads it
// back and writes the seconds of its imports, of each step and of all of them after the imports, one
// "name seconds" a line; its frame is written as a PNG file after the timing, when a path is given.
// argv: <series folder> <figures file> <width> <height> <picture or ""> then the pipeline's own.
constexpr const char* kVtkPipelineStart = R"(import sys, time, glob, resource
start = time.perf_counter()
import gdcm
from vtkgdcm import vtkGDCMImageReader
from vtkmodules.vtkCommonCore import vtkStringArray
from vtkmodules.vtkCommonDataModel import vtkPiecewiseFunction, vtkStaticCellLocator
from vtkmodules.vtkFiltersCore import vtkFlyingEdges3D, vtkPolyDataNormals
from vtkmodules.vtkIOImage import vtkPNGWriter
from vtkmodules.vtkRenderingCore import (vtkActor, vtkColorTransferFunction, vtkPolyDataMapper, vtkRenderWindow,
                                         vtkRenderer, vtkVolume, vtkVolumeProperty, vtkWindowToImageFilter)
from vtkmodules.vtkRenderingVolumeOpenGL2 import vtkSmartVolumeMapper
import vtkmodules.vtkRenderingOpenGL2
imported = time.perf_counter()
steps = []
figures = {}
def step(name):
    steps.append((name, time.perf_counter()))
sorter = gdcm.IPPSorter()
sorter.SetComputeZSpacing(True)
sorter.SetZSpacingTolerance(1e-3)
sorter.Sort(sorted(f for f in glob.glob(sys.argv[1] + '/*') if not f.endswith('.qlmr')))
names = vtkStringArray()
for name in sorter.GetFilenames():
    names.InsertNextValue(name)
reader = vtkGDCMImageReader()
reader.SetFileNames(names)
reader.Update()
image = reader.GetOutput()
image.SetSpacing(image.GetSpacing()[0], image.GetSpacing()[1], sorter.GetZSpacing())
step('read')
renderer = vtkRenderer()
)";

// argv[6]: the iso value.
constexpr const char* kVtkSurface = R"(edges = vtkFlyingEdges3D()
edges.SetInputData(image)
edges.SetValue(0, float(sys.argv[6]))
edges.ComputeNormalsOff()
edges.Update()
step('contour')
normals = vtkPolyDataNormals()
normals.SetInputConnection(edges.GetOutputPort())
normals.SplittingOff()
normals.ConsistencyOff()
normals.Update()
surface = normals.GetOutput()
step('normals')
locator = vtkStaticCellLocator()
locator.SetDataSet(surface)
locator.BuildLocator()
step('locator')
mapper = vtkPolyDataMapper()
mapper.SetInputData(surface)
mapper.ScalarVisibilityOff()
actor = vtkActor()
actor.SetMapper(mapper)
renderer.AddActor(actor)
figures['triangles'] = surface.GetNumberOfCells()
figures['points'] = surface.GetNumberOfPoints()
)";

// argv[6], argv[7]: the window's lowest and highest value.
constexpr const char* kVtkVolume = R"(low, high = float(sys.argv[6]), float(sys.argv[7])
colours = vtkColorTransferFunction()
colours.AddRGBPoint(low, 0.0, 0.0, 0.0)
colours.AddRGBPoint(high, 1.0, 1.0, 1.0)
opacity = vtkPiecewiseFunction()
opacity.AddPoint(low, 0.0)
opacity.AddPoint(high, 0.5)
look = vtkVolumeProperty()
look.SetColor(colours)
look.SetScalarOpacity(opacity)
look.SetInterpolationTypeToLinear()
look.ShadeOff()
mapper = vtkSmartVolumeMapper()
mapper.SetInputData(image)
volume = vtkVolume()
volume.SetMapper(mapper)
volume.SetProperty(look)
renderer.AddVolume(volume)
)";

constexpr const char* kVtkPipelineEnd = R"(renderer.ResetCamera()
window = vtkRenderWindow()
window.SetSize(int(sys.argv[3]), int(sys.argv[4]))
window.AddRenderer(renderer)
window.Render()
grab = vtkWindowToImageFilter()
grab.SetInput(window)
grab.Update()
step('frame')
if sys.argv[5]:
    writer = vtkPNGWriter()
    writer.SetFileName(sys.argv[5])
    writer.SetInputConnection(grab.GetOutputPort())
    writer.Write()
with open(sys.argv[2], 'w') as out:
    out.write('imports %f\n' % (imported - start))
    last = imported
    for name, at in steps:
        out.write('%s %f\n' % (name, at - last))
        last = at
    out.write('total %f\n' % (last - imported))
    for name, value in figures.items():
        out.write('%s %d\n' % (name, value))
    out.write('peak_MiB %f\n' % (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0))
)";

// One run of a tab's pipeline on the series, for the product's view size, iso value and window: its figures by
// name, empty when VTK, its GDCM reader or the X server is missing. The first run's frame is kept beside ours.
std::map<std::string, double> RunVtkPipelineOnce(const Series& series, Open open, Tab tab, const ProductRun& product,
                                                 int index)
{
    LumivaneBench::ScratchFolder folder;
    const std::string script =
        std::string(kVtkPipelineStart) + (tab == kVolume ? kVtkVolume : kVtkSurface) + kVtkPipelineEnd;
    folder.Write("pipeline.py", script.data(), script.size());
    const std::string picture =
        index == 0 ? (PictureFolder() / (std::string(kOpenNames[open]) + "-vtk-" + kTabNames[tab] + ".png")).string()
                   : std::string();
    std::string command = "/usr/bin/python3 pipeline.py '" + series.folder + "' times.txt " +
                          std::to_string(product.viewWidth) + " " + std::to_string(product.viewHeight) + " '" +
                          picture + "' ";
    if (tab == kVolume)
        command += std::to_string(product.windowLevel - product.windowWidth / 2) + " " +
                   std::to_string(product.windowLevel + product.windowWidth / 2);
    else
        command += std::to_string(product.iso);
    std::map<std::string, double> figures;
    if (!LumivaneBench::RunPeer(folder, command))
        return figures;
    std::ifstream in(folder.File("times.txt"));
    std::string name;
    double value = 0;
    while (in >> name >> value)
        figures[name] = value;
    return figures;
}

// The pipelines' medians by figure, per open and tab, for the memory comparison.
std::map<std::pair<Open, Tab>, std::map<std::string, double>>& PipelineFigures()
{
    static std::map<std::pair<Open, Tab>, std::map<std::string, double>> figures;
    return figures;
}

// The pipeline runs at the product's view size, iso value and window, so it needs the product's runs first.
void BM_VtkPipeline(benchmark::State& state, Open open, Tab tab)
{
    const Series& series = Shared().Of(open);
    const std::vector<ProductRun>& product = ProductRuns(open);
    for (auto _ : state) {
        if (!AllDrew(product)) {
            state.SkipWithError("the product did not draw the specimen, so its view size and iso value are not known");
            return;
        }
        std::map<std::string, std::vector<double>> figures;
        for (int i = 0; i < 3; ++i) {
            const std::map<std::string, double> run = RunVtkPipelineOnce(series, open, tab, product.front(), i);
            if (run.count("total") == 0) {
                state.SkipWithError("python3-vtk9, python3-vtkgdcm, python3-gdcm or the X server is missing");
                return;
            }
            for (const auto& [name, value] : run)
                figures[name].push_back(value);
        }
        state.SetIterationTime(LumivaneBench::Median(figures["total"]));
        for (const auto& [name, values] : figures) {
            PipelineFigures()[{open, tab}][name] = LumivaneBench::Median(values);
            if (name == "triangles" || name == "points" || name == "peak_MiB")
                state.counters[name] = LumivaneBench::Median(values);
            else if (name != "total")
                state.counters[name + "_s"] = LumivaneBench::Median(values);
        }
    }
}

// The peak resident memory of the product up to a tab's settled picture against the pipeline's process, and
// against the bytes of the voxels (and for the surface of its arrays: positions, normals and triangles as the
// pipeline holds them).
void PrintPeakMemory(const char* title, Open open, Tab tab, double voxelBytes)
{
    if (MadeRuns().count(open) == 0 || !AllDrew(MadeRuns()[open]) || PipelineFigures().count({open, tab}) == 0)
        return;
    std::vector<double> peaks;
    for (const ProductRun& run : MadeRuns()[open])
        peaks.push_back(tab == kVolume ? run.volumePeakMiB : run.surfacePeakMiB);
    const double ours = LumivaneBench::Median(peaks);
    std::map<std::string, double>& vtk = PipelineFigures()[{open, tab}];
    const double data = (voxelBytes + vtk["points"] * 24 + vtk["triangles"] * 12) / (1024.0 * 1024.0);
    std::printf("%s: ours %.0f MiB, the VTK pipeline's process %.0f MiB, ratio %.2f (goal at most 0.8x); ours %.2fx "
                "the voxels%s, %.0f MiB\n",
                title, ours, vtk["peak_MiB"], ours / vtk["peak_MiB"], ours / data,
                tab == kSurface ? " and the surface's arrays" : "", data);
}

// Each traced step of the product's open, the median over the runs, with its share of the median time from the
// open to the Volume tab's frame.
void PrintShares(const char* title, Open open)
{
    if (MadeRuns().count(open) == 0)
        return;
    const std::vector<ProductRun>& runs = MadeRuns()[open];
    if (!AllDrew(runs))
        return;
    std::vector<double> fromOpen;
    std::map<std::string, std::vector<double>> steps;
    for (const ProductRun& run : runs) {
        fromOpen.push_back(run.fromOpen);
        for (const auto& [name, ms] : run.steps)
            steps[name].push_back(ms);
    }
    const double total = LumivaneBench::Median(fromOpen) * 1000;
    std::printf("%s, from the open to the Volume tab's frame %.1f ms:\n", title, total);
    for (auto& [name, values] : steps) {
        const double ms = LumivaneBench::Median(values);
        std::printf("  %-36s %9.1f ms %5.1f %%\n", name.c_str(), ms, 100 * ms / total);
    }
    for (const std::string& note : runs.front().notes)
        std::printf("  %s\n", note.c_str());
}

// The machine's load average over the last minute, which the figures of a shared machine depend on.
double LoadAverage()
{
    double load[3] = {};
    return getloadavg(load, 3) > 0 ? load[0] : -1;
}

}  // namespace

BENCHMARK_CAPTURE(BM_ProductStart, sample, kSample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ProductOpen, sample_volume, kSample, kVolume)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ProductOpen, sample_surface, kSample, kSurface)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ViewerFirstFrame, sample, kSample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_VtkPipeline, sample_volume, kSample, kVolume)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_VtkPipeline, sample_surface, kSample, kSurface)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ProductStart, ct512, kCt)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ProductOpen, ct512_volume, kCt, kVolume)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ProductOpen, ct512_surface, kCt, kSurface)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ViewerFirstFrame, ct512, kCt)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_VtkPipeline, ct512_volume, kCt, kVolume)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_VtkPipeline, ct512_surface, kCt, kSurface)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ProductOpen, ct512at300_surface, kCtAt300, kSurface)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_VtkPipeline, ct512at300_surface, kCtAt300, kSurface)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], kChildOption) == 0)
        return RunProduct(argv);
    // The product and the pipelines draw on one X server with Mesa: ours when none is set.
    if (std::getenv("DISPLAY") == nullptr)
        LumivaneBench::RestartOnOwnXvfb(argv);
    const double loadBefore = LoadAverage();
    auto name = [](const std::string& benchmark) { return benchmark + "/iterations:1/manual_time"; };
    const char* const vtk = "the VTK pipeline after its imports";
    const int result = LumivaneBench::RunWithRatios(
        argc, argv,
        {{"Product start to the sample (128 x 128 x 96 RLE) drawn in the 3-D view (median of 3)",
          name("BM_ProductStart/sample"), name("BM_ViewerFirstFrame/sample"), "showscan's load and first frame",
          "at most 1.2x"},
         {"Open of the sample to the Volume tab's first frame (median of 3)", name("BM_ProductOpen/sample_volume"),
          name("BM_VtkPipeline/sample_volume"), "the VTK volume pipeline after its imports", "at most 0.7x"},
         {"Open of the sample and the Surface tab's first frame, at the product's default iso (median of 3)",
          name("BM_ProductOpen/sample_surface"), name("BM_VtkPipeline/sample_surface"), vtk, "at most 0.7x",
          "triangles"},
         {"Product start to a 512 x 512 x 300 CT drawn in the 3-D view (median of 3)", name("BM_ProductStart/ct512"),
          name("BM_ViewerFirstFrame/ct512"), "showscan's load and first frame", "at most 1.2x"},
         {"Open of a 512 x 512 x 300 CT to the Volume tab's first frame (median of 3)",
          name("BM_ProductOpen/ct512_volume"), name("BM_VtkPipeline/ct512_volume"),
          "the VTK volume pipeline after its imports", "at most 0.7x"},
         {"Open of the CT and the Surface tab's first frame, at the product's default iso (median of 3)",
          name("BM_ProductOpen/ct512_surface"), name("BM_VtkPipeline/ct512_surface"), vtk, "at most 0.7x",
          "triangles"},
         {"Open of the same CT and the Surface tab's first frame, both at 300 HU (median of 3)",
          name("BM_ProductOpen/ct512at300_surface"), name("BM_VtkPipeline/ct512at300_surface"), vtk, "at most 0.7x",
          "triangles"}});
    constexpr double kCtVoxelBytes = 512.0 * 512.0 * kSlices * 2;
    PrintPeakMemory("Peak memory of the CT open to the Volume tab's frame", kCt, kVolume, kCtVoxelBytes);
    PrintPeakMemory("Peak memory of the CT open and the Surface tab's frame at the default iso", kCt, kSurface,
                    kCtVoxelBytes);
    PrintPeakMemory("Peak memory of the CT open and the Surface tab's frame at 300 HU", kCtAt300, kSurface,
                    kCtVoxelBytes);
    PrintShares("The sample's open", kSample);
    PrintShares("The 512 x 512 x 300 CT's open", kCt);
    PrintShares("The 512 x 512 x 300 CT's open at 300 HU", kCtAt300);
    std::printf("The pictures counted as each tab's frame, per run of the product, and the pipelines' first frames: "
                "%s/<open>-<run>-<tab>.ppm, <open>-vtk-<tab>.png\n",
                PictureFolder().c_str());
    std::printf("Load average of the machine (1 minute): %.1f before the runs, %.1f after them\n", loadBefore,
                LoadAverage());
    return result;
}
