#pragma once

#include "Tools/ColorRgba.h"

#include <cstdint>
#include <string>

namespace Tessarin::Workflow {

// How the activity display lays out and labels its cells, one per (identifier, flags) pair of a context's update
// history, coloured by how long ago the pair was last announced.

// Ages are limited to one minute: a cell is white from then on.
constexpr uint32_t kActivityMaximumAge = 60000;

struct ActivityGrid {
    int columns = 1;
    int rows = 1;
    float cellWidth = 0;
    float cellHeight = 0;
};

// Square-ish cells of half the shorter side; columns and rows are added in turn until the entries fit. An area
// under 2 pixels wide or high has one column and one row to start from.
ActivityGrid GetActivityGrid(int width, int height, int entries);

// The point size of a cell's text: the window's font size scaled to the cell width, 110 pixels to the size, at
// least 5.
int GetActivityPointSize(float cellWidth, float fontSize);

// now minus the time as an unsigned 32-bit difference, at most one minute: a time after now counts as a minute.
uint32_t GetActivityAge(int32_t now, int32_t time);

// Red under one second, grey after; fading out over the minute.
Tools::ColorRgba<float> GetActivityFillColor(uint32_t age);
// Black on the red and the pale cells, white on the darker grey ones.
Tools::ColorRgba<float> GetActivityTextColor(const Tools::ColorRgba<float>& fill, uint32_t age);

// "(4: normal)", "(3: hover focus)", "(0:)".
std::string GetActivityFlagsText(int flags);
// "%d ms" under a second, "%1.1f s" under a minute, "-" from then on.
std::string GetActivityAgeText(uint32_t age);

// The class and member parts of an identifier's name: "SelectionSet_ActivityWindow::ConnectionPoint" gives
// "ActivityWindow" and "ConnectionPoint"; the kind before the first underscore is not shown.
void GetActivityLabels(const std::string& name, std::string& classPart, std::string& memberPart);

}  // namespace Tessarin::Workflow
