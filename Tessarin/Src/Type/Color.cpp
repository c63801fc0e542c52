#include "Type/Color.h"

#include "Tools/ReaderLock.h"
#include "Tools/Templates.h"
#include "Tools/WriterLock.h"
#include "Type/Tessarin_Internal_ClassIDColor.h"

namespace Tessarin::Type {

namespace {

using Tools::ColorRgba;

constexpr float kLightnessStep = 0.2f;

ColorRgba<float> WithAlpha(ColorRgba<float> color, float alpha)
{
    color.alpha = alpha;
    return color;
}

ColorRgba<float> ShiftLightness(const ColorRgba<float>& color, float step)
{
    Tools::ColorHls hls = color.ToHls();
    hls.lightness = Tools::Clamp(hls.lightness + step, 0.0f, 1.0f);
    return WithAlpha(ColorRgba<float>::FromHls(hls), color.alpha);
}

}  // namespace

ColorRgba<float> Color::Get() const
{
    Tessarin_Internal_ClassIDColor* store = GetColorStore();
    if (store == nullptr)
        return {0, 0, 0, 1};
    Tessarin_Internal_ClassIDColor::ColorMap& colors = store->GetColors();
    Tools::ReaderLock lock(&colors, "Color::Get()");
    auto found = colors.find(GetName());
    return found != colors.end() ? found->second : ColorRgba<float>(0, 0, 0, 1);
}

void Color::Set(const ColorRgba<float>& color) const
{
    Tessarin_Internal_ClassIDColor* store = GetColorStore();
    if (store == nullptr)
        return;
    Tessarin_Internal_ClassIDColor::ColorMap& colors = store->GetColors();
    Tools::WriterLock lock(&colors, "Color::Set()");
    colors[GetName()] = color;
}

ColorRgba<float> Color::GetWithAlpha(float alpha) const
{
    return WithAlpha(Get(), alpha);
}

ColorRgba<float> Color::GetLighter() const
{
    return ShiftLightness(Get(), kLightnessStep);
}

ColorRgba<float> Color::GetDarker() const
{
    return ShiftLightness(Get(), -kLightnessStep);
}

ColorRgba<float> Color::GetLighterWithAlpha(float alpha) const
{
    return WithAlpha(GetLighter(), alpha);
}

ColorRgba<float> Color::GetDarkerWithAlpha(float alpha) const
{
    return WithAlpha(GetDarker(), alpha);
}

}  // namespace Tessarin::Type
