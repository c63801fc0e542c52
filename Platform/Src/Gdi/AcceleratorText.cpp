/*
 * Splits a command text at its tab, then measures and draws the two halves on one line. Measuring
 * and drawing share LineFormat, so the widths agree.
 */
#include "AcceleratorText.h"

namespace Platform::Detail {

namespace {

constexpr UINT LineFormat = DT_SINGLELINE | DT_VCENTER;

int Width(HDC dc, const std::string& text, UINT format)
{
    RECT box{0, 0, 0, 0};
    // DT_CALCRECT only sizes the box; nothing is drawn.
    DrawTextA(dc, text.c_str(), -1, &box, format | LineFormat | DT_CALCRECT);
    return box.right - box.left;
}

}  // namespace

// The first tab divides; without one the accelerator stays empty, and AcceleratorTextWidth then
// adds no gap.
AcceleratorText SplitAtTab(const std::string& text)
{
    const size_t tab = text.find('\t');
    if (tab == std::string::npos)
        return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

int AcceleratorTextWidth(HDC dc, const AcceleratorText& text, UINT labelFormat)
{
    const int label = Width(dc, text.label, labelFormat);
    if (text.accelerator.empty())
        return label;
    return label + AcceleratorGap + Width(dc, text.accelerator, DT_NOPREFIX);
}

void DrawAcceleratorText(HDC dc, const AcceleratorText& text, const RECT& row, UINT labelFormat)
{
    RECT box = row;
    DrawTextA(dc, text.label.c_str(), -1, &box, labelFormat | LineFormat);
    box = row;
    DrawTextA(dc, text.accelerator.c_str(), -1, &box, LineFormat | DT_RIGHT | DT_NOPREFIX);
}

}  // namespace Platform::Detail
