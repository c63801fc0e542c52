/*
 * Works out the grid, sizes, colours and texts for the cells of an activity display, keeping no
 * state between calls. A frame gets its grid from the area and the entry count, then the font size
 * from the cell width. For an entry the age comes first, because the fill colour, the text colour
 * and the age text are chosen from it.
 */
#include "Monitors/ActivityCells.h"

#include "Tools/MemoryFile.h"
#include "Tools/StringUtilities.h"

#include <algorithm>

namespace Tessarin::Workflow {

namespace {

constexpr uint32_t kActivityRecentAge = 1000;
constexpr int kActivityMaximumGrowth = 1000;

}  // namespace

ActivityGrid GetActivityGrid(int width, int height, int entries)
{
    ActivityGrid grid;
    const int half = std::min(width, height) / 2;
    if (half > 0) {
        grid.columns = std::max(1, width / half);
        grid.rows = std::max(1, height / half);
    }
    // Columns and rows grow in turn until the entries fit or the step limit ends the loop. An 800
    // by 400 area starts at half = 200 with 4 by 2 cells, so 9 entries add one column and give 10.
    for (int k = 0; grid.columns * grid.rows < entries && k < kActivityMaximumGrowth; ++k) {
        if (k % 2 == 0)
            ++grid.columns;
        else
            ++grid.rows;
    }
    grid.cellWidth = static_cast<float>(width) / static_cast<float>(grid.columns);
    grid.cellHeight = static_cast<float>(height) / static_cast<float>(grid.rows);
    return grid;
}

int GetActivityPointSize(float cellWidth, float fontSize)
{
    return std::max(5, static_cast<int>(cellWidth / 110.0f * fontSize - 1.0f + 0.5f));
}

uint32_t GetActivityAge(int32_t now, int32_t time)
{
    // Unsigned subtraction stays right across a clock wrap: now = 5 and time = -5 give 10. A time
    // slightly later than now wraps to a huge value and ends at the maximum age.
    return std::min(static_cast<uint32_t>(now) - static_cast<uint32_t>(time), kActivityMaximumAge);
}

Tools::ColorRgba<float> GetActivityFillColor(uint32_t age)
{
    const float alpha = 1.0f - static_cast<float>(age) / static_cast<float>(kActivityMaximumAge);
    if (age < kActivityRecentAge)
        return Tools::ColorRgba<float>(1, 0, 0, alpha);
    return Tools::ColorRgba<float>(0.5f, 0.5f, 0.5f, alpha);
}

Tools::ColorRgba<float> GetActivityTextColor(const Tools::ColorRgba<float>& fill, uint32_t age)
{
    if (fill.alpha < 0.5f || age < kActivityRecentAge)
        return Tools::ColorRgba<float>(0, 0, 0, 1);
    return Tools::ColorRgba<float>(1, 1, 1, 1);
}

std::string GetActivityFlagsText(int flags)
{
    std::string text = Tools::FormatToString("(%d: ", flags);
    if ((flags & 1) != 0)
        text += "hover ";
    if ((flags & 2) != 0)
        text += "focus ";
    if ((flags & 4) != 0)
        text += "normal ";
    // The space after the colon goes too, so 0 gives (0:) and 3 gives (3: hover focus).
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text + ")";
}

std::string GetActivityAgeText(uint32_t age)
{
    if (age >= kActivityMaximumAge)
        return "-";
    if (age >= kActivityRecentAge)
        return Tools::FormatToString("%1.1f s", static_cast<double>(age) / 1000.0);
    return Tools::FormatToString("%d ms", static_cast<int>(age));
}

void GetActivityLabels(const std::string& name, std::string& classPart, std::string& memberPart)
{
    Tools::MemoryFile file;
    file.OpenForReadWrite("ActivityWindow labels");
    file.WriteBytes(name.data(), name.size());
    file.Rewind();
    std::string kind;
    // Read only to move past the first underscore; the value is dropped.
    file.ReadToken(kind, '_');
    file.ReadToken(classPart, ':');
    file.ReadToken(memberPart, ':');
}

}  // namespace Tessarin::Workflow
