/*
 * Keeps a table's origin, column widths and row heights in one Grid and answers sizes, edges and
 * cell rectangles from it. Both axes go through the same TableAxis functions, widths with origin.x
 * and heights with origin.y, so columns and rows behave alike. Get and Set reach this grid by
 * datum id and take the column or row index from the selection state. SetDesignPosition records
 * the new rectangle and the old state, then makes the change through OnOperation, which also
 * replays it. Interpolate blends three design grids into the grid of an output table.
 */
#include "Pivra/Table2D.h"

#include "Pivra/LayoutForms.h"
#include "TableAxis.h"
#include "Tools/IFile.h"
#include "Tools/Tolerance.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContext.h"
#include "Zephrin/ScopedAction.h"

#include <cmath>

namespace Tessarin::Pivra {

using Type::BaseID;
using Workflow::OperationInformation;
using Workflow::SelectionContext;
using Workflow::SelectionContextState;

namespace {

// A NaN on either side counts as a change.
bool Differs(float a, float b)
{
    return !(a == b);
}

bool SameOrigin(const Tools::Vector2D<float>& a, const Tools::Vector2D<float>& b)
{
    return Math::IsEqual(a.x, b.x, Math::ToleranceScale<float>()) &&
           Math::IsEqual(a.y, b.y, Math::ToleranceScale<float>());
}

bool ReadSizes(Tools::IFile& file, std::vector<float>& sizes, int32_t count)
{
    // The cast turns a negative count into a huge size, so Read checks both counts against the
    // stream before it calls this.
    sizes.assign(static_cast<size_t>(count), 0.0f);
    for (float& size : sizes) {
        if (!ReadFiniteFloat(file, size))
            return false;
    }
    return true;
}

bool WriteSizes(Tools::IFile& file, const std::vector<float>& sizes, const char* label, const char* itemLabel)
{
    file.BeginSection(label, nullptr);
    bool ok = true;
    for (size_t i = 0; ok && i < sizes.size(); ++i)
        ok = file.WriteFloat(sizes[i], itemLabel);
    file.EndSection(0);
    return ok;
}

}  // namespace

// The origin is compared with a tolerance, but the sizes exactly and with their sign, so a fixed
// 80 and a stretchable -80 make two grids unequal. OnOperation relies on this to decide whether
// listeners hear of a change.
bool Table2D::Grid::operator==(const Grid& other) const
{
    return SameOrigin(origin, other.origin) && widths == other.widths && heights == other.heights;
}

Table2D::Table2D() = default;

Table2D::Table2D(const Table2D& other) : DataContext(other), m_grid(other.m_grid), m_changed(other.m_changed) {}

Table2D& Table2D::operator=(const Table2D& other)
{
    if (this == &other)
        return *this;
    DataContext::operator=(other);
    m_grid = other.m_grid;
    m_changed = other.m_changed;
    return *this;
}

Table2D::~Table2D() = default;

void Table2D::Clear()
{
    m_grid = Grid();
    m_changed = false;
}

// Lays the table out afresh: earlier sizes and fixed columns are dropped, and the new sizes are
// all stretchable. Four columns over a width of 200 become four widths of -50. A count or extent
// below 1 is raised to 1.
void Table2D::SetSize(int columns, int rows, const Tools::Box2D<float>& rectangle)
{
    m_grid.origin = rectangle.position;
    TableAxis::Fill(m_grid.widths, columns, rectangle.GetWidth());
    TableAxis::Fill(m_grid.heights, rows, rectangle.GetHeight());
}

float Table2D::GetColumnWidth(int index) const
{
    return TableAxis::Magnitude(m_grid.widths, index);
}

float Table2D::GetRowHeight(int index) const
{
    return TableAxis::Magnitude(m_grid.heights, index);
}

bool Table2D::IsColumnFixed(int index) const
{
    return TableAxis::IsFixed(m_grid.widths, index);
}

bool Table2D::IsRowFixed(int index) const
{
    return TableAxis::IsFixed(m_grid.heights, index);
}

// A width of 0 or less is not stored as such: it makes the column stretchable at its present
// magnitude, so 80 becomes -80. An index outside the table changes nothing.
void Table2D::SetColumnWidth(int index, float width)
{
    if (TableAxis::SetSize(m_grid.widths, index, width))
        m_changed = true;
}

void Table2D::SetRowHeight(int index, float height)
{
    if (TableAxis::SetSize(m_grid.heights, index, height))
        m_changed = true;
}

// This is the far side of the column, origin included. Index -1 gives the left side of the table.
float Table2D::GetColumnEdge(int index) const
{
    return TableAxis::Edge(m_grid.widths, m_grid.origin.x, index);
}

float Table2D::GetRowEdge(int index) const
{
    return TableAxis::Edge(m_grid.heights, m_grid.origin.y, index);
}

void Table2D::MoveColumnDivider(int index, float position)
{
    TableAxis::MoveDivider(m_grid.widths, m_grid.origin.x, index, position);
    m_changed = true;
}

void Table2D::MoveRowDivider(int index, float position)
{
    TableAxis::MoveDivider(m_grid.heights, m_grid.origin.y, index, position);
    m_changed = true;
}

Tools::Box2D<float> Table2D::GetCellRectangle(int column, int row, float dividerThickness) const
{
    Tools::Box2D<float> cell;
    // The first CellSpan may have filled the x values before the row turns out to be invalid, so a
    // fresh box is returned instead of the half-filled cell.
    if (!TableAxis::CellSpan(m_grid.widths, m_grid.origin.x, column, dividerThickness, cell.position.x,
                             cell.size.x) ||
        !TableAxis::CellSpan(m_grid.heights, m_grid.origin.y, row, dividerThickness, cell.position.y, cell.size.y))
        return Tools::Box2D<float>();
    return cell;
}

Tools::Box2D<float> Table2D::GetTableRectangle() const
{
    return Tools::Box2D<float>(m_grid.origin.x, m_grid.origin.y, TableAxis::Sum(m_grid.widths),
                               TableAxis::Sum(m_grid.heights));
}

// Design 0 holds the value at the small reference extent, design 1 at the large one and design 2 at the large
// one with big fonts. At or below the small reference the value is design 0's; above it the value follows the
// line through the two references without an upper clamp. Equal references have no line: the value is design
// 0's at or below them and the large design's above.
float Table2D::BlendDesignValue(float a0, float a1, float a2, float r0, float r1, float x, float t)
{
    // Swapping the values along with the references keeps each value at its own extent and makes
    // the divisor below positive.
    if (r0 > r1) {
        std::swap(a0, a1);
        std::swap(r0, r1);
    }
    float e = 0;
    if (r1 != r0)
        e = (x - r0) / (r1 - r0);
    else
        e = x <= r0 ? 0.0f : 1.0f;
    if (e <= 0)
        return a0;
    // The three weights add up to 1, and the sum equals a0 * (1 - e) + a1 * e plus t * (a2 - a1).
    // With values 100, 200 and 220, references 400 and 800 and x = 600, e is 0.5: t = 0 gives 150
    // and t = 1 gives 170. At x = 1200, e is 2 and t = 0 gives 300.
    return a0 * (1 - e) + a1 * (e - t) + a2 * t;
}

void Table2D::Interpolate(const Tools::Box2D<float>& area, const Tools::Box2D<float> references[3],
                          const Table2D* designs[3], float fontScale, Table2D& output)
{
    const Grid& d0 = designs[0]->m_grid;
    const Grid& d1 = designs[1]->m_grid;
    const Grid& d2 = designs[2]->m_grid;
    const float r0x = references[0].GetWidth();
    const float r1x = references[1].GetWidth();
    const float r0y = references[0].GetHeight();
    const float r1y = references[1].GetHeight();
    Grid& out = output.m_grid;
    // Origins are blended as offsets from their own reference rectangle and then placed in area,
    // so it does not matter where the reference rectangles themselves lie.
    out.origin.x = area.GetX() + BlendDesignValue(d0.origin.x - references[0].GetX(),
                                                  d1.origin.x - references[1].GetX(),
                                                  d2.origin.x - references[2].GetX(), r0x, r1x, area.GetWidth(),
                                                  fontScale);
    out.origin.y = area.GetY() + BlendDesignValue(d0.origin.y - references[0].GetY(),
                                                  d1.origin.y - references[1].GetY(),
                                                  d2.origin.y - references[2].GetY(), r0y, r1y, area.GetHeight(),
                                                  fontScale);
    // Design 0 sets the number of sizes in the output; a size that another design lacks counts as
    // 0. The blend works on magnitudes because the sign only marks a stretchable size: halfway
    // between a fixed 80 and a stretchable -80 the signed values would cancel out to 0.
    auto blendAxis = [fontScale](const std::vector<float>& a, const std::vector<float>& b,
                                 const std::vector<float>& c, float r0, float r1, float x, std::vector<float>& to) {
        to.resize(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            to[i] = BlendDesignValue(std::fabs(a[i]), i < b.size() ? std::fabs(b[i]) : 0.0f,
                                     i < c.size() ? std::fabs(c[i]) : 0.0f, r0, r1, x, fontScale);
        }
    };
    blendAxis(d0.widths, d1.widths, d2.widths, r0x, r1x, area.GetWidth(), out.widths);
    blendAxis(d0.heights, d1.heights, d2.heights, r0y, r1y, area.GetHeight(), out.heights);
}

// ---- data access ----

bool Table2D::Get(SelectionContextState& state, const BaseID& id, float& value)
{
    if (id == Datum_Table2D::TableOriginLeft()) {
        value = m_grid.origin.x;
        return true;
    }
    if (id == Datum_Table2D::TableOriginTop()) {
        value = m_grid.origin.y;
        return true;
    }
    const bool column = id == Datum_Table2D::ColumnWidth();
    if (!column && id != Datum_Table2D::RowHeight())
        return false;
    const std::vector<float>& sizes = column ? m_grid.widths : m_grid.heights;
    const int index = state.GetSelection(column ? SelectionSet_Table2D::Column() : SelectionSet_Table2D::Row());
    if (index < 0 || index >= static_cast<int>(sizes.size()))
        return false;
    // The value handed out is the magnitude, so a caller cannot tell from it whether the size is
    // fixed. Setting it back makes a stretchable size fixed: Set finds -80 and 80 different and
    // stores 80.
    value = TableAxis::Magnitude(sizes, index);
    return true;
}

bool Table2D::Set(SelectionContextState& state, const BaseID& id, const float& value)
{
    if (!std::isfinite(value))
        return false;
    if (id == Datum_Table2D::TableOriginLeft() || id == Datum_Table2D::TableOriginTop()) {
        float& stored = id == Datum_Table2D::TableOriginLeft() ? m_grid.origin.x : m_grid.origin.y;
        if (Differs(stored, value)) {
            stored = value;
            m_changed = true;
        }
        return true;
    }
    const bool column = id == Datum_Table2D::ColumnWidth();
    if (!column && id != Datum_Table2D::RowHeight())
        return false;
    std::vector<float>& sizes = column ? m_grid.widths : m_grid.heights;
    const int index = state.GetSelection(column ? SelectionSet_Table2D::Column() : SelectionSet_Table2D::Row());
    if (index < 0 || index >= static_cast<int>(sizes.size()))
        return false;
    if (Differs(sizes[static_cast<size_t>(index)], value)) {
        TableAxis::SetSize(sizes, index, value);
        m_changed = true;
    }
    return true;
}

void Table2D::CreateSelectionSets(SelectionContext* context, const BaseID& dependency)
{
    if (context == nullptr)
        return;
    const Type::SelectionSet parent(dependency.GetName(), dependency.GetSourceFile(), dependency.GetLine());
    context->CreateSelectionSet(SelectionSet_Table2D::Column(), true, parent, -1, true, true).IsTrue();
    context->CreateSelectionSet(SelectionSet_Table2D::Row(), true, parent, -1, true, true).IsTrue();
}

void Table2D::CreateConnectionPoints(Workflow::DataContext* context)
{
    if (context == nullptr)
        return;
    for (const BaseID& id : {Datum_Table2D::TableOriginLeft(), Datum_Table2D::TableOriginTop(),
                             Datum_Table2D::ColumnWidth(), Datum_Table2D::RowHeight()})
        context->CreateConnectionPoint(id).IsTrue();
}

// ---- editing with undo ----

void Table2D::SetDesignPosition(SelectionContext* selection, const Tools::Box2D<float>& rectangle)
{
    Zephrin::ScopedAction action(this, "Set Design Position");
    OperationInformation record;
    record.SetClassID(ClassID_Table2D());
    record.SetCommandID(kSetDesignPosition);
    record.SetFlags(OperationInformation::kRecorderFlags);
    WriteRectangle(record.GetFirstStream(), rectangle);
    // The state has to be written before OnOperation below changes the grid, since this second
    // stream is what an undo reads back.
    WriteState(record.GetSecondStream());
    if (selection != nullptr)
        selection->Snapshot(record.GetFirstSnapshot());
    record.RewindStreams();
    // The change itself is made from the record just written, so the first run and a later replay
    // share one path.
    OnOperation(selection, 1, record).IsTrue();
    if (selection != nullptr)
        selection->Snapshot(record.GetSecondSnapshot());
    record.RewindStreams();
    action.AddOperation(record);
}

Type::Result Table2D::OnOperation(SelectionContext*, int direction, const OperationInformation& operation)
{
    if (operation.GetClassID() != ClassID_Table2D() || operation.GetCommandID() != kSetDesignPosition)
        return Type::False();
    // Read from a copy, so that the record itself can be replayed again.
    OperationInformation record = operation;
    record.RewindStreams();
    // Kept for the comparison at the end: listeners are told only when the origin or the sizes
    // differ, not when the changed flag alone was restored.
    const Grid before = m_grid;
    bool ok = true;
    if (OperationInformation::IsDoType(direction)) {
        Tools::Box2D<float> rectangle;
        ok = ReadRectangle(record.GetFirstStream(), rectangle);
        if (ok) {
            ApplyRectangle(rectangle);
            m_changed = true;
        }
    } else {
        // Undo puts back the whole former state, changed flag included, because the old sizes
        // cannot be worked out from the rectangle alone.
        ok = ReadState(record.GetSecondStream());
    }
    if (!(m_grid == before))
        UpdateAllListeners().IsTrue();
    return ok ? Type::Result(Type::True()) : Type::Result(Type::False());
}

void Table2D::ApplyRectangle(const Tools::Box2D<float>& rectangle)
{
    // Only stretchable sizes take up the new extent. If all columns are fixed, the widths stay as
    // they are, whatever the width of the rectangle.
    m_grid.origin = rectangle.position;
    TableAxis::Distribute(m_grid.widths, rectangle.GetWidth());
    TableAxis::Distribute(m_grid.heights, rectangle.GetHeight());
}

bool Table2D::WriteState(Tools::IFile& file)
{
    return file.WriteBool(m_changed, "Changed") && WritePosition(file, m_grid.origin) &&
           WriteFloatList(file, m_grid.widths) && WriteFloatList(file, m_grid.heights);
}

// The whole state is taken only when every part of it was read.
bool Table2D::ReadState(Tools::IFile& file)
{
    bool changed = false;
    Grid grid;
    if (!file.ReadBool(changed) || !ReadPosition(file, grid.origin) || !ReadFloatList(file, grid.widths) ||
        !ReadFloatList(file, grid.heights))
        return false;
    m_changed = changed;
    m_grid = grid;
    return true;
}

// ---- the stored form ----

bool Table2D::Read(Tools::IFile& file)
{
    int32_t version = 0;
    bool ok = file.ReadInt(version);
    if (version > kVersion)
        return false;
    Grid grid;
    int32_t columns = 0;
    int32_t rows = 0;
    ok = ok && ReadPosition(file, grid.origin) && file.ReadInt(columns) && file.ReadInt(rows);
    // Both counts are checked before memory is reserved for them. Each may pass on its own while
    // their total does not, and the total is taken in 64 bits because two large int32_t values can
    // overflow.
    ok = ok && FitsInStream(file, columns, sizeof(float)) && FitsInStream(file, rows, sizeof(float)) &&
         FitsInStream(file, int64_t(columns) + int64_t(rows), sizeof(float));
    ok = ok && ReadSizes(file, grid.widths, columns) && ReadSizes(file, grid.heights, rows);
    // The grid is replaced only after everything was read, so a refused stream leaves the table as
    // it was.
    if (ok)
        m_grid = std::move(grid);
    return ok;
}

bool Table2D::Write(Tools::IFile& file)
{
    file.BeginObject("Table2D", nullptr);
    // Read takes the values in this order: version, origin, both counts, widths, heights. Sections
    // are closed even after a failed write, so that each begin keeps its end.
    bool ok = file.WriteInt(kVersion, "Table2D::VERSION");
    file.BeginSection("Origin", nullptr);
    ok = ok && WritePosition(file, m_grid.origin);
    file.EndSection(0);
    ok = ok && file.WriteInt(GetNumberOfColumns(), "Number of columns") &&
         file.WriteInt(GetNumberOfRows(), "Number of rows");
    ok = ok && WriteSizes(file, m_grid.widths, "Column widths", "Width") &&
         WriteSizes(file, m_grid.heights, "Row heights", "Height");
    file.EndObject(0);
    m_changed = false;
    return ok;
}

}  // namespace Tessarin::Pivra
