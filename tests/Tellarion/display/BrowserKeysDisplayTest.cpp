// Xlib names an event type SelectionRequest, as a macro; the sources of this program are compiled together, so
// it may already be defined when the workflow headers come in.
#ifdef SelectionRequest
#undef SelectionRequest
#endif
#include "LocalDatabaseFixture.h"
#include "TempFolder.h"
#include "WindowFixture.h"

#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tellarion/ModuleWorkflow.h"
#include "Tellarion/PatientWorkflow.h"
#include "Tellarion/TellarionWorkflow.h"

#include "X11Support.h"
#ifdef SelectionRequest
#undef SelectionRequest
#endif

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace PlatformDisplayTest;

namespace {

class ShownApplication : public Tessarin::Workflow::IWorkflow {
public:
    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
};

// The module over a database of record files.
class RecordModule : public Tessarin::Tellarion::Workflow {
public:
    DatabaseTest::RecordDatabase* database = nullptr;

protected:
    std::unique_ptr<Tessarin::Tellarion::LocalDatabase> CreateDatabase() override
    {
        auto made = std::make_unique<DatabaseTest::RecordDatabase>();
        database = made.get();
        return made;
    }
};

// The browser with the members the test reaches open to it.
class OpenBrowser : public Tessarin::Tellarion::PatientWorkflow {
public:
    HWND RootField() { return m_editRoot.GetHandle(); }
    HWND BrowseButton() { return m_butBrowseRoot.GetHandle(); }
    HWND PatientDetails() { return m_staticPatientDesc.GetHandle(); }
    HWND PatientList() { return m_listPatients.GetHandle(); }
    HWND SearchField() { return m_editSearch.GetHandle(); }
};

std::string TitleOf(HWND window)
{
    char title[128] = "";
    GetWindowTextA(window, title, sizeof title);
    return title;
}

OpenBrowser& Opened(Tessarin::Tellarion::PatientWorkflow& browser)
{
    return static_cast<OpenBrowser&>(browser);
}

// The module's screen on the X server over a root folder of one patient, driven by the X server's own pointer and
// keys.
class BrowserOnTheServer : public XServerFixture {
protected:
    void SetUp() override
    {
        XServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StringUser_PatientWorkflow::BrowseFolder().Set("");
        StringUser_LocalDatabase::PatientFolder().Set(m_root.Path().string() + "/");
        DatabaseTest::WriteRecord(m_root.Path() / "first" / "a", m_firstPatient);
        ASSERT_TRUE(UITest::MakeTopLevel(m_top, "Lumivane browser keys", RECT{60, 40, 60 + 900, 40 + 640}));
        m_shown = WaitForWindow("Lumivane browser keys");
        ASSERT_NE(m_shown, 0u);
        ASSERT_TRUE(m_module.Initialise(&m_top, &m_application));
        m_module.SetRectangle(m_top.GetClientRectangle());
        ASSERT_NE(m_module.database, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return Patients().size() == 1; }))
            << DatabaseTest::StatusOf(*m_module.database) << " " << m_module.database->GetRootFolder().GetFullPath();
    }
    void TearDown() override
    {
        m_top.Destroy();
        if (HWND handle = m_top.GetHandle())
            DestroyWindow(handle);
        StringUser_LocalDatabase::PatientFolder().Set("");
        XServerFixture::TearDown();
    }

    OpenBrowser& Browser() { return Opened(m_module.GetScreenWorkflow()->GetPatientBrowser()); }

    std::vector<std::string> Patients()
    {
        return DatabaseTest::RowsOf(*m_module.database, Browser(), SelectionSet_LocalDatabase::PatientList());
    }

    // The first patient, study and series chosen, so that Open (the screen's default for Enter) is offered.
    void ChooseTheFirstSeries()
    {
        for (const auto& set : {SelectionSet_LocalDatabase::PatientList(), SelectionSet_LocalDatabase::PatientStudyList(),
                                SelectionSet_LocalDatabase::PatientSeriesList()}) {
            std::vector<int> items;
            ASSERT_TRUE(PumpUntil([&] {
                items.clear();
                return !DatabaseTest::RowsOf(*m_module.database, Browser(), set, &items).empty();
            }));
            // The browser may have chosen a lone study or series itself already.
            Browser().Select(set, items.front(), true).IsTrue();
        }
        ASSERT_TRUE(PumpUntil([&] { return m_module.GetCommandState(Command_Workflow::OpenPatient()) == 1; }));
    }

    // A press and release of the pointer's first button at a point of a control's client area, placed by where the
    // server shows the top-level window.
    void ClickOn(HWND control, POINT client)
    {
        ClientToScreen(control, &client);
        RECT top{};
        GetWindowRect(GetAncestor(control, GA_ROOT), &top);
        const RECT onScreen = Geometry(FindByName(TitleOf(GetAncestor(control, GA_ROOT))));
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), onScreen.left + client.x - top.left,
                             onScreen.top + client.y - top.top, CurrentTime);
        XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
        XTestFakeButtonEvent(m_x, Button1, False, CurrentTime);
        XFlush(m_x);
    }

    void PressReturn()
    {
        FakeKey(XK_Return, true);
        FakeKey(XK_Return, false);
    }

    // A second patient in a folder of its own, written after the first search.
    void AddAPatientLater()
    {
        DatabaseTest::Record later;
        later.name = "ROE^JANE";
        later.id = "67890";
        DatabaseTest::WriteRecord(m_root.Path() / "later" / "b", later);
    }

    bool BothPatientsListed()
    {
        return PumpUntil([&] {
            const std::vector<std::string> rows = Patients();
            return rows.size() == 2 && DatabaseTest::WaitForScanEnd(*m_module.database);
        });
    }

    DatabaseTest::Record m_firstPatient;
    LumivaneTest::TempFolder m_root;
    UITest::ColourWindow m_top;
    Window m_shown = 0;
    ShownApplication m_application;
    RecordModule m_module;
};

}  // namespace

TEST_F(BrowserOnTheServer, EnterInTheRootFieldLooksAtTheFolderAgainAndOpensNothing)
{
    ChooseTheFirstSeries();
    AddAPatientLater();
    ClickOn(Browser().RootField(), POINT{10, 5});
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Browser().RootField(); }));
    PressReturn();
    EXPECT_TRUE(BothPatientsListed());
    EXPECT_EQ(m_module.GetSelection(SelectionSet_Workflow::ApplicationTabs()), 0)
        << "Enter in the field is not the screen's Open";
    EXPECT_TRUE(Browser().IsVisible());
}

// A folder put into the root folder while the browser shows is listed, with no key pressed and nothing clicked;
// the patient already chosen stays chosen.
TEST_F(BrowserOnTheServer, AFolderAddedToTheRootWhileTheBrowserShowsIsListed)
{
    ChooseTheFirstSeries();
    AddAPatientLater();
    EXPECT_TRUE(BothPatientsListed());
    EXPECT_EQ(Browser().GetNumberOfSelectedItems(SelectionSet_LocalDatabase::PatientList()), 1);
    EXPECT_EQ(m_module.GetCommandState(Command_Workflow::OpenPatient()), 1);
}

namespace {

// While the folder chooser runs its own loop: once it is on the server, its OK button is clicked, which takes the
// folder it opened on; a chooser that does not come up is closed after 50 ticks.
class BrowseOnTheServer : public BrowserOnTheServer {
protected:
    static BrowseOnTheServer* s_running;
    int m_ticks = 0;
    bool m_clicked = false;

    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        BrowseOnTheServer& test = *s_running;
        HWND chooser = FindWindowExA(nullptr, nullptr, "PlatformFileChooser", nullptr);
        if (!chooser || test.m_clicked)
            return;
        if (++test.m_ticks > 50) {
            PostMessageA(chooser, WM_CLOSE, 0, 0);
            return;
        }
        Window onServer = test.FindByName(TitleOf(chooser));
        if (onServer == 0 || !test.IsMapped(onServer))
            return;
        test.m_clicked = true;
        test.ClickOn(GetDlgItem(chooser, IDOK), POINT{10, 5});
    }
};

BrowseOnTheServer* BrowseOnTheServer::s_running = nullptr;

}  // namespace

TEST_F(BrowseOnTheServer, BrowseConfirmedOnTheSameFolderLooksAtItAgain)
{
    AddAPatientLater();
    s_running = this;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
    ClickOn(Browser().BrowseButton(), POINT{10, 5});
    const bool chosen = PumpUntil([&] {
        return m_clicked && FindWindowExA(nullptr, nullptr, "PlatformFileChooser", nullptr) == nullptr;
    });
    KillTimer(nullptr, timer);
    s_running = nullptr;
    ASSERT_TRUE(chosen) << "the chooser came up and OK closed it";
    EXPECT_TRUE(BothPatientsListed());
    EXPECT_EQ(Patients().size(), 2u);
}

namespace {

// The columns of a picture's rows [top, bottom) that hold a pixel other than the background.
std::vector<bool> InkColumns(const Platform::Testing::Image& picture, int top, int bottom, COLORREF background)
{
    std::vector<bool> ink(static_cast<size_t>(picture.width), false);
    for (int y = std::max(0, top); y < std::min(bottom, picture.height); ++y)
        for (int x = 0; x < picture.width; ++x)
            ink[static_cast<size_t>(x)] = ink[static_cast<size_t>(x)] || picture.At(x, y) != background;
    return ink;
}

int FirstRowWithInk(const Platform::Testing::Image& picture, COLORREF background)
{
    for (int y = 2; y < picture.height - 2; ++y)
        for (int x = 2; x < picture.width - 20; ++x)  // inside the frame, left of the scroll bar
            if (picture.At(x, y) != background)
                return y;
    return -1;
}

}  // namespace

TEST_F(BrowserOnTheServer, TheDetailsLineUpTheirValuesAtTabStopsWithoutMissingGlyphBoxes)
{
    ChooseTheFirstSeries();
    const HWND details = Browser().PatientDetails();
    ASSERT_TRUE(PumpUntil([&] { return TitleOf(details).rfind("Name:\t\t", 0) == 0; })) << TitleOf(details);
    // Where the edit puts the value: the second default stop (eight average characters apart) after "Name:".
    HDC dc = GetDC(details);
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(details, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SIZE label{};
    GetTextExtentPoint32A(dc, "Name:", 5, &label);
    ReleaseDC(details, dc);
    const int stop = 8 * metrics.tmAveCharWidth;
    const int valueAt = (label.cx / stop + 2) * stop;

    Platform::Testing::Image picture;
    COLORREF background = 0;
    int top = -1;
    ASSERT_TRUE(PumpUntil([&] {
        picture = Platform::Testing::CaptureWindow(details);
        background = picture.At(picture.width / 2, picture.height - 3);
        top = FirstRowWithInk(picture, background);
        return top >= 0;
    })) << "the details are drawn";
    const std::vector<bool> ink = InkColumns(picture, top, top + metrics.tmAscent, background);
    int textStart = 2;
    while (textStart < picture.width && !ink[static_cast<size_t>(textStart)])
        ++textStart;
    const auto anyInk = [&](int from, int to) {
        return std::any_of(ink.begin() + std::clamp(textStart + from, 0, picture.width),
                           ink.begin() + std::clamp(textStart + to, 0, picture.width), [](bool b) { return b; });
    };
    EXPECT_FALSE(anyInk(label.cx + 1, valueAt - 1)) << "nothing is drawn for the tabs between label and value";
    EXPECT_TRUE(anyInk(valueAt - 1, valueAt + 3)) << "the value starts at the second tab stop";
}

namespace {

// A patient as the sample specimen is: no birth date, sex "O" and a long ID.
class SampleInTheBrowser : public BrowserOnTheServer {
protected:
    void SetUp() override
    {
        m_firstPatient.name = "SAMPLE^SPECIMEN";
        m_firstPatient.birth = "";
        m_firstPatient.sex = "O";
        m_firstPatient.id = "LUMIVANE_SAMPLE";
        BrowserOnTheServer::SetUp();
    }
};

}  // namespace

// The patient row's fields: a field that fills its column (the one-letter sex before the ID) still stands apart
// from the next, by more than the space between two letters.
TEST_F(SampleInTheBrowser, ThePatientRowKeepsItsFieldsApart)
{
    const HWND list = Browser().PatientList();
    HDC dc = GetDC(list);
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(list, dc);
    // The first row, once it is drawn: its band is the item height from the list's top.
    const int rowHeight = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    Platform::Testing::Image picture;
    std::vector<bool> ink;
    ASSERT_TRUE(PumpUntil([&] {
        picture = Platform::Testing::CaptureWindow(list);
        const COLORREF background = picture.At(picture.width / 2, rowHeight * 2 + 4);
        ink = InkColumns(picture, 3, rowHeight, background);
        return std::count(ink.begin() + 2, ink.end() - 20, true) > 20;
    })) << "the row is drawn";
    // Runs of ink parted by more than two blank columns: the row's words.
    std::vector<std::pair<int, int>> words;
    int blank = 0;
    for (int x = 2; x < picture.width - 20; ++x) {
        if (!ink[static_cast<size_t>(x)]) {
            ++blank;
            continue;
        }
        if (words.empty() || blank > 2)
            words.emplace_back(x, x);
        words.back().second = x;
        blank = 0;
    }
    // "SAMPLE", "SPECIMEN", the dashes of the missing birth date, "O" and "LUMIVANE_SAMPLE".
    std::string drawn;
    for (bool column : ink)
        drawn += column ? '#' : '.';
    ASSERT_EQ(words.size(), 5u) << "the fields run together: " << drawn;
    for (size_t i = 1; i < words.size(); ++i)
        EXPECT_GE(words[i].first - words[i - 1].second, metrics.tmAveCharWidth) << "between fields " << i << " and " << i + 1;
}

// A search that hides the chosen patient takes the choice away: its studies and series go, and Open with them.
TEST_F(BrowserOnTheServer, ASearchThatHidesTheChosenPatientLeavesNothingToOpen)
{
    ChooseTheFirstSeries();
    ClickOn(Browser().SearchField(), POINT{10, 5});
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Browser().SearchField(); }));
    for (KeySym key : {XK_r, XK_o, XK_e}) {
        FakeKey(key, true);
        FakeKey(key, false);
    }
    EXPECT_TRUE(PumpUntil([&] { return Patients().empty(); })) << "the search hides the only patient";
    EXPECT_TRUE(PumpUntil([&] {
        return Browser().GetNumberOfSelectedItems(SelectionSet_LocalDatabase::PatientList()) == 0 &&
               m_module.GetCommandState(Command_Workflow::OpenPatient()) != 1;
    })) << "the hidden patient stays chosen and can be opened";
    PressReturn();
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(m_module.GetSelection(SelectionSet_Workflow::ApplicationTabs()), 0) << "Enter opened the hidden patient";

    // Cleared again, the search lists the patient, to be chosen anew.
    for (int i = 0; i < 3; ++i) {
        FakeKey(XK_BackSpace, true);
        FakeKey(XK_BackSpace, false);
    }
    EXPECT_TRUE(PumpUntil([&] { return Patients().size() == 1; }));
}
