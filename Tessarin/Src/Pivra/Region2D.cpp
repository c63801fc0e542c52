/*
 * Lays out a table of cells that hold widgets or further regions, nested through IDs: a region
 * whose parent ID equals a cell's ID fills that cell. The design table is the one stored, the
 * runtime table is the working copy that Layout reads, and the current table is the result for the
 * present area. Layout interpolates that result, passes cell rectangles down to child regions and
 * then places the widgets. The widget grid holds plain pointers, so clearing or replacing a cell
 * deletes no widget. Methods that change the grid also call NoteWidgetGridChange.
 */
#include "Pivra/Region2D.h"

#include "Pivra/LayoutForms.h"
#include "Tools/IFile.h"
#include "Workflow/SelectionContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tessarin::Pivra {

using Type::BaseID;
using Workflow::SelectionContextState;

namespace {

// A float to int conversion out of range is undefined: the value is held inside the int32 range first.
int ToPixel(float value)
{
    if (!std::isfinite(value))
        return 0;
    // Adding 0.5 and cutting off turns 2.5 into 3 and 2.4 into 2. The work is done in double
    // because float cannot hold the upper int32 limit exactly, and a clamp to its rounded value
    // would still overflow.
    const double rounded = std::trunc(double(value) + 0.5);
    return static_cast<int>(std::clamp(rounded, double(std::numeric_limits<int32_t>::min()),
                                       double(std::numeric_limits<int32_t>::max())));
}

bool Inside(int column, int row, int width, int height)
{
    return column >= 0 && column < width && row >= 0 && row < height;
}

}  // namespace

Region2D::Region2D(const Attributes& attributes) : Attributes(attributes)
{
    AdoptTables();
}

Region2D::Region2D(const Region2D& other) : DataContext(), Attributes()
{
    AdoptTables();
    *this = other;
}

Region2D& Region2D::operator=(const Region2D& other)
{
    // Self-assignment would otherwise wipe the region's own IDs.
    if (this == &other)
        return *this;
    // IDs are not copied, because children find their cell by ID alone and two regions with the
    // same IDs could not be told apart. The copy needs IDs of its own, for example from AssignIDs.
    m_id = -1;
    m_parentID = -1;
    m_design = other.m_design;
    m_cellIDs = other.m_cellIDs;
    m_runtime = other.m_runtime;
    m_current = other.m_current;
    m_widgets = other.m_widgets;
    NoteWidgetGridChange();
    // The grid was copied for its dimensions only; -1 marks a cell without an ID.
    m_cellIDs.Fill(-1);
    Attributes::operator=(other);
    DataContext::operator=(other);
    return *this;
}

Region2D::~Region2D()
{
    NoteWidgetGridChange();
}

void Region2D::AdoptTables()
{
    m_design.SetContainer(this);
    m_runtime.SetContainer(this);
    m_current.SetContainer(this);
}

// Compares the IDs and the design only: runtime and current tables, widgets and attributes play no
// part. As a copy starts with ID -1, it is not equal to a source that has an ID.
bool Region2D::operator==(const Region2D& other) const
{
    if (m_id != other.m_id || m_parentID != other.m_parentID || m_design != other.m_design ||
        m_cellIDs.GetWidth() != other.m_cellIDs.GetWidth() || m_cellIDs.GetHeight() != other.m_cellIDs.GetHeight())
        return false;
    for (int row = 0; row < m_cellIDs.GetHeight(); ++row) {
        if (!std::equal(m_cellIDs[row], m_cellIDs[row] + m_cellIDs.GetWidth(), other.m_cellIDs[row]))
            return false;
    }
    return true;
}

// Gives -1 outside the grid, the same value as for a cell without an ID, so callers need one test
// for both.
int32_t Region2D::GetCellID(int column, int row) const
{
    return Inside(column, row, m_cellIDs.GetWidth(), m_cellIDs.GetHeight()) ? m_cellIDs[row][column] : -1;
}

// Takes the region's ID and then those of its cells, row by row. With the counter at 10 and a 2 by
// 2 table, the region gets 10, the cells 11 to 14, and the counter ends at 15. Regions laid out
// together must share the counter to keep their IDs apart.
void Region2D::AssignIDs(int32_t& counter)
{
    m_id = counter++;
    for (int row = 0; row < m_cellIDs.GetHeight(); ++row) {
        for (int column = 0; column < m_cellIDs.GetWidth(); ++column)
            m_cellIDs[row][column] = counter++;
    }
}

// The cells get new IDs, so a child region that names an old cell as its parent is not placed
// until its parent ID is set again. The region's own ID stays, and the widget grid ends up empty.
void Region2D::SetTableSize(int columns, int rows, const Tools::Box2D<float> rectangles[3], int32_t& counter)
{
    columns = std::max(1, columns);
    rows = std::max(1, rows);
    m_design.SetSize(columns, rows, rectangles);
    NoteWidgetGridChange();
    if (!m_widgets.Allocate(columns, rows) || !m_cellIDs.Allocate(columns, rows)) {
        // Both grids are given up together, so that they never differ in size; GetCellID then
        // answers -1 and SetWidget false for every cell.
        m_widgets.FreeMemory();
        m_cellIDs.FreeMemory();
        return;
    }
    m_widgets.Fill(nullptr);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            m_cellIDs[row][column] = counter++;
    }
}

// Layout reads the runtime table, so an edit of the design table has no effect on it before this
// copy. Divider drags, which Specification2D::DragDivider makes in the runtime table, are lost.
void Region2D::ResetRuntimeTable()
{
    m_runtime = m_design;
}

Tools::Box2D<int> Region2D::ToPixels(const Tools::Box2D<float>& rectangle)
{
    return Tools::Box2D<int>(ToPixel(rectangle.GetX()), ToPixel(rectangle.GetY()), ToPixel(rectangle.GetWidth()),
                             ToPixel(rectangle.GetHeight()));
}

Tools::Box2D<float> Region2D::GetCellRectangle(int column, int row) const
{
    return m_current.GetCellRectangle(column, row, m_runtime.GetDividerThickness());
}

// One cell's rectangles in the different designs become the design areas of a nested region, which
// interpolates between them in its turn. The array needs kNumberOfDesigns entries.
void Region2D::GetCellDesignRectangles(int column, int row, Tools::Box2D<float> rectangles[3]) const
{
    for (int design = 0; design < TableDesign2D::kNumberOfDesigns; ++design)
        rectangles[design] = m_runtime.GetDesign(design).GetCellRectangle(column, row, m_runtime.GetDividerThickness());
}

// ---- layout ----

void Region2D::Layout(const Tools::Box2D<float>& area, const Tools::Box2D<float> designAreas[3], float fontScale,
                      const std::vector<Region2D*>& regions)
{
    std::vector<const Region2D*> visited;
    Layout(area, designAreas, fontScale, regions, visited);
}

void Region2D::Layout(const Tools::Box2D<float>& area, const Tools::Box2D<float> designAreas[3], float fontScale,
                      const std::vector<Region2D*>& regions, std::vector<const Region2D*>& visited)
{
    // A pass visits few regions, each once: a flat list costs less than a tree of nodes.
    if (std::find(visited.begin(), visited.end(), this) != visited.end())
        return;
    // Noted before going down: if parent IDs form a loop, the region is met again and returns at
    // once instead of recursing without end.
    visited.push_back(this);
    // Must come first, since GetCellRectangle reads m_current for child regions and widgets alike.
    m_runtime.Interpolate(area, designAreas, fontScale, m_current);
    for (int row = 0; row < m_runtime.GetNumberOfRows(); ++row) {
        for (int column = 0; column < m_runtime.GetNumberOfColumns(); ++column) {
            const int32_t cell = GetCellID(column, row);
            // Without this skip, a cell with no ID (-1) would match each region whose parent ID is
            // -1, that is, one without a parent.
            if (cell < 0)
                continue;
            // Most cells hold a widget and no region: their rectangles are made only for a nested region.
            bool measured = false;
            Tools::Box2D<float> rectangle;
            Tools::Box2D<float> designs[TableDesign2D::kNumberOfDesigns];
            for (Region2D* child : regions) {
                if (child == nullptr || child->GetParentID() != cell)
                    continue;
                if (!measured) {
                    rectangle = GetCellRectangle(column, row);
                    GetCellDesignRectangles(column, row, designs);
                    measured = true;
                }
                child->Layout(rectangle, designs, fontScale, regions, visited);
            }
        }
    }
    for (int row = 0; row < m_widgets.GetHeight(); ++row) {
        for (int column = 0; column < m_widgets.GetWidth(); ++column) {
            if (IWidget2D* widget = m_widgets[row][column])
                widget->SetRectangle(ToPixels(GetCellRectangle(column, row)));
        }
    }
}

// ---- widgets ----

bool Region2D::SetWidget(int column, int row, IWidget2D* widget)
{
    if (!Inside(column, row, m_widgets.GetWidth(), m_widgets.GetHeight()))
        return false;
    m_widgets[row][column] = widget;
    NoteWidgetGridChange();
    // The widget is given the region's attributes here, where the font sizes may be set.
    if (widget != nullptr)
        widget->SetAttributes(*this);
    return true;
}

bool Region2D::ClearWidget(int column, int row)
{
    if (!Inside(column, row, m_widgets.GetWidth(), m_widgets.GetHeight()))
        return false;
    m_widgets[row][column] = nullptr;
    NoteWidgetGridChange();
    return true;
}

IWidget2D* Region2D::GetWidget(int column, int row) const
{
    return Inside(column, row, m_widgets.GetWidth(), m_widgets.GetHeight()) ? m_widgets[row][column] : nullptr;
}

// Goes row by row from the top left, or exactly backwards, and MoveFocus relies on this as its tab
// order. The list is a snapshot, so the grid may change while a caller goes through it.
std::vector<IWidget2D*> Region2D::GetWidgets(bool reverse) const
{
    std::vector<IWidget2D*> widgets;
    for (int row = 0; row < m_widgets.GetHeight(); ++row) {
        for (int column = 0; column < m_widgets.GetWidth(); ++column) {
            if (m_widgets[row][column] != nullptr)
                widgets.push_back(m_widgets[row][column]);
        }
    }
    if (reverse)
        std::reverse(widgets.begin(), widgets.end());
    return widgets;
}

void Region2D::SetFontScale(float scale)
{
    for (IWidget2D* widget : GetWidgets(false))
        widget->SetFontScale(scale);
}

void Region2D::CollectWidgets(std::set<IWidget2D*>& widgets) const
{
    ForEachWidget([&widgets](IWidget2D* widget) { widgets.insert(widget); });
}

// Hides only: a widget in the set is left as it is. With a set that CollectWidgets filled from the
// regions to be shown next, widgets used before and after are not hidden in between.
void Region2D::HideWidgetsNotIn(const std::set<IWidget2D*>& widgets)
{
    ForEachWidget([&widgets](IWidget2D* widget) {
        if (widgets.count(widget) == 0)
            widget->SetVisible(false);
    });
}

void Region2D::ShowWidgets()
{
    ForEachWidget([](IWidget2D* widget) { widget->SetVisible(true); });
}

void Region2D::AppendWidgets(std::vector<IWidget2D*>& widgets) const
{
    ForEachWidget([&widgets](IWidget2D* widget) { widgets.push_back(widget); });
}

bool Region2D::HoldsWidget(const IWidget2D* widget) const
{
    bool held = false;
    ForEachWidget([&](IWidget2D* cell) { held = held || cell == widget; });
    return held;
}

// ---- focus ----

int32_t Region2D::MoveFocus(int32_t direction)
{
    // Returns kMoved when a widget took the focus, and kPassedEnd when the focus was here but no
    // widget beyond it took over, so the caller can go on elsewhere. kNotInside means that no
    // widget here had the focus to step from, that none could be entered, or that the direction is
    // out of range.
    if (direction < IWidgetBase::kNext || direction > IWidgetBase::kLast)
        return IWidgetBase::kNotInside;
    const bool backwards = direction == IWidgetBase::kPrevious || direction == IWidgetBase::kLast;
    // Going backwards enters a widget at its last stop, so stepping back mirrors stepping on.
    const int32_t enter = backwards ? IWidgetBase::kLast : IWidgetBase::kFirst;
    const bool stepping = direction == IWidgetBase::kNext || direction == IWidgetBase::kPrevious;
    // Stepping moves on from the widget with the focus; entering starts at once.
    bool passed = !stepping;
    for (IWidget2D* widget : GetWidgets(backwards)) {
        if (!passed) {
            if (!widget->HasFocus())
                continue;
            // The focused widget may have stops of its own, so it is asked first. With A, B and C
            // and the focus in B, kNext asks B and then enters C; kPrevious runs through C, B, A,
            // skips C, asks B and then enters A.
            if (widget->MoveFocus(direction) == IWidgetBase::kMoved)
                return IWidgetBase::kMoved;
            passed = true;
            continue;
        }
        if (widget->IsTabStop() && widget->MoveFocus(enter) == IWidgetBase::kMoved)
            return IWidgetBase::kMoved;
    }
    return stepping && passed ? IWidgetBase::kPassedEnd : IWidgetBase::kNotInside;
}

bool Region2D::HasFocus() const
{
    for (IWidget2D* widget : GetWidgets(false)) {
        if (widget->HasFocus())
            return true;
    }
    return false;
}

bool Region2D::HasTabStop() const
{
    for (IWidget2D* widget : GetWidgets(false)) {
        if (widget->IsTabStop())
            return true;
    }
    return false;
}

// ---- data access ----

TableDesign2D& Region2D::GetAddressedTable(SelectionContextState& state)
{
    // A selection of -1 addresses the design table and any other value the runtime table; the
    // float and int access below goes through this choice.
    return state.GetSelection(SelectionSet_Region2D::RuntimeMode()) == -1 ? m_design : m_runtime;
}

bool Region2D::Get(SelectionContextState& state, const BaseID& id, float& value)
{
    return GetAddressedTable(state).Get(state, id, value);
}

bool Region2D::Set(SelectionContextState& state, const BaseID& id, const float& value)
{
    return GetAddressedTable(state).Set(state, id, value);
}

bool Region2D::Get(SelectionContextState& state, const BaseID& id, int& value)
{
    return GetAddressedTable(state).Get(state, id, value);
}

bool Region2D::Set(SelectionContextState& state, const BaseID& id, const int& value)
{
    return GetAddressedTable(state).Set(state, id, value);
}

bool Region2D::Get(SelectionContextState&, const BaseID& id, std::string& value)
{
    // The name belongs to the region and not to a table, so the runtime mode makes no difference
    // here.
    if (id != Datum_Region2D::Name())
        return false;
    value = GetName();
    return true;
}

bool Region2D::Set(SelectionContextState&, const BaseID& id, const std::string& value)
{
    if (id != Datum_Region2D::Name())
        return false;
    SetName(value);
    UpdateListeners(Datum_Region2D::Name()).IsTrue();
    return true;
}

Type::Result Region2D::OnOperation(Workflow::SelectionContext* selection, int direction,
                                   const Workflow::OperationInformation& operation)
{
    // The design table is asked first, and the base class sees only what that table does not
    // handle. The runtime table is not asked.
    if (m_design.OnOperation(selection, direction, operation).IsTrue())
        return Type::True();
    return DataContext::OnOperation(selection, direction, operation);
}

// Empties the tables, grids and IDs but leaves the attributes as they are.
void Region2D::Reset()
{
    m_id = -1;
    m_parentID = -1;
    m_design.Clear();
    m_runtime.Clear();
    m_cellIDs.FreeMemory();
    m_widgets.FreeMemory();
    NoteWidgetGridChange();
    m_current.Clear();
}

void Region2D::CreateSelectionSets(Workflow::SelectionContext* context, const BaseID& regionSet)
{
    if (context == nullptr)
        return;
    const Type::SelectionSet parent(regionSet.GetName(), regionSet.GetSourceFile(), regionSet.GetLine());
    context->CreateSelectionSet(SelectionSet_Region2D::RuntimeMode(), true, parent, -1, true, true).IsTrue();
    TableDesign2D::CreateSelectionSets(context, regionSet);
}

void Region2D::CreateConnectionPoints(Workflow::DataContext* context)
{
    if (context == nullptr)
        return;
    for (const BaseID& id : {Datum_Region2D::Name(), Datum_Region2D::NormalFontSize(), Datum_Region2D::BigFontSize()})
        context->CreateConnectionPoint(id).IsTrue();
    TableDesign2D::CreateConnectionPoints(context);
}

// ---- the stored form ----

bool Region2D::Read(Tools::IFile& file)
{
    int32_t version = 0;
    bool ok = file.ReadInt(version);
    // A newer form may hold fields unknown here, so it is refused before anything else is read.
    if (version > kVersion)
        return false;
    ok = ok && file.ReadInt(m_id) && file.ReadInt(m_parentID) && m_design.Read(file);
    int32_t columns = 0;
    int32_t rows = 0;
    ok = ok && file.ReadInt(columns) && file.ReadInt(rows);
    // The cells are those of the design: layout and parents index both tables alike.
    const Table2D& design = m_design.GetDesign(0);
    // The tests run from left to right and each guards the next: the size must match the design,
    // and the IDs must fit in the bytes left, before memory is taken. The product is made in 64
    // bits, as 65536 by 65536 would overflow 32.
    ok = ok && columns == design.GetNumberOfColumns() && rows == design.GetNumberOfRows() &&
         FitsInStream(file, int64_t(columns) * int64_t(rows), sizeof(int32_t)) && m_cellIDs.Allocate(columns, rows);
    for (int row = 0; ok && row < rows; ++row) {
        for (int column = 0; ok && column < columns; ++column)
            ok = file.ReadInt(m_cellIDs[row][column]);
    }
    // A read region takes widgets as one sized in code does: an empty grid of the table's cells.
    NoteWidgetGridChange();
    // If only the widget grid cannot be allocated, the read may still succeed; SetWidget then
    // returns false for every cell.
    if (ok && m_widgets.Allocate(columns, rows))
        m_widgets.Fill(nullptr);
    else
        m_widgets.FreeMemory();
    // Only the design table was read, so Layout works with it after ResetRuntimeTable.
    return ok && ReadAttributes(file);
}

bool Region2D::Write(Tools::IFile& file)
{
    file.BeginObject("Region2D", nullptr);
    // Read expects the fields in this order. After a failed write ok holds back further values,
    // while the Begin and End calls go on and stay paired.
    bool ok = file.WriteInt(kVersion, "Region2D::VERSION") && file.WriteInt(m_id, "Region ID") &&
              file.WriteInt(m_parentID, "Parent ID") && m_design.Write(file) &&
              file.WriteInt(m_cellIDs.GetWidth(), "Number of columns") &&
              file.WriteInt(m_cellIDs.GetHeight(), "Number of rows");
    file.BeginLoop("Cell IDs", 0, nullptr);
    for (int row = 0; row < m_cellIDs.GetHeight(); ++row) {
        file.BeginLoopItem(row, nullptr);
        file.BeginLoop("Cell IDs", 0, nullptr);
        for (int column = 0; column < m_cellIDs.GetWidth(); ++column) {
            file.BeginLoopItem(column, nullptr);
            ok = ok && file.WriteInt(m_cellIDs[row][column], "Cell ID");
            file.EndLoopItem(0);
        }
        file.EndLoop(0);
        file.EndLoopItem(0);
    }
    file.EndLoop(0);
    ok = ok && WriteAttributes(file);
    file.EndObject(0);
    return ok;
}

}  // namespace Tessarin::Pivra
