/*
 * Keeps the visibility, font scale and attributes of a widget, and works out its font size from
 * the last two afresh at each call.
 */
#include "Pivra/IWidgetBase.h"

#include "Pivra/LayoutUnits.h"

#include <cstdlib>

namespace Tessarin::Pivra {

namespace {

// A non-empty text read as a decimal number (its leading number, 0 when it begins with none), else the default.
float FontSizeOf(const Attributes& attributes, const Type::BaseID& id, float fallback)
{
    std::string text;
    if (!attributes.Get(id, text) || text.empty())
        return fallback;
    return static_cast<float>(std::atof(text.c_str()));
}

}  // namespace

IWidgetBase::IWidgetBase() : m_fontScale(GetScreenFontScale()) {}

IWidgetBase::IWidgetBase(int dotsPerInch) : m_fontScale(GetFontScaleForDotsPerInch(dotsPerInch)) {}

void IWidgetBase::SetVisible(bool visible)
{
    // OnShow decides: its answer is kept, not the value passed in.
    m_visible = OnShow(visible);
}

void IWidgetBase::SetFontScale(float scale)
{
    // Stored first, so that OnFontScale already gets the new size from GetFontSize.
    m_fontScale = scale;
    OnFontScale(scale);
}

float IWidgetBase::GetFontSize() const
{
    const float normal = FontSizeOf(m_attributes, Datum_Region2D::NormalFontSize(), GetDefaultNormalFontSize());
    const float big = FontSizeOf(m_attributes, Datum_Region2D::BigFontSize(), GetDefaultBigFontSize());
    // Scale 0 gives the normal size and 1 the big one; with the defaults 9 and 27, scale 0.25
    // gives 13.5.
    return Lerp(m_fontScale, normal, big);
}

Attributes& IWidgetBase::SetAttributes(const Attributes& attributes)
{
    m_attributes = attributes;
    return m_attributes;
}

}  // namespace Tessarin::Pivra
