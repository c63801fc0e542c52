// A 256 MiB multipart upload (the server hashes and drops it) and a 256 MiB download through HttpSession::Send
// against the loopback HTTPS server, beside the curl command line doing the same to the same server in the same
// run; the peak RSS growth of our two transfers (the body goes to a private file past 16 MiB).

#include "LoopbackHttps.h"
#include "PeerTools.h"
#include "RatioReporter.h"
#include "Http/HttpSession.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tessarin::Tools::HttpRequest;
using Tessarin::Tools::HttpSession;
using Tessarin::Tools::Url;

// Each BM_ function moves one 256 MiB body per iteration, ours through HttpSession and curl's
// through a shell command, and both sides talk to the one server held by Shared(). The fixture is
// built on first use, outside the timed loops. BM_OursUpload records the memory mark that
// BM_OursDownload subtracts at its end, so the upload has to run first. RatioReporter is given the
// pairs by name, so the strings in main must match the registered benchmarks.
constexpr uint64_t kBytes = 256ull << 20;

struct Fixture {
    LumivaneBench::ScratchFolder folder;
    std::unique_ptr<LumivaneTest::LoopbackHttps> server;
    std::string upload;

    Fixture()
    {
        // The length scripted for /down is kBytes too, which is what BM_OursDownload compares the
        // received length with.
        server = std::make_unique<LumivaneTest::LoopbackHttps>(
            R"({"/up": [{"status": 200, "body": "stored"}], "/down": [{"bytes": )" + std::to_string(kBytes) + "}]}");
        upload = folder.File("upload.bin");
        LumivaneBench::WriteUploadFile(upload, kBytes);
        String_HttpSession::TrustedCAFile().Set(LumivaneTest::LoopbackHttps::CAFile());
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// ru_maxrss is a high-water mark, in KiB on Linux: it never falls, so the difference of two
// readings shows only growth past the earlier peak. RUSAGE_SELF leaves curl's memory out.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long g_startKilobytes = 0;

void BM_OursUpload(benchmark::State& state)
{
    Fixture& fixture = Shared();
    // Read after Shared(), so building the fixture does not count as growth.
    g_startKilobytes = PeakKilobytes();
    HttpSession session("", 0);
    for (auto _ : state) {
        HttpRequest request(Url(fixture.server->Url("/up")), HttpRequest::kPost);
        request.AddFile("file", Tessarin::Tools::FilePath(fixture.upload));
        if (session.Send(request) != 0)
            state.SkipWithError("the upload failed");
    }
}

void BM_OursDownload(benchmark::State& state)
{
    Fixture& fixture = Shared();
    HttpSession session("", 0);
    for (auto _ : state) {
        HttpRequest request(Url(fixture.server->Url("/down")), HttpRequest::kGet);
        if (session.Send(request) != 0 || static_cast<uint64_t>(request.GetContentLength()) != kBytes)
            state.SkipWithError("the download failed");
    }
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(PeakKilobytes() - g_startKilobytes) / 1024.0;
}

void RunCurl(benchmark::State& state, const std::string& arguments)
{
    Fixture& fixture = Shared();
    // -f turns an HTTP error status into a nonzero exit code, which is how a failed transfer
    // reaches the check below; --cacert names the same CA file that the fixture set for our side.
    const std::string command = "curl -s -f --cacert '" + LumivaneTest::LoopbackHttps::CAFile() + "' " + arguments;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("curl failed");
    }
    (void)fixture;
}

void BM_CurlUpload(benchmark::State& state)
{
    Fixture& fixture = Shared();
    RunCurl(state, "-o /dev/null -F 'file=@" + fixture.upload + "' '" + fixture.server->Url("/up") + "'");
}

void BM_CurlDownload(benchmark::State& state)
{
    Fixture& fixture = Shared();
    RunCurl(state, "-o '" + fixture.folder.File("curl-down.bin") + "' '" + fixture.server->Url("/down") + "'");
}

// Benchmarks run in the order registered here. Real time is needed because curl works in a child
// process, whose CPU time this process's clock does not count.
BENCHMARK(BM_OursUpload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CurlUpload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OursDownload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    LumivaneBench::RatioReporter reporter({
        {"256 MiB multipart upload over loopback HTTPS", "BM_OursUpload/iterations:3/real_time",
         "BM_CurlUpload/iterations:3/real_time", "curl -F", "at most 1.1x"},
        {"256 MiB download over loopback HTTPS", "BM_OursDownload/iterations:3/real_time",
         "BM_CurlDownload/iterations:3/real_time", "curl -o", "at most 1.1x"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
