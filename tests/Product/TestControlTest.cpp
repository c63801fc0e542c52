// The test control through which a test drives the product from outside its process: off unless its variable
// names a folder, it answers requests left there with the windows and queues the answers of the next questions.
#include "TempFolder.h"

#include "Product/TestControl.h"

#include "Platform/CommDlg.h"
#include "Platform/Controls.h"
#include "Platform/Menus.h"
#include "Platform/Testing.h"
#include "Platform/User.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using LumivaneTest::TempFolder;

// Exercises the request folder within the test's own process: Ask() leaves a request file, has it
// handled at once and returns the text of the reply file. One test tries values of the variable
// that must leave the control off and the request untouched. The other switches it on, makes
// windows with known contents and compares the listing, then queues answers and lets real dialogs
// use them up. The control and the answer queue belong to the process, so SetUp and TearDown reset
// them.
class TestControl : public testing::Test {
protected:
    void SetUp() override { Platform::Testing::ClearAnswers(); }
    void TearDown() override
    {
        // The top window goes last: destroying it destroys its children too, and their handles
        // would then be stale when their turn came.
        for (HWND window : {m_password, m_list, m_combo, m_top})
            if (window != nullptr)
                DestroyWindow(window);
        // The start that follows finds no variable and so turns the control off for later tests.
        unsetenv(ProductTestControl::kVariable);
        ProductTestControl::StartFromEnvironment();
        Platform::Testing::ClearAnswers();
    }

    // The reply to one request, handled at once.
    std::string Ask(const std::string& name, const std::string& request)
    {
        m_folder.Write(name + ".request", request + "\n");
        EXPECT_EQ(ProductTestControl::HandleRequests(), 1);
        EXPECT_FALSE(std::filesystem::exists(m_folder.File(name + ".request"))) << "the request is taken";
        return m_folder.Read(name + ".reply");
    }

    TempFolder m_folder;
    HWND m_top = nullptr;
    HWND m_password = nullptr;
    HWND m_list = nullptr;
    HWND m_combo = nullptr;
};

TEST_F(TestControl, IsOffWithoutAPrivateFolderAndLeavesRequestsAlone)
{
    TempFolder shared;
    // chmod is not subject to the umask, so the folder really is writable by every user, which is
    // what must make the control refuse it.
    ASSERT_EQ(chmod(shared.Path().c_str(), 0777), 0);
    const std::string missing = m_folder.File("missing");
    // The cast is needed because a bare nullptr has a type of its own, and the list could not then
    // be deduced as one of const char*.
    for (const char* value : {static_cast<const char*>(nullptr), "", shared.Path().c_str(), missing.c_str()}) {
        if (value == nullptr)
            unsetenv(ProductTestControl::kVariable);
        else
            setenv(ProductTestControl::kVariable, value, 1);
        EXPECT_FALSE(ProductTestControl::StartFromEnvironment()) << (value == nullptr ? "unset" : value);
        shared.Write("1.request", "answer-file /tmp/x.csv\n");
        EXPECT_EQ(ProductTestControl::HandleRequests(), 0);
        EXPECT_TRUE(std::filesystem::exists(shared.File("1.request")));
        EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    }
}

TEST_F(TestControl, ListsTheWindowsWithoutAPasswordAndQueuesTheNextAnswers)
{
    setenv(ProductTestControl::kVariable, m_folder.Path().c_str(), 1);
    ASSERT_TRUE(ProductTestControl::StartFromEnvironment());
    // The tab in the title must come back as a space, since tabs separate the fields of a listed
    // window.
    m_top = CreateWindowExA(0, "STATIC", "Control\ttop", WS_POPUP | WS_VISIBLE, 40, 30, 300, 200, nullptr, nullptr,
                            nullptr, nullptr);
    m_password = CreateWindowExA(0, "EDIT", "secret-word", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 10, 20, 100, 20,
                                 m_top, nullptr, nullptr, nullptr);
    m_list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 50, 100, 80, m_top, nullptr,
                             nullptr, nullptr);
    m_combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 120, 50, 100, 80, m_top,
                              nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_top != nullptr && m_password != nullptr && m_list != nullptr && m_combo != nullptr);
    SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
    SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second\tcolumn"));
    SendMessageA(m_list, LB_SETCURSEL, 1, 0);
    SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Atlas"));
    SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Ball"));
    SetFocus(m_password);

    const std::string windows = Ask("1", "windows");
    const auto handle = [](HWND window) { return std::to_string(reinterpret_cast<uintptr_t>(window)); };
    EXPECT_EQ(windows.rfind("focus\t" + handle(m_password) + "\n", 0), 0u) << windows;
    // The rectangle is left, top, right, bottom on the screen: 40 + 300 gives 340 and 30 + 200
    // gives 230.
    EXPECT_NE(windows.find(handle(m_top) + "\tSTATIC\t1\t1\t40 30 340 230\tControl top\n"), std::string::npos)
        << windows;
    // The child's place is turned into screen coordinates: 40 + 10 and 30 + 20 give 50 50, and its
    // size of 100 by 20 gives 150 70.
    EXPECT_NE(windows.find(handle(m_password) + "\tEDIT\t1\t1\t50 50 150 70\t*\n"), std::string::npos) << windows;
    EXPECT_EQ(windows.find("secret"), std::string::npos) << "a password stays in the process";
    // The row height is asked of the list, as it depends on the font.
    const std::string height = std::to_string(SendMessageA(m_list, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_NE(windows.find(handle(m_list) + "\tLISTBOX\t1\t0\t50 80 150 160\titems 2 selected 1 height " + height +
                           " rows first|second column|\n"),
              std::string::npos)
        << windows;
    // The bottom edge is left out of the comparison, because a drop-down combo box does not take
    // the height it was created with as that of its closed box.
    EXPECT_NE(windows.find(handle(m_combo) + "\tCOMBOBOX\t1\t1\t160 80 260 "), std::string::npos) << windows;
    EXPECT_NE(windows.find("\titems 2 selected -1 rows Atlas|Ball|\n"), std::string::npos) << windows;

    EXPECT_EQ(Ask("2", "answer-file /tmp/chosen/landmarks.csv"), "queued\n");
    // Button 7 is IDNO, which the message box below must return. The file dialog and the message
    // box use up one answer each, so the count goes from 2 to 0.
    EXPECT_EQ(Ask("3", "answer-button 7"), "queued\n");
    EXPECT_EQ(Ask("4", "answers"), "2\n");
    char file[260] = "";
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    ASSERT_TRUE(GetSaveFileNameA(&dialog));
    EXPECT_STREQ(file, "/tmp/chosen/landmarks.csv");
    EXPECT_EQ(MessageBoxA(nullptr, "Save current changes?", "", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(Ask("5", "answers"), "0\n");
    EXPECT_EQ(Ask("6", "format the disk"), "unknown request: format\n");
}

}  // namespace
