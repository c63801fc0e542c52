/*
 * Draws two square picture buttons in an OpenGL control and turns a left click on one of them into
 * a font size key for the application's active workflow. The pictures and their renderers live in
 * a shared singleton that OnCreate fills. DrawButtons works out the button rectangles while
 * painting, so hit testing uses the geometry of the last frame drawn. A right click is only queued
 * under a lock, and OnAfterGLContextEnd opens the popup menu for it later. Menu commands take a
 * separate path, through the embedded workflow's OnCommand.
 */
#include <GL/glew.h>

#include "GLUI/Overlays/PivraFontSize.h"

#include "App/IWindow.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "Pivra/BuiltInImages.h"
#include "Tools/MutexLock.h"
#include "Tools/NullProgressManager.h"
#include "Tools/SingletonAccess.h"
#include "Tools/Version.h"
#include "UI/CommonDialogs.h"
#include "UI/SystemColor.h"
#include "GLUI/Overlays/Tessarin_Internal_PivraFontSizeSingleton.h"
#include "UI/ToolbarItems.h"

#include <atomic>
#include <cstdio>

namespace Tessarin::UI {

namespace {

constexpr uint32_t kPivraFontSizeButtonFace = 6;
// Left and top edges inside a button, right and bottom edges outside.
constexpr int kPivraFontSizeButtonEdges = 21;

Tools::SingletonCleanup<Tessarin_Internal_PivraFontSizeSingleton> g_pivraFontSizeCleanup;

void GivePictureToRenderer(const Tools::Image2DRgba& image, Corlune::Insight2D& renderer)
{
    renderer.SetData(image, &Tools::NullProgressManager::GetInstance(), 1);
    // The bounds are the picture's own pixel size, which lets DrawButtonImage scale by button size
    // over image size.
    renderer.SetBounds(Tools::Box2D<float>(0.0f, 0.0f, float(image.GetWidth()), float(image.GetHeight())));
}

std::string AboutPivraText()
{
    char text[320];
    // snprintf stops at the buffer's size, so a longer text would be cut at 319 characters plus
    // the terminator.
    std::snprintf(text, sizeof text,
                  "Quorvalen Pivra (TM) layout technology\n\n"
                  "Pivra allows dynamic resizing of interface widgets as well as changing their font size.\n\n"
                  "Copyright (c) %d Quorvalen",
                  Tools::GetLibraryYear());
    return text;
}

}  // namespace

Tessarin_Internal_PivraFontSizeSingleton::~Tessarin_Internal_PivraFontSizeSingleton()
{
    Forget(this);
}

Tessarin_Internal_PivraFontSizeSingleton* Tessarin_Internal_PivraFontSizeSingleton::GetInstance()
{
    return Tessarin_Internal_PivraFontSizeSingleton::Obtain();
}

void Tessarin_Internal_PivraFontSizeSingleton::OnCreate()
{
    // A picture that cannot be decoded is drawn as the loader left it.
    Pivra::LoadIncreaseFontOverlayImage(m_largerImage);
    Pivra::LoadDecreaseFontOverlayImage(m_smallerImage);
    // Both loaders have to run before this step, because the renderer's bounds are taken from the
    // width and height the image has now.
    GivePictureToRenderer(m_largerImage, m_largerRenderer);
    GivePictureToRenderer(m_smallerImage, m_smallerRenderer);
}

bool PivraFontSize::EmbeddedWorkflow::BuildLayout(IWindow*)
{
    return true;
}

int PivraFontSize::EmbeddedWorkflow::GetCommandStateHook(const Type::CommandID& id)
{
    // Keep this list in step with OnCommand: the state of a command not named here is left to the
    // base class.
    if (id == Command_PivraFontSize::DefaultSize() || id == Command_PivraFontSize::IncreaseFontSize() ||
        id == Command_PivraFontSize::DecreaseFontSize() || id == Command_PivraFontSize::AboutPivra() ||
        id == Command_PivraFontSize::MoreInfoPivra())
        return 1;
    return IWorkflow::GetCommandStateHook(id);
}

void PivraFontSize::EmbeddedWorkflow::OnCommand(const Type::CommandID& id)
{
    // The size commands become key codes for this embedded workflow itself, whereas a click on a
    // drawn button goes to the application's active workflow.
    if (id == Command_PivraFontSize::DefaultSize())
        HandleKeyCommand(Workflow::kKeyDefaultFontSize);
    else if (id == Command_PivraFontSize::IncreaseFontSize())
        HandleKeyCommand(Workflow::kKeyLargerFont);
    else if (id == Command_PivraFontSize::DecreaseFontSize())
        HandleKeyCommand(Workflow::kKeySmallerFont);
    else if (id == Command_PivraFontSize::AboutPivra())
        ShowMessageBox(AboutPivraText(), nullptr, 1);
    else if (id == Command_PivraFontSize::MoreInfoPivra())
        return;
    else
        IWorkflow::OnCommand(id);
}

PivraFontSize::PivraFontSize()
{
    const int32_t root = m_menu.GetRootID();
    m_menu.AddCommand(root, Command_PivraFontSize::DefaultSize());
    m_menu.AddCommand(root, Command_PivraFontSize::IncreaseFontSize());
    m_menu.AddCommand(root, Command_PivraFontSize::DecreaseFontSize());
    m_menu.AddSeparator(root);
    m_menu.AddCommand(root, Command_PivraFontSize::AboutPivra());
}

PivraFontSize::~PivraFontSize()
{
    // The GL threads are left before the window is destroyed. Both calls belong in the
    // destructor's body, where the buttons, the menu and the pending list still exist.
    LeaveGLThreads();
    Destroy();
}

void PivraFontSize::AddToolbarItems(ToolbarItems& items)
{
    items.AddCommand(Command_PivraFontSize::IncreaseFontSize(), Tools::Image2DRgba());
    items.AddCommand(Command_PivraFontSize::DecreaseFontSize(), Tools::Image2DRgba());
    items.AddCommand(Command_PivraFontSize::DefaultSize(), Tools::Image2DRgba());
    items.AddCommand(Command_PivraFontSize::AboutPivra(), Tools::Image2DRgba());
}

bool PivraFontSize::Create(Workflow::IWorkflow* workflow, IWindow* parent)
{
    // A null workflow is accepted: nothing is embedded then, and the window is still created.
    if (workflow != nullptr)
        workflow->Embed(&m_workflow, 0);
    return CreateWindowImp(workflow, parent, 0);
}

void PivraFontSize::OnRender()
{
    const Tools::ColorRgba<float> face = GetSystemColor(kPivraFontSizeButtonFace);
    glClearColor(face.red, face.green, face.blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Tools::Box2D<int> client = GetClientRectangle();
    // The shift comes before DrawButtons so that the clip planes and the pictures set up there are
    // both placed under it.
    glTranslatef(0.0f, -1.0f, 0.0f);
    DrawButtons(client);
}

void PivraFontSize::DrawButtons(const Tools::Box2D<int>& client)
{
    GL::PushAttribGuard attributes(0xFFFFF);
    Tools::Box2D<float>(client).SetClipPlanes(Tools::Vector2D<float>(0.0f, 0.0f));
    GL::PushMatrixGuard matrix;
    Point mouse;
    const bool hasMouse = GetLastMousePosition(mouse);

    const int x = client.GetX();
    const int y = client.GetY();
    const int w = client.GetWidth();
    const int h = client.GetHeight();
    // In a tall client the buttons are as wide as the client and stacked upwards from the bottom.
    // A client of 20 by 50 at the origin gives button 0 at (0, 30) and button 1 at (0, 10).
    if (h > w) {
        const int side = w;
        m_buttons[0] = Tools::Box2D<int>(x + w - side, y + h - side, side, side);
        m_buttons[1] = Tools::Box2D<int>(m_buttons[0].GetX(), m_buttons[0].GetY() - side, side, side);
    } else {
        // In a wide client they run leftwards from the right edge: 50 by 20 gives button 0 at (30,
        // 0) and button 1 at (10, 0). Both fit only if the longer side is at least twice the
        // shorter.
        const int side = h;
        m_buttons[0] = Tools::Box2D<int>(x + w - side, y, side, side);
        m_buttons[1] = Tools::Box2D<int>(m_buttons[0].GetX() - side, y, side, side);
    }

    Tessarin_Internal_PivraFontSizeSingleton* pictures = Tessarin_Internal_PivraFontSizeSingleton::GetInstance();
    // The rectangles are already stored here, so clicks are still recognised when there are no
    // pictures to draw.
    if (pictures == nullptr)
        return;
    // Without a known mouse position the test ends at hasMouse, and the unset point is not looked
    // at.
    const auto hovered = [&](int i) { return hasMouse && m_buttons[i].Contains(mouse, kPivraFontSizeButtonEdges); };
    // Button 0 means smaller and button 1 larger; OnLeftButtonDown relies on the same numbering.
    DrawButtonImage(m_buttons[0], pictures->GetSmallerImage(), pictures->GetSmallerRenderer(), hovered(0));
    DrawButtonImage(m_buttons[1], pictures->GetLargerImage(), pictures->GetLargerRenderer(), hovered(1));
}

void PivraFontSize::DrawButtonImage(const Tools::Box2D<int>& button, const Tools::Image2DRgba& image,
                                    Corlune::Insight2D& renderer, bool hovered)
{
    // A picture the loader could not give has no size, and nothing to scale.
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return;
    GL::PushMatrixGuard matrix;
    glTranslatef(float(button.GetX()) - 0.125f, float(button.GetY()) - 0.125f, 0.0f);
    // A 40 pixel picture on a 20 pixel button is scaled by 0.5. The translation is issued first,
    // so it stays in client pixels and is not scaled itself.
    glScalef(float(button.GetWidth()) / float(image.GetWidth()), float(button.GetHeight()) / float(image.GetHeight()),
             0.0f);
    renderer.Render(this, hovered ? 1.0f : 0.5f, 0, 0.5f, false);
}

IWindow::Rectangle PivraFontSize::GetInsetClientRect()
{
    // True means that the "smaller" button was the last one hit, not that a button is held down.
    return m_lastPressed ? m_buttons[0] : m_buttons[1];
}

// Hovering is worked out only while painting, so the mouse handlers need do no more than ask for a
// new frame.
void PivraFontSize::OnMouseEnter(const Point&, int32_t)
{
    RequestRedraw();
}

void PivraFontSize::OnMouseLeave(const Point&, int32_t)
{
    RequestRedraw();
}

void PivraFontSize::OnMouseMove(const Point&, int32_t)
{
    RequestRedraw();
}

void PivraFontSize::OnLeftButtonDown(const Point& position, int32_t)
{
    // Stays at -1 when the click misses both buttons, which the check below takes as nothing to
    // do.
    int code = -1;
    if (m_buttons[0].Contains(position, kPivraFontSizeButtonEdges)) {
        code = Workflow::kKeySmallerFont;
        m_lastPressed = true;
        RequestRedraw();
    } else if (m_buttons[1].Contains(position, kPivraFontSizeButtonEdges)) {
        code = Workflow::kKeyLargerFont;
        m_lastPressed = false;
        RequestRedraw();
    }
    if (code < 0 || !AcceptsNavigationKey(code))
        return;
    // The step goes to the screen the application shows, whichever workflow this control belongs to.
    auto* application = dynamic_cast<App::IWindow*>(App::IApp::GetApplication());
    // The cast gives null both when there is no application and when it is of another type; the
    // click then changes only the highlight state.
    if (application == nullptr)
        return;
    if (Workflow::IWorkflow* active = application->GetActiveWorkflow())
        active->HandleKeyCommand(code);
}

void PivraFontSize::OnRightButtonUp(const Point& position, int32_t)
{
    Tools::MutexLock lock(&m_pending, "PivraFontSize::OnRightButtonUp()");
    m_pending.push_back(AfterGLHelper{position});
}

void PivraFontSize::OnAfterGLContextEnd()
{
    std::vector<AfterGLHelper> due;
    {
        // The lock covers only the swap. PopupMenu runs after it is released, so a right click
        // that comes while a menu is open can still be queued.
        Tools::MutexLock lock(&m_pending, "PivraFontSize::OnAfterGLContextEnd()");
        due.swap(m_pending);
    }
    for (const AfterGLHelper& helper : due)
        PopupMenu(&m_menu, helper.position);
}

bool PivraFontSize::AcceptsNavigationKey(int32_t code)
{
    // The range test needs the key for a larger font to lie between these two constants;
    // renumbering them could make the buttons' clicks be refused.
    if (code >= Workflow::kKeyDefaultFontSize && code <= Workflow::kKeySmallerFont)
        return true;
    return GL2D::AcceptsNavigationKey(code);
}

}  // namespace Tessarin::UI
