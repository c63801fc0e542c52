#pragma once

#include "Tools/Mutex.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/Timer.h"
#include "Tools/Vector2D.h"
#include "Type/BaseID.h"
#include "GLUI/IGL/IGL3D.h"
#include "UI/Menu.h"
#include "VR/OverlayBoundsSlider.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace Tessarin::Corlune {
struct FontFormat;
class TextureFont;
}  // namespace Tessarin::Corlune
namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::VR {

class IScan;

// The live 3-D preview of the acquisition screen: the device's point cloud, optionally its data bounds, the two
// depth-clip frames, and over them a status line, the connection state or the depth-cropping slider. A right
// click opens "Reset 3D View", "Black Background" and "Render Bounds". While a device is set a 30 ms timer on the
// shared timer thread follows its data bounds and asks for frames.
class ScanPreview : public UI::GL3D, public Tools::Timer {
public:
    // A right-button release whose popup menu opens once the frame's GL context is released.
    class AfterGLHelper {
    public:
        explicit AfterGLHelper(const Tools::Vector2D<int>& where) : position(where) {}
        Tools::Vector2D<int> position;
    };

    // The connecting texts, one per animation step, which advances no faster than every 300 ms.
    static constexpr const char* kConnectingTexts[4] = {"--Connecting to device--", "/Connecting to device\\",
                                                        "|Connecting to device|", "\\Connecting to device/"};
    static constexpr uint32_t kConnectingStepMilliseconds = 300;
    static constexpr uint32_t kTimerMilliseconds = 30;

    ScanPreview();
    // Stops the timer and leaves the GL threads before anything the hooks use goes; the device is not touched.
    ~ScanPreview() override;

    void OnRender() override;
    void OnRenderOverlay() override;
    void Pick(const UI::PickRecord2D& record, UI::PickResults& results) override;
    UI::IGLTrackball* CreateTrackball() override;
    void OnAfterGLContextEnd() override;

    virtual void OnButtonDown();
    virtual void OnButtonUp();
    virtual void SetViewOptions(const Type::SelectionSet& blackBackgroundSet, int blackBackgroundValue,
                                const Type::SelectionSet& renderBoundsSet, int renderBoundsValue);

    void OnMouseMove(const Point& position, int32_t flags) override;
    void OnLeftButtonDown(const Point& position, int32_t flags) override;
    void OnLeftButtonUp(const Point& position, int32_t flags) override;
    void OnRightButtonDown(const Point& position, int32_t flags) override;
    void OnRightButtonUp(const Point& position, int32_t flags) override;
    void OnDataChange(const Type::BaseID& id) override;
    void OnSelectionUpdate(const Type::SelectionSet& set, int flags) override;
    void OnTimer() override;

    // Once, by the screen's layout builder: the preview follows the workflow's selections and gets its slider set.
    void AttachWorkflow(Workflow::IWorkflow* workflow);
    // The device to show, or null; the slider and the clip selections start at the device's full depth range.
    void SetScanner(IScan* device);

    Workflow::IWorkflow* GetAttachedWorkflow() const { return m_workflow.load(); }
    OverlayBoundsSlider GetSlider();
    UI::Menu& GetPopupMenu() { return m_popupMenu; }

    // The status line's text for a client size, the objects' video memory in bytes and the frame rate.
    static std::string FormatStatusLine(int width, int height, int64_t vramBytes, float framesPerSecond);
    // The connecting text of this frame: the step advances when more than 300 ms passed since the last one.
    static const char* NextConnectingText();

protected:
    // Every text of the overlay pass goes through here, anchored at (x, y).
    virtual void DrawOverlayText(Corlune::TextureFont& font, const std::string& text, float x, float y,
                                 const Corlune::FontFormat& format);

private:
    // The render-bounds option, else the black-background option, selected in the attached workflow.
    bool IsViewOptionSelected(bool renderBounds);
    bool HasDevice();

    // Guards the device pointer; the 3-D pass holds it while the device draws and records.
    Tools::Mutex m_deviceMutex;
    UI::Menu m_popupMenu;
    // The view options, set once by SetViewOptions and read by the passes.
    std::mutex m_optionMutex;
    Type::SelectionSet m_blackBackgroundSet;
    int m_blackBackgroundValue = 0;
    Type::SelectionSet m_renderBoundsSet;
    int m_renderBoundsValue = 0;
    IScan* m_device = nullptr;
    // The overlay pass places the slider and the mouse handlers drag it, on different threads.
    std::mutex m_sliderMutex;
    OverlayBoundsSlider m_slider;
    Tools::ProtectWithMutex<std::vector<AfterGLHelper>> m_pendingPopups;
    std::atomic<int> m_dragCounter{0};
    std::atomic<Workflow::IWorkflow*> m_workflow{nullptr};
};

}  // namespace Tessarin::VR
