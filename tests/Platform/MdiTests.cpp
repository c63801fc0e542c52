/*
 * Drives an MDI frame, its client window and its documents through the messages an application
 * would send, and checks activation, layout, captions and the frame menu. The fixture builds a new
 * frame and client for each test, and the tests add documents to it. Document messages pass
 * through MessageRecorder on their way to the default procedure, so a test can check who was told
 * what and in which order. The client handle lives in a global because the frame's window
 * procedure needs it as well as the tests.
 */
#include "MessageRecorder.h"

#include "Platform/Testing.h"

#include <gtest/gtest.h>

using namespace PlatformTest;

namespace {

// Null while the frame is being created, as the client can only be made afterwards, so
// DefFrameProc is called without a client for those first messages.
HWND g_client = nullptr;

LRESULT FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefFrameProc(window, g_client, message, wParam, lParam);
}

// Records before handling: the default procedure may send further messages, and these would
// otherwise be listed ahead of the one that caused them.
LRESULT DocumentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MessageRecorder::Instance().Add({window, message, wParam, lParam, GetCurrentThreadId()});
    return DefMDIChildProc(window, message, wParam, lParam);
}

class PlatformMdi : public testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA frameClass{};
        frameClass.lpfnWndProc = FrameProcedure;
        frameClass.lpszClassName = "PlatformMdiFrame";
        RegisterClassA(&frameClass);
        WNDCLASSA documentClass{};
        documentClass.lpfnWndProc = DocumentProcedure;
        documentClass.lpszClassName = "PlatformMdiDocument";
        RegisterClassA(&documentClass);
        m_frame = CreateWindowExA(0, "PlatformMdiFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                                  nullptr, nullptr, nullptr, nullptr);
        // No window menu is given, and document ids count up from 1000.
        CLIENTCREATESTRUCT create{nullptr, 1000};
        g_client = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_frame,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(3244)), nullptr, &create);
        ASSERT_NE(g_client, nullptr);
        // Drops what creation recorded, so that a test sees just the messages it causes itself.
        MessageRecorder::Instance().Clear();
    }
    void TearDown() override
    {
        // The client and its documents are descendants of the frame and go with it. The handle is
        // reset only afterwards, since the frame still gets messages while it is destroyed, and
        // the loop is then run dry so that nothing queued reaches the next test.
        DestroyWindow(m_frame);
        g_client = nullptr;
        Platform::Testing::RunUntilIdle();
    }

    // The client chooses place and size, and the new document becomes the active one, so the
    // document created last is active when a test goes on.
    HWND Document(const char* title)
    {
        return CreateMDIWindow("PlatformMdiDocument", title, WS_CHILD | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, g_client, nullptr, 0);
    }
    HWND Active() { return reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDIGETACTIVE, 0, 0)); }
    // (wParam, lParam) of the WM_MDIACTIVATE messages the window got.
    std::vector<std::pair<HWND, HWND>> Activations(HWND window)
    {
        // wParam is the document losing the activation and lParam the one gaining it. Both
        // documents get the same pair, so the filter by window tells whose copy it is.
        std::vector<std::pair<HWND, HWND>> found;
        for (const Recorded& entry : MessageRecorder::Instance().Of({WM_MDIACTIVATE}))
            if (entry.window == window)
                found.emplace_back(reinterpret_cast<HWND>(entry.wParam), reinterpret_cast<HWND>(entry.lParam));
        return found;
    }

    HWND m_frame = nullptr;
};

TEST_F(PlatformMdi, TheFrameIsFilledByItsClient)
{
    // The client was created after the frame had its size, so the message is sent by hand to make
    // DefFrameProc fit the client to it.
    SendMessageA(m_frame, WM_SIZE, SIZE_RESTORED, 0);
    RECT frame, client;
    GetClientRect(m_frame, &frame);
    GetClientRect(g_client, &client);
    EXPECT_EQ(client.right, frame.right);
    EXPECT_EQ(client.bottom, frame.bottom);
}

TEST_F(PlatformMdi, DocumentsActivateOneAtATime)
{
    HWND first = Document("one");
    HWND second = Document("two");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetDlgCtrlID(first), 1000);
    EXPECT_EQ(GetDlgCtrlID(second), 1001);
    EXPECT_EQ(Active(), second);
    // Creating the second document moved the activation over from the first. The last entry is
    // taken because the first document may have been told of its own activation before.
    EXPECT_EQ(Activations(first).back(), std::make_pair(first, second));
    EXPECT_EQ(Activations(second).back(), std::make_pair(first, second));

    MessageRecorder::Instance().Clear();
    SendMessageA(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
    EXPECT_EQ(Active(), first);
    auto ncActivations = MessageRecorder::Instance().Of({WM_NCACTIVATE});
    // One switch gives exactly two messages, and the order matters: the old document loses its
    // active caption before the new one gains it.
    ASSERT_EQ(ncActivations.size(), 2u);
    EXPECT_EQ(ncActivations[0].window, second);
    EXPECT_EQ(ncActivations[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(ncActivations[1].window, first);
    EXPECT_EQ(ncActivations[1].wParam, static_cast<WPARAM>(TRUE));

    // Closing the active document destroys it and activates the other one.
    SendMessageA(first, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(Active(), second);
    SendMessageA(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
    EXPECT_EQ(Active(), second) << "a destroyed document is never active again";
}

TEST_F(PlatformMdi, TheActiveDocumentsCaptionShowsActiveWhileItsFrameIsActive)
{
    SendMessageA(m_frame, WM_SIZE, SIZE_RESTORED, 0);
    HWND first = Document("one");
    HWND second = Document("two");
    ShowWindow(first, SW_SHOW);
    ShowWindow(second, SW_SHOW);
    // Tiling sets the documents side by side or one below the other, so neither covers the pixel
    // that is read from the other's caption.
    SendMessageA(g_client, WM_MDITILE, 0, 0);
    SetActiveWindow(m_frame);
    // Keeps the three colour bytes and drops the top one, to compare with a pixel of the image.
    const COLORREF active = GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF;
    const COLORREF inactive = GetSysColor(COLOR_INACTIVECAPTION) & 0xFFFFFF;
    // A document's caption colour at its right end, two pixels above its client area, as the frame shows it.
    auto caption = [&](HWND document) {
        // Captured anew on each call, so a caption that was not repainted shows up as the old
        // colour.
        const Platform::Testing::Image image = Platform::Testing::CaptureWindow(m_frame);
        POINT origin{0, 0};
        ClientToScreen(document, &origin);
        RECT frame{}, area{};
        GetWindowRect(m_frame, &frame);
        GetClientRect(document, &area);
        // Image coordinates start at the frame's window corner, hence the subtraction. With the
        // frame at (0, 0) and a client area 200 wide at (14, 50), the pixel is (210, 48).
        return image.At(origin.x - frame.left + area.right - 4, origin.y - frame.top - 2);
    };
    EXPECT_EQ(caption(second), active);
    EXPECT_EQ(caption(first), inactive);

    // Activating another document repaints both captions at once.
    SendMessageA(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
    EXPECT_EQ(caption(first), active);
    EXPECT_EQ(caption(second), inactive);

    // Another top-level window taking the activation takes it from the document too, and gives it back.
    HWND other = CreateWindowExA(0, "STATIC", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    SetActiveWindow(other);
    EXPECT_EQ(caption(first), inactive);
    SetActiveWindow(m_frame);
    EXPECT_EQ(caption(first), active);
    DestroyWindow(other);
}

TEST_F(PlatformMdi, TileAndCascadeArrangeTheDocuments)
{
    SendMessageA(m_frame, WM_SIZE, SIZE_RESTORED, 0);
    HWND documents[3] = {Document("a"), Document("b"), Document("c")};
    RECT area;
    GetClientRect(g_client, &area);
    SendMessageA(g_client, WM_MDITILE, 0, 0);
    RECT cell[3];
    for (int i = 0; i < 3; ++i) {
        GetWindowRect(documents[i], &cell[i]);
        // Treats the RECT as two points and turns them from screen to client coordinates, in which
        // the expected cells are given.
        MapWindowPoints(nullptr, g_client, reinterpret_cast<POINT*>(&cell[i]), 2);
    }
    EXPECT_EQ(cell[0].left, 0);
    // In an area of 580 by 360, the second document starts at x 290, and the third starts at y 180
    // and is 290 wide.
    EXPECT_EQ(cell[1].left, area.right / 2) << "two columns for three documents";
    EXPECT_EQ(cell[2].top, area.bottom / 2);
    EXPECT_EQ(cell[2].right - cell[2].left, area.right / 2);

    SendMessageA(g_client, WM_MDICASCADE, 0, 0);
    RECT last;
    GetWindowRect(documents[2], &last);
    MapWindowPoints(nullptr, g_client, reinterpret_cast<POINT*>(&last), 2);
    EXPECT_EQ(last.left, 48);
    EXPECT_EQ(last.top, 48);
}

TEST_F(PlatformMdi, AMaximizedDocumentFillsTheClientUntilRestored)
{
    SendMessageA(m_frame, WM_SIZE, SIZE_RESTORED, 0);
    HWND first = Document("a");
    Document("b");
    RECT before, area, filled, after;
    GetWindowRect(first, &before);
    GetClientRect(g_client, &area);
    // The other document is active at this point, so maximizing the first must also activate it,
    // which WM_MDIGETACTIVE confirms below.
    SendMessageA(g_client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(first), 0);
    GetClientRect(first, &filled);
    EXPECT_EQ(filled.right, area.right);
    EXPECT_EQ(filled.bottom, area.bottom);
    // WM_MDIGETACTIVE writes whether the active document is maximized through lParam, when that is
    // not null.
    BOOL maximized = FALSE;
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized))),
              first);
    EXPECT_TRUE(maximized);

    SendMessageA(g_client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(first), 0);
    GetWindowRect(first, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    SendMessageA(g_client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized));
    EXPECT_FALSE(maximized);
}

TEST_F(PlatformMdi, TheClientInstallsTheFrameMenu)
{
    HMENU first = CreateMenu();
    HMENU second = CreateMenu();
    // The answer is the menu that was replaced: none the first time, then the first menu.
    EXPECT_EQ(SendMessageA(g_client, WM_MDISETMENU, reinterpret_cast<WPARAM>(first), 0), 0);
    EXPECT_EQ(GetMenu(m_frame), first);
    EXPECT_EQ(reinterpret_cast<HMENU>(SendMessageA(g_client, WM_MDISETMENU, reinterpret_cast<WPARAM>(second), 0)),
              first);
    EXPECT_EQ(GetMenu(m_frame), second);
    EXPECT_TRUE(DrawMenuBar(m_frame));
    // The menu tests expect a menu to outlive its window, so these are destroyed here and not left
    // to the frame.
    DestroyMenu(first);
    DestroyMenu(second);
}

}  // namespace
