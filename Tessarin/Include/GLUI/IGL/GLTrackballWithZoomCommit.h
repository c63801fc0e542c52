#pragma once

#include "GLUI/IGL/IGLTrackball.h"

#include <atomic>
#include <cstdint>

namespace Tessarin::UI {

// A trackball whose zoom drag follows one axis: whichever first moves more than 30 pixels, and before that the
// one that moved more. The choice is forgotten at every drag start and end.
class GLTrackballWithZoomCommit : public IGLTrackball {
public:
    static constexpr int32_t kZoomAxisOpen = 0;
    static constexpr int32_t kZoomAxisHorizontal = 1;
    static constexpr int32_t kZoomAxisVertical = 2;

    GLTrackballWithZoomCommit() = default;
    ~GLTrackballWithZoomCommit() override = default;

    bool OnStartDrag(const MouseEvent& event, bool& handled) override;
    void OnEndDrag(const MouseEvent& event, bool& handled) override;

    // The displacement the zoom follows.
    virtual double CommitZoomAxis(double dx, double dy);

    int32_t GetZoomAxis() const { return m_zoomAxis.load(); }

protected:
    // (width + height) / 2 of the event's client area: the drags' pixel scale; false for an empty client area,
    // which moves nothing.
    static bool GetDragScale(const MouseEvent& event, double& scale);

private:
    std::atomic<int32_t> m_zoomAxis{kZoomAxisOpen};
};

}  // namespace Tessarin::UI
