/*
 * Draws a strip of tabs whose entries are the items of one selection set, and turns clicks into
 * selection requests or a close command. Each frame OnRender works out which side of the parent
 * the strip lies on, turns the matrix so that the drawing code can treat the strip as horizontal,
 * and collects the tabs. DrawTabs then lays them out and paints them, and DrawTab records pick
 * regions in window pixels. The side and the selected tab's rectangle are shared with other
 * callers under m_frameMutex.
 */
#include <GL/glew.h>

#include "GLUI/GLControls/Tab.h"

#include "Corlune/Text/FontStyle.h"
#include "Corlune/RenderingCompanionManager.h"
#include "Corlune/Text/TextureFont.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "GL/ViewingState.h"
#include "UI/BuiltInIcons.h"
#include "UI/SystemColor.h"
#include "Workflow/IDataSelectionAccess.h"
#include "Workflow/IWorkflow.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::UI {

namespace {

constexpr uint32_t kTabButtonFace = 6;
constexpr uint32_t kTabButtonHighlight = 7;
constexpr uint32_t kTabButtonShadow = 8;
constexpr uint32_t kTabButtonText = 9;
constexpr int32_t kTabAlignment = Corlune::FontFormat::kLeft | Corlune::FontFormat::kTop;
constexpr int kTabDisabledState = 2;
constexpr float kTabCloseGap = 4.0f;

// trunc(n u + 0.5): the whole pixels of a length in units.
float TabPixels(float units, float u)
{
    return std::trunc(units * u + 0.5f);
}

void TabColour(const Tools::ColorRgba<float>& colour, float alpha)
{
    glColor4f(colour.red, colour.green, colour.blue, alpha);
}

// The four corners of a tab's shape: top left, top right, bottom right, bottom left.
struct TabShape {
    float x[4];
    float y[4];
};

// Moves each corner inward by the same amount on both axes, so the slant of the sides is kept.
TabShape ShrinkTabShape(const TabShape& shape, float by)
{
    TabShape shrunk = shape;
    shrunk.x[0] += by;
    shrunk.x[1] -= by;
    shrunk.x[2] -= by;
    shrunk.x[3] += by;
    shrunk.y[0] += by;
    shrunk.y[1] += by;
    shrunk.y[2] -= by;
    shrunk.y[3] -= by;
    return shrunk;
}

// The outline from the top colour along the top edge to the bottom colour along the bottom edge.
void OutlineTabShape(const TabShape& shape, const Tools::ColorRgba<float>& top, float topAlpha,
                     const Tools::ColorRgba<float>& bottom, float bottomAlpha)
{
    // The colour is set per corner, so with smooth shading the slanted sides fade from the top
    // colour to the bottom one.
    glBegin(GL_LINE_LOOP);
    for (int corner = 0; corner < 4; ++corner) {
        if (corner < 2)
            TabColour(top, topAlpha);
        else
            TabColour(bottom, bottomAlpha);
        glVertex2f(shape.x[corner], shape.y[corner]);
    }
    glEnd();
}

}  // namespace

// What one frame knows of the strip once the orientation is settled.
struct Tab::Frame {
    int32_t side = kTop;
    // Along the tabs and across them.
    float width = 0.0f;
    float height = 0.0f;
    // The layout unit: the font size divided by 8, so gaps and slants grow with the text.
    float u = 1.0f;
    float fontSize = 8.0f;
    std::vector<TabEntry> tabs;
    Corlune::TextureFont font;
};

Tab::Tab() = default;

Tab::~Tab()
{
    // No frame may reach the strip's fields once they start to go.
    LeaveGLThreads();
    Destroy();
}

bool Tab::Create(Workflow::IWorkflow* workflow, IWindow* parent, const Type::SelectionSet& tabSet,
                 const Type::CommandID& closeCommand)
{
    // The fields and icons are in place before CreateWindowImp makes the window, because a frame
    // reads them.
    m_workflow = workflow;
    m_tabSet = tabSet;
    m_closeCommand = closeCommand;
    // An empty command means tabs without a close icon: nothing is loaded, and DrawTabs reserves
    // no room for one.
    if (!closeCommand.IsEmpty()) {
        if (LoadTabCloseIcon(m_closeIcon))
            m_closeRenderer.SetData(m_closeIcon, nullptr, 0);
        if (LoadTabCloseIconDisabled(m_closeIconDisabled))
            m_closeRendererDisabled.SetData(m_closeIconDisabled, nullptr, 0);
    }
    SetWorkflow(workflow);
    if (workflow != nullptr)
        Workflow::SelectionContextListener::ListenTo(tabSet).IsTrue();
    return CreateWindowImp(workflow, parent, 0);
}

// Appends to tabs without clearing it first. The list stays as it was when there is no workflow,
// when the workflow does not offer string items, or when it has none for this set.
void Tab::GetTabs(std::vector<TabEntry>& tabs)
{
    if (m_workflow == nullptr)
        return;
    auto* source = dynamic_cast<Workflow::IDataSelectionAccess<std::string>*>(m_workflow);
    std::vector<std::pair<int, std::string>> items;
    if (source == nullptr || !source->GetSelectionItems(*m_workflow, m_tabSet, items))
        return;
    for (const auto& [item, text] : items) {
        TabEntry entry;
        // Each tab gets one request, to select its own item. The same request later tells whether
        // the tab is selected and is what a click on it carries.
        entry.requests.emplace_back(m_tabSet, item, Workflow::SelectionRequest::kSelect);
        entry.text = text;
        tabs.push_back(std::move(entry));
    }
}

// Gives the selected tab's rectangle as last drawn, cut to whole pixels. Until a frame has drawn a
// selected tab the base class answers, and it is called after the lock is released.
IWindow::Rectangle Tab::GetInsetClientRect()
{
    {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        if (m_selectedDrawn)
            return Rectangle(static_cast<int>(m_selectedRectangle.GetX()), static_cast<int>(m_selectedRectangle.GetY()),
                             static_cast<int>(m_selectedRectangle.GetWidth()),
                             static_cast<int>(m_selectedRectangle.GetHeight()));
    }
    return GL2D::GetInsetClientRect();
}

int32_t Tab::GetSide() const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    return m_side;
}

void Tab::OnDataChange(const Type::BaseID&)
{
    RequestRedraw();
}

void Tab::OnSelectionChange(const Type::SelectionSet&, int)
{
    RequestRedraw();
}

// Takes a box in strip coordinates to window pixels through the matrices in force. Callers must
// therefore have closed their own matrix guards first, or a local shift would be counted twice.
Tools::Box2D<float> Tab::ProjectToWindow(const Tools::Box2D<float>& box) const
{
    GL::ViewingState viewing;
    viewing.Update();
    const float rows = static_cast<float>(viewing.GetViewportHeight());
    Tools::Point3D<float> a;
    Tools::Point3D<float> b;
    viewing.Project(Tools::Point3D<float>(box.GetMinX(), box.GetMinY(), 0.0f), a);
    viewing.Project(Tools::Point3D<float>(box.GetMaxX(), box.GetMaxY(), 0.0f), b);
    // GL counts rows from the bottom; the pixel projection puts drawing row y at GL row (rows - 1 - y).
    const float ay = rows - 1.0f - a.y;
    // In a viewport of 100 rows, GL row 99 becomes window row 0 and GL row 0 becomes 99.
    const float by = rows - 1.0f - b.y;
    // After a quarter turn the box's minimum corner need not be the smallest in the window, so
    // both corners are sorted again.
    const float x0 = std::min(a.x, b.x);
    const float y0 = std::min(ay, by);
    return Tools::Box2D<float>(x0, y0, std::max(a.x, b.x) - x0, std::max(ay, by) - y0);
}

void Tab::OnRender()
{
    const Tools::ColorRgba<float> face = GetSystemColor(kTabButtonFace);
    glClearColor(face.red, face.green, face.blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Corlune::RenderingCompanionManager companionFrame(this, 1.0f);
    // Holds the turn of the strip for the whole frame and undoes it on return.
    GL::PushMatrixGuard matrix;

    Frame frame;
    const Rectangle strip = GetPosition();
    const Tools::Vector2D<int> centre = strip.GetCenter();
    // The strip's position is in its parent's client pixels, and so is the parent's middle.
    IWindow* parent = GetParent();
    const Rectangle parentClient = parent != nullptr ? parent->GetClientRectangle() : Rectangle(0, 0, 0, 0);
    // A square strip counts as horizontal. Without a parent the middle is 0, so a strip whose
    // centre is not negative is taken as right or bottom.
    const bool vertical = strip.GetWidth() < strip.GetHeight();
    if (vertical) {
        if (centre.x < parentClient.GetWidth() / 2) {
            frame.side = kLeft;
            // Strip x now runs up the window and strip y runs to the right, so the tabs read from
            // bottom to top. DrawTabs shifts the row into view once its length is known.
            glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
        } else {
            frame.side = kRight;
            // Strip x now runs down the window and strip y runs to the left; the shift by the
            // strip's width brings the result back inside.
            glTranslatef(static_cast<float>(strip.GetWidth()), 0.0f, 0.0f);
            glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
        }
        // Width and height change places, so from here on width is measured along the tabs on each
        // side.
        frame.width = static_cast<float>(strip.GetHeight());
        frame.height = static_cast<float>(strip.GetWidth());
    } else {
        frame.side = centre.y < parentClient.GetHeight() / 2 ? kTop : kBottom;
        frame.width = static_cast<float>(strip.GetWidth());
        frame.height = static_cast<float>(strip.GetHeight());
    }
    {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        m_side = frame.side;
        // Cleared at the start of each frame, so a tab that is no longer selected leaves no old
        // rectangle behind.
        m_selectedDrawn = false;
    }
    // Without a workflow the cleared background is the whole picture. The drawing methods below
    // use m_workflow without a test and depend on this return.
    if (m_workflow == nullptr)
        return;
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    GetTabs(frame.tabs);
    // Asks first, so that a set already tracked is not registered again on each frame.
    for (const TabEntry& tab : frame.tabs)
        for (const Workflow::SelectionRequest& request : tab.requests)
            if (!m_workflow->IsTrackingSelectionSetWithScript(request.GetSet()))
                m_workflow->TrackSelectionSetWithScript(request.GetSet());
    DrawTabs(frame);
}

void Tab::DrawTabs(Frame& frame)
{
    // One point smaller than the window's font, rounded: 11 gives 10 and so a unit of 1.25, while
    // 9 gives 8 and a unit of 1.
    frame.fontSize = std::trunc(GetFontSize() - 1.0f + 0.5f);
    frame.u = frame.fontSize / 8.0f;
    const float u = frame.u;
    frame.font.Create(this, Corlune::FontStyle(), frame.fontSize);
    const bool closable = !m_closeCommand.IsEmpty();
    const Tools::ColorRgba<float> text = GetSystemColor(kTabButtonText);
    float x = TabPixels(10.0f, u);
    // Text boxes stand on this line, 4 units above the strip's far edge, which leaves room for the
    // 3 units DrawTab adds below them.
    const float bottom = std::max(0.0f, frame.height - TabPixels(4.0f, u));
    int current = -1;
    for (size_t i = 0; i < frame.tabs.size(); ++i) {
        TabEntry& tab = frame.tabs[i];
        const Corlune::TextureFont::TextBox extent =
            frame.font.GetTextBox(tab.text, frame.fontSize, 1.0f, Corlune::TextureFont::kNoWrap);
        float width = extent.width;
        // Each tab gets room for the icon, though only the selected one shows it, so tabs keep
        // their width when the selection moves. A text of 40 with an icon of 12 takes 40 + 12 + 4
        // = 56.
        if (closable)
            width += static_cast<float>(m_closeIcon.GetWidth()) + kTabCloseGap;
        float y = bottom - extent.height;
        if (frame.side == kBottom)
            y -= TabPixels(2.0f, u) - 2.0f;
        tab.rectangle = Tools::Box2D<float>(x, y, width, extent.height);
        // Boxes lie 7 units apart, but a tab's foot reaches up to 5 units beyond its box on either
        // side, so neighbouring shapes overlap and the drawing order below matters.
        x += width + TabPixels(7.0f, u);

        // A tab is selected when all its requests are; one without requests never is.
        tab.selected = !tab.requests.empty();
        for (const Workflow::SelectionRequest& request : tab.requests)
            tab.selected = tab.selected && m_workflow->IsSelected(request.GetSet(), request.GetItem()).IsTrue();
        tab.enabled = m_workflow->GetSelectionListState(tab.requests, nullptr) != kTabDisabledState;
        tab.format.pointSize = frame.fontSize;
        tab.format.alignment = kTabAlignment;
        tab.format.backgroundColor = Tools::ColorRgba<float>(0.0f, 0.0f, 0.0f, 0.0f);
        tab.format.textColor = text;
        // Only a tab that is neither selected nor enabled is greyed, so the current tab stays
        // readable when its requests are disabled.
        if (!tab.selected && !tab.enabled)
            tab.format.textColor = Tools::ColorRgba<float>(0.5f, 0.5f, 0.5f, 0.85f);
        // If several tabs are selected the last one comes to the front.
        if (tab.selected)
            current = static_cast<int>(i);
    }
    if (frame.tabs.empty())
        return;
    // The row ends at the strip's origin once turned to the left side.
    if (frame.side == kLeft)
        glTranslatef(-x, 0.0f, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);

    // Without a selected tab the first one is drawn in front, without the selected look.
    const int front = current >= 0 ? current : 0;
    const int count = static_cast<int>(frame.tabs.size());
    // Both loops run towards the front tab, so a nearer tab covers a farther one. With five tabs
    // and the third in front the order is first, second, fifth, fourth, then the line, then the
    // third.
    for (int i = 0; i < front; ++i)
        DrawTab(frame, frame.tabs[i]);
    for (int i = count - 1; i > front; --i)
        DrawTab(frame, frame.tabs[i]);
    const Tools::ColorRgba<float> shadow = GetSystemColor(kTabButtonShadow);
    // The line runs along the edge where the tabs have their feet, or at row 0 when the strip is
    // at the bottom.
    const float lineY = frame.side == kBottom ? 0.0f : frame.height - 1.0f;
    // On the left side the matrix has been shifted by -x, so the line must start at x - width to
    // span the strip: a row of 180 in a strip of 500 runs from -320 to 180.
    const float lineStart = frame.side == kLeft ? x - frame.width : 0.0f;
    TabColour(shadow, 0.5f);
    glBegin(GL_LINES);
    glVertex2f(lineStart, lineY);
    glVertex2f(lineStart + frame.width, lineY);
    glEnd();
    // Drawn after the line and the other tabs, so that it covers both where they meet.
    DrawTab(frame, frame.tabs[front]);
}

void Tab::DrawTab(const Frame& frame, const TabEntry& tab)
{
    const float u = frame.u;
    // The sign decides which edge is wider. A box from 20 to 60 with a unit of 1 gives a top from
    // 19 to 61 and a bottom from 15 to 65; on the bottom side the two change places.
    const float s = frame.side == kBottom ? -2.0f * u : 2.0f * u;
    const Tools::Box2D<float>& box = tab.rectangle;
    const float left = box.GetMinX() - 3.0f * u;
    const float right = box.GetMaxX() + 3.0f * u;
    float top = std::max(0.0f, box.GetMinY() - 3.0f * u);
    const float bottom = box.GetMaxY() + 3.0f * u;
    // Applied after the clamp, so the top may reach -1, just past the line at row 0.
    if (frame.side == kBottom)
        top -= 1.0f;
    const TabShape shape = {{left + s, right - s, right + s, left - s}, {top, top, bottom, bottom}};
    const float height = bottom - top;
    const Tools::ColorRgba<float> face = GetSystemColor(kTabButtonFace);
    const Tools::ColorRgba<float> highlight = GetSystemColor(kTabButtonHighlight);
    const Tools::ColorRgba<float> shadow = GetSystemColor(kTabButtonShadow);

    TabColour(face, 1.0f);
    glBegin(GL_QUADS);
    for (int corner = 0; corner < 4; ++corner)
        glVertex2f(shape.x[corner], shape.y[corner]);
    glEnd();

    glBegin(GL_QUADS);
    // The selected tab gets a gloss over its upper half: at a height of 24 it starts 4 below the
    // top and ends at 12, growing stronger downwards. Other tabs get a light shade over the whole
    // shape.
    if (tab.selected) {
        const float inset = height / 6.0f;
        const float glossTop = top + inset;
        const float glossBottom = top + height / 2.0f;
        TabColour(highlight, 0.25f);
        glVertex2f(left + inset, glossTop);
        glVertex2f(right - inset, glossTop);
        TabColour(highlight, 0.75f);
        glVertex2f(right - inset, glossBottom);
        glVertex2f(left + inset, glossBottom);
    } else {
        TabColour(face, 0.25f);
        glVertex2f(shape.x[0], shape.y[0]);
        glVertex2f(shape.x[1], shape.y[1]);
        TabColour(shadow, 0.25f);
        glVertex2f(shape.x[2], shape.y[2]);
        glVertex2f(shape.x[3], shape.y[3]);
    }
    glEnd();

    OutlineTabShape(shape, shadow, 0.5f, shadow, 0.5f);
    // The second outline lies one pixel inside the first, light above and dark below, which gives
    // the tab a raised edge.
    OutlineTabShape(ShrinkTabShape(shape, 1.0f), highlight, 0.75f, shadow, 0.25f);

    {
        GL::PushMatrixGuard matrix;
        glTranslatef(box.GetMinX(), box.GetMinY(), 0.0f);
        // The frame is const here, so the text is drawn through a local copy of the font.
        Corlune::TextureFont font = frame.font;
        font.RenderText(tab.text, 1.0f, tab.format, Corlune::TextureFont::kNoWrap);
    }

    if (tab.selected) {
        // Projected before the lock is taken, so other threads wait only for the two assignments.
        const Tools::Box2D<float> projected = ProjectToWindow(box);
        std::lock_guard<std::mutex> lock(m_frameMutex);
        m_selectedRectangle = projected;
        m_selectedDrawn = true;
    } else if (tab.enabled) {
        // Only enabled tabs that are not selected can be clicked; a click on the current tab
        // therefore requests nothing.
        GetRenderingCompanion().AddPickRegion(ProjectToWindow(box), tab.requests,
                                              Corlune::RenderingCompanion::kPickLeft, 0, 0, nullptr, nullptr);
    }
    if (tab.selected && !m_closeCommand.IsEmpty())
        DrawCloseIcon(frame, tab);
}

void Tab::DrawCloseIcon(const Frame&, const TabEntry& tab)
{
    // The command's state is asked on each frame and picks icon and renderer as a pair, since the
    // size read from one must fit the other.
    const bool enabled = m_workflow->GetCommandState(m_closeCommand) == 1;
    const Tools::Image2DRgba& icon = enabled ? m_closeIcon : m_closeIconDisabled;
    Corlune::Insight2D& renderer = enabled ? m_closeRenderer : m_closeRendererDisabled;
    const float width = static_cast<float>(icon.GetWidth());
    const float height = static_cast<float>(icon.GetHeight());
    // An icon without pixels ends here, before the scale below divides by its size.
    if (width <= 0.0f || height <= 0.0f)
        return;
    const Tools::Box2D<float>& box = tab.rectangle;
    // The icon fills the right end of the box, in the room DrawTabs added. It is centred in height
    // and cut to a whole pixel: a box at 4 of height 15 puts an icon of 12 at row 5.
    const Tools::Box2D<float> place(box.GetMaxX() - width, std::trunc(box.GetMinY() + (box.GetHeight() - height) / 2.0f),
                                    width, height);
    {
        GL::PushMatrixGuard matrix;
        glTranslatef(place.GetX(), place.GetY(), 0.0f);
        // The renderer spans pixel centres; the icon covers whole pixels.
        glScalef(width / (width - 1.0f), height / (height - 1.0f), 1.0f);
        renderer.Render(this, 1.0f, 0, 1.0f, false);
    }
    // Added after the matrix guard has closed, since place already holds the icon's position. A
    // disabled command gets its icon but no region, so clicking it does nothing.
    if (enabled)
        GetRenderingCompanion().AddPickRegion(ProjectToWindow(place), m_closeCommand,
                                              Corlune::RenderingCompanion::kPickLeft, 0, 0, nullptr, nullptr);
}

}  // namespace Tessarin::UI
