#pragma once

#include "Tools/ColorRgba.h"
#include "Type/BaseID.h"

namespace Tessarin::Type {

// A named colour of the process-wide colour store, which lives in memory only.
class Color : public BaseID {
public:
    using BaseID::BaseID;

    // Opaque black when the colour was never set.
    Tools::ColorRgba<float> Get() const;
    void Set(const Tools::ColorRgba<float>& color) const;

    Tools::ColorRgba<float> GetWithAlpha(float alpha) const;
    // Lightness raised or lowered by 0.2 (clamped to 0..1) in hue, lightness and saturation; alpha unchanged.
    Tools::ColorRgba<float> GetLighter() const;
    Tools::ColorRgba<float> GetDarker() const;
    Tools::ColorRgba<float> GetLighterWithAlpha(float alpha) const;
    Tools::ColorRgba<float> GetDarkerWithAlpha(float alpha) const;
};

}  // namespace Tessarin::Type

// Color_<Class>::<Name>
#define TESSARIN_COLOR(Class, Name) \
    TESSARIN_ID_ACCESSOR_(::Tessarin::Type::Color, Color_##Class, Name, "Color_" #Class "::" #Name)
