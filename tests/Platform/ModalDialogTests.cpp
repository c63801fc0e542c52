/*
 * Runs message boxes, file dialogs and the folder browser without a user, by answering them from a
 * queue. A test queues buttons, paths, folders or cancels, calls the dialog function, and checks
 * its result and the buffers it filled. When nothing is queued, a message box takes its default
 * button and the other dialogs cancel, and the question goes to stderr, where tests capture it.
 * The queue outlives a single dialog, so the fixtures clear it before and after each test.
 */
#include "Platform/CommDlg.h"
#include "Platform/Testing.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Platform::Testing;

class PlatformModalAnswers : public testing::Test {
protected:
    void SetUp() override { ClearAnswers(); }
    void TearDown() override { ClearAnswers(); }
};

struct BoxCase {
    UINT type;
    int queued;  // 0: nothing queued, -1: a queued cancel
    int expected;
};

TEST_F(PlatformModalAnswers, MessageBoxesTakeQueuedButtonsOrTheirDefault)
{
    // With nothing queued, the MB_DEFBUTTON bits choose among the box's buttons in their order:
    // the second of Yes/No is IDNO, the second of Retry/Cancel is IDCANCEL and the third of
    // Abort/Retry/Ignore is IDIGNORE. Closing a plain OK box counts as OK.
    const BoxCase cases[] = {
        {MB_YESNO, IDYES, IDYES},
        {MB_YESNO, IDNO, IDNO},
        {MB_YESNOCANCEL, IDNO, IDNO},
        {MB_YESNOCANCEL, -1, IDCANCEL},
        {MB_OK, -1, IDOK},
        {MB_ABORTRETRYIGNORE, IDIGNORE, IDIGNORE},
        {MB_OKCANCEL, IDYES, IDCANCEL},  // a button the box lacks: refused as a cancel
        {MB_YESNO, IDOK, IDCANCEL},      // even where the box has no Cancel of its own
        {MB_YESNO, -1, IDCANCEL},    // a Yes/No box cannot be closed: the close is refused as a cancel
        {MB_OK, 0, IDOK},
        {MB_YESNO, 0, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, 0, IDNO},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, 0, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, 0, IDIGNORE},
        {0x000Eu, 0, IDOK},  // unknown kinds are OK boxes
    };
    for (const BoxCase& test : cases) {
        if (test.queued > 0)
            QueueButtonAnswer(test.queued);
        if (test.queued < 0)
            QueueCancelAnswer();
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, "Save the changes?", "Lumivane", test.type), test.expected)
            << "type " << test.type << " queued " << test.queued;
        std::string asked = testing::internal::GetCapturedStderr();
        // Only an unanswered box has to print its question; the output of the others is not
        // checked.
        if (test.queued == 0) {
            EXPECT_NE(asked.find("Save the changes?"), std::string::npos) << asked;
        }
        // A refused answer is used up as well, so no case can pass its answer on to the next.
        EXPECT_EQ(QueuedAnswerCount(), 0u);
    }
}

// An open or save dialog with a 260-byte buffer that starts with a name the caller typed.
class PlatformFileDialogs : public PlatformModalAnswers {
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the answer queue is cleared only if it is
        // called here.
        PlatformModalAnswers::SetUp();
        // The filler makes a stray write behind the terminator show up when the whole buffer is
        // compared.
        std::memset(m_buffer, '#', sizeof m_buffer);
        std::strcpy(m_buffer, "start.txt");
        m_info.lStructSize = sizeof m_info;
        m_info.lpstrFile = m_buffer;
        m_info.nMaxFile = sizeof m_buffer;
        // Pairs of a label and its patterns, each ended by a NUL; the literal's own terminator
        // adds the second NUL that closes the list. The index below counts from 1, so 1 means
        // "Tables".
        m_info.lpstrFilter = "Tables\0*.csv;*.txt\0All Files (*.*)\0*.*\0";
        m_info.nFilterIndex = 1;
        m_info.lpstrDefExt = ".csv";
        m_info.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER;
    }

    // The temporary stream closes at the end of its statement, so the file is on disk when its
    // path is returned.
    std::string Touch(const std::string& name)
    {
        fs::path path = m_folder.Path() / name;
        std::ofstream(path) << "x";
        return path.string();
    }

    LumivaneTest::TempFolder m_folder;
    char m_buffer[260];
    OPENFILENAMEA m_info{};
};

TEST_F(PlatformFileDialogs, QueuedPathAnswersTheOpenDialogAndTheWorkingFolderStays)
{
    std::string path = Touch("scan.csv");
    std::string before = fs::current_path().string();
    m_info.lpstrInitialDir = m_folder.Path().c_str();
    QueueFileAnswer({path});
    ASSERT_TRUE(GetOpenFileNameA(&m_info));
    EXPECT_EQ(std::string(m_buffer), path);
    // The offsets index into the returned path: nFileOffset is where the file name starts, and
    // nFileExtension is the character after the dot.
    EXPECT_EQ(std::string(m_buffer + m_info.nFileOffset), "scan.csv");
    EXPECT_EQ(std::string(m_buffer + m_info.nFileExtension), "csv");
    // A file dialog can move the process to the chosen folder, which would break relative paths
    // elsewhere.
    EXPECT_EQ(fs::current_path().string(), before);
}

TEST_F(PlatformFileDialogs, CancelsAndRefusalsLeaveTheBufferAsItWas)
{
    // All 260 bytes are kept, the filler included, so the comparisons also cover what lies behind
    // the name.
    char original[sizeof m_buffer];
    std::memcpy(original, m_buffer, sizeof m_buffer);
    QueueCancelAnswer();
    QueueFileAnswer({(m_folder.Path() / "missing.csv").string()});  // must exist
    QueueFolderAnswer(m_folder.Path().string());                    // not a file answer
    QueueFileAnswer({Touch("a.csv"), Touch("b.csv")});              // several without multiple selection
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) {  // the fifth finds nothing queued
        EXPECT_FALSE(GetOpenFileNameA(&m_info)) << i;
        // Zero marks a cancel. A real failure also returns FALSE and differs only in this code, as
        // the two cases further down show.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(std::memcmp(m_buffer, original, sizeof m_buffer), 0) << i;
    }
    std::string asked = testing::internal::GetCapturedStderr();
    EXPECT_NE(asked.find("Open file dialog"), std::string::npos);
    EXPECT_NE(asked.find("Tables (*.csv;*.txt)"), std::string::npos) << asked;

    QueueFileAnswer({Touch("scan.csv")});
    // The name "scan.csv" with its NUL takes 9 bytes and would fit; the full path has the folder
    // in front and does not.
    m_info.nMaxFile = 12;  // too short for the path
    EXPECT_FALSE(GetOpenFileNameA(&m_info));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(std::memcmp(m_buffer, original, sizeof m_buffer), 0);

    m_info.lStructSize = 40;
    EXPECT_FALSE(GetOpenFileNameA(&m_info));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(PlatformFileDialogs, MultipleSelectionGivesTheFolderAndTheNames)
{
    m_info.Flags |= OFN_ALLOWMULTISELECT;
    std::string a = Touch("a.csv");
    std::string b = Touch("b.csv");
    QueueFileAnswer({a, b});
    ASSERT_TRUE(GetOpenFileNameA(&m_info));
    std::string folder = m_folder.Path().string();
    // Behind the folder come 14 bytes: a NUL, five letters, a NUL, five letters, and two NULs that
    // end the list (1 + 5 + 1 + 5 + 2).
    EXPECT_EQ(std::string(m_buffer, folder.size() + 14), folder + '\0' + "a.csv" + '\0' + "b.csv" + '\0' + '\0');
    // The first name starts just behind the folder's NUL.
    EXPECT_EQ(m_info.nFileOffset, folder.size() + 1);

    QueueFileAnswer({a});
    ASSERT_TRUE(GetOpenFileNameA(&m_info));
    // The buffer still held the longer list from before, so the second NUL must be written anew to
    // end the list here.
    EXPECT_EQ(std::string(m_buffer, a.size() + 2), a + '\0' + '\0') << "one file: its full path";

    QueueFileAnswer({a, (fs::temp_directory_path() / "c.csv").string()});
    EXPECT_FALSE(GetOpenFileNameA(&m_info)) << "files of two folders";
}

TEST_F(PlatformFileDialogs, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing)
{
    // The name has no extension, so the default one is added, with a single dot although
    // lpstrDefExt is given as ".csv". The file need not exist for a save.
    QueueFileAnswer({(m_folder.Path() / "table").string()});
    ASSERT_TRUE(GetSaveFileNameA(&m_info));
    EXPECT_EQ(std::string(m_buffer), (m_folder.Path() / "table.csv").string());

    std::string existing = Touch("old.csv");
    QueueFileAnswer({existing});
    // The answers are used in the order the questions come: first the path for the dialog, then
    // the button for the replace question.
    QueueButtonAnswer(IDNO);
    EXPECT_FALSE(GetSaveFileNameA(&m_info));
    QueueFileAnswer({existing});
    QueueButtonAnswer(IDYES);
    EXPECT_TRUE(GetSaveFileNameA(&m_info));
    EXPECT_EQ(std::string(m_buffer), existing);

    testing::internal::CaptureStderr();
    QueueFileAnswer({existing});
    EXPECT_FALSE(GetSaveFileNameA(&m_info)) << "unasked, the replace question answers No";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("already exists"), std::string::npos);
}

// The browser passes BROWSEINFOA's lParam on as data. Once it is initialised, the callback selects
// that folder; TRUE says that data is a path string and not an item list.
int OpenOnParameter(HWND browser, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data)
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

TEST_F(PlatformModalAnswers, FolderBrowserAnswersTheQueuedFolder)
{
    LumivaneTest::TempFolder folder;
    std::string start = folder.Path().string();
    char name[MAX_PATH] = "";
    BROWSEINFOA info{};
    info.pszDisplayName = name;
    info.lpszTitle = "Patient folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = OpenOnParameter;
    // Only the pointer is passed, so start has to stay alive and unchanged through all the browse
    // calls below.
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());

    fs::create_directory(folder.Path() / "patient");
    std::string chosen = (folder.Path() / "patient").string();
    QueueFolderAnswer(chosen);
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    ASSERT_NE(list, nullptr);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(list, path));
    EXPECT_EQ(std::string(path), chosen);
    // The display name is just the last part of the path, while SHGetPathFromIDListA gives the
    // whole of it.
    EXPECT_STREQ(name, "patient");
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    // The returned list belongs to the caller and has to go back through the shell's allocator.
    allocator->Free(list);
    allocator->Release();

    QueueFolderAnswer((folder.Path() / "none").string());
    testing::internal::CaptureStderr();
    // The missing folder uses up the queued answer, so the next call finds the queue empty.
    EXPECT_EQ(SHBrowseForFolderA(&info), nullptr) << "a folder that does not exist";
    EXPECT_EQ(SHBrowseForFolderA(&info), nullptr) << "nothing queued";
    std::string asked = testing::internal::GetCapturedStderr();
    // Shows that the callback ran and that its selection took effect, since start is handed over
    // in no other way.
    EXPECT_NE(asked.find("opens on " + start), std::string::npos) << asked;
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
}

}  // namespace
