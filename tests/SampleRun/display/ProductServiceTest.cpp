// The product run as a child on the X server against the local account service of `make run`, when the service
// refuses the password or goes away in the middle of the run.
#include "../LocalService.h"
#include "../SampleTools.h"

#include "ChildProgram.h"
#include "TempFolder.h"
#include "WaitUntil.h"

#include "Tools/File.h"
#include "Tools/FilePath.h"
#include "Type/Tessarin_Internal_ClassIDString.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using LumivaneTest::TempFolder;
using LumivaneTest::WaitUntil;

using SampleRunTest::Has;
using SampleRunTest::ReadText;

// The product in a program folder of the test's own, its home a temporary folder whose settings point it at the
// local service and its CA; the QA run opens the sample.
class ProductService : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server";
        m_service = std::make_unique<SampleRunTest::LocalService>(m_files.File("service"));
        ASSERT_TRUE(m_service->IsReady());
        m_program = LumivaneTest::ChildProgram::PlaceProgram(LUMIVANE_PRODUCT_PROGRAM, m_programFolder.Path());
        // The resource bundle the build puts beside the program goes with it.
        fs::copy_file(fs::path(LUMIVANE_PRODUCT_PROGRAM).parent_path() / "Lumivane.bundle",
                      m_programFolder.Path() / "Lumivane.bundle");
        fs::create_directories(m_home.Path() / "Documents");
        Tessarin::Tools::File settings;
        ASSERT_TRUE(settings.Open(
            Tessarin::Tools::FilePath(m_home.File(std::string("Documents/") + PRODUCT_TITLE + ".settings")), 2));
        ASSERT_TRUE(Tessarin::Type::WriteStringStore(settings, {{"String_Kelvora::ServiceBaseUrl", m_service->Base()},
                                                                {"String_Kelvora::ServiceDomain", "127.0.0.1"},
                                                                {"String_HttpSession::TrustedCAFile",
                                                                 m_service->CAFile()}}));
        ASSERT_TRUE(Tessarin::Type::WriteDefaultSelections(settings, {}));
        m_files.Write("automation.txt", "Load: " + SampleRunTest::SampleFolder("ct-rle") + "slice001.dcm\n");
    }
    // The QA run of the sample, signed in as the demo account with the password in the file.
    void StartQaRun(const std::string& passwordFile)
    {
        m_output = m_files.File("stdout.txt");
        ASSERT_TRUE(m_run.Start(m_program,
                                {"-qatest", "-u", m_service->User(), "-p", "file:" + passwordFile, "-automate",
                                 m_files.File("automation.txt")},
                                m_home.Path().string(), m_output));
    }
    int WaitForExit(std::chrono::milliseconds limit) { return m_run.WaitForExit(limit); }
    std::string Output() const { return ReadText(m_output); }

    TempFolder m_programFolder;
    TempFolder m_home;
    TempFolder m_files;
    std::unique_ptr<SampleRunTest::LocalService> m_service;
    std::string m_program;
    std::string m_output;
    LumivaneTest::ChildProgram m_run;
};

// The sign-in screen shows the service's refusal; the run names it and ends with its failure rather than opening
// the specimen behind the sign-in screen and passing, or waiting for an open that the user could not reach.
TEST_F(ProductService, AWrongPasswordEndsTheQaRunWithTheSignInScreensError)
{
    m_files.Write("wrong-password", "not-the-demo-password\n");
    ASSERT_EQ(chmod(m_files.File("wrong-password").c_str(), 0600), 0);
    StartQaRun(m_files.File("wrong-password"));
    EXPECT_EQ(WaitForExit(std::chrono::minutes(1)), 2) << Output();
    const std::string output = Output();
    EXPECT_EQ(output.rfind("[MSG] You entered an invalid email address and/or password\r\n"
                           "[FAIL] Could not open scan data. : ",
                           0),
              0u)
        << output;
    EXPECT_FALSE(Has(output, "[PASS]")) << output;
    EXPECT_TRUE(Has(m_service->Requests(), "POST /perform_login.php 200")) << m_service->Requests();
}

// Once signed in the product needs the service no more for the specimen: killed after the sign-in, the run still
// opens the sample, and the product ends by itself with the run's success.
TEST_F(ProductService, TheServiceKilledAfterTheSignInLeavesTheRunToOpenTheSpecimen)
{
    StartQaRun(m_service->PasswordFile());
    ASSERT_TRUE(WaitUntil([&] { return Has(m_service->Requests(), "GET /user/latestversion.php 200"); },
                          std::chrono::minutes(1)))
        << m_service->Requests();
    m_service->Stop(SIGKILL);
    EXPECT_EQ(WaitForExit(std::chrono::minutes(2)), 0) << Output();
    EXPECT_EQ(Output(), "[PASS] Opening scan data.\r\n");
}

}  // namespace
