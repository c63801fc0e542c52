/*
 * Takes the place of a drawing painter and stores each request in a list for its kind, so a test
 * can examine a frame without reading pixels. Order is kept within a list but not between lists.
 * The lists grow until Clear is called, so counts for a single frame need a Clear before it.
 */
#pragma once

#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Tools/ColorRgba.h"
#include "Tools/Point3D.h"

#include <cstdint>
#include <vector>

namespace MedicalGLTest {

using namespace Tessarin;

// Writes down what the frame asks to be drawn.
class RecordingPainter : public Medical::ISlicingAvatarBehavior::FramePainter {
public:
    struct Line {
        Tools::Point3D<float> a, b;
        Tools::ColorRgba<float> outline, line;
        float outlineWidth, lineWidth;
        uint16_t stipple;
    };
    struct Disk {
        Tools::Point3D<float> centre, normal;
        Tools::ColorRgba<float> color;
        float inner, outer;
    };
    struct Marker {
        Tools::Point3D<float> point;
        Tools::ColorRgba<float> fill;
    };
    void Line(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b, const Tools::ColorRgba<float>& outline, const Tools::ColorRgba<float>& line,
              float outlineWidth, float lineWidth, uint16_t stipple) override
    {
        lines.push_back({a, b, outline, line, outlineWidth, lineWidth, stipple});
    }
    void PlainLine(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b, const Tools::ColorRgba<float>& color, float,
                   uint16_t stipple) override
    {
        // A plain line has one colour, stored as both outline and line. Its width argument is
        // dropped and both widths read 1.
        plain.push_back({a, b, color, color, 1, 1, stipple});
    }
    void Disk(const Tools::Ray3D<float>& at, const Tools::ColorRgba<float>& color, float inner, float outer) override
    {
        disks.push_back({at.origin, at.direction, color, inner, outer});
    }
    void PointMarker(const Tools::Point3D<float>& point, const Tools::ColorRgba<float>& fill, const Tools::ColorRgba<float>&, float) override
    {
        markers.push_back({point, fill});
    }
    void Clear()
    {
        lines.clear();
        plain.clear();
        disks.clear();
        markers.clear();
    }
    // Looks at outlined lines only; plain lines are not counted.
    int CountStipple(uint16_t stipple) const
    {
        int n = 0;
        for (const auto& l : lines)
            n += l.stipple == stipple ? 1 : 0;
        return n;
    }

    // The word struct is required: the method Line hides the type of that name in this class, as
    // Disk does below. Marker has no method of its name.
    std::vector<struct Line> lines;
    std::vector<struct Line> plain;
    std::vector<struct Disk> disks;
    std::vector<Marker> markers;
};

}  // namespace MedicalGLTest
