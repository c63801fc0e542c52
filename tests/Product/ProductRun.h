#pragma once

// A run of the product inside a test: the home and program folders are temporary, and what the run put into the
// settings stores is forgotten at the end, so that the next test starts afresh and nothing is written to any
// folder of the build. The singletons are left alone: the timer window among them is made only once per process,
// and the application's timer needs it in every test.
#include "TempFolder.h"

#include "Tools/ApplicationInformation.h"
#include "Tools/WriterLock.h"
#include "Type/Tessarin_Internal_ClassIDString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ProductTest {

// The loopback account service's routes that sign anybody in and know of no newer build.
inline constexpr const char* kSignInRoutes = R"({
    "/login.php": [{"status": 200, "body": "the login page"}],
    "/perform_login.php": [{"status": 200, "body": "<a href='/x/perform_logout.php?y'>Sign out</a>"}],
    "/user/latestversion.php": [{"status": 200, "body": "nothing newer"}]
})";

class RunApplicationInformation : public Tessarin::Tools::ApplicationInformation {
public:
    std::string GetApplicationName() const override { return "Quorvalen Quillomere"; }
    Tessarin::Tools::Folder GetExecutableFolder() const override { return Tessarin::Tools::Folder(program); }

    std::string program;
};

class ProductRun : public testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        m_previousHome = home != nullptr ? home : "";
        setenv("HOME", m_home.Path().c_str(), 1);
        m_information.program = m_program.Text();
        Tessarin::Tools::SetApplicationInformation(&m_information);
    }
    void TearDown() override
    {
        ForgetSettings();
        Tessarin::Tools::SetApplicationInformation(nullptr);
        setenv("HOME", m_previousHome.c_str(), 1);
    }
    static void ForgetSettings()
    {
        auto* strings = Tessarin::Type::GetStringStore();
        if (strings == nullptr)
            return;
        for (int index = 0; index < Tessarin::Type::Tessarin_Internal_ClassIDString::kNumberOfStores; ++index) {
            Tessarin::Type::ProtectedSettingsStore& store = strings->GetStore(index);
            Tessarin::Tools::WriterLock lock(&store, "ProductRun::ForgetSettings");
            store.texts.clear();
            store.defaultSelections.clear();
        }
    }

    LumivaneTest::TempFolder m_program;
    LumivaneTest::TempFolder m_home;
    RunApplicationInformation m_information;
    std::string m_previousHome;
};

}  // namespace ProductTest
