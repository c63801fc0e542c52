// A 256 MiB update installer, signed as CMS SignedData (DER, content attached) with a P-256 key: downloaded
// from the loopback HTTPS server of the tests (distribution request, redirect, body) through
// UserAccess::RequestDistribution, saved with SaveDownloadedUpdate and checked with InstallerSignature::VerifyToFile,
// which writes the verified content to its own private file. Beside it, in the same run, curl downloading the
// same file from the same server and `openssl cms -verify` checking it against the same pinned certificate and
// writing the content. The check alone is also raced against openssl on its own.

#include "Kelvora/InstallerSignature.h"
#include "Kelvora/UserAccess.h"
#include "LoopbackHttps.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The fixture signs a 256 MiB file with a throwaway key and scripts a loopback server that plays
// the update service. In BM_OursDownloadAndVerify, UserAccess learns of the update once, and each
// iteration then requests it, saves it and passes the saved file to VerifyToFile. The peers do the
// same work with shell commands in the scratch folder. Rounds delete their own output, and the
// ready flag records whether both the signing and the server start worked.
constexpr uint64_t kInstallerBytes = 256ull << 20;

struct InstallerFixture {
    LumivaneBench::ScratchFolder folder;
    std::unique_ptr<LumivaneTest::LoopbackHttps> server;
    std::string signedFile;
    std::string publisherPem;
    bool ready = false;

    InstallerFixture()
    {
        const std::string content = folder.File("Setup.bin");
        LumivaneBench::WriteUploadFile(content, kInstallerBytes);
        signedFile = folder.File("Setup.signed");
        // The commands are joined with &&, so ready is true only if both the certificate and the
        // signature were made. -nodetach puts the content inside the signed file, which is why
        // Setup.bin can be removed afterwards.
        ready = LumivaneBench::RunPeer(
            folder, "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                    "-subj /CN=publisher -keyout publisher.key -out publisher.pem && "
                    "openssl cms -sign -nodetach -binary -outform DER -in Setup.bin -signer publisher.pem "
                    "-inkey publisher.key -out Setup.signed");
        std::filesystem::remove(content);
        std::ifstream pem(folder.File("publisher.pem"));
        publisherPem.assign(std::istreambuf_iterator<char>(pem), std::istreambuf_iterator<char>());
        // The replies follow the client's steps: version notice, notes, then a redirect to the
        // file. The path ends in Setup.bin, but what is served there is signedFile. The ids d5 and
        // 2 return in the curl command's query.
        server = std::make_unique<LumivaneTest::LoopbackHttps>(
            R"({"/user/latestversion.php": [{"status": 200, "body": "BEGIN_APP DID: d5 AID: 2 PLA: LINUX BIT: 64 VER: 2013-01-01 END_APP"}],
                "/user/releasenotes.php": [{"status": 200, "body": "BEGIN_APPnotesEND_APP"}],
                "/user/getdistribution.php": [{"status": 302, "headers": [["Location", "{SELF}/files/Setup.bin"]]}],
                "/files/Setup.bin": [{"file": ")" +
            signedFile + R"("}]})");
        String_HttpSession::TrustedCAFile().Set(LumivaneTest::LoopbackHttps::CAFile());
        // Needs the server's address, so it comes after the server is made; it points UserAccess
        // at the loopback server.
        String_Kelvora::ServiceBaseUrl().Set(server->Url(""));
        ready = ready && server->IsRunning();
    }
};

InstallerFixture& SharedInstaller()
{
    static InstallerFixture fixture;
    return fixture;
}

// Removes what one of our rounds left: the saved download and the verified copy with its folder.
void RemoveInstallerRound(const Tessarin::Tools::FilePath& saved, const Tessarin::Tools::FilePath& verified)
{
    std::error_code ignored;
    std::filesystem::remove(saved.GetFullPath(), ignored);
    // Removes the whole folder around the verified copy, so that folder must hold nothing else.
    // With an empty path there is no such folder to derive, and the step is skipped.
    if (!verified.IsEmpty())
        std::filesystem::remove_all(std::filesystem::path(verified.GetFullPath()).parent_path(), ignored);
}

void BM_OursDownloadAndVerify(benchmark::State& state)
{
    InstallerFixture& fixture = SharedInstaller();
    Tessarin::Kelvora::UserAccess client;
    // The check for an update is made once, before timing, and a nonzero result means there is
    // nothing to request. SkipWithError does not leave the function, hence the return.
    if (!fixture.ready || client.CheckForUpdate("2", "2012-07-12") != 0) {
        state.SkipWithError("no installer to fetch");
        return;
    }
    const Tessarin::Tools::Folder parent(fixture.folder.Path().string() + "/");
    for (auto _ : state) {
        Tessarin::Tools::FilePath saved;
        Tessarin::Tools::FilePath verified;
        std::string reason;
        // The chain stops at the first failure, and its order is fixed: the save needs the
        // requested download, and the check needs the path that the save put in saved.
        if (client.RequestDistribution("user@example.invalid") != 0 || !client.SaveDownloadedUpdate(saved) ||
            !Tessarin::Kelvora::InstallerSignature::VerifyToFile(saved, fixture.publisherPem, parent, verified,
                                                                 reason))
            state.SkipWithError("the download or its check failed");
        // Counted in the time, as is the rm -f at the end of the peer's command; without it every
        // iteration would leave about 512 MiB behind.
        RemoveInstallerRound(saved, verified);
    }
}

void BM_CurlOpensslDownloadAndVerify(benchmark::State& state)
{
    InstallerFixture& fixture = SharedInstaller();
    // -nointern with -certfile makes openssl take the signer's certificate from publisher.pem
    // only, not from the message. -noverify leaves out the chain check, while the signature itself
    // is still checked. The quotes keep the shell from treating the & in the address as its own
    // operator.
    const std::string command = "curl -s -f -L --cacert '" + LumivaneTest::LoopbackHttps::CAFile() + "' -o fetched '" +
                                fixture.server->Url("/user/getdistribution.php?appID=2&distID=d5") +
                                "' && openssl cms -verify -binary -inform DER -in fetched -nointern -certfile "
                                "publisher.pem -noverify -out content && rm -f fetched content";
    for (auto _ : state) {
        if (!fixture.ready || !LumivaneBench::RunPeer(fixture.folder, command))
            state.SkipWithError("curl or openssl failed");
    }
}

void BM_OursVerify(benchmark::State& state)
{
    InstallerFixture& fixture = SharedInstaller();
    const Tessarin::Tools::Folder parent(fixture.folder.Path().string() + "/");
    for (auto _ : state) {
        Tessarin::Tools::FilePath verified;
        std::string reason;
        if (!Tessarin::Kelvora::InstallerSignature::VerifyToFile(Tessarin::Tools::FilePath(fixture.signedFile),
                                                                 fixture.publisherPem, parent, verified, reason))
            state.SkipWithError("the check failed");
        // The empty first path stands for no download: signedFile is the input of the next
        // iteration and must stay.
        RemoveInstallerRound(Tessarin::Tools::FilePath(), verified);
    }
}

void BM_OpensslVerify(benchmark::State& state)
{
    InstallerFixture& fixture = SharedInstaller();
    const std::string command = "openssl cms -verify -binary -inform DER -in Setup.signed -nointern -certfile "
                                "publisher.pem -noverify -out content && rm -f content";
    for (auto _ : state) {
        if (!fixture.ready || !LumivaneBench::RunPeer(fixture.folder, command))
            state.SkipWithError("openssl failed");
    }
}

BENCHMARK(BM_OursDownloadAndVerify)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CurlOpensslDownloadAndVerify)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OursVerify)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpensslVerify)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"256 MiB signed installer downloaded over loopback HTTPS, saved and verified",
          "BM_OursDownloadAndVerify/iterations:3/real_time", "BM_CurlOpensslDownloadAndVerify/iterations:3/real_time",
          "curl -L then openssl cms -verify"},
         {"256 MiB signed installer verified and its content written", "BM_OursVerify/iterations:3/real_time",
          "BM_OpensslVerify/iterations:3/real_time", "openssl cms -verify"}});
}
