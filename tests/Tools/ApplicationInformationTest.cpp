/*
 * Checks the application information that the whole process shares, and how the documents folder
 * is found from the environment and created. Both tests change process-wide state, a source or
 * variables, and put it back before they end.
 */
#include "Tools/ApplicationInformation.h"
#include "Tools/FilePath.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Tessarin::Tools;
using LumivaneTest::TempFolder;

namespace {

class Named : public ApplicationInformation {
public:
    std::string GetApplicationName() const override { return "Viewer"; }
};

}  // namespace

TEST(ApplicationInformation, DefaultsAndAnInstalledSource)
{
    const ApplicationInformation& defaults = GetApplicationInformation();
    EXPECT_EQ(defaults.GetApplicationName(), "Quorvalen Tessarin Application");
    EXPECT_TRUE(FilePath(defaults.GetExecutableFolder(), "ToolsTests").Exists());

    Named named;
    // The setter returns the source installed before, null standing for the defaults. The
    // installed object is a local, so it has to be taken out again before this scope ends.
    EXPECT_EQ(SetApplicationInformation(&named), nullptr);
    EXPECT_EQ(GetApplicationInformation().GetApplicationName(), "Viewer");
    EXPECT_EQ(SetApplicationInformation(nullptr), &named);
    EXPECT_EQ(GetApplicationInformation().GetApplicationName(), "Quorvalen Tessarin Application");
}

TEST(ApplicationInformation, DocumentsFolderIsMadeWhenMissing)
{
    TempFolder home;
    // Copied into a string, because setenv may invalidate the text getenv points to.
    std::string previousHome = std::getenv("HOME");
    setenv("HOME", home.Path().c_str(), 1);
    Folder documents = GetApplicationInformation().GetMyDocumentsFolder();
    EXPECT_EQ(documents.GetFullPath(), home.Text() + "Documents/");
    EXPECT_TRUE(documents.Exists());

    // This variable wins over HOME, and both missing levels, Papers and Mine, are created.
    setenv("XDG_DOCUMENTS_DIR", home.File("Papers/Mine").c_str(), 1);
    EXPECT_EQ(GetApplicationInformation().GetMyDocumentsFolder().GetFullPath(), home.Text() + "Papers/Mine/");
    EXPECT_TRUE(Folder(home.Text() + "Papers/Mine/").Exists());
    unsetenv("XDG_DOCUMENTS_DIR");

    unsetenv("HOME");
    EXPECT_TRUE(GetApplicationInformation().GetMyDocumentsFolder().IsEmpty());
    setenv("HOME", previousHome.c_str(), 1);
}
