#pragma once

#include <vector>

namespace Tessarin::Pivra::TableAxis {

// No divider drag makes a column or row smaller than this.
constexpr float kMinimumDraggedSize = 5.0f;

// The arithmetic of one axis of a table (its column widths or its row heights), so that columns and rows share
// it. Sizes are signed: positive fixed, otherwise stretchable with the magnitude as the current size.
float Magnitude(const std::vector<float>& sizes, int index);
bool IsFixed(const std::vector<float>& sizes, int index);
float Sum(const std::vector<float>& sizes);
// count stretchable sizes that add up to exactly extent (at least 1) in float arithmetic.
void Fill(std::vector<float>& sizes, int count, float extent);
// Answers whether the table's changed flag is to be set: a size that shrank and found no stretchable size
// after it to take the difference.
bool SetSize(std::vector<float>& sizes, int index, float size);
float Edge(const std::vector<float>& sizes, float origin, int index);
void MoveDivider(std::vector<float>& sizes, float origin, int index, float position);
// Grows or shrinks the stretchable sizes evenly so that all sizes add up to extent.
void Distribute(std::vector<float>& sizes, float extent);
// The start and extent of a cell along the axis, less half the divider thickness at each inner divider.
bool CellSpan(const std::vector<float>& sizes, float origin, int index, float thickness, float& start,
              float& extent);

}  // namespace Tessarin::Pivra::TableAxis
