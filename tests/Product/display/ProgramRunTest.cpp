// The product program run as a child on the X server, against the loopback account service: what a QA run
// prints on standard output, its exit code, and what other users can read of its command line.
#include "AccountTestSupport.h"
#include "ChildProgram.h"
#include "ProductRun.h"
#include "TempFolder.h"
#include "WaitUntil.h"

#include "Tools/File.h"
#include "Type/Tessarin_Internal_ClassIDString.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using LumivaneTest::TempFolder;
using LumivaneTest::WaitUntil;

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A variable of the environment set for the scope (unset for null), then put back.
class EnvironmentChange {
public:
    EnvironmentChange(const char* name, const char* value) : m_name(name)
    {
        const char* before = std::getenv(name);
        m_had = before != nullptr;
        m_before = m_had ? before : "";
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    EnvironmentChange(const EnvironmentChange&) = delete;
    EnvironmentChange& operator=(const EnvironmentChange&) = delete;
    ~EnvironmentChange() { m_had ? setenv(m_name, m_before.c_str(), 1) : unsetenv(m_name); }

private:
    const char* m_name;
    bool m_had;
    std::string m_before;
};

// The program in a program folder of the test's own (the settings it saves at its end go there), its home a
// temporary folder whose documents folder holds the account service's address and the loopback CA.
class ProgramRun : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server";
        m_server = std::make_unique<LumivaneTest::LoopbackHttps>(ProductTest::kSignInRoutes);
        ASSERT_TRUE(m_server->IsRunning());
        m_program = LumivaneTest::ChildProgram::PlaceProgram(LUMIVANE_PROGRAM, m_programFolder.Path());
        fs::create_directories(m_home.Path() / "Documents");
        WriteSettings(m_home.File("Documents/Quorvalen Quillomere.settings"),
                      {{"String_Kelvora::ServiceBaseUrl", m_server->Url("")},
                       {"String_HttpSession::TrustedCAFile", LumivaneTest::LoopbackHttps::CAFile()}});
    }
    static void WriteSettings(const std::string& path, const std::map<std::string, std::string>& texts)
    {
        Tessarin::Tools::File file;
        ASSERT_TRUE(file.Open(Tessarin::Tools::FilePath(path), 2));
        ASSERT_TRUE(Tessarin::Type::WriteStringStore(file, texts));
        ASSERT_TRUE(Tessarin::Type::WriteDefaultSelections(file, {}));
    }

    void Start(const std::vector<std::string>& options)
    {
        m_output = m_files.File("stdout.txt");
        ASSERT_TRUE(m_run.Start(m_program, options, m_home.Path().string(), m_output));
    }
    int WaitForExit(std::chrono::milliseconds limit) { return m_run.WaitForExit(limit); }
    std::string Output() const { return ReadWhole(m_output); }
    size_t Logins() const { return KelvoraTest::RequestsOf(*m_server, "/perform_login.php").size(); }

    // A QA run on an empty folder, which keeps it waiting for a specimen after its sign-in, with a temporary folder
    // of the test's own as TMPDIR and on the display named (the test's own when none is): until its sign-in has
    // made its private temporary folder there.
    void StartWaitingForASpecimen(const std::string& display = "")
    {
        fs::create_directories(m_files.Path() / "empty");
        m_files.Write("f.txt", "Load: \"" + m_files.File("empty") + "\"\n");
        const EnvironmentChange temporary("TMPDIR", m_temporary.Path().c_str());
        const EnvironmentChange shownOn("DISPLAY", display.empty() ? std::getenv("DISPLAY") : display.c_str());
        Start({"-u", "ada@x.org", "-p", "s3cret-literal", "-qatest", "-automate", m_files.File("f.txt")});
        ASSERT_TRUE(WaitUntil([&] { return TemporaryFolders() == 1 && Logins() == 1; }, std::chrono::minutes(2)))
            << "no sign-in with its temporary folder: " << TemporaryFolders() << " folders, " << Logins()
            << " sign-ins";
    }
    size_t TemporaryFolders() const
    {
        size_t count = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_temporary.Path()))
            count += entry.path().filename().string().rfind("tessarin-", 0) == 0 ? 1 : 0;
        return count;
    }
    // An X server of the test's own; its display name, empty when it did not start.
    std::string StartPrivateServer(LumivaneTest::ChildProgram& server)
    {
        const std::string numberFile = m_files.File("display");
        if (!server.Start("/bin/sh",
                          {"-c", "exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> '" + numberFile +
                                     "' 2> /dev/null"},
                          m_files.Text(), m_files.File("xvfb.out")))
            return "";
        std::string number;
        WaitUntil([&] {
            const std::string text = ReadWhole(numberFile);
            if (text.empty() || text.back() != '\n')
                return false;
            number = text.substr(0, text.size() - 1);
            return true;
        });
        return number.empty() ? "" : ":" + number;
    }

    TempFolder m_programFolder;
    TempFolder m_home;
    TempFolder m_files;
    TempFolder m_temporary;
    std::string m_program;
    std::string m_output;
    LumivaneTest::ChildProgram m_run;
    std::unique_ptr<LumivaneTest::LoopbackHttps> m_server;
};

}  // namespace

TEST_F(ProgramRun, AQaRunWithoutAnythingToOpenEndsAtOnceWithItsFailure)
{
    Start({"-qatest", "-automate", m_files.File("missing.txt")});
    EXPECT_EQ(WaitForExit(std::chrono::minutes(2)), 2);
    const std::string output = Output();
    EXPECT_EQ(output.rfind("[FAIL] Could not read the automation file. : ", 0), 0u) << output;
    EXPECT_EQ(Count(output, "\r\n"), 1u) << output;
}

TEST_F(ProgramRun, AQaRunSignsInOnceChoosesTheSpecimenAndReportsOnceWithoutShowingThePassword)
{
    fs::create_directories(m_files.Path() / "scans");
    m_files.Write("scans/a.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                 "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                                 "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    m_files.Write("f.txt", "Load: \"" + m_files.File("scans/a.ply") + "\"\n");
    Start({"-u", "ada@x.org", "-p", "s3cret-literal", "-qatest", "-automate", m_files.File("f.txt")});
    ASSERT_TRUE(WaitUntil([&] { return Output().find("\r\n") != std::string::npos; }, std::chrono::minutes(2)))
        << "nothing reported";
    EXPECT_EQ(Output(), "[PASS] Opening scan data.\r\n");
    EXPECT_TRUE(WaitUntil([&] { return Logins() == 1; }, std::chrono::minutes(1))) << "one sign-in";
    const std::string commandLine = ReadWhole("/proc/" + std::to_string(m_run.Pid()) + "/cmdline");
    EXPECT_NE(commandLine.find("ada@x.org"), std::string::npos);
    EXPECT_EQ(commandLine.find("s3cret"), std::string::npos) << "the literal password is wiped from argv";

    // The open goes to the main workflow, whose loading work ends the entry; while the main workflow does not load
    // on this command the run waits for it, and is ended here.
    const int exitCode = WaitForExit(std::chrono::seconds(10));
    if (exitCode != -1000) {
        EXPECT_EQ(exitCode, 0) << "no entry left after the specimen loaded";
    }
    EXPECT_EQ(Count(Output(), "[PASS]"), 1u);
    EXPECT_EQ(Count(Output(), "[FAIL]"), 0u);
    EXPECT_EQ(Logins(), 1u);
}

// A SIGTERM ends the program as closing its windows does: it ends on its own, and its end removes the private
// temporary folder that its sign-in made.
TEST_F(ProgramRun, ATerminateSignalEndsTheRunAsAClosedWindowDoesAndRemovesItsTemporaryFolder)
{
    StartWaitingForASpecimen();
    ASSERT_EQ(kill(m_run.Pid(), SIGTERM), 0);
    const int exitCode = WaitForExit(std::chrono::minutes(1));
    EXPECT_NE(exitCode, -1000) << "still running";
    EXPECT_NE(exitCode, -2000) << "ended by the signal itself";
    EXPECT_EQ(TemporaryFolders(), 0u);
}

// The program's X server killed under it: it ends at once with the lost display's exit code, and even that end,
// which tears nothing down, removes the private temporary folder of its sign-in.
TEST_F(ProgramRun, ALostDisplayEndsTheRunAtOnceAndRemovesItsTemporaryFolder)
{
    LumivaneTest::ChildProgram server;
    const std::string display = StartPrivateServer(server);
    ASSERT_FALSE(display.empty()) << "no X server";
    StartWaitingForASpecimen(display);
    kill(server.Pid(), SIGKILL);
    server.WaitForExit(std::chrono::seconds(10));
    EXPECT_EQ(WaitForExit(std::chrono::seconds(30)), 3) << "the lost display's exit code";
    EXPECT_EQ(TemporaryFolders(), 0u);
}
