#pragma once

#include "Platform/Gdi.h"

#include <string>

namespace Platform::Detail {

// A text that names a command and, after a tab, its accelerator ("Undo\tCtrl+Z"), as menu items and tool tips
// carry it: the label is drawn at the left, the accelerator at the right edge, never nearer than the gap.
struct AcceleratorText {
    std::string label;
    std::string accelerator;
};

inline constexpr int AcceleratorGap = 24;

AcceleratorText SplitAtTab(const std::string& text);
// The width the two need on one line in the DC's font; the label is measured with the format given (DT_NOPREFIX
// or not), the accelerator always without prefixes.
int AcceleratorTextWidth(HDC dc, const AcceleratorText& text, UINT labelFormat);
// Draws both on one line of the row, centred on its height.
void DrawAcceleratorText(HDC dc, const AcceleratorText& text, const RECT& row, UINT labelFormat);

}  // namespace Platform::Detail
