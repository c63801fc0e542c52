// A 256 MiB file sent to the sharing service through UserAccess::UploadData (the send-preparation request, then
// the multipart post of the form's ten inputs and the file to the address it names) against the loopback HTTPS
// server, which hashes and drops the upload; beside it the curl command line doing the same two requests with
// the same inputs and file to the same server in the same run.

#include "Kelvora/UserAccess.h"
#include "LoopbackHttps.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr uint64_t kUploadBytes = 256ull << 20;
constexpr const char* kPrepPath = "/_test285/tellarion/i/sendprep.php";
const char* const kInputNames[] = {"acl", "x-amz-storage-class", "AWSAccessKeyId", "Content-Type", "Expires",
                                   "policy", "signature", "success_action_redirect", "success_action_status",
                                   "key"};

struct UploadFixture {
    LumivaneBench::ScratchFolder folder;
    std::unique_ptr<LumivaneTest::LoopbackHttps> server;
    std::string file;

    UploadFixture()
    {
        std::string prep = "BEGIN_FORM key: action<> val: {SELF}/bucket<>END_FORM";
        for (const char* name : kInputNames)
            prep += std::string("BEGIN_INPUT key: ") + name + "<> val: value-of-" + name + "<>END_INPUT";
        server = std::make_unique<LumivaneTest::LoopbackHttps>(std::string("{\"") + kPrepPath +
                                                               "\": [{\"status\": 200, \"body\": \"" + prep +
                                                               "\"}], \"/bucket\": [{\"status\": 200}]}");
        file = folder.File("scan.bin");
        LumivaneBench::WriteUploadFile(file, kUploadBytes);
        String_HttpSession::TrustedCAFile().Set(LumivaneTest::LoopbackHttps::CAFile());
        String_Kelvora::ServiceBaseUrl().Set(server->Url(""));
    }
};

UploadFixture& SharedUpload()
{
    static UploadFixture fixture;
    return fixture;
}

void BM_OursUploadData(benchmark::State& state)
{
    UploadFixture& fixture = SharedUpload();
    Tessarin::Kelvora::UserAccess client;
    for (auto _ : state) {
        Tessarin::Kelvora::UploadForm form;
        if (!client.UploadData(Tessarin::Tools::FilePath(fixture.file), form))
            state.SkipWithError("the upload failed");
    }
}

void BM_CurlUploadData(benchmark::State& state)
{
    UploadFixture& fixture = SharedUpload();
    const std::string options = "-s -f --cacert '" + LumivaneTest::LoopbackHttps::CAFile() + "' -o /dev/null ";
    std::string command = "curl " + options + "'" + fixture.server->Url(kPrepPath) + "' --next " + options;
    for (const char* name : kInputNames)
        command += std::string("-F '") + name + "=value-of-" + name + "' ";
    command += "-F 'file=@" + fixture.file + "' '" + fixture.server->Url("/bucket") + "'";
    for (auto _ : state) {
        if (!LumivaneBench::RunPeer(fixture.folder, command))
            state.SkipWithError("curl failed");
    }
}

BENCHMARK(BM_OursUploadData)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CurlUploadData)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    LumivaneBench::RatioReporter reporter({
        {"256 MiB sharing-service upload (send preparation, ten inputs and the file) over loopback HTTPS",
         "BM_OursUploadData/iterations:3/real_time", "BM_CurlUploadData/iterations:3/real_time",
         "curl GET --next curl -F", "at most 1.1x"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
