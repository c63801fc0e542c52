// The product's start as a user meets it: from the process start (signed in to a loopback account service, the
// specimen folder scanned by the local database, the QA automation's open) to the specimen first drawn in the
// main 3-D view, for the bundled sample (128 x 128 x 96 RLE) and a 512 x 512 x 300 int16 explicit-LE CT series
// (bench/DicomPhantom.h). Each run is a fresh process of this program that runs the product's application object
// headless; the automation's fixed waits (the five seconds before the selection, the second before the open) are
// set to a millisecond, and the selection waits instead until the account is signed in and the database lists a
// patient, as the fixed waits stand in for. The specimen counts as drawn at the first read-back of the 3-D view's
// frame after the load (every 2 ms) whose middle is no longer one flat face of the empty scene's frame box.
// The time from the open to the drawing is printed beside (from_open_s). Peer: the library's own viewer, tools/showspecimen, on the same series in a fresh process, from its start
// to its first frame drawn and written (the load, the isosurface and the surface frame). Median of three each.
#include "DicomPhantom.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "../tests/Support/LoopbackHttps.h"

#include "App/IApp.h"
#include "Kelvora/EndpointRecord.h"
#include "Kelvora/UserAccess.h"
#include "Product/MyTellarionWorkflow.h"
#include "Product/OrbelleDialogApp.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/ApplicationInformation.h"
#include "Tools/HttpSession.h"
#include "Tools/Image2DRgba.h"
#include "UI/IWindow.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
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
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kSlices = 300;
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
        if (GetAutomationState() == 2 && m_openedAt.load() == 0)
            m_openedAt = Now();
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

    // Reads the 3-D view's frame back once the load has ended (the read-back runs on the view's GL thread and
    // takes nothing from the main thread). The specimen is drawn once more than a twentieth of the middle third of
    // the frame differs from that region's corner: the empty scene there is one flat face of the frame box.
    void Watch()
    {
        while (!m_ended.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (m_loadedAt.load() == 0 || m_drawnAt.load() != 0)
                continue;
            auto* view =
                dynamic_cast<Tessarin::UI::IWindow*>(GetSharingWorkflow()->GetMainWorkflow().GetViews()[0]);
            if (view == nullptr)
                continue;
            Tessarin::Tools::Image2DRgba frame;
            view->CaptureImage(frame);
            const int width = frame.GetWidth();
            const int height = frame.GetHeight();
            if (width < 32 || height < 32)
                continue;
            const Tessarin::Tools::Image2DRgba::Pixel corner = frame[height / 3][width / 3];
            size_t differing = 0;
            size_t count = 0;
            for (int y = height / 3; y < 2 * height / 3; ++y)
                for (int x = width / 3; x < 2 * width / 3; ++x) {
                    const Tessarin::Tools::Image2DRgba::Pixel& pixel = frame[y][x];
                    const int change = std::abs(int(pixel.red) - int(corner.red)) +
                                       std::abs(int(pixel.green) - int(corner.green)) +
                                       std::abs(int(pixel.blue) - int(corner.blue));
                    differing += change > 24 ? 1 : 0;
                    ++count;
                }
            if (differing * 20 < count)
                continue;
            m_drawnAt = Now();
            Quit(0);
        }
    }

    std::atomic<bool> m_ended{false};
    std::thread m_watch;
    std::atomic<int64_t> m_openedAt{0};
    std::atomic<int64_t> m_loadedAt{0};
    std::atomic<int64_t> m_drawnAt{0};
};

// <automation file> <service base URL> <CA file> <program folder>: prints the moments, one a line.
int RunProduct(char** argv)
{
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
    int64_t opened = 0, loaded = 0, drawn = 0;
    {
        TimedProduct product;
        exitCode = product.Run({"Lumivane", "-qatest", "-u", "bench@lumivane.invalid", "-p", "not-checked",
                                "-automate", argv[2]});
        opened = product.openedAt();
        loaded = product.loadedAt();
        drawn = product.drawnAt();
    }
    std::printf("opened %lld\nloaded %lld\ndrawn %lld\nexit %d\n", static_cast<long long>(opened),
                static_cast<long long>(loaded), static_cast<long long>(drawn), exitCode);
    std::fflush(stdout);
    Tessarin::Tools::SetApplicationInformation(nullptr);
    return drawn != 0 && exitCode == 0 ? 0 : 1;
}

// ---- the parent ----

struct Series {
    std::string folder;
    std::string firstFile;
};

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
        for (Series* series : {&sample, &large}) {
            std::vector<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(series->folder))
                files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            series->firstFile = files.empty() ? series->folder + "/specimen" : files.front();
        }
    }

    LumivaneBench::ScratchFolder scratch;
    LumivaneTest::LoopbackHttps service{kSignInRoutes};
    Series sample;
    Series large;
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
    if (error != 0 || waitpid(child, &status, 0) != child)
        return spawned;
    spawned.endedAt = Now();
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
};

ProductRun RunProductOnce(const Series& series, int index)
{
    Fixture& f = Shared();
    const std::string run = f.scratch.File("product-" + std::to_string(index));
    std::filesystem::remove_all(run);
    std::filesystem::create_directories(run + "/program");
    std::filesystem::create_directories(run + "/home");
    { std::ofstream(run + "/automation.txt") << "Load: " << series.firstFile << "\n"; }
    const Spawned spawned = Spawn({LumivaneBench::OwnProgram(), kChildOption, run + "/automation.txt",
                                   f.service.Url(""), LumivaneTest::LoopbackHttps::CAFile(), run + "/program"},
                                  {"LUMIVANE_HEADLESS=1", "DISPLAY", "HOME=" + run + "/home"}, run + "/out.txt",
                                  run + "/err.txt");
    // The product's own report line comes first.
    std::istringstream lines(ReadWhole(run + "/out.txt"));
    std::string line;
    int64_t opened = 0, drawn = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("opened ", 0) == 0)
            opened = std::stoll(line.substr(7));
        if (line.rfind("drawn ", 0) == 0)
            drawn = std::stoll(line.substr(6));
    }
    ProductRun result;
    if (!spawned.ok || opened == 0 || drawn == 0) {
        std::fprintf(stderr, "the product's run in %s did not draw the specimen:\n%s%s\n", run.c_str(),
                     ReadWhole(run + "/out.txt").c_str(), ReadWhole(run + "/err.txt").c_str());
        return result;
    }
    result.ok = true;
    result.fromStart = double(drawn - spawned.startedAt) / 1e9;
    result.fromOpen = double(drawn - opened) / 1e9;
    return result;
}

// showspecimen from its start to its "Surface frame" line, which it prints once the frame is drawn and written;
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
    const Spawned spawned = Spawn({"stdbuf", "-oL", SHOWSPECIMEN_PROGRAM, series.folder, run + "/pictures"},
                                  {"LUMIVANE_HEADLESS=1", "DISPLAY"}, fifo, run + "/err.txt");
    reader.join();
    if (!spawned.ok || frameAt == 0) {
        std::fprintf(stderr, "showspecimen on %s failed:\n%s\n", series.folder.c_str(),
                     ReadWhole(run + "/err.txt").c_str());
        return 0;
    }
    return double(frameAt - spawned.startedAt) / 1e9;
}

void BM_ProductStart(benchmark::State& state, bool large)
{
    const Series& series = large ? Shared().large : Shared().sample;
    for (auto _ : state) {
        std::vector<double> fromStart, fromOpen;
        for (int i = 0; i < 3; ++i) {
            const ProductRun run = RunProductOnce(series, i);
            if (!run.ok) {
                state.SkipWithError("the product did not draw the specimen");
                return;
            }
            fromStart.push_back(run.fromStart);
            fromOpen.push_back(run.fromOpen);
        }
        state.SetIterationTime(LumivaneBench::Median(fromStart));
        state.counters["from_open_s"] = LumivaneBench::Median(fromOpen);
    }
}

void BM_ViewerFirstFrame(benchmark::State& state, bool large)
{
    const Series& series = large ? Shared().large : Shared().sample;
    for (auto _ : state) {
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i) {
            const double seconds = RunViewerOnce(series, i);
            if (seconds <= 0) {
                state.SkipWithError("showspecimen did not draw its first frame");
                return;
            }
            runs.push_back(seconds);
        }
        state.SetIterationTime(LumivaneBench::Median(runs));
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_ProductStart, sample, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ViewerFirstFrame, sample, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ProductStart, ct512, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ViewerFirstFrame, ct512, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], kChildOption) == 0)
        return RunProduct(argv);
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"Product start to the sample (128 x 128 x 96 RLE) drawn in the 3-D view (median of 3)",
          "BM_ProductStart/sample/iterations:1/manual_time", "BM_ViewerFirstFrame/sample/iterations:1/manual_time",
          "showspecimen's load and first frame", "at most 1.2x"},
         {"Product start to a 512 x 512 x 300 CT drawn in the 3-D view (median of 3)",
          "BM_ProductStart/ct512/iterations:1/manual_time", "BM_ViewerFirstFrame/ct512/iterations:1/manual_time",
          "showspecimen's load and first frame", "at most 1.2x"}});
}
