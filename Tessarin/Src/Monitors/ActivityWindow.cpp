/*
 * Shows a watched context's recent updates as a grid of ageing cells that can be picked. A timer
 * tick fetches the history into m_updates and asks for a repaint; OnRender takes its own copy,
 * lays out the grid and draws cell after cell. DrawCell has AddUpdate give the entry a lasting
 * number, which is its item number in the ConnectionPoint selection set. The data and selection
 * getters go the other way, from the picked number back to the entry. Separate locks guard the
 * history, the numbered entries and the focus rectangle.
 */
#include <GL/glew.h>

#include "Monitors/ActivityWindow.h"

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/FontStyle.h"
#include "Corlune/RenderingCompanionManager.h"
#include "Corlune/Text/TextureFont.h"
#include "GL/GLShapes.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "Tools/Clock.h"
#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "GLUI/IGL/GLCallbackThreads.h"
#include "Monitors/ActivityCells.h"
#include "Workflow/SelectionRequest.h"

#include <cmath>

namespace Tessarin::Workflow {

namespace {

using Color = Tools::ColorRgba<float>;

constexpr uint32_t kActivityTimerPeriod = 100;
constexpr int kActivityPickMode = 9;
constexpr int32_t kActivityPickFlags = 15;
constexpr int32_t kActivityTextAlignment = Corlune::FontFormat::kLeft | Corlune::FontFormat::kTop;
constexpr float kActivityTextWidth = 8192.0f;

float ActivityPixel(float value)
{
    // Rounds positions from 0 upwards to the nearest whole pixel: 12.6 becomes 13.1 and then 13,
    // while 12.4 becomes 12.
    return std::trunc(value + 0.5f);
}

}  // namespace

// Orders by name first and flags second, so the same name with other flags is a separate key with
// its own number.
bool ActivityWindow::EntryKey::operator<(const EntryKey& other) const
{
    if (name != other.name)
        return name < other.name;
    return flags < other.flags;
}

ActivityWindow::ActivityWindow() : Tools::Timer(0)
{
    DataContext::CreateConnectionPoint(Datum_ActivityWindow::ConnectionPoint()).IsTrue();
}

ActivityWindow::~ActivityWindow()
{
    // The timer base outlives the members its ticks read: it stops here, waiting for a tick in delivery, and no
    // frame may reach the members either once they start to go.
    Tools::Timer::Stop();
    if (UI::IGLWindow* implementation = GetGLImplementation())
        UI::ForgetGLCallbackWindow(implementation);
    Destroy();
}

void ActivityWindow::SetContext(Context* context)
{
    // Only the pointer is kept and nothing here deletes it, so the context has to outlive its use
    // by ticks and listener queries.
    m_context = context;
}

Context* ActivityWindow::GetContext() const
{
    return m_context;
}

int ActivityWindow::AddUpdate(const Context::UpdateHistory& entry)
{
    Tools::MutexLock lock(&m_entryMutex, "ActivityWindow::AddUpdate");
    // try_emplace leaves a known pair's number alone, and m_nextNumber moves on only for a new
    // pair. A pick therefore stays on the same name and flags while the entry stored under that
    // number is replaced by the newest update.
    auto [found, inserted] = m_numbers.try_emplace(EntryKey{entry.id.GetName(), entry.flags}, m_nextNumber);
    if (inserted)
        ++m_nextNumber;
    m_entries[found->second] = entry;
    return found->second;
}

// Turns the current pick into a copy of its entry, made under the lock so that a caller can use it
// after the lock is gone. With no entry under the picked number it returns false and leaves the
// caller's entry as it was.
bool ActivityWindow::FindPicked(SelectionContextState& state, const char* label, Context::UpdateHistory& entry)
{
    int picked = -1;
    state.GetSelection(SelectionSet_ActivityWindow::ConnectionPoint(), &picked);
    Tools::MutexLock lock(&m_entryMutex, label);
    auto found = m_entries.find(picked);
    if (found == m_entries.end())
        return false;
    entry = found->second;
    return true;
}

bool ActivityWindow::GetConnectionPoint(SelectionContextState& state, Context::UpdateHistory& entry)
{
    return FindPicked(state, "ActivityWindow::AddUpdate", entry);
}

bool ActivityWindow::Get(SelectionContextState& state, const Type::BaseID& id, std::string& value)
{
    if (!(id == Datum_ActivityWindow::ConnectionPoint()))
        return false;
    Context::UpdateHistory entry;
    if (!FindPicked(state, "ActivityWindow::Set", entry)) {
        value.clear();
        return false;
    }
    // An empty id reads as (all), so with flags 4 the text is (all) [4].
    const std::string name = entry.id.IsEmpty() ? std::string("(all)") : entry.id.GetName();
    value = Tools::FormatToString("%s [%d]", name.c_str(), entry.flags);
    return true;
}

bool ActivityWindow::Set(SelectionContextState&, const Type::BaseID&, const std::string&)
{
    return false;
}

bool ActivityWindow::GetSelectionItems(SelectionContextState& state, const Type::SelectionSet& set, Items& items)
{
    if (!(set == SelectionSet_ActivityWindow::Listeners()))
        return false;
    Context::UpdateHistory entry;
    // The entry lock is released before the watched context is asked.
    if (!FindPicked(state, "ActivityWindow::GetSelectionItems", entry) || m_context == nullptr)
        return false;
    std::vector<std::string> lines;
    if (entry.id.IsEmpty())
        m_context->GetUpdateListenersText(entry.flags, lines);
    else
        m_context->GetUpdateListenersText(entry.id, entry.flags, lines);
    // Item numbers are the line positions, counted from 0, and are added behind whatever the
    // caller already has in items.
    for (size_t i = 0; i < lines.size(); ++i)
        items.emplace_back(static_cast<int>(i), lines[i]);
    return true;
}

void ActivityWindow::OnCreate()
{
    Tools::Timer::Start(kActivityTimerPeriod, true);
}

void ActivityWindow::OnTimer()
{
    if (!IsVisible())
        return;
    if (m_context != nullptr) {
        Tools::MutexLock lock(&m_updates, "ActivityWindow::OnTimer");
        m_context->GetUpdateHistory(m_updates, 0);
    }
    // Asked for even when the history is unchanged, since a cell's colour and age text depend on
    // the time of drawing.
    UI::GL2D::Invalidate(nullptr);
}

UI::IWindow::Rectangle ActivityWindow::GetInsetClientRect()
{
    Tools::MutexLock lock(&m_focusMutex, "ActivityWindow::GetInsetClientRect");
    return m_focusRectangle;
}

void ActivityWindow::OnRender()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Corlune::RenderingCompanionManager companionFrame(this, 1.0f, false);

    std::vector<Context::UpdateHistory> updates;
    {
        Tools::MutexLock lock(&m_updates, "ActivityWindow::OnRender");
        // Copied so that the lock is held briefly and a tick can refill m_updates while this frame
        // is drawn.
        updates = m_updates;
    }
    const Rectangle client = GetClientRectangle();
    const ActivityGrid grid =
        GetActivityGrid(client.GetWidth(), client.GetHeight(), static_cast<int>(updates.size()));
    // The focus frame goes around the picked cell once the frame is drawn, around the whole area without one; it
    // changes once per frame, so a reader never sees the whole area while a frame is on its way.
    Rectangle focus = UI::GL2D::GetInsetClientRect();

    Corlune::TextureFont font;
    const float pointSize = static_cast<float>(GetActivityPointSize(grid.cellWidth, GetFontSize()));
    font.Create(this, Corlune::FontStyle(), pointSize);
    // Read once, so that the cells of a frame are aged against the same moment.
    const uint32_t now = static_cast<uint32_t>(Tools::GetClockMilliseconds());
    size_t next = 0;
    for (int row = 0; row < grid.rows && next < updates.size(); ++row) {
        for (int column = 0; column < grid.columns && next < updates.size(); ++column) {
            const Tools::Box2D<float> cell(static_cast<float>(column) * grid.cellWidth,
                                           static_cast<float>(row) * grid.cellHeight, grid.cellWidth,
                                           grid.cellHeight);
            DrawCell(updates[next++], cell, now, font, pointSize, focus);
        }
    }
    Tools::MutexLock lock(&m_focusMutex, "ActivityWindow::OnRender");
    m_focusRectangle = focus;
}

// Draws one entry in layers: background, clipped text, then the selection frame. focusRectangle is
// written only for a picked cell, so otherwise the caller's value stands.
void ActivityWindow::DrawCell(const Context::UpdateHistory& entry, const Tools::Box2D<float>& cell, uint32_t now,
                              Corlune::TextureFont& font, float pointSize, Rectangle& focusRectangle)
{
    const uint32_t age = GetActivityAge(static_cast<int32_t>(now), entry.time);
    const Color fill = GetActivityFillColor(age);
    // The number has to exist before the selection queries and the pick region, which identify the
    // cell by it.
    const int number = AddUpdate(entry);
    bool picked = false;
    bool hovered = false;
    if (SelectionContext* watching = SelectionContextListener::GetContext()) {
        picked = watching->IsSelected(SelectionSet_ActivityWindow::ConnectionPoint(), number).IsTrue();
        hovered = watching->IsHovering(SelectionSet_ActivityWindow::ConnectionPoint(), number).IsTrue();
    }
    // Hovering changes just the opacity: a picked cell goes from 0.7 to 0.9 yellow, an unpicked
    // one from an invisible to a nearly solid white frame.
    Color frame = picked ? Color(1, 1, 0, 0.7f) : Color(1, 1, 1, 0);
    if (hovered)
        frame.alpha = 0.9f;

    GL::DrawRectangle(cell, Color(0, 0, 0, 1), fill, 1.0f, 0xFFFF, 1);
    GetRenderingCompanion().AddPickRegion(
        cell, SelectionRequest(SelectionSet_ActivityWindow::ConnectionPoint(), number, kActivityPickMode),
        kActivityPickFlags, 1, 1, nullptr, nullptr);

    std::string classPart;
    std::string memberPart;
    GetActivityLabels(entry.id.GetName(), classPart, memberPart);
    const std::string flagsLine = GetActivityFlagsText(entry.flags);
    const std::string ageLine = GetActivityAgeText(age);
    Corlune::FontFormat format;
    format.pointSize = pointSize;
    format.alignment = kActivityTextAlignment;
    format.textColor = GetActivityTextColor(fill, age);
    format.backgroundColor = Color(0, 0, 0, 0);

    Tools::Box2D<float> area = cell;
    area.Inflate(-4, -4);
    const float classHeight = font.GetExtent(classPart, pointSize, 1.0f).y;
    const float memberHeight = font.GetExtent(memberPart, pointSize, 1.0f).y;
    const float flagsHeight = font.GetExtent(flagsLine, pointSize, 1.0f).y;
    {
        // The guard restores the GL state at the end of the block; without it the clip would still
        // cut the frame drawn below.
        GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
        GL::ClipToRectangle(area);
        const float x = ActivityPixel(area.GetX());
        float y = area.GetY();
        // An advance is the step down from the line before, added before its own line is drawn.
        // With y at 4 and heights of 12, the lines start at 4, 18, 30 and 42.
        const struct {
            const std::string* text;
            float advance;
        } lines[] = {{&classPart, 0.0f}, {&memberPart, 2.0f + classHeight}, {&flagsLine, memberHeight},
                     {&ageLine, flagsHeight}};
        for (const auto& line : lines) {
            y += line.advance;
            GL::PushMatrixGuard matrix;
            glTranslatef(x, ActivityPixel(y), 0.0f);
            font.RenderText(*line.text, 1.0f, format, kActivityTextWidth);
        }
    }

    Tools::Box2D<float> frameBox = cell;
    frameBox.Inflate(-2, -2);
    GL::DrawRectangle(frameBox, frame, Color(0, 0, 0, 0), 2.0f, 0xFFFF, 1);
    if (picked) {
        Tools::Box2D<float> focus = frameBox;
        focus.Inflate(-1, -1);
        focusRectangle = Tools::Box2D<int>(static_cast<int>(focus.GetX()), static_cast<int>(focus.GetY()),
                                           static_cast<int>(focus.GetWidth()), static_cast<int>(focus.GetHeight()));
    }
}

}  // namespace Tessarin::Workflow
