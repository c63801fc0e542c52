#include <GL/glew.h>

#include "Corlune/RenderingCompanion.h"

#include "Corlune/Text/TextureFont.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "Tools/Geometry.h"
#include "Tools/Matrix4x4.h"
#include "Tools/Matrix4x4OpenGL.h"
#include "Tools/MutexLock.h"
#include "GLUI/IGL/IGLWindow.h"
#include "UI/PickInfo.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContext.h"

#include <cmath>

namespace Tessarin::Corlune {

namespace {

constexpr size_t kReservedFrameEntries = 20;
constexpr float kClearAlpha = 1e-5f;
constexpr float kRadiansToDegrees = 180.0f / 3.14159265f;
// Below this a direction or a rotation axis counts as none.
constexpr float kSmallestAxis = 1e-12f;
// Below this (squared, of unit vectors) a direction counts as having no part across a view axis.
constexpr float kSmallestAcross = 1e-6f;
// The box edges at x and y count as inside a pick region, those at x + width and y + height do not.
constexpr int kPickRegionEdges = Tools::IncludeMinX | Tools::IncludeMinY | Tools::IncludeMinZ;
constexpr GLbitfield kAllLabelAttributes = 0xFFFFF;

using Vector = Tools::Vector3D<float>;

const Vector kUnitX(1, 0, 0);
const Vector kUnitY(0, 1, 0);
const Vector kUnitZ(0, 0, 1);

void RotateDegrees(float degrees, const Vector& axis)
{
    glRotatef(degrees, axis.x, axis.y, axis.z);
}

// The angle between two directions, 0 when either has no length.
float CompanionAngle(const Vector& a, const Vector& b)
{
    if (a.LengthSquared() < kSmallestAxis || b.LengthSquared() < kSmallestAxis)
        return 0.0f;
    return Tools::Angle(a, b);
}

// Turns A1 and A2 by the angle about A3 (the view's horizontal and vertical, turned in the view plane).
void TurnViewAxes(float angle, const Vector& a3, Vector& a1, Vector& a2)
{
    Math::RotateAboutAxis(a3, angle, a1);
    Math::RotateAboutAxis(a3, angle, a2);
}

// Text along d facing the viewer; false, and nothing turned, when d has no length. a1, a2 and a3 are the view's
// horizontal (pointing left), vertical (pointing down) and depth axes.
bool OrientAlongDirection(Vector d, const Vector& a1, const Vector& a2, const Vector& a3)
{
    if (d.LengthSquared() < kSmallestAxis)
        return false;
    // The text reads along what the viewer sees of d, in the view plane: d's part across the line of sight. Text
    // along d itself would lie in a plane that takes in the line of sight whenever d runs both up the view and into
    // it, and be seen edge-on. Straight along the line of sight the text runs along the view's horizontal.
    Vector depth = a3;
    depth.Normalize();
    const Vector across = d - depth * d.Dot(depth);
    d = across.LengthSquared() < kSmallestAcross * d.LengthSquared() ? a1 : across;
    // The turn about n that takes X to d.
    Vector n = Tools::Cross(d, kUnitX);
    const Vector m = Tools::Cross(d, n);
    float a = CompanionAngle(kUnitX, d);
    if (kUnitX.Dot(m) < 0)
        a = -a;
    if (n.LengthSquared() < kSmallestAxis * d.LengthSquared()) {
        // d lies along X: no turn is needed to reach it, or a half turn about any axis across X.
        n = kUnitZ;
        a = d.x > 0 ? 0.0f : 3.14159265f;
    }
    Math::Identity4x4<float> r;
    r.RotateAboutAxis(n, a);
    const Vector yTurned = r.TransformDirection(kUnitY);
    const Vector xTurned = r.TransformDirection(kUnitX);
    // The turn about d that brings the text's lines down the view: towards the part of the view's vertical across
    // d, so that the text plane is the view plane; text running up or down the view has its lines go across it.
    Vector unitD = d;
    unitD.Normalize();
    Vector down = a2 - unitD * a2.Dot(unitD);
    const bool upright = down.LengthSquared() < kSmallestAcross;
    if (upright)
        down = Tools::Cross(a3, unitD);
    float t = CompanionAngle(yTurned, down) * kRadiansToDegrees;
    if (yTurned.Dot(Tools::Cross(d, down)) < 0)
        t = -t;
    const bool flipped = !upright && a1.Dot(xTurned) > 0;
    RotateDegrees(-t, d);
    RotateDegrees(a * kRadiansToDegrees, n);
    if (flipped)
        RotateDegrees(180.0f, kUnitY);
    return flipped;
}

}  // namespace

RenderingCompanion::RenderingCompanion() : Tools::Timer(0)
{
    m_data.frames.emplace_back();
}

RenderingCompanion::~RenderingCompanion()
{
    Stop();
    FreeMemory();
}

void RenderingCompanion::AddToken(const TransparentToken& token)
{
    TransparentTokens::AddToken(token);
}

void RenderingCompanion::FreeMemory()
{
    {
        Tools::MutexLock lock(&m_data, "RenderingCompanion::FreeMemory()");
        m_data.frames.clear();
        m_data.frames.reserve(kReservedFrameEntries);
        m_data.frames.emplace_back();
        m_data.labelPlaces.clear();
        const size_t regions = m_data.pickRegions.size();
        m_data.pickRegions.clear();
        m_data.pickRegions.reserve(regions * 3 / 2);
        TransparentTokens::FreeMemory();
    }
}

void RenderingCompanion::BeginRendering(UI::IGLWindow* window, Workflow::SelectionContext* selection,
                                        float sceneScale, float renderScale, const Tools::Box3D<float>& region,
                                        float sizeFactor, float detailLevel, bool ownTokensLast)
{
    // Held until the matching end, so that a pick or a frame from another thread waits for this one.
    m_data.Lock("RenderingCompanion::BeginRendering()").IsTrue();
    ++m_data.nesting;
    FrameState& entry = m_data.frames.emplace_back();
    entry.window = window;
    entry.parameters.sceneScale = sceneScale;
    entry.parameters.renderScale = renderScale;
    entry.parameters.sizeFactor = sizeFactor;
    entry.parameters.detailLevel = detailLevel;
    entry.parameters.region = region;
    entry.ownTokensLast = ownTokensLast;
    m_data.current = entry;
    // The default entry and this one: the first pass since FreeMemory.
    if (selection != nullptr && m_data.frames.size() == 2)
        selection->Snapshot(m_data.snapshot);
}

void RenderingCompanion::EndRendering(UI::IGLWindow* window)
{
    // An end without its begin holds no lock to give back.
    if (m_data.nesting <= 0)
        return;
    if (m_data.nesting == 1) {
        RenderTransparentTokens(window);
        TransparentTokens::FreeMemory();
    }
    --m_data.nesting;
    m_data.Unlock().IsTrue();
}

void RenderingCompanion::RenderTransparentTokens(UI::IGLWindow* window)
{
    RenderTokens(window);
}

void RenderingCompanion::RenderTokens(UI::IGLWindow* window)
{
    if (m_tokens.empty())
        return;
    bool ownLast = false;
    {
        Tools::MutexLock lock(&m_data, "RenderingCompanion::RenderTokens()");
        ownLast = m_data.frames.back().ownTokensLast;
    }
    DrawTokens(window, ownLast);
}

void RenderingCompanion::DrawTokens(UI::IGLWindow* window, bool ownLast)
{
    GL::ViewingMatrices before;
    before.Update();
    SortTokens();
    const ITransparentRenderingPass* own = this;
    if (ownLast) {
        for (auto token = m_tokens.rbegin(); token != m_tokens.rend(); ++token)
            if (token->pass != own)
                RenderToken(window, *token);
        for (auto token = m_tokens.rbegin(); token != m_tokens.rend(); ++token)
            if (token->pass == own)
                RenderToken(window, *token);
    } else {
        for (auto token = m_tokens.rbegin(); token != m_tokens.rend(); ++token)
            RenderToken(window, *token);
    }
    before.Apply();
}

void RenderingCompanion::AddTransparentItem(const TextToken& label)
{
    // Inside a frame: BeginRendering holds the lock.
    TransparentToken token;
    token.pass = this;
    token.index = static_cast<int32_t>(m_data.labelPlaces.size());
    token.anchor = label.anchor;
    token.viewing.Update();
    token.state.Capture(GL::StateSnapshot::All);
    FrameState& entry = m_data.frames.back();
    m_data.labelPlaces.push_back({m_data.frames.size() - 1, entry.labels.size()});
    entry.labels.push_back(label);
    AddToken(token);
}

const TextToken* RenderingCompanion::FindLabel(int index) const
{
    if (index < 0 || size_t(index) >= m_data.labelPlaces.size())
        return nullptr;
    const LabelPlace& place = m_data.labelPlaces[size_t(index)];
    if (place.entry >= m_data.frames.size() || place.position >= m_data.frames[place.entry].labels.size())
        return nullptr;
    return &m_data.frames[place.entry].labels[place.position];
}

bool RenderingCompanion::OrientTextPlane(const GL::ViewingState& viewing, int mode, const Vector& direction)
{
    const Tools::Frame3D<float>& frame = viewing.GetViewFrame();
    Vector a1 = frame.xAxis;
    Vector a2 = frame.yAxis;
    const Vector a3 = frame.zAxis;
    switch (mode) {
    case 0:
        if (kUnitY.Dot(a2) < 0)
            RotateDegrees(180.0f, kUnitX);
        if (kUnitX.Dot(a1) < 0)
            RotateDegrees(180.0f, kUnitY);
        return false;
    case 1:
        if (kUnitZ.Dot(a2) < 0)
            RotateDegrees(180.0f, kUnitX);
        if (kUnitX.Dot(a1) < 0)
            RotateDegrees(180.0f, kUnitZ);
        RotateDegrees(90.0f, kUnitX);
        return false;
    case 2:
        if (kUnitY.Dot(a2) < 0)
            RotateDegrees(180.0f, kUnitZ);
        if (kUnitZ.Dot(a1) < 0)
            RotateDegrees(180.0f, kUnitY);
        RotateDegrees(-90.0f, kUnitY);
        return false;
    case 3:
    case 7:
        return OrientAlongDirection(direction, a1, a2, a3);
    case 4:
        return OrientAlongDirection(a1, a1, a2, a3);
    case 5:
        TurnViewAxes(1.5707964f, a3, a1, a2);
        return OrientAlongDirection(a1, a1, a2, a3);
    case 6:
        TurnViewAxes(0.7853982f, a3, a1, a2);
        return OrientAlongDirection(a1, a1, a2, a3);
    default:
        return false;
    }
}

void RenderingCompanion::RenderTransparent(UI::IGLWindow* window, int index, GL::ViewingState* viewing)
{
    const TextToken* found = FindLabel(index);
    if (found == nullptr || viewing == nullptr)
        return;
    const TextToken& label = *found;
    if (std::fabs(label.format.textColor.alpha) < kClearAlpha &&
        std::fabs(label.format.backgroundColor.alpha) < kClearAlpha)
        return;
    GL::PushAttribGuard attributes(kAllLabelAttributes);
    GL::PushMatrixGuard matrix;
    glTranslatef(label.anchor.x, label.anchor.y, label.anchor.z);
    label.transform.MultiplyOpenGLMatrix();
    FontFormat format = label.format;
    if (OrientTextPlane(*viewing, label.mode, label.direction))
        format.alignment = MirrorHorizontalAlignment(format.alignment);
    DrawLabelText(window, label, format);
}

int32_t RenderingCompanion::MirrorHorizontalAlignment(int32_t alignment)
{
    const int32_t horizontal = alignment & 3;
    if (horizontal == 1 || horizontal == 3)
        return (alignment & ~3) | (4 - horizontal);
    return alignment;
}

void RenderingCompanion::DrawLabelText(UI::IGLWindow* window, const TextToken& label, const FontFormat& format)
{
    TextureFont font;
    font.Create(window, label.style, 0.0f);
    font.RenderText(label.text, GetTextScale(), format, label.wrap.x);
}

void RenderingCompanion::OnPostProcessAfterGLContextRelease()
{
    const std::thread::id here = std::this_thread::get_id();
    std::vector<std::function<void()>> actions;
    {
        Tools::MutexLock lock(&m_afterGL, "RenderingCompanion::OnPostProcessAfterGLContextRelease()");
        // Work bound to another thread waits for that thread's release.
        const auto runsHere = [here](const AfterGLAction& queuedAction) {
            return queuedAction.thread == std::thread::id() || queuedAction.thread == here;
        };
        std::vector<AfterGLAction>& queued = m_afterGL;
        for (AfterGLAction& queuedAction : queued)
            if (runsHere(queuedAction))
                actions.push_back(std::move(queuedAction.action));
        std::erase_if(queued, runsHere);
    }
    // Without the lock: an action may queue the next one.
    for (const std::function<void()>& action : actions)
        action();
}

void RenderingCompanion::AddAfterGLContextAction(std::function<void()> action, bool onThisThread)
{
    Tools::MutexLock lock(&m_afterGL, "RenderingCompanion::AddAfterGLContextAction()");
    std::vector<AfterGLAction>& queued = m_afterGL;
    queued.push_back(AfterGLAction{onThisThread ? std::this_thread::get_id() : std::thread::id(), std::move(action)});
}

void RenderingCompanion::AddRegion(const Tools::Box2D<float>& rectangle, std::vector<Workflow::SelectionRequest> requests,
                                   const Type::CommandID& command, int32_t flags, int32_t group, int32_t subgroup,
                                   UI::IWindowBehavior* behavior, void* userData)
{
    PickRegion region;
    region.rectangle = rectangle;
    region.requests = std::move(requests);
    region.command = command;
    region.flags = flags;
    region.group = group;
    region.subgroup = subgroup;
    region.behavior = behavior;
    region.userData = userData;
    // Inside a frame: BeginRendering holds the lock.
    m_data.pickRegions.push_back(std::move(region));
}

void RenderingCompanion::AddPickRegion(const Tools::Box2D<float>& rectangle, const Workflow::SelectionRequest& request,
                                       int32_t flags, int32_t group, int32_t subgroup, UI::IWindowBehavior* behavior,
                                       void* userData)
{
    AddRegion(rectangle, {request}, Type::CommandID(), flags, group, subgroup, behavior, userData);
}

void RenderingCompanion::AddPickRegion(const Tools::Box2D<float>& rectangle,
                                       const std::vector<Workflow::SelectionRequest>& requests, int32_t flags,
                                       int32_t group, int32_t subgroup, UI::IWindowBehavior* behavior,
                                       void* userData)
{
    AddRegion(rectangle, requests, Type::CommandID(), flags, group, subgroup, behavior, userData);
}

void RenderingCompanion::AddPickRegion(const Tools::Box2D<float>& rectangle, const Type::CommandID& command,
                                       int32_t flags, int32_t group, int32_t subgroup, UI::IWindowBehavior* behavior,
                                       void* userData)
{
    AddRegion(rectangle, {}, command, flags, group, subgroup, behavior, userData);
}

std::vector<RenderingCompanion::PickRegion> RenderingCompanion::CopyPickRegions()
{
    Tools::MutexLock lock(&m_data, "RenderingCompanion::CopyPickRegions");
    return m_data.pickRegions;
}

void RenderingCompanion::Pick(const int point[2], UI::PickResults& result)
{
    Tools::MutexLock lock(&m_data, "RenderingCompanion::Pick");
    const Tools::Vector2D<float> at{static_cast<float>(point[0]), static_cast<float>(point[1])};
    constexpr int32_t buttons = kPickLeft | kPickMiddle | kPickRight;
    for (const PickRegion& region : m_data.pickRegions) {
        for (const Workflow::SelectionRequest& request : region.requests) {
            // Only requests that select (a toggle selects too) feed the sets.
            if (!request.IsSelect() && !request.IsToggle())
                continue;
            if (region.flags & kPickHover)
                result.InsertByFlags(request.GetSelectionSet(), kPickHover);
            if ((region.flags & buttons) != 0 && (request.GetMode() & Workflow::SelectionRequest::kClearOnMiss))
                result.InsertByFlags(request.GetSelectionSet(), region.flags & buttons);
        }
        if (!region.rectangle.Contains(at, kPickRegionEdges))
            continue;
        UI::PickInfo& hit = result.GetHits().emplace_back(true);
        hit.point = Tools::Point3D<float>(at.x, at.y, 0.0f);
        hit.normal = Tools::Vector3D<float>(0.0f, 0.0f, 1.0f);
        hit.distance = 0.0f;
        hit.group = region.group;
        hit.subgroup = region.subgroup;
        hit.selection = region.requests;
        hit.command = region.command;
        hit.eventMask = region.flags;
        hit.behavior = region.behavior;
        hit.userData = region.userData;
    }
}

}  // namespace Tessarin::Corlune
