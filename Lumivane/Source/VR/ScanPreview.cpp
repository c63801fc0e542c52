/*
 * Shows a scanner's live picture in a 3D view, with a depth slider and status text on top. The
 * clip travels in a loop: a drag in OnMouseMove moves the slider and selects the new limits in the
 * workflow, and the next OnRenderOverlay reads those selections and hands them to the device. A
 * timer keeps the region and the picture fresh while a device is set. The device, the slider and
 * the view options each have their own lock; where the device and slider locks are nested, the
 * device lock is taken first. Without a workflow nothing is drawn.
 */
#include "VR/ScanPreview.h"

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/FontStyle.h"
#include "Corlune/Text/TextureFont.h"
#include "GL/GLSolids.h"
#include "GL/PushMatrixGuard.h"
#include "GL/Tessarin_Internal_GLObjectsSingleton.h"
#include "Medical/Viewing/Trackballs.h"
#include "Tools/Clock.h"
#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "UI/MouseEvent.h"
#include "GLUI/IGL/PickRecord2D.h"
#include "UI/PickResults.h"
#include "VR/IScan.h"
#include "VR/VRIdentifiers.h"
#include "Workflow/IWorkflow.h"

#include <GL/glew.h>

namespace Tessarin::VR {

namespace {

constexpr const char* kPreviewDeviceLock = "ScanPreview::SetScanner";
constexpr int32_t kPreviewPickMask = 23;
// Moves with any of these buttons held count towards a drag.
constexpr int32_t kPreviewHeldButtons = UI::kLeftButtonFlag | UI::kMiddleButtonFlag | UI::kRightButtonFlag;

// The connecting animation is shared by every preview: its step and the time of its last step.
std::mutex g_connectingMutex;
int g_connectingFrame = 0;
// False until the first call of NextConnectingText, so that the step time starts from the clock
// then and not from 0.
bool g_connectingStarted = false;
int32_t g_connectingStepTime = 0;

}  // namespace

ScanPreview::ScanPreview() : Tools::Timer(0) {}

ScanPreview::~ScanPreview()
{
    // The timer goes first, since its ticks set the region and invalidate the view that is being
    // taken down.
    Tools::Timer::Stop();
    LeaveGLThreads();
}

// True asks for the bounds option, false for the black background. Set and value are copied
// together under the lock, which is released before the workflow is asked. An option not yet given
// by SetViewOptions, or a view without a workflow, counts as off.
bool ScanPreview::IsViewOptionSelected(bool renderBounds)
{
    Workflow::IWorkflow* workflow = m_workflow.load();
    Type::SelectionSet set;
    int value = 0;
    {
        std::lock_guard<std::mutex> lock(m_optionMutex);
        set = renderBounds ? m_renderBoundsSet : m_blackBackgroundSet;
        value = renderBounds ? m_renderBoundsValue : m_blackBackgroundValue;
    }
    if (workflow == nullptr || set.GetName().empty())
        return false;
    return workflow->IsSelected(set, value).IsTrue();
}

// The answer may be out of date once the lock is released, so code that goes on to use the device
// holds the lock itself instead of calling this.
bool ScanPreview::HasDevice()
{
    Tools::MutexLock lock(&m_deviceMutex, kPreviewDeviceLock);
    return m_device != nullptr;
}

// Hands out a copy, so the caller can draw from it without holding the slider's lock.
OverlayBoundsSlider ScanPreview::GetSlider()
{
    std::lock_guard<std::mutex> lock(m_sliderMutex);
    return m_slider;
}

void ScanPreview::AttachWorkflow(Workflow::IWorkflow* workflow)
{
    SetWorkflow(workflow);
    m_workflow.store(workflow);
    if (workflow == nullptr)
        return;
    // The slider's selection set is created before the view starts listening to it.
    OverlayBoundsSlider::CreateSelectionSet(*workflow, Type::SelectionSet());
    ListenToChannel1(std::set<Type::SelectionSet>{SelectionSet_IScan::MaxDepthClip(), SelectionSet_IScan::MinDepthClip(),
                                                  SelectionSet_OverlayBoundsSlider::Slider()})
        .IsTrue();
}

// Swaps the device under its lock. A new device resets the slider to its full depth range and
// selects that range in the workflow, so limits chosen for the previous device do not carry over.
void ScanPreview::SetScanner(IScan* device)
{
    {
        Tools::MutexLock lock(&m_deviceMutex, kPreviewDeviceLock);
        m_device = device;
        if (device != nullptr) {
            Workflow::DataContextListener::SetContext(device);
            const int minimum = device->GetMinDepth();
            const int maximum = device->GetMaxDepth();
            {
                // Nested inside the device lock, the same order as in OnRenderOverlay. Taking the
                // two the other way round elsewhere could deadlock.
                std::lock_guard<std::mutex> sliderLock(m_sliderMutex);
                m_slider.SetRange(minimum, maximum);
                m_slider.SetValues(minimum, maximum);
            }
            if (Workflow::IWorkflow* workflow = m_workflow.load()) {
                workflow->Select(SelectionSet_IScan::MinDepthClip(), minimum, false).IsTrue();
                workflow->Select(SelectionSet_IScan::MaxDepthClip(), maximum, false).IsTrue();
            }
            Tools::Timer::Start(kTimerMilliseconds, true);
        } else {
            // Not waiting for a tick: a tick being delivered may wait for this very lock.
            Tools::Timer::Disarm();
            Workflow::DataContextListener::SetContext(nullptr);
        }
    }
    // Called after the block so that this lock is free again when OnDataChange takes it. Without a
    // device it resets the region to the default box.
    OnDataChange(Datum_IScan::DataBounds());
}

void ScanPreview::OnDataChange(const Type::BaseID& id)
{
    if (!(id == Datum_IScan::DataBounds()))
        return;
    // The box used when no device is set: position -1 and size 2 on each axis, so it spans -1 to
    // 1.
    Tools::Box3D<float> bounds(-1.0f, -1.0f, -1.0f, 2.0f, 2.0f, 2.0f);
    {
        Tools::MutexLock lock(&m_deviceMutex, kPreviewDeviceLock);
        if (m_device != nullptr)
            bounds = m_device->GetDataBounds();
    }
    // Applied after the device lock is released; only the bounds are read under it.
    SetRegion(bounds);
}

void ScanPreview::OnTimer()
{
    // Fetches the bounds on each tick, so the region keeps up even if no change was announced.
    OnDataChange(Datum_IScan::DataBounds());
    Invalidate();
}

void ScanPreview::OnSelectionUpdate(const Type::SelectionSet& set, int flags)
{
    GL3D::OnSelectionUpdate(set, flags);
    if (IsVisible())
        RequestRedraw();
}

void ScanPreview::OnRender()
{
    Workflow::IWorkflow* workflow = m_workflow.load();
    if (workflow == nullptr)
        return;
    const bool black = IsViewOptionSelected(false);
    const float paper = black ? 0.0f : 1.0f;
    glClearColor(paper, paper, paper, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Held until the frame is drawn, so SetScanner waits and cannot swap the device halfway
    // through. Once SetScanner returns, no drawing here still uses the former device.
    Tools::MutexLock lock(&m_deviceMutex, kPreviewDeviceLock);
    if (m_device == nullptr) {
        // With no device, an outlined unit cube around the origin stands in for the scan.
        GL::RenderBox3D(Tools::Box3D<float>(-0.5f, -0.5f, -0.5f, 1.0f, 1.0f, 1.0f),
                        Tools::ColorRgba<float>(0.0f, 0.0f, 0.0f, 0.0f), Tools::ColorRgba<float>(0.5f, 0.5f, 0.5f, 1.0f),
                        0.5f, false);
        return;
    }
    // Recording is tied to drawing: while value 2 is selected, each rendered frame asks the device
    // to record once.
    if (workflow->IsSelected(SelectionSet_IScan::CaptureMode(), 2).IsTrue())
        m_device->RecordFrame();
    m_device->RenderLive();
    Tools::Box3D<float> region;
    GetRegion(region);
    if (IsViewOptionSelected(true))
        GL::RenderBox3D(region, Tools::ColorRgba<float>(0.0f, 0.0f, 0.0f, 0.0f),
                        Tools::ColorRgba<float>(0.5f, 0.5f, 0.5f, 0.25f), 0.5f, false);
    GL::PushMatrixGuard matrix;
    // Maps the unit square of RenderPlanes onto the region: with x -300 and width 600, its corners
    // 0 and 1 land at -300 and 300. The z scale of -1 puts the planes on the negative side, where
    // the points are drawn.
    glTranslatef(region.GetX(), region.GetY(), 0.0f);
    glScalef(region.size.x, region.size.y, -1.0f);
    // Light frames on the black background, black ones on the white.
    GetSlider().RenderPlanes(black);
}

void ScanPreview::DrawOverlayText(Corlune::TextureFont& font, const std::string& text, float x, float y,
                                  const Corlune::FontFormat& format)
{
    GL::PushMatrixGuard matrix;
    glTranslatef(x, y, 0.0f);
    font.RenderText(text, 1.0f, format, Corlune::TextureFont::kNoWrap);
}

std::string ScanPreview::FormatStatusLine(int width, int height, int64_t vramBytes, float framesPerSecond)
{
    // Bytes become whole megabytes by truncation: 1600000 bytes show as 1MB. The padded sizes keep
    // the line from shifting as the window changes.
    return Tools::FormatToString("(%4d, %4d) VRAM: %dMB %1.1ffps", width, height, int(vramBytes / 1048576),
                                 double(framesPerSecond));
}

// Steps by elapsed time and not by call, so several previews drawing at once show the same text
// and do not speed it up.
const char* ScanPreview::NextConnectingText()
{
    std::lock_guard<std::mutex> lock(g_connectingMutex);
    const int32_t now = Tools::GetClockMilliseconds();
    if (!g_connectingStarted) {
        g_connectingStarted = true;
        g_connectingStepTime = now;
    }
    // A call moves on by one step at most, however long the pause before it. After the fourth text
    // the index returns to 0.
    if (now - g_connectingStepTime > int32_t(kConnectingStepMilliseconds)) {
        g_connectingStepTime = now;
        g_connectingFrame = (g_connectingFrame + 1) % 4;
    }
    return kConnectingTexts[g_connectingFrame];
}

void ScanPreview::OnRenderOverlay()
{
    Workflow::IWorkflow* workflow = m_workflow.load();
    if (workflow == nullptr)
        return;
    const Rectangle client = GetClientRectangle();
    const bool black = IsViewOptionSelected(false);
    Corlune::TextureFont font;
    font.Create(this, Corlune::FontStyle(), 0.0f);
    Corlune::FontFormat format;
    format.pointSize = 9.0f;
    format.alignment = 5;
    format.textColor = black ? Tools::ColorRgba<float>(1.0f, 1.0f, 1.0f, 1.0f) : Tools::ColorRgba<float>(0.0f, 0.0f, 0.0f, 1.0f);
    format.backgroundColor = Tools::ColorRgba<float>(0.0f, 0.0f, 0.0f, 0.0f);
    // The overlay must not be hidden by the scan's depth values or shaded by its lights.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);

    // Drawn ahead of the device check, so the status line also shows when no scanner is set.
    DrawOverlayText(font,
                    FormatStatusLine(client.size.x, client.size.y, GL::GetTotalVRAMFootprint(), GetFrameRate()),
                    8.0f, float(client.GetY() + client.size.y - 20), format);

    Tools::MutexLock lock(&m_deviceMutex, kPreviewDeviceLock);
    if (m_device == nullptr)
        return;
    const float centreX = float(client.GetX() + client.size.x / 2);
    const float centreY = float(client.GetY() + client.size.y / 2);
    Corlune::FontFormat notice = format;
    notice.pointSize = 30.0f;
    notice.alignment = 10;
    // While connecting, and after a failure, the method returns before the clip and slider code,
    // so neither is touched until the device is ready.
    if (m_device->IsConnecting()) {
        DrawOverlayText(font, NextConnectingText(), centreX, centreY, notice);
        return;
    }
    if (m_device->IsConnectionFailed()) {
        DrawOverlayText(font, "Device Connection Failed", centreX, centreY, notice);
        return;
    }
    // This is where a dragged limit reaches the device. A selection of -1 means none; with both at
    // -1 the device's clip is left alone.
    const int maximum = workflow->GetSelection(SelectionSet_IScan::MaxDepthClip());
    const int minimum = workflow->GetSelection(SelectionSet_IScan::MinDepthClip());
    if (minimum != -1 || maximum != -1) {
        // A side with no selection keeps the device's current limit instead of wrapping to 65535.
        uint16_t clipMinimum = 0;
        uint16_t clipMaximum = 0;
        m_device->GetDepthClip(clipMinimum, clipMaximum);
        m_device->SetDepthClip(minimum != -1 ? uint16_t(minimum) : clipMinimum,
                               maximum != -1 ? uint16_t(maximum) : clipMaximum);
    }
    std::lock_guard<std::mutex> sliderLock(m_sliderMutex);
    // Placed anew on each draw, so hit tests and drags use the rectangle of the last overlay
    // drawn. A client area of 1000 x 800 at the origin gives x 30, y 0.02 * 800 + 6 = 22, width
    // 940 and height 16.
    m_slider.SetRectangle(Tools::Box2D<float>(float(client.GetX() + 30), float(client.GetY()) + 0.02f * float(client.size.y) + 6.0f,
                                              float(client.size.x - 60), 0.02f * float(client.size.y)));
    m_slider.Render(*workflow, format, font);
}

void ScanPreview::Pick(const UI::PickRecord2D& record, UI::PickResults& results)
{
    GL3D::Pick(record, results);
    if (m_workflow.load() == nullptr || !HasDevice())
        return;
    // HasDevice has already released the device lock here, so the two locks are not held together.
    std::lock_guard<std::mutex> lock(m_sliderMutex);
    if (!m_slider.HitTest(record.position))
        return;
    // Adds a hit of its own for the slider, at the pointer's window position, after those found by
    // the base view.
    UI::PickInfo hit(true);
    hit.point = Tools::Point3D<float>(float(record.position.x), float(record.position.y), 0.0f);
    hit.eventMask = kPreviewPickMask;
    results.GetHits().push_back(hit);
}

UI::IGLTrackball* ScanPreview::CreateTrackball()
{
    return new Medical::Trackball3D();
}

void ScanPreview::OnButtonDown()
{
    // Starts the count for a new press; OnMouseMove raises it and OnRightButtonUp reads it to tell
    // a click from a drag.
    m_dragCounter.store(0);
}

void ScanPreview::OnButtonUp() {}

void ScanPreview::OnLeftButtonDown(const Point& position, int32_t flags)
{
    GL3D::OnLeftButtonDown(position, flags);
    OnButtonDown();
}

void ScanPreview::OnRightButtonDown(const Point& position, int32_t flags)
{
    GL3D::OnRightButtonDown(position, flags);
    OnButtonDown();
}

void ScanPreview::OnLeftButtonUp(const Point& position, int32_t flags)
{
    GL3D::OnLeftButtonUp(position, flags);
    OnButtonUp();
}

// Feeds the slider after the base view has had the move. The slider's lock covers only the hit
// test and the drag; the results are copied out and the workflow is told afterwards.
void ScanPreview::OnMouseMove(const Point& position, int32_t flags)
{
    GL3D::OnMouseMove(position, flags);
    if (flags & kPreviewHeldButtons)
        ++m_dragCounter;
    Workflow::IWorkflow* workflow = m_workflow.load();
    if (workflow == nullptr || !HasDevice())
        return;
    bool dragged = false;
    int low = 0;
    int high = 0;
    bool hit = false;
    {
        std::lock_guard<std::mutex> lock(m_sliderMutex);
        hit = m_slider.HitTest(position);
        if ((flags & UI::kLeftButtonFlag) && m_slider.DragTo(position)) {
            dragged = true;
            m_slider.GetValues(low, high);
        }
    }
    // Runs on each move, with or without a button held, so the hover mark is also cleared when the
    // pointer leaves the slider.
    if (hit)
        workflow->SelectHover(SelectionSet_OverlayBoundsSlider::Slider(), 1).IsTrue();
    else
        workflow->UnSelectHover(SelectionSet_OverlayBoundsSlider::Slider(), 1).IsTrue();
    if (!dragged)
        return;
    // Both limits are selected because a drag can push the other handle along to keep the gap.
    workflow->Select(SelectionSet_IScan::MinDepthClip(), low, false).IsTrue();
    workflow->Select(SelectionSet_IScan::MaxDepthClip(), high, false).IsTrue();
}

void ScanPreview::OnRightButtonUp(const Point& position, int32_t flags)
{
    GL3D::OnRightButtonUp(position, flags);
    OnButtonUp();
    // Two counted moves still pass as a click and open the menu; from three on the press was a
    // drag and no menu follows.
    if (m_dragCounter.load() >= 3)
        return;
    // The menu is only queued here; OnAfterGLContextEnd opens it once the GL context is no longer
    // in use.
    Tools::MutexLock lock(&m_pendingPopups, "ScanPreview::OnRightButtonUp()");
    m_pendingPopups.emplace_back(position);
}

void ScanPreview::OnAfterGLContextEnd()
{
    GL3D::OnAfterGLContextEnd();
    std::vector<AfterGLHelper> pending;
    {
        Tools::MutexLock lock(&m_pendingPopups, "ScanPreview::OnAfterGLContextEnd()");
        // Swapping empties the shared list and lets the lock go before any menu opens, so clicks
        // made meanwhile can queue and each request is shown once.
        pending.swap(m_pendingPopups);
    }
    for (const AfterGLHelper& popup : pending) {
        PopupMenu(&m_popupMenu, popup.position);
        RequestRedraw();
    }
}

void ScanPreview::SetViewOptions(const Type::SelectionSet& blackBackgroundSet, int blackBackgroundValue,
                                 const Type::SelectionSet& renderBoundsSet, int renderBoundsValue)
{
    // Cleared first, so a second call replaces the items instead of repeating them.
    m_popupMenu.Clear();
    m_popupMenu.AddCommand(0, Command_AcquisitionWorkflowInternal::Reset3DView());
    m_popupMenu.AddSelectionItem(0, blackBackgroundValue, blackBackgroundSet, "Black Background", "Black Background");
    m_popupMenu.AddSelectionItem(0, renderBoundsValue, renderBoundsSet, "Render Bounds", "Render Bounds");
    {
        // All four fields change under one lock, so IsViewOptionSelected cannot pair a new set
        // with an old value.
        std::lock_guard<std::mutex> lock(m_optionMutex);
        m_blackBackgroundSet = blackBackgroundSet;
        m_blackBackgroundValue = blackBackgroundValue;
        m_renderBoundsSet = renderBoundsSet;
        m_renderBoundsValue = renderBoundsValue;
    }
    ListenToChannel1(std::set<Type::SelectionSet>{blackBackgroundSet, renderBoundsSet}).IsTrue();
}

}  // namespace Tessarin::VR
