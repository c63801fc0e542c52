#pragma once

#include "Tools/ColorRgba.h"
#include "Tools/Point3D.h"

#include <utility>
#include <vector>

namespace Tessarin::Corlune {

class Palette;

// Maps a scalar in [0, 1] to a colour with opacity: a table of colours (entry i stands for i / (N - 1)) whose alpha
// channel is recomputed from a list of opacity points whenever either changes. Used on one thread at a time.
class TransferFunction1D {
public:
    using ColorTable = std::vector<Tools::ColorRgba<float>>;
    using Colors = std::vector<Tools::Point3D<float>>;
    // (position, opacity), kept in the order given.
    using OpacityPoints = std::vector<std::pair<float, float>>;

    TransferFunction1D() = default;
    TransferFunction1D(const TransferFunction1D&) = default;
    TransferFunction1D& operator=(const TransferFunction1D&) = default;
    virtual ~TransferFunction1D();

    // Colours within the float tolerance, points exactly.
    virtual bool IsEqual(const TransferFunction1D& other) const;
    virtual bool IsDifferent(const TransferFunction1D& other) const { return !IsEqual(other); }
    virtual bool OpacityDiffers(const TransferFunction1D& other) const;
    // Entries added are black; the opacity becomes a ramp from 0 to 1.
    virtual void SetNumberOfColors(int n);
    virtual int GetNumberOfColors() const { return static_cast<int>(m_table.size()); }
    // False, with nothing changed, when the table or the palette is empty.
    virtual bool SetPalette(const Palette& palette);
    virtual void SetOpacityRamp(float start, float end);
    // Opaque black on an empty table.
    virtual Tools::ColorRgba<float> GetColor(float x) const;
    // False, with nothing changed, unless the list has one colour per entry.
    virtual bool SetColors(const Colors& colors);
    virtual ColorTable& GetColorTable(ColorTable& out) const;
    virtual void GetColors(Colors& out) const;
    virtual void SetOpacityPoints(const OpacityPoints& points);
    virtual void GetOpacityPoints(OpacityPoints& out) const { out = m_points; }
    virtual void FreeMemory();
    virtual void UpdateOpacity();

    const ColorTable& GetTable() const { return m_table; }

private:
    ColorTable m_table;
    OpacityPoints m_points;
};

}  // namespace Tessarin::Corlune
