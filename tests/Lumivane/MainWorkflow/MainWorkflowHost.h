#pragma once

// The main workflow as the sharing-service workflow holds it: a plain parent workflow that embeds it, lays it out
// in its own window and then hands it the local patient database. The program folder and the home folder of the
// run are temporary folders, so that the user settings the main workflow keeps at teardown are written there
// and read back by the next "run" of the same test.
//
//     MainWorkflowSettings fixture:   auto main = MakeMainWorkflow(); ... main.reset(); EndRun();
//
#include "TempFolder.h"
#include "TestWorkflow.h"

#include "MainWorkflow/MainWorkflow.h"
#include "Tools/ApplicationInformation.h"
#include "Tools/SingletonRegistry.h"
#include "Type/Tessarin_Internal_ClassIDString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace LumivaneTest {

// Owns the main workflow as its member, as the product's host does, and embeds it. The member goes first, while
// it is still embedded: its teardown reads the sets of the tree it keeps as defaults.
class MainWorkflowHost : public TestWorkflow {
public:
    MainWorkflowHost() : TestWorkflow("host") { Embed(&main, 0).IsTrue(); }

    // The layout builder's first step, then the saved defaults applied as the binding of the main screen applies
    // them once every set exists.
    void CreateScreenSets()
    {
        main.CreateSelectionSets(&main, Tessarin::Type::BaseID());
        Tessarin::Type::RestoreDefaultSettings(main);
    }

    MainWorkflow main;
};

class SettingsApplication : public Tessarin::Tools::ApplicationInformation {
public:
    std::string GetApplicationName() const override { return "Quillomere"; }
    Tessarin::Tools::Folder GetExecutableFolder() const override { return Tessarin::Tools::Folder(program); }

    std::string program;
};

// Each test is one or more runs of the program in temporary folders; a run's end writes its settings files.
class MainWorkflowSettings : public testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        m_previousHome = home != nullptr ? home : "";
        setenv("HOME", m_home.Path().c_str(), 1);
        m_application.program = m_program.Text();
        Tessarin::Tools::SetApplicationInformation(&m_application);
    }
    void TearDown() override
    {
        EndRun();
        Tessarin::Tools::SetApplicationInformation(nullptr);
        setenv("HOME", m_previousHome.c_str(), 1);
    }
    // The end of a run: the settings stores are written to their files and forgotten.
    static void EndRun() { Tessarin::Tools::DestroyAllSingletons(); }

    TempFolder m_program;
    TempFolder m_home;
    SettingsApplication m_application;
    std::string m_previousHome;
};

}  // namespace LumivaneTest
