// The local account service that `make run` starts (scripts/local-service.py), seen through the account client
// the product signs in with, and the settings tool that points the product at it.
#include "LocalService.h"
#include "SampleTools.h"

#include "Kelvora/EndpointRecord.h"
#include "Kelvora/UserAccess.h"
#include "Tools/File.h"
#include "Tools/FilePath.h"
#include "Http/HttpSession.h"
#include "Type/Tessarin_Internal_ClassIDString.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContextState.h"
#include "TempFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using LumivaneTest::TempFolder;
using LumivaneTest::WaitUntil;
using SampleRunTest::LocalService;
using Tessarin::Kelvora::UserAccess;

namespace {

using SampleRunTest::Has;
using SampleRunTest::ReadText;

int ModeOf(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

// The commands the account client sends back, by name.
class CommandRecorder : public Tessarin::Workflow::IWorkflow {
public:
    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
    void OnCommand(const Tessarin::Type::CommandID& id) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_names.push_back(id.GetName());
    }
    std::vector<std::string> Names()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_names;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_names;
};

const std::string kSucceeded = "Command_UserAccess::AuthenticationSucceeded";
const std::string kFailed = "Command_UserAccess::AuthenticationFailed";
const std::string kNoUpdate = "Command_UserAccess::ThereIsNOTAnApplicationUpdate";

std::string TextOf(UserAccess& client, const Tessarin::Type::BaseID& id)
{
    Tessarin::Workflow::SelectionContextState none;
    std::string text;
    client.Get(none, id, text);
    return text;
}

struct SignIn {
    std::vector<std::string> commands;
    std::string status;
    std::string updateStatus;
};

// One sign-in of the account client, as the product's sign-in screen starts it, with the service settings the
// run writes for the product.
SignIn SignInWith(const LocalService& service, const std::string& trustedCA, const std::string& password)
{
    String_Kelvora::ServiceBaseUrl().Set(service.Base());
    String_HttpSession::TrustedCAFile().Set(trustedCA);
    SignIn result;
    CommandRecorder workflow;
    {
        UserAccess client;
        Tessarin::Workflow::SelectionContextState none;
        client.Set(none, Datum_UserAccess::UserName(), service.User());
        client.Set(none, Datum_UserAccess::Password(), password);
        client.StartLogin(&workflow, "2", "2012-07-12", nullptr);
        const auto ended = [&] {
            for (const std::string& name : workflow.Names())
                if (name == kSucceeded || name == kFailed)
                    return true;
            return false;
        };
        EXPECT_TRUE(WaitUntil(ended)) << "the sign-in never ended";
        result.status = TextOf(client, Datum_UserAccess::Status());
        result.updateStatus = TextOf(client, Datum_UserAccess::CheckForUpdateStatus());
    }
    result.commands = workflow.Names();
    String_Kelvora::ServiceBaseUrl().Set("");
    String_HttpSession::TrustedCAFile().Set("");
    return result;
}

TEST(LocalService, MakesAFreshAuthorityPerRunAndKeepsItsSecretsPrivate)
{
    TempFolder folder;
    const std::string serviceFolder = folder.File("service");
    std::string firstCA;
    std::string firstPassword;
    {
        LocalService service(serviceFolder);
        ASSERT_TRUE(service.IsReady());
        firstCA = ReadText(service.CAFile());
        firstPassword = service.Password();
        EXPECT_GE(firstPassword.size(), 16u);
        EXPECT_EQ(ModeOf(serviceFolder), 0700);
        for (const char* secret : {"ca.key", "server.key", "demo-password"})
            EXPECT_EQ(ModeOf(serviceFolder + "/" + secret), 0600) << secret;
    }
    {
        LocalService again(serviceFolder);
        ASSERT_TRUE(again.IsReady());
        EXPECT_NE(ReadText(again.CAFile()), firstCA) << "each run makes its own authority";
        EXPECT_EQ(again.Password(), firstPassword) << "a private password file is kept";
    }
    // A password file that others may read is no secret any more: the next run makes a new one.
    ASSERT_EQ(chmod((serviceFolder + "/demo-password").c_str(), 0644), 0);
    LocalService exposed(serviceFolder);
    ASSERT_TRUE(exposed.IsReady());
    EXPECT_NE(exposed.Password(), firstPassword);
    EXPECT_EQ(ModeOf(exposed.PasswordFile()), 0600);
}

TEST(LocalService, SignsTheDemoAccountInOnlyOverItsOwnAuthority)
{
    TempFolder folder;
    LocalService service(folder.File("service"));
    ASSERT_TRUE(service.IsReady());

    const SignIn signedIn = SignInWith(service, service.CAFile(), service.Password());
    EXPECT_EQ(signedIn.status, "Login succeeded.");
    EXPECT_EQ(signedIn.updateStatus, "You have the most recent version of this software.");
    EXPECT_EQ(signedIn.commands, (std::vector<std::string>{kNoUpdate, kSucceeded}));
    EXPECT_TRUE(Has(service.Requests(), "POST /perform_login.php 200\nGET /user/latestversion.php 200\n"))
        << service.Requests();

    const SignIn refused = SignInWith(service, service.CAFile(), service.Password() + "x");
    EXPECT_EQ(refused.commands, std::vector<std::string>{kFailed});
    EXPECT_EQ(refused.status, "You entered an invalid email address and/or password");

    // Without the run's authority the client does not trust the service and sends it nothing.
    const std::string before = service.Requests();
    const SignIn untrusted = SignInWith(service, "", service.Password());
    EXPECT_EQ(untrusted.commands, std::vector<std::string>{kFailed});
    EXPECT_FALSE(Has(untrusted.status, "Login succeeded.")) << untrusted.status;
    EXPECT_EQ(service.Requests(), before);
}


}  // namespace

namespace {

using Texts = std::map<std::string, std::string>;

Texts ReadSettingsTexts(const std::string& path)
{
    Texts texts;
    Tessarin::Tools::File file;
    if (file.OpenForRead(Tessarin::Tools::FilePath(path)))
        Tessarin::Type::ReadStringStore(file, texts);
    return texts;
}

// What the run writes for the product: the settings file the product reads first from its program folder.
TEST(ProductSettings, SetsTextsBesideTheOnesThereAndLeavesAnUnreadableFileAlone)
{
    TempFolder folder;
    const std::string program = folder.File("program");
    std::filesystem::create_directories(program);
    const std::string settings = program + "/" + PRODUCT_TITLE + ".settings";
    const std::string tool = std::string("'") + PRODUCTSETTINGS_PROGRAM + "' '" + program + "'";

    ASSERT_EQ(SampleRunTest::RunIn(folder, tool + " set Kept=1 String_Kelvora::ServiceBaseUrl=https://a").exitCode, 0);
    const SampleRunTest::ProgramRun second = SampleRunTest::RunIn(
        folder,
        tool + " set String_Kelvora::ServiceBaseUrl=https://127.0.0.1:4 'String_HttpSession::TrustedCAFile=/a b/ca.pem'");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const Texts expected{{"Kept", "1"},
                         {"String_HttpSession::TrustedCAFile", "/a b/ca.pem"},
                         {"String_Kelvora::ServiceBaseUrl", "https://127.0.0.1:4"}};
    EXPECT_EQ(ReadSettingsTexts(settings), expected);
    EXPECT_EQ(ModeOf(settings), 0600);
    EXPECT_EQ(SampleRunTest::RunIn(folder, tool + " list").out,
              "Kept=1\nString_HttpSession::TrustedCAFile=/a b/ca.pem\n"
              "String_Kelvora::ServiceBaseUrl=https://127.0.0.1:4\n");

    for (const char* wrong : {" set", " set =x", " set novalue", " get x"})
        EXPECT_EQ(SampleRunTest::RunIn(folder, tool + wrong).exitCode, 2) << wrong;
    EXPECT_EQ(ReadSettingsTexts(settings), expected);

    // A damaged file is not replaced by the new texts alone.
    { std::ofstream(settings, std::ios::trunc) << "no settings"; }
    const SampleRunTest::ProgramRun damaged = SampleRunTest::RunIn(folder, tool + " set A=b");
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(Has(damaged.err, "cannot be read as a settings file")) << damaged.err;
    EXPECT_EQ(ReadText(settings), "no settings");
}

}  // namespace
