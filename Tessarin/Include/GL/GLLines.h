#pragma once

#include "Tools/ColorRgba.h"
#include "Tools/Point3D.h"
#include "Tools/Ray2D.h"
#include "Tools/Ray3D.h"
#include "Tools/Vector2D.h"
#include "Tools/Vector3D.h"

#include <cstdint>
#include <vector>

namespace Tessarin::GL {

// Lines and polylines in immediate mode. Single-pass lines are drawn a little in front of coincident surfaces
// and leave lighting off, blending on, the depth range and the line width set; two-pass lines draw a wide soft
// underlay a little behind and the overlay a little in front. The 2-D forms draw at z = 0 a quarter pixel in.
// A pattern of 0xFFFF is solid; the repeat factor applied is always 1.
constexpr uint16_t kSolidLine = 0xFFFF;

using Color = Tools::ColorRgba<float>;

void DrawLine(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b, const Color& color, float width,
              uint16_t pattern, int factor);
void DrawGradientLine(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b, const Color& colorA,
                      const Color& colorB, float width, uint16_t pattern, int factor);
void DrawLine2D(const Tools::Vector2D<float>& a, const Tools::Vector2D<float>& b, const Color& color, float width,
                uint16_t pattern, int factor);
void DrawGradientLine2D(const Tools::Vector2D<float>& a, const Tools::Vector2D<float>& b, const Color& colorA,
                        const Color& colorB, float width, uint16_t pattern, int factor);
void DrawLine3D(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b, const Color& underlay,
                const Color& overlay, float underlayWidth, float overlayWidth, uint16_t pattern, int factor);
void DrawHaloGradientLine(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b, const Color& underlayA,
                          const Color& underlayB, const Color& overlayA, const Color& overlayB, float underlayWidth,
                          float overlayWidth, uint16_t pattern, int factor);
void DrawHaloLine2D(const Tools::Vector2D<float>& a, const Tools::Vector2D<float>& b, const Color& underlay,
                    const Color& overlay, float underlayWidth, float overlayWidth, uint16_t pattern, int factor);
void DrawHaloGradientLine2D(const Tools::Vector2D<float>& a, const Tools::Vector2D<float>& b,
                            const Color& underlayA, const Color& underlayB, const Color& overlayA,
                            const Color& overlayB, float underlayWidth, float overlayWidth, uint16_t pattern,
                            int factor);

// Polylines through the points in order. Any dash value but 0xFFFF dashes with the pattern 0x00FF. The ray forms
// take the origins.
void DrawPolyline2D(const std::vector<Tools::Vector2D<float>>& points, const Color& color, float width,
                    uint16_t dash);
void DrawPolyline2D(const std::vector<Tools::Ray2D<float>>& points, const Color& color, float width, uint16_t dash);
void DrawPolyline(const std::vector<Tools::Point3D<float>>& points, const Color& color, float width, uint16_t dash);
void DrawPolyline(const std::vector<Tools::Ray3D<float>>& points, const Color& color, float width, uint16_t dash);
void DrawHaloPolyline2D(const std::vector<Tools::Vector2D<float>>& points, const Color& underlay,
                        const Color& overlay, float underlayWidth, float overlayWidth, uint16_t dash);
void DrawHaloPolyline2D(const std::vector<Tools::Ray2D<float>>& points, const Color& underlay, const Color& overlay,
                        float underlayWidth, float overlayWidth, uint16_t dash);
void DrawHaloPolyline(const std::vector<Tools::Point3D<float>>& points, const Color& underlay, const Color& overlay,
                      float underlayWidth, float overlayWidth, uint16_t dash);
void DrawHaloPolyline(const std::vector<Tools::Ray3D<float>>& points, const Color& underlay, const Color& overlay,
                      float underlayWidth, float overlayWidth, uint16_t dash);

struct LitPolylinePoint {
    Tools::Point3D<float> point;
    Color color;
};

// A lit overlay over a plain underlay; each point is lit with a normal towards the viewer in the plane of its
// tangent and the view direction (the one given, else the one at the viewport's centre). Lighting stays on.
// Fewer than two points draw nothing.
void DrawLitPolyline(const std::vector<LitPolylinePoint>& points, const Color& underlay, float underlayWidth,
                     float overlayWidth, uint16_t dash, const Tools::Vector3D<float>* viewDirection = nullptr);

}  // namespace Tessarin::GL
