#include "DialogFixture.h"

#include "Platform/CommCtrl.h"
#include "Platform/CommDlg.h"
#include "TempFolder.h"
#include "Tools/FileDialog.h"
#include "UI/CommonDialogs.h"

#include <unistd.h>

#include <climits>
#include <map>

using namespace UITest;
using LumivaneTest::TempFolder;
using Tessarin::Tools::FileFilter;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::Folder;
namespace UI = Tessarin::UI;
namespace Testing = Platform::Testing;

namespace {

class CommonDialogs : public WindowTest {
protected:
    void TearDown() override
    {
        Testing::ClearAnswers();
        WindowTest::TearDown();
    }

    std::vector<FilePath> Open(const std::vector<std::string>& answer, bool multiple = false,
                               const std::vector<FileFilter>& filters = {}, const FilePath& initial = FilePath())
    {
        Testing::QueueFileAnswer(answer);
        std::vector<FilePath> chosen{FilePath("/left/over.txt")};
        const bool ok = UI::ShowFileDialog(multiple, true, filters, chosen, initial, nullptr);
        EXPECT_EQ(ok, !chosen.empty());
        return chosen;
    }

    static std::vector<std::string> Paths(const std::vector<FilePath>& files)
    {
        std::vector<std::string> paths;
        for (const FilePath& file : files)
            paths.push_back(file.GetFullPath());
        return paths;
    }

    static std::string WorkingFolder()
    {
        char path[PATH_MAX] = {};
        return getcwd(path, sizeof(path)) != nullptr ? path : "";
    }

    TempFolder m_folder;
};

}  // namespace

TEST_F(CommonDialogs, MessageBoxKindsAndAnswers)
{
    const std::map<int, UINT> styles = {{1, MB_OK},        {3, MB_OKCANCEL}, {12, MB_YESNO}, {14, MB_YESNOCANCEL},
                                        {112, MB_ABORTRETRYIGNORE}, {0, MB_OK},   {2, MB_OK},   {15, MB_OK}};
    for (const auto& [kind, style] : styles) {
        Testing::QueueCancelAnswer();
        UI::ShowMessageBox("Which?", nullptr, kind);
        EXPECT_EQ(Testing::LastMessageBox().type, style) << "kind " << kind;
    }
    const std::map<int, int> bits = {{IDOK, 1},     {IDCANCEL, 2}, {IDABORT, 16}, {IDRETRY, 32}, {IDIGNORE, 64},
                                     {IDYES, 4},    {IDNO, 8},     {0, 2},        {99, 2}};
    for (const auto& [id, bit] : bits)
        EXPECT_EQ(UI::ButtonBitOf(id), bit) << "id " << id;

    Testing::QueueButtonAnswer(IDNO);
    EXPECT_EQ(UI::ShowMessageBox("Save?", nullptr, 14), 8);
    Testing::QueueCancelAnswer();
    EXPECT_EQ(UI::ShowMessageBox("Save?", nullptr, 14), 2) << "the close box of a Yes/No/Cancel box";
    Testing::QueueButtonAnswer(IDRETRY);
    EXPECT_EQ(UI::ShowMessageBox("Again?", nullptr, 112), 32);

    // A Yes/No box has no OK to give, and a kind outside the table is an OK box without Yes: an answer the box
    // lacks is answered as Cancel.
    testing::internal::CaptureStderr();
    Testing::QueueButtonAnswer(IDOK);
    EXPECT_EQ(UI::ShowMessageBox("Delete?", nullptr, 12), 2);
    for (int kind : {4, 6, 8, 13}) {
        Testing::QueueButtonAnswer(IDYES);
        EXPECT_EQ(UI::ShowMessageBox("Noted.", nullptr, kind), 2) << "kind " << kind;
        EXPECT_EQ(Testing::LastMessageBox().type, static_cast<UINT>(MB_OK));
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(CommonDialogs, TheMessageBoxCaptionIsTheApplicationsNameAndTheOwnerItsWindow)
{
    Testing::QueueButtonAnswer(IDOK);
    UI::ShowMessageBox("No application", nullptr, 1);
    EXPECT_EQ(Testing::LastMessageBox().caption, "Quorvalen Tessarin Application");
    EXPECT_EQ(Testing::LastMessageBox().owner, nullptr);
    EXPECT_EQ(Testing::LastMessageBox().text, "No application");

    NamedApplication application;
    Dialog owner;
    ASSERT_TRUE(owner.Create(nullptr, nullptr, "Owner", IWindow::Point(10, 10), IWindow::Point(100, 100)));
    Testing::QueueButtonAnswer(IDOK);
    UI::ShowMessageBox("Owned", &owner, 1);
    EXPECT_EQ(Testing::LastMessageBox().caption, "Dialog Test Application");
    EXPECT_EQ(Testing::LastMessageBox().owner, owner.GetHandle());
}

TEST_F(CommonDialogs, TheFileDialogRecordFollowsFiltersAndKind)
{
    const std::string cwd = WorkingFolder();
    Testing::QueueCancelAnswer();
    std::vector<FilePath> chosen;
    EXPECT_FALSE(UI::ShowFileDialog(false, true, {}, chosen, FilePath(), nullptr));
    Testing::FileDialogRecord record = Testing::LastFileDialog();
    EXPECT_TRUE(record.open);
    EXPECT_EQ(record.filter, std::string("All Files (*.*)\0*.*\0\0", 21));
    EXPECT_FALSE(record.hasDefaultExtension);
    EXPECT_EQ(record.flags, 0x881806u);
    EXPECT_EQ(record.structSize, 152u);
    EXPECT_EQ(record.maxFile, 260000u);
    EXPECT_EQ(record.filterIndex, 1u);
    EXPECT_FALSE(record.hasTitle);
    EXPECT_FALSE(record.hasFileTitle);
    EXPECT_FALSE(record.hasCustomFilter);
    EXPECT_FALSE(record.hasHook);
    EXPECT_FALSE(record.hasInitialDir) << "an empty initial path leaves the folder to the system";
    EXPECT_EQ(record.name, "");

    const std::vector<FileFilter> filters = {FileFilter("Tables", "*.csv;*.txt"), FileFilter("All", "*.*")};
    Testing::QueueCancelAnswer();
    UI::ShowFileDialog(true, false, filters, chosen, FilePath("/data/specimens/table.csv"), nullptr);
    record = Testing::LastFileDialog();
    EXPECT_FALSE(record.open);
    EXPECT_EQ(record.filter, std::string("Tables\0*.csv;*.txt\0All\0*.*\0\0", 28));
    EXPECT_TRUE(record.hasDefaultExtension);
    EXPECT_EQ(record.defaultExtension, ".csv");
    EXPECT_EQ(record.flags, 0x880806u | 0x200u) << "a save dialog takes new names";
    EXPECT_TRUE(record.hasInitialDir);
    EXPECT_EQ(record.initialDir, "/data/specimens/");
    EXPECT_EQ(record.name, "table.csv");

    Testing::QueueCancelAnswer();
    UI::ShowFileDialog(true, true, filters, chosen, FilePath("table.csv"), nullptr);
    record = Testing::LastFileDialog();
    EXPECT_EQ(record.flags, 0x881A06u);
    EXPECT_FALSE(record.hasInitialDir) << "a name without folder opens where the system chooses";
    EXPECT_EQ(record.name, "table.csv");

    // Texts longer than their fixed buffers are cut to fit, with their terminator.
    const std::string deep = "/" + std::string(150, 'd') + "/" + std::string(150, 'e') + "/";
    Testing::QueueCancelAnswer();
    UI::ShowFileDialog(false, true, {FileFilter("Long", "*." + std::string(300, 'x'))}, chosen,
                       FilePath(deep + "name.csv"), nullptr);
    record = Testing::LastFileDialog();
    EXPECT_EQ(record.initialDir, deep.substr(0, 259));
    EXPECT_EQ(record.defaultExtension, "." + std::string(258, 'x'));
    EXPECT_EQ(record.name, "name.csv");

    Testing::QueueCancelAnswer();
    UI::ShowFileDialog(false, true, filters, chosen, FilePath(m_folder.Text()), nullptr);
    EXPECT_EQ(Testing::LastFileDialog().initialDir, m_folder.Text());
    EXPECT_EQ(Testing::LastFileDialog().name, "");
    EXPECT_EQ(WorkingFolder(), cwd);
}

TEST_F(CommonDialogs, ChosenFilesComeBackAsFullPathsInOrder)
{
    for (const char* name : {"b.ply", "a.ply", "c.ply"})
        m_folder.Write(name, "ply");
    EXPECT_EQ(Paths(Open({m_folder.File("b.ply")})), (std::vector<std::string>{m_folder.File("b.ply")}));
    EXPECT_EQ(Paths(Open({m_folder.File("a.ply")}, true)), (std::vector<std::string>{m_folder.File("a.ply")}))
        << "a multiple selection of one file";
    EXPECT_EQ(Paths(Open({m_folder.File("c.ply"), m_folder.File("a.ply"), m_folder.File("b.ply")}, true)),
              (std::vector<std::string>{m_folder.File("c.ply"), m_folder.File("a.ply"), m_folder.File("b.ply")}));
    EXPECT_TRUE(Open({m_folder.File("missing.ply")}).empty()) << "an open dialog wants an existing file";

    // A save dialog takes a new name and gives it the default extension.
    Testing::QueueFileAnswer({m_folder.File("new")});
    std::vector<FilePath> saved;
    EXPECT_TRUE(UI::ShowFileDialog(false, false, {FileFilter("Meshes", "*.ply")}, saved, FilePath(), nullptr));
    EXPECT_EQ(Paths(saved), (std::vector<std::string>{m_folder.File("new.ply")}));
}

TEST_F(CommonDialogs, NamesThatDoNotFitTheBufferFailTheDialog)
{
    std::vector<std::string> names;
    size_t bytes = 0;
    for (int i = 0; bytes <= Tessarin::Tools::kFileDialogBufferSize; ++i) {
        std::string name = std::to_string(i) + std::string(240, 'n');
        bytes += name.size() + 1;
        names.push_back(m_folder.File(name));
    }
    Testing::QueueFileAnswer(names);
    std::vector<FilePath> chosen{FilePath("/kept.txt")};
    EXPECT_FALSE(UI::BrowseForFileNames(false, {}, chosen, FilePath(), nullptr));
    EXPECT_TRUE(chosen.empty());

    FilePath path("/kept/old.csv");
    Testing::QueueFileAnswer({m_folder.File(std::string(200, 'x')) + "/" + std::string(200, 'y')});
    EXPECT_FALSE(UI::BrowseForFileName(false, {}, path, FilePath(), nullptr));
    EXPECT_EQ(path.GetFullPath(), "/kept/old.csv");
}

TEST_F(CommonDialogs, BrowseForFileNameKeepsThePathOnCancelAndReplacesItOnAChoice)
{
    m_folder.Write("chosen.obj", "obj");
    FilePath path(m_folder.File("start.obj"));
    Testing::QueueCancelAnswer();
    EXPECT_FALSE(UI::BrowseForFileName(true, {}, path, path, nullptr));
    EXPECT_EQ(path.GetFullPath(), m_folder.File("start.obj"));

    Testing::QueueFileAnswer({m_folder.File("chosen.obj")});
    EXPECT_TRUE(UI::BrowseForFileName(true, {}, path, path, nullptr)) << "chosen and initial are one object";
    EXPECT_EQ(path.GetFullPath(), m_folder.File("chosen.obj"));
    EXPECT_EQ(Testing::LastFileDialog().name, "start.obj") << "the initial path was read before it changed";
    EXPECT_EQ(Testing::LastFileDialog().initialDir, m_folder.Text());
}

TEST(FileDialogBuffer, ReadsOneOrSeveralFilesAndNothingPastItsEnd)
{
    struct Case {
        std::string buffer;
        bool multiple;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {std::string("/a/b.csv\0\0", 10), false, {"/a/b.csv"}},
        {std::string("/a/b.csv\0\0", 10), true, {"/a/b.csv"}},
        {std::string("/a\0x.csv\0y.csv\0\0", 16), true, {"/a/x.csv", "/a/y.csv"}},
        {std::string("/a/\0x\0", 6), true, {"/a/x"}},
        // The last name runs to the end of the buffer: it stops there.
        {std::string("/a\0x.csv\0yy", 11), true, {"/a/x.csv", "/a/yy"}},
        {std::string("/a/b.csv", 8), false, {"/a/b.csv"}},
        {std::string("\0\0", 2), true, {}},
        {std::string(), true, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> files;
        for (const FilePath& file : Tessarin::Tools::ReadFileDialogBuffer(c.buffer.data(), c.buffer.size(), c.multiple))
            files.push_back(file.GetFullPath());
        EXPECT_EQ(files, c.files) << c.buffer.size() << " bytes";
    }
}

TEST_F(CommonDialogs, BrowseForFolderOpensOnTheFolderAndKeepsItOnCancel)
{
    TempFolder other;
    Folder folder(m_folder.Text());
    Testing::QueueCancelAnswer();
    EXPECT_FALSE(UI::BrowseForFolder(folder, "Pick the patient folder", nullptr));
    EXPECT_EQ(folder.GetFullPath(), m_folder.Text());
    const Testing::FolderBrowserRecord record = Testing::LastFolderBrowser();
    EXPECT_EQ(record.opensOn, m_folder.Text());
    EXPECT_EQ(record.title, "Pick the patient folder");
    EXPECT_EQ(record.flags, 0x41u);
    EXPECT_FALSE(record.hasRoot);
    EXPECT_TRUE(record.hasDisplayName);

    Testing::QueueFolderAnswer(other.Path().string());
    EXPECT_TRUE(UI::BrowseForFolder(folder, "Pick", nullptr));
    EXPECT_EQ(folder.GetFullPath(), other.Text());

    Folder empty("");
    Testing::QueueCancelAnswer();
    EXPECT_FALSE(UI::BrowseForFolder(empty, "Pick", nullptr));
    EXPECT_EQ(Testing::LastFolderBrowser().opensOn, "") << "an empty folder opens on the desktop";
    EXPECT_TRUE(empty.GetFullPath().empty());
}

namespace {

// A file dialog of our own: it records the CDM_ messages it gets and tells its folder; its list view holds names.
struct ChooserWindows {
    static LRESULT DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message >= CDM_FIRST && message <= CDM_SETDEFEXT) {
            auto* self = reinterpret_cast<ChooserWindows*>(GetWindowLongPtrA(window, GWLP_USERDATA));
            if (message == CDM_GETFOLDERPATH) {
                std::snprintf(reinterpret_cast<char*>(lParam), wParam, "%s", self->folder.c_str());
                return static_cast<LRESULT>(self->folder.size() + 1);
            }
            std::string entry = std::to_string(message) + " " + std::to_string(wParam);
            if (message == CDM_SETCONTROLTEXT)
                entry += std::string(" ") + reinterpret_cast<const char*>(lParam);
            self->messages.push_back(entry);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    static LRESULT ListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<ChooserWindows*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        switch (message) {
        case LVM_GETITEMCOUNT:
            return static_cast<LRESULT>(self->items.size());
        case LVM_GETITEMTEXTA: {
            auto* item = reinterpret_cast<LVITEMA*>(lParam);
            return std::snprintf(item->pszText, static_cast<size_t>(item->cchTextMax), "%s",
                                 self->items.at(wParam).c_str());
        }
        case LVM_DELETEITEM:
            self->items.erase(self->items.begin() + static_cast<long>(wParam));
            return TRUE;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
        }
    }

    ChooserWindows()
    {
        WNDCLASSA dialogClass{};
        dialogClass.lpfnWndProc = &DialogProcedure;
        dialogClass.lpszClassName = "UITestFileDialog";
        RegisterClassA(&dialogClass);
        WNDCLASSA listClass{};
        listClass.lpfnWndProc = &ListProcedure;
        listClass.lpszClassName = WC_LISTVIEWA;
        RegisterClassA(&listClass);
        dialog = CreateWindowExA(0, "UITestFileDialog", "Open", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                 nullptr);
        SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        hook = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, dialog, nullptr, nullptr, nullptr);
        view = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, dialog,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(lst2)), nullptr, nullptr);
        list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD, 0, 0, 10, 10, view, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ChooserWindows() { DestroyWindow(dialog); }

    UINT_PTR Notify(UINT code, OPENFILENAMEA* info = nullptr)
    {
        OFNOTIFYA notification{};
        notification.hdr.hwndFrom = dialog;
        notification.hdr.code = code;
        notification.lpOFN = info;
        return UI::FolderChooserHook(hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notification));
    }

    HWND dialog = nullptr;
    HWND hook = nullptr;
    HWND view = nullptr;
    HWND list = nullptr;
    std::string folder;
    std::vector<std::string> messages;
    std::vector<std::string> items;
};

}  // namespace

TEST_F(CommonDialogs, TheFolderChooserHookTurnsAnOpenDialogIntoAFolderChooser)
{
    ChooserWindows windows;
    EXPECT_EQ(windows.Notify(CDN_INITDONE), 0u);
    EXPECT_EQ(windows.messages, (std::vector<std::string>{"1129 1089", "1129 1136", "1128 1090 Folder &name:"}));
    EXPECT_EQ(TitleOf(windows.dialog), "Choose a folder:");

    std::filesystem::create_directory(m_folder.Path() / "Skull");
    std::filesystem::create_directory(m_folder.Path() / "Jaw");
    m_folder.Write("notes.txt", "x");
    windows.folder = m_folder.Path().string();
    windows.items = {"Skull", "notes.txt", "Jaw", "gone"};
    EXPECT_EQ(windows.Notify(CDN_FOLDERCHANGE), 0u);
    EXPECT_EQ(windows.items, (std::vector<std::string>{"Skull", "Jaw"}));

    std::string buffer = m_folder.File("Skull");
    buffer.resize(260, '\0');
    OPENFILENAMEA info{};
    info.lpstrFile = buffer.data();
    info.nMaxFile = static_cast<DWORD>(buffer.size());
    EXPECT_EQ(windows.Notify(CDN_FILEOK, &info), 1u);

    std::string missing = m_folder.File("Missing");
    missing.resize(260, '\0');
    info.lpstrFile = missing.data();
    Testing::QueueButtonAnswer(IDOK);
    EXPECT_EQ(windows.Notify(CDN_FILEOK, &info), 0u);
    const Testing::MessageBoxRecord box = Testing::LastMessageBox();
    EXPECT_EQ(box.text, "The folder 'Missing/' isn't accessible. The folder may be located in an unavailable location, "
                        "password protected, or the filename contains a / or \\.");
    EXPECT_FALSE(box.hasCaption);
    EXPECT_EQ(box.owner, windows.dialog);
    EXPECT_EQ(box.type, MB_OK);

    EXPECT_EQ(windows.Notify(CDN_SELCHANGE), 0u);
    EXPECT_EQ(UI::FolderChooserHook(windows.hook, WM_COMMAND, 0, 0), 0u);
}
