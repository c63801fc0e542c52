/*
 * Drives a real multiple-document application and checks its frame, menu bar, captions, document
 * list and closing while it runs. Each test puts its checks in onInitialize; Run reaches
 * OnInitialize, which calls that hook and then quits with 0, so the main window exists during the
 * checks and Run must return 0. Documents come in through Open, which leaves the workflow in
 * nextWorkflow for CreateDocumentWindow to pick up. Windows note their hooks in the application's
 * documentLog, and workflows can share a log of the test's own.
 */
#include "RecordingListener.h"
#include "TestApplication.h"
#include "TestWorkflow.h"
#include "TraceRecorder.h"

#include "App/IMultipleDocuments.h"
#include "App/BridgeToWin32/MultipleDocumentsCommonImp.h"
#include "Platform/Gdi.h"
#include "Platform/Menus.h"
#include "Platform/Testing.h"
#include "UI/DocumentWindow.h"
#include "UI/BridgeToWin32/FrameImp.h"
#include "UI/Menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarin;
using LumivaneTest::TestWorkflow;

TESSARIN_COMMAND(DocumentsTest, MainCommand, "Main", "Main")
TESSARIN_COMMAND(DocumentsTest, DocumentCommand, "Document", "Document")
TESSARIN_SELECTION_SET(DocumentsTest, Other)

namespace {

// A workflow with a menu of one entry under a submenu of its own name, and the document set on it as every
// application workflow has it.
class MenuScreen : public TestWorkflow {
public:
    MenuScreen(const std::string& name, const Type::CommandID& command, std::vector<std::string>* log = nullptr)
        : TestWorkflow(name, log)
    {
        // The submenu carries the workflow's name, so a MenuScreen named "Doc" makes MenuBar()
        // return {"Doc"}. That is how the tests tell whose menu the frame shows.
        menu.AddCommand(menu.AddSubmenu(0, name), command);
        App::IMultipleDocuments::CreateDocumentSelectionSet(this, Type::CallerID());
    }
    // Null stands for a workflow without a menu; the removal test uses it to see the frame fall
    // back to the main workflow's menu.
    UI::Menu* GetMenu() override { return withMenu ? &menu : nullptr; }

    UI::Menu menu;
    bool withMenu = true;
};

// A document window showing a workflow of the test; it writes down its hooks.
class TestDocument : public UI::DocumentWindow {
public:
    TestDocument(Workflow::IWorkflow* workflow, std::vector<std::string>* log) : m_workflow(workflow), m_log(log) {}

    Workflow::IWorkflow* GetWorkflow() override { return m_workflow; }
    bool Create(Workflow::IWorkflow* workflow, UI::IWindow* parent, const std::string& title, const Point& position,
                const Point& size) override
    {
        // With creates off, the && stops before the base class is called, so no window is made and
        // AddDocument sees a failed creation.
        return creates && UI::DocumentWindow::Create(workflow, parent, title, position, size);
    }
    void OnSize() override
    {
        // Noted before the base class does its work, so "size" precedes anything the base call
        // might add to the log.
        Note("size");
        UI::DocumentWindow::OnSize();
    }
    void OnShow() override { Note("show"); }
    void OnHide() override { Note("hide"); }
    void OnDocumentAdded() override { Note("added"); }

    bool creates = true;

private:
    // The log may be null: the document that is to be refused is made without one.
    void Note(const std::string& what)
    {
        if (m_log != nullptr)
            m_log->push_back(what);
    }

    // Neither pointer is deleted here. The tests pass workflows from their own stack, and the log
    // is a member of the application.
    Workflow::IWorkflow* m_workflow;
    std::vector<std::string>* m_log;
};

// A multiple-document application whose documents show the workflows the test queues.
class DocumentsApplication : public App::MultipleDocuments {
public:
    // Made before Run, so CreateMainWorkflow only hands over the pointer that the tests later
    // compare with GetActiveWorkflow().
    DocumentsApplication() { main = new MenuScreen("Main", Command_DocumentsTest::MainCommand()); }

    Workflow::IWorkflow* CreateMainWorkflow() override { return main; }
    // The path plays no part in the choice: the new window shows whatever nextWorkflow holds, so
    // that must be set before a document is opened. All documents made here write to the same
    // documentLog.
    UI::IDocumentWindow* CreateDocumentWindow(const Tools::FilePath&) override
    {
        return new TestDocument(nextWorkflow, &documentLog);
    }
    bool OnInitialize() override
    {
        if (onInitialize)
            onInitialize();
        // A failed ASSERT in the hook returns from the test's lambda only, so this line is still
        // reached and the run can end.
        Quit(0);
        return true;
    }
    std::string GetApplicationName() override { return "Documents Test"; }

    // Gives the tests RemoveAndDeleteDocument, which they call on the bridge. The bridge must be a
    // MultipleDocumentsCommonImp, because the result of the cast is dereferenced directly.
    App::MultipleDocumentsCommonImp& Implementation()
    {
        return *dynamic_cast<App::MultipleDocumentsCommonImp*>(GetBridge());
    }
    HWND Frame() { return GetMainWindow()->GetHandle(); }
    // The MDI client is the parent of the document windows and the receiver of the MDI messages
    // the tests send; it is a different window from the frame.
    HWND Client() { return dynamic_cast<UI::FrameImp*>(GetMainWindow()->GetBridge())->GetClientWindow(); }
    // The texts of the frame's menu bar, left to right.
    std::vector<std::string> MenuBar()
    {
        std::vector<std::string> texts;
        HMENU menu = GetMenu(Frame());
        // A frame without a menu gives an empty list. Texts are read by position into 64 bytes, so
        // at most 63 characters of each are compared.
        for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
            char text[64] = {};
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
            texts.emplace_back(text);
        }
        return texts;
    }
    // Returns null unless the list grew by exactly one. From 2 documents it must reach 3, and the
    // new one is then taken from the back, which relies on documents being appended.
    TestDocument* Open(Workflow::IWorkflow* workflow, const std::string& path)
    {
        nextWorkflow = workflow;
        const size_t before = GetDocuments().size();
        if (!OpenDocument(Tools::FilePath(path)) || GetDocuments().size() != before + 1)
            return nullptr;
        return dynamic_cast<TestDocument*>(GetDocuments().back());
    }

    MenuScreen* main;
    Workflow::IWorkflow* nextWorkflow = nullptr;
    std::vector<std::string> documentLog;
    std::function<void()> onInitialize;
};

class MultipleDocuments : public testing::Test {
protected:
    void TearDown() override
    {
        // The main thread, the thread's message queue and the input state lie outside the test's
        // own objects, so they are put back here; otherwise one test's leftovers would reach the
        // next.
        App::IWindow::SetMainThread(0);
        LumivaneTest::DrainQueue();
        Platform::Testing::ResetInput();
    }
};

}  // namespace

TEST_F(MultipleDocuments, TheFrameShowsTheMainWorkflowsMenuAtFirst)
{
    DocumentsApplication application;
    application.onInitialize = [&] {
        ASSERT_NE(application.GetMainWindow(), nullptr);
        EXPECT_TRUE(IsWindowVisible(application.Frame()));
        // With no document open the main workflow is the active one, so the menu bar holds its
        // single submenu.
        EXPECT_EQ(application.GetActiveWorkflow(), application.main);
        EXPECT_EQ(application.MenuBar(), (std::vector<std::string>{"Main"}));
    };
    EXPECT_EQ(application.Run({"program"}), 0);
}

TEST_F(MultipleDocuments, AnAddedDocumentIsSizedShownActiveAndAnnounced)
{
    DocumentsApplication application;
    MenuScreen screen("Doc", Command_DocumentsTest::DocumentCommand());
    LumivaneTest::RecordingListener listener;
    application.onInitialize = [&] {
        // The listener hangs on the main workflow, not on the document's screen: changes of the
        // document set are announced there. It must be attached before Open, or the announcement
        // would be missed.
        listener.SetContext(static_cast<Workflow::SelectionContext*>(application.main));
        listener.ListenTo(SelectionSet_App::IMultipleDocuments::Document(), 0, false, false).IsTrue();
        TestDocument* document = application.Open(&screen, "/data/specimens/skull.qlmr");
        ASSERT_NE(document, nullptr);
        // Hidden, laid out, told, shown: in that order (the window's own size messages come in between).
        const auto& log = application.documentLog;
        // Gives the index of the first such note, or log.size() when there is none. The chain
        // below therefore also proves presence: "show" must lie below log.size(), and "added" and
        // "size" below that. If "added" were missing, its index would be log.size() and could not
        // be less than that of "show".
        auto at = [&](const char* what) { return std::find(log.begin(), log.end(), what) - log.begin(); };
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "hide");
        EXPECT_LT(at("size"), at("added"));
        EXPECT_LT(at("added"), at("show"));
        EXPECT_LT(at("show"), static_cast<std::ptrdiff_t>(log.size()));
        EXPECT_TRUE(document->IsVisible());
        EXPECT_EQ(GetParent(document->GetHandle()), application.Client());
        char title[64] = {};
        GetWindowTextA(document->GetHandle(), title, sizeof(title));
        // The title is the file's name without folder and extension: "/data/specimens/skull.qlmr"
        // gives "skull".
        EXPECT_STREQ(title, "skull");
        EXPECT_EQ(application.GetActiveWorkflow(), &screen);
        EXPECT_EQ(application.MenuBar(), (std::vector<std::string>{"Doc"}));
        EXPECT_EQ(GetFocus(), document->GetHandle());
        ASSERT_EQ(listener.Count(), 1u);
        EXPECT_EQ(listener.Calls()[0].flags, 4);

        // A document whose window is not made is not added, and nothing is announced.
        application.nextWorkflow = &screen;
        auto* refused = new TestDocument(&screen, nullptr);
        refused->creates = false;
        EXPECT_FALSE(application.AddDocument(refused));
        // A refused document stays with the caller, so the test deletes it. The list still holds 1
        // document and the listener still has 1 call, both from the first Open.
        delete refused;
        EXPECT_FALSE(application.AddDocument(nullptr));
        EXPECT_EQ(application.GetDocuments().size(), 1u);
        EXPECT_EQ(listener.Count(), 1u);
    };
    EXPECT_EQ(application.Run({"program"}), 0);
}

namespace {

// Where a window's client area starts inside the capture of its top-level window.
POINT ClientOrigin(HWND window, HWND top)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT outer{};
    GetWindowRect(top, &outer);
    // The capture starts at the outer corner of the top-level window, so screen positions are made
    // relative to that corner. A client area at (104, 92) in a window at (100, 50) starts at (4,
    // 42) in the image.
    return POINT{origin.x - outer.left, origin.y - outer.top};
}

// The pixels of the menu bar band of a top-level window, row after row.
std::vector<COLORREF> MenuBand(HWND window)
{
    const Platform::Testing::Image image = Platform::Testing::CaptureWindow(window);
    const int bottom = ClientOrigin(window, window).y;
    std::vector<COLORREF> band;
    // The menu bar ends where the client area begins, so the band is the SM_CYMENU rows just above
    // it. With bottom 42 and a bar of 20 the rows are 22 to 41. This counts on a bar of a single
    // row.
    for (int y = bottom - GetSystemMetrics(SM_CYMENU); y < bottom; ++y)
        for (int x = 0; x < image.width; ++x)
            band.push_back(image.At(x, y));
    return band;
}

// The menu bar a plain top-level window of the given size shows for one submenu of that text.
std::vector<COLORREF> ReferenceBand(const RECT& size, const std::string& text)
{
    // The window has the frame's outer size, since bands are compared as whole vectors: another
    // width would give another number of pixels and shift the text's surroundings.
    HWND window = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, size.right - size.left,
                                  size.bottom - size.top, nullptr, nullptr, nullptr, nullptr);
    HMENU bar = CreateMenu();
    // The popup stays empty, because only its text on the bar is drawn and captured.
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), text.c_str());
    SetMenu(window, bar);
    std::vector<COLORREF> band = MenuBand(window);
    // The band is captured before this. Destroying the window also destroys the menu set on it,
    // with its popup, so no DestroyMenu is needed.
    DestroyWindow(window);
    return band;
}

}  // namespace

TEST_F(MultipleDocuments, TheFrameShowsTheActiveDocumentsMenuBarAndBothCaptions)
{
    DocumentsApplication application;
    MenuScreen first("First", Command_DocumentsTest::DocumentCommand());
    MenuScreen second("Second", Command_DocumentsTest::DocumentCommand());
    application.onInitialize = [&] {
        TestDocument* a = application.Open(&first, "/s/a.qlmr");
        TestDocument* b = application.Open(&second, "/s/b.qlmr");
        ASSERT_TRUE(a && b);
        // Tiling keeps the documents from overlapping. The captions are read from a capture of the
        // whole frame, where a covered caption would yield the pixels of the window above it.
        SendMessageA(application.Client(), WM_MDITILE, 0, 0);
        HWND frame = application.Frame();
        RECT frameRect{};
        GetWindowRect(frame, &frameRect);
        // The mask keeps the three colour bytes of the COLORREF, so the value can be compared with
        // a captured pixel.
        const COLORREF active = GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF;
        const COLORREF inactive = GetSysColor(COLOR_INACTIVECAPTION) & 0xFFFFFF;
        // If the system used one colour for both states, the caption checks could not tell them
        // apart.
        ASSERT_NE(active, inactive);
        // A caption's colour, read two pixels above its window's client area (and its menu bar), at its right end.
        auto captionOf = [&](HWND window, int above) {
            const Platform::Testing::Image image = Platform::Testing::CaptureWindow(frame);
            const POINT origin = ClientOrigin(window, frame);
            RECT area{};
            GetClientRect(window, &area);
            // `above` skips what lies between caption and client area: the menu bar for the frame,
            // 0 for a document. For the frame with origin.y 42 and a bar of 20, the row read is 42
            // - 20 - 2 = 20.
            return image.At(origin.x + area.right - 4, origin.y - above - 2);
        };
        const int menuBar = GetSystemMetrics(SM_CYMENU);

        // Two captions are active at once: the frame's and that of the document opened last.
        EXPECT_EQ(captionOf(frame, menuBar), active);
        EXPECT_EQ(captionOf(b->GetHandle(), 0), active) << "the active document";
        EXPECT_EQ(captionOf(a->GetHandle(), 0), inactive);
        EXPECT_EQ(MenuBand(frame), ReferenceBand(frameRect, "Second"));

        // Only the activation changes here. Each captionOf and MenuBand call captures again, so
        // the checks below see the new state.
        a->Activate();
        EXPECT_EQ(captionOf(a->GetHandle(), 0), active);
        EXPECT_EQ(captionOf(b->GetHandle(), 0), inactive);
        EXPECT_EQ(captionOf(frame, menuBar), active);
        EXPECT_EQ(MenuBand(frame), ReferenceBand(frameRect, "First"));
        // Shows that the band comparison can tell the two texts apart; without it, bands that
        // looked alike for both would pass.
        EXPECT_NE(MenuBand(frame), ReferenceBand(frameRect, "Second"));
    };
    EXPECT_EQ(application.Run({"program"}), 0);
}

TEST_F(MultipleDocuments, TheDocumentSetListsPathsWithinFortyCharacters)
{
    // 40 characters is the longest path that is listed unchanged.
    EXPECT_EQ(App::IMultipleDocuments::ListedPath(std::string(40, 'a')), std::string(40, 'a'));
    // 5 + 4 + 32 = 41 characters, one too many. The first 5 and the last 32 are kept around three
    // dots, 5 + 3 + 32 = 40, so the four x's drop out.
    const std::string long41 = "abcde" + std::string(4, 'x') + std::string(32, 'z');
    EXPECT_EQ(App::IMultipleDocuments::ListedPath(long41), "abcde..." + std::string(32, 'z'));
    // The tail after the m's is exactly 32 characters long, so however long the middle is, the
    // result has 40 characters.
    const std::string huge = "12345" + std::string(5000, 'm') + "/the/last/thirty-two/characters!";
    EXPECT_EQ(App::IMultipleDocuments::ListedPath(huge), "12345.../the/last/thirty-two/characters!");
    EXPECT_EQ(App::IMultipleDocuments::ListedPath(huge).size(), 40u);

    DocumentsApplication application;
    TestWorkflow first("first");
    TestWorkflow second("second");
    application.onInitialize = [&] {
        // Filled beforehand to show that the call empties the list even when it returns false
        // because no document is open.
        std::vector<std::pair<int, std::string>> items{{7, "stale"}};
        EXPECT_FALSE(application.GetSelectionItems(*application.main, SelectionSet_App::IMultipleDocuments::Document(),
                                                   items));
        EXPECT_TRUE(items.empty());
        TestDocument* a = application.Open(&first, "/s/a.qlmr");
        TestDocument* b = application.Open(&second, "/specimens/of/the/museum/collection/b.qlmr");
        ASSERT_TRUE(a != nullptr && b != nullptr);
        ASSERT_TRUE(application.GetSelectionItems(*application.main, SelectionSet_App::IMultipleDocuments::Document(),
                                                  items));
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].second, "/s/a.qlmr");
        // The path has 42 characters. "/spec" and the last 32 stay, so the 5 characters "imens"
        // give way to the dots.
        EXPECT_EQ(items[1].second, "/spec.../of/the/museum/collection/b.qlmr");
        // The number of an item is the key that leads back to its document; the test asks
        // GetDocumentOfItem and does not treat it as an index.
        EXPECT_EQ(application.GetDocumentOfItem(items[0].first), a);
        EXPECT_EQ(application.GetDocumentOfItem(items[1].first), b);
        // Asked with documents open, so the refusal comes from the foreign selection set and not
        // from an empty list.
        EXPECT_FALSE(application.GetSelectionItems(*application.main, SelectionSet_DocumentsTest::Other(),
                                                   items));
    };
    EXPECT_EQ(application.Run({"program"}), 0);
}

TEST_F(MultipleDocuments, RemovingTheActiveDocumentActivatesTheFirstLeftAndTheLastLeavesTheMainMenu)
{
    DocumentsApplication application;
    MenuScreen first("First", Command_DocumentsTest::DocumentCommand());
    MenuScreen second("Second", Command_DocumentsTest::DocumentCommand());
    MenuScreen third("Third", Command_DocumentsTest::DocumentCommand());
    third.withMenu = false;
    LumivaneTest::RecordingListener listener;
    application.onInitialize = [&] {
        listener.SetContext(static_cast<Workflow::SelectionContext*>(application.main));
        listener.ListenTo(SelectionSet_App::IMultipleDocuments::Document(), 0, false, false).IsTrue();
        TestDocument* a = application.Open(&first, "/s/a.qlmr");
        TestDocument* b = application.Open(&second, "/s/b.qlmr");
        TestDocument* c = application.Open(&third, "/s/c.qlmr");
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(application.GetActiveWorkflow(), &third);
        EXPECT_EQ(application.MenuBar(), (std::vector<std::string>{"Main"})) << "a workflow without menu: the main one";

        // Drops the calls recorded while the documents were opened, so the counts below are those
        // of the removals alone.
        listener.Clear();
        // This deletes the document, so c must not be used from here on; the same holds for b and
        // a after their removal.
        application.Implementation().RemoveAndDeleteDocument(c);
        EXPECT_EQ(application.GetDocuments(), (std::vector<UI::IDocumentWindow*>{a, b}));
        // The MDI client is asked as well as the application, so the active window and the active
        // workflow are shown to agree.
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(application.Client(), WM_MDIGETACTIVE, 0, 0)), a->GetHandle())
            << "the first document left is the active one";
        EXPECT_EQ(application.GetActiveWorkflow(), &first);
        EXPECT_EQ(application.MenuBar(), (std::vector<std::string>{"First"}));
        EXPECT_EQ(listener.Count(), 1u);

        // A document that is not the active one leaves the active workflow to the activated first document.
        application.Implementation().RemoveAndDeleteDocument(b);
        EXPECT_EQ(application.GetActiveWorkflow(), &first);
        application.Implementation().RemoveAndDeleteDocument(a);
        EXPECT_TRUE(application.GetDocuments().empty());
        EXPECT_EQ(application.GetActiveWorkflow(), application.main);
        EXPECT_EQ(application.MenuBar(), (std::vector<std::string>{"Main"}));
        // One announcement for each removal, including that of the inactive document and that of
        // the last one.
        EXPECT_EQ(listener.Count(), 3u);
    };
    EXPECT_EQ(application.Run({"program"}), 0);
}

TEST_F(MultipleDocuments, ANullDocumentIsTracedAndChangesNothing)
{
    DocumentsApplication application;
    TestWorkflow screen("screen");
    application.onInitialize = [&] {
        ASSERT_NE(application.Open(&screen, "/s/a.qlmr"), nullptr);
        // Recording starts after Open, so the expected list holds nothing but the line of the null
        // removal. Its line ending is part of the recorded text.
        LumivaneTest::TraceRecorder trace;
        application.Implementation().RemoveAndDeleteDocument(nullptr);
        EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"RemoveAndDeleteDocument: pDoc was NULL. returning.\r\n"}));
        EXPECT_EQ(application.GetDocuments().size(), 1u);
        EXPECT_EQ(application.GetActiveWorkflow(), &screen);
    };
    EXPECT_EQ(application.Run({"program"}), 0);
}

TEST_F(MultipleDocuments, TheApplicationExitsOnlyWhenEveryDocumentAgreesAndAsksUpToTheFirstRefusal)
{
    DocumentsApplication application;
    std::vector<std::string> log;
    // The three workflows share one log, in which each notes its name when asked to close; the log
    // thus shows both who was asked and in which order.
    TestWorkflow first("first", &log);
    TestWorkflow second("second", &log);
    TestWorkflow third("third", &log);
    application.onInitialize = [&] {
        ASSERT_TRUE(application.Open(&first, "/s/a.qlmr") && application.Open(&second, "/s/b.qlmr") &&
                    application.Open(&third, "/s/c.qlmr"));
        // The second refuses, so the question ends there and "third close" must not appear.
        second.canClose = false;
        EXPECT_FALSE(application.CanExit());
        EXPECT_EQ(log, (std::vector<std::string>{"first close", "second close"}));
        // The frame's close asks the same question and keeps the frame and every document.
        SendMessageA(application.Frame(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(IsWindow(application.Frame()));
        EXPECT_EQ(application.GetDocuments().size(), 3u);
        EXPECT_FALSE(application.IsQuitting());
        second.canClose = true;
        // The log still holds the entries of both refused rounds; cleared, it must show exactly
        // one question per document.
        log.clear();
        EXPECT_TRUE(application.CanExit());
        EXPECT_EQ(log.size(), 3u);
    };
    EXPECT_EQ(application.Run({"program"}), 0);
}

TEST_F(MultipleDocuments, ADocumentWhoseWindowGoesIsDeletedFromTheQueueNotInsideItsWindowProcedure)
{
    DocumentsApplication application;
    TestWorkflow first("first");
    TestWorkflow second("second");
    application.onInitialize = [&] {
        TestDocument* a = application.Open(&first, "/s/a.qlmr");
        TestDocument* b = application.Open(&second, "/s/b.qlmr");
        ASSERT_TRUE(a && b);
        // Kept apart because the document is deleted further down, while the handle can still be
        // tested with IsWindow.
        HWND window = b->GetHandle();
        // The user closes the document: the client destroys its window.
        SendMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(application.GetDocuments().size(), 2u) << "still listed while the window's messages run";
        // SendMessage has returned, so the window procedure is no longer on the stack when the
        // queued deletion runs. Deleting earlier would free the document while its own window's
        // messages were being handled. After this call b is gone.
        Platform::Testing::RunUntilIdle();
        EXPECT_EQ(application.GetDocuments(), (std::vector<UI::IDocumentWindow*>{a}));
        EXPECT_EQ(application.GetActiveWorkflow(), &first);

        // A document whose workflow refuses stays.
        first.canClose = false;
        SendMessageA(a->GetHandle(), WM_CLOSE, 0, 0);
        // Gives a wrongly queued deletion the chance to run before the count is checked.
        Platform::Testing::RunUntilIdle();
        EXPECT_EQ(application.GetDocuments().size(), 1u);
        EXPECT_TRUE(IsWindow(a->GetHandle()));
        // Agrees again before the hook returns, because a refused exit would keep the message loop
        // running after Quit(0).
        first.canClose = true;
    };
    EXPECT_EQ(application.Run({"program"}), 0);
}
