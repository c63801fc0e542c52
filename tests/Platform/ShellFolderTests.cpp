/*
 * Checks SHGetFolderPathA against real folders below a fresh home folder. The fixture saves three
 * environment variables, redirects them and restores them after the test, so a test may change
 * them freely in between. The tests ask through Ask, which compares the result code and hands back
 * the path; the null-buffer case calls the function directly.
 */
#include "Platform/Shell.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Points HOME and the two XDG variables at a fresh folder for the test, and puts them back after.
class ShellFolders : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", m_home.Path().c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override
    {
        // A variable that was not set before is unset again, not left behind as an empty text.
        for (const auto& [name, value] : m_saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

    // The buffer starts with a marker text, so the empty string expected after a failure shows
    // that the call cleared it and did not just leave it alone.
    static std::string Ask(int folder, HRESULT expected = S_OK)
    {
        char path[MAX_PATH] = "untouched";
        EXPECT_EQ(SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path), expected) << folder;
        return path;
    }

    LumivaneTest::TempFolder m_home;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(ShellFolders, TheFoldersComeFromHomeAndAreMadeOnlyWhenAskedTo)
{
    const std::string home = m_home.Path().string();
    const struct {
        int folder;
        std::string expected;
    } cases[] = {{CSIDL_PERSONAL, home + "/Documents"},
                 {CSIDL_COMMON_DOCUMENTS, home + "/Documents"},
                 {CSIDL_LOCAL_APPDATA, home + "/.local/share"}};
    for (const auto& c : cases) {
        // Both documents folders lead to the same path, so the first case has already made it when
        // the second runs. Not-found can be expected just while the folder is missing.
        if (!fs::exists(c.expected)) {
            EXPECT_EQ(Ask(c.folder, E_FOLDER_NOT_FOUND), "");
        }
        EXPECT_EQ(Ask(c.folder | CSIDL_FLAG_CREATE), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        EXPECT_EQ(Ask(c.folder), c.expected);
    }
    // The .local folder was made on the way to .local/share and must be open to its owner alone.
    struct stat status {};
    ASSERT_EQ(stat((home + "/.local").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(ShellFolders, TheXdgVariablesWinWhenTheyHoldAbsolutePaths)
{
    const std::string home = m_home.Path().string();
    // The trailing slash must be gone from the answer.
    setenv("XDG_DOCUMENTS_DIR", (home + "/Papers/Mine/").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    EXPECT_EQ(Ask(CSIDL_PERSONAL | CSIDL_FLAG_CREATE), home + "/Papers/Mine");
    EXPECT_EQ(Ask(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE), home + "/data");
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(Ask(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE), home + "/.local/share");
}

TEST_F(ShellFolders, UnknownFoldersAndUnusablePlacesFail)
{
    EXPECT_EQ(Ask(0x0026, E_INVALIDARG), "");  // program files: not a folder of this system
    char* none = nullptr;
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, none), E_INVALIDARG);
    unsetenv("HOME");
    EXPECT_EQ(Ask(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, E_FAIL), "");
    // A slash and MAX_PATH letters are already longer than the buffer, before /Documents is added.
    setenv("HOME", ("/" + std::string(MAX_PATH, 'x')).c_str(), 1);
    EXPECT_EQ(Ask(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, E_FAIL), "");
    // A plain file where the folder should be is not made into one.
    setenv("HOME", m_home.Path().c_str(), 1);
    m_home.Write("Documents", "a file");
    EXPECT_EQ(Ask(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, E_FAIL), "");
}

}  // namespace
