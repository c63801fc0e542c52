#pragma once

#include "Tools/ColorRgba.h"

#include <cstdint>
#include <vector>

namespace Tessarin::GL {

// Selected GL state, taken when a transparent item is queued and put back when it is drawn later. Each flag bit
// selects a group; the mask 63 selects all.
class StateSnapshot {
public:
    enum Flags : int32_t {
        Lighting = 1,
        DepthTest = 2,
        Blending = 4,
        ColorMaterial = 8,
        CurrentColor = 16,
        ClipPlanes = 32,
        All = 63,
    };

    // Enabled flag and the plane equation in the object coordinates of the modelview current at capture.
    struct ClipPlane {
        bool enabled = false;
        double equation[4] = {0, 0, 0, 0};
    };

    // Needs a current GL context.
    void Capture(int32_t flags);
    // Puts back the groups of the captured mask. The material comes back as its diffuse colour for ambient and
    // diffuse, its grey specular level and shininess, and no emission.
    void Apply() const;

    int32_t GetFlags() const { return m_flags; }
    const std::vector<ClipPlane>& GetClipPlanes() const { return m_clipPlanes; }

private:
    void CaptureMaterial();
    void CaptureClipPlanes();
    void ApplyClipPlanes() const;

    bool m_lighting = false;
    bool m_depthTest = false;
    bool m_blending = false;
    bool m_colorMaterial = false;
    Tools::ColorRgba<float> m_materialColor;
    float m_specularLevel = 0;
    float m_shininess = 0;
    float m_currentColor[4] = {0, 0, 0, 0};
    std::vector<ClipPlane> m_clipPlanes;
    int32_t m_flags = 0;
};

}  // namespace Tessarin::GL
