/*
 * Holds three Table2D designs together with the divider types and the thickness they share, and
 * blends the designs into one output table for a given area. The DesignMode selection picks the
 * design that datum access works on, and sizes and origins are passed on to that design with the
 * same selection state. SetSize gives each design the same number of columns and rows, and Read
 * refuses a stream that would leave them different. Dividers are one fewer than the cells of an
 * axis and share one run of numbers, columns first and then rows.
 */
#include "Pivra/TableDesign2D.h"

#include "Pivra/LayoutForms.h"
#include "Tools/IFile.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContext.h"

#include <cmath>

namespace Tessarin::Pivra {

using Type::BaseID;
using Workflow::OperationInformation;
using Workflow::SelectionContext;
using Workflow::SelectionContextState;

namespace {

const char* const kDividerTypeTexts[] = {"User cannot move divider during runtime",
                                         "User can move divider during runtime"};

// An index outside the list reads as 0, and SetTypeAt ignores it, so callers can pass an index on
// without a range check of their own.
int TypeAt(const std::vector<int>& types, int index)
{
    return index >= 0 && index < static_cast<int>(types.size()) ? types[static_cast<size_t>(index)] : 0;
}

void SetTypeAt(std::vector<int>& types, int index, int type)
{
    if (index >= 0 && index < static_cast<int>(types.size()))
        types[static_cast<size_t>(index)] = type;
}

bool ReadTypes(Tools::IFile& file, std::vector<int>& types)
{
    for (int& type : types) {
        int32_t value = 0;
        if (!file.ReadInt(value))
            return false;
        type = value;
    }
    return true;
}

bool WriteTypes(Tools::IFile& file, const std::vector<int>& types, const char* label, int32_t enumId)
{
    file.BeginSection(label, nullptr);
    bool ok = true;
    for (size_t i = 0; ok && i < types.size(); ++i)
        ok = file.WriteInt(types[i], "TableDesign2D::TYPE", nullptr, enumId);
    file.EndSection(0);
    return ok;
}

// The divider count that a number of columns or rows asks for; a table without cells has no dividers.
size_t DividersFor(int cells)
{
    // Without the test, a count of 0 would turn -1 into a huge size_t.
    return cells > 1 ? static_cast<size_t>(cells - 1) : 0;
}

}  // namespace

const char* TableDesign2D::GetDividerTypeText(int type)
{
    return type == kMovableDivider ? kDividerTypeTexts[1] : kDividerTypeTexts[0];
}

TableDesign2D::TableDesign2D()
{
    AdoptDesigns();
}

TableDesign2D::TableDesign2D(const TableDesign2D& other) : DataContext(other)
{
    // The designs of the new object must have this table as their container, not the other one.
    // The assignment then copies grids, types, thickness and changed flag.
    AdoptDesigns();
    *this = other;
}

TableDesign2D& TableDesign2D::operator=(const TableDesign2D& other)
{
    if (this == &other)
        return *this;
    DataContext::operator=(other);
    for (int i = 0; i < kNumberOfDesigns; ++i)
        GetDesign(i) = other.GetDesign(i);
    m_columnTypes = other.m_columnTypes;
    m_rowTypes = other.m_rowTypes;
    m_thickness = other.m_thickness;
    m_changed = other.m_changed;
    return *this;
}

TableDesign2D::~TableDesign2D() = default;

void TableDesign2D::AdoptDesigns()
{
    for (Table2D& design : m_designs)
        design.SetContainer(this);
}

bool TableDesign2D::operator==(const TableDesign2D& other) const
{
    for (int i = 0; i < kNumberOfDesigns; ++i) {
        if (GetDesign(i) != other.GetDesign(i))
            return false;
    }
    return m_thickness == other.m_thickness && m_columnTypes == other.m_columnTypes && m_rowTypes == other.m_rowTypes;
}

void TableDesign2D::Clear()
{
    m_thickness = 0;
    for (Table2D& design : m_designs)
        design.Clear();
    m_columnTypes.clear();
    m_rowTypes.clear();
}

bool TableDesign2D::IsChanged() const
{
    // Set passes sizes and origins on to a design, which raises only its own flag, so looking at
    // m_changed alone would miss those edits.
    if (m_changed)
        return true;
    for (const Table2D& design : m_designs) {
        if (design.IsChanged())
            return true;
    }
    return false;
}

void TableDesign2D::SetSize(int columns, int rows, const Tools::Box2D<float> rectangles[3])
{
    columns = std::max(1, columns);
    rows = std::max(1, rows);
    // resize keeps the types of the dividers that remain: going from 3 to 5 columns turns 2 types
    // into 4, the first two unchanged and the new ones fixed. The sizes in the designs, by
    // contrast, are all laid out anew.
    m_columnTypes.resize(DividersFor(columns), kFixedDivider);
    m_rowTypes.resize(DividersFor(rows), kFixedDivider);
    for (int i = 0; i < kNumberOfDesigns; ++i)
        GetDesign(i).SetSize(columns, rows, rectangles[i]);
}

TableDesign2D& TableDesign2D::SetDividerThickness(float thickness)
{
    m_thickness = thickness;
    return *this;
}

int TableDesign2D::GetColumnDividerType(int index) const
{
    return TypeAt(m_columnTypes, index);
}

int TableDesign2D::GetRowDividerType(int index) const
{
    return TypeAt(m_rowTypes, index);
}

void TableDesign2D::SetColumnDividerType(int index, int type)
{
    SetTypeAt(m_columnTypes, index, type);
}

void TableDesign2D::SetRowDividerType(int index, int type)
{
    SetTypeAt(m_rowTypes, index, type);
}

// Numbers start at 1 and run through the column dividers, then the row dividers. With 4 columns
// and 3 rows, 1 to 3 are column dividers and 4 and 5 are row dividers, so 5 is row divider index
// 1. The number of a row divider therefore shifts when the number of columns changes.
bool TableDesign2D::IsColumnDivider(int number) const
{
    return number >= 1 && number <= static_cast<int>(m_columnTypes.size());
}

bool TableDesign2D::IsRowDivider(int number) const
{
    const int columns = static_cast<int>(m_columnTypes.size());
    return number > columns && number <= columns + static_cast<int>(m_rowTypes.size());
}

int TableDesign2D::GetDividerIndex(int number) const
{
    if (IsColumnDivider(number))
        return number - 1;
    if (IsRowDivider(number))
        return number - 1 - static_cast<int>(m_columnTypes.size());
    return -1;
}

int TableDesign2D::GetColumnDividerNumber(int index) const
{
    return index >= 0 && index < static_cast<int>(m_columnTypes.size()) ? index + 1 : -1;
}

int TableDesign2D::GetRowDividerNumber(int index) const
{
    return index >= 0 && index < static_cast<int>(m_rowTypes.size())
               ? index + 1 + static_cast<int>(m_columnTypes.size())
               : -1;
}

int TableDesign2D::GetDividerType(int number) const
{
    if (IsColumnDivider(number))
        return GetColumnDividerType(GetDividerIndex(number));
    if (IsRowDivider(number))
        return GetRowDividerType(GetDividerIndex(number));
    // A number that belongs to no divider gets the fixed type, so reading the DividerType datum
    // succeeds even when no divider is selected.
    return kFixedDivider;
}

void TableDesign2D::SetDividerType(int number, int type)
{
    if (IsColumnDivider(number))
        SetColumnDividerType(GetDividerIndex(number), type);
    else if (IsRowDivider(number))
        SetRowDividerType(GetDividerIndex(number), type);
}

void TableDesign2D::Interpolate(const Tools::Box2D<float>& area, const Tools::Box2D<float> references[3],
                                float fontScale, Table2D& output) const
{
    // The order matters: each design is paired with the reference rectangle of the same index, and
    // design 2 is the one weighted by fontScale. Divider types and thickness take no part in the
    // blend.
    const Table2D* designs[kNumberOfDesigns] = {&GetDesign(0), &GetDesign(1), &GetDesign(2)};
    Table2D::Interpolate(area, references, designs, fontScale, output);
}

// ---- data access ----

Table2D* TableDesign2D::GetSelectedDesign(SelectionContextState& state)
{
    int index = -1;
    if (!state.GetSelection(SelectionSet_TableDesign2D::DesignMode(), &index).IsTrue())
        return nullptr;
    return index >= 0 && index < kNumberOfDesigns ? &GetDesign(index) : nullptr;
}

bool TableDesign2D::Get(SelectionContextState& state, const BaseID& id, float& value)
{
    if (id == Datum_TableDesign2D::DividerThickness()) {
        value = m_thickness;
        return true;
    }
    // The same state goes on to the design, which looks up its column or row in it: DesignMode
    // says which table, and the Column or Row set says which size in that table.
    Table2D* design = GetSelectedDesign(state);
    return design != nullptr && design->Get(state, id, value);
}

bool TableDesign2D::Set(SelectionContextState& state, const BaseID& id, const float& value)
{
    if (id == Datum_TableDesign2D::DividerThickness()) {
        if (!std::isfinite(value))
            return false;
        if (!(m_thickness == value)) {
            m_thickness = value;
            m_changed = true;
        }
        return true;
    }
    Table2D* design = GetSelectedDesign(state);
    return design != nullptr && design->Set(state, id, value);
}

bool TableDesign2D::Get(SelectionContextState& state, const BaseID& id, int& value)
{
    if (id != Datum_TableDesign2D::DividerType())
        return false;
    value = GetDividerType(state.GetSelection(SelectionSet_TableDesign2D::Divider()));
    return true;
}

bool TableDesign2D::Set(SelectionContextState& state, const BaseID& id, const int& value)
{
    if (id != Datum_TableDesign2D::DividerType())
        return false;
    SetDividerType(state.GetSelection(SelectionSet_TableDesign2D::Divider()), value);
    m_changed = true;
    return true;
}

bool TableDesign2D::Get(SelectionContextState& state, const BaseID&, Table2D*& value)
{
    // value is set to the live design inside this object, not to a copy, so changes made through
    // it are changes to this table, and the pointer must not outlive it. OnOperation relies on
    // that. The id is not looked at; the type of value alone selects this overload.
    Table2D* design = GetSelectedDesign(state);
    if (design == nullptr)
        return false;
    value = design;
    return true;
}

bool TableDesign2D::Set(SelectionContextState& state, const BaseID&, Table2D* const& value)
{
    if (value == nullptr)
        return false;
    Table2D* design = GetSelectedDesign(state);
    if (design == nullptr)
        return false;
    // An equal table ends here without raising the flag or telling listeners. Otherwise the
    // contents are copied into the design, and the object that value points at stays with the
    // caller.
    if (*design == *value)
        return true;
    *design = *value;
    m_changed = true;
    UpdateListeners(Datum_TableDesign2D::LayoutTable()).IsTrue();
    return true;
}

void TableDesign2D::CreateSelectionSets(SelectionContext* context, const BaseID& dependency)
{
    if (context == nullptr)
        return;
    const Type::SelectionSet parent(dependency.GetName(), dependency.GetSourceFile(), dependency.GetLine());
    context->CreateSelectionSet(SelectionSet_TableDesign2D::DesignMode(), true, Type::SelectionSet(), 0, true, true)
        .IsTrue();
    context->CreateSelectionSet(SelectionSet_TableDesign2D::Divider(), false, parent, -1, true, true).IsTrue();
    context->CreateSelectionSet(SelectionSet_TableDesign2D::DividerType(), true, parent, -1, true, true).IsTrue();
    // The Column and Row sets go into the same context because the designs' Get and Set are called
    // with this table's selection state.
    Table2D::CreateSelectionSets(context, dependency);
}

void TableDesign2D::CreateConnectionPoints(Workflow::DataContext* context)
{
    if (context == nullptr)
        return;
    for (const BaseID& id : {Datum_TableDesign2D::DividerType(), Datum_TableDesign2D::DividerThickness(),
                             Datum_TableDesign2D::LayoutTable()})
        context->CreateConnectionPoint(id).IsTrue();
    Table2D::CreateConnectionPoints(context);
}

Type::Result TableDesign2D::OnOperation(SelectionContext* selection, int direction,
                                        const OperationInformation& operation)
{
    OperationInformation record = operation;
    Table2D* design = nullptr;
    // The design comes from the snapshot stored with the operation, not from the present
    // selection, so an undo reaches the design that was selected when the operation was recorded,
    // even if another one has been selected since.
    if (Get(record.GetSide(direction).snapshot, Datum_TableDesign2D::LayoutTable(),
                                             design) &&
        design->OnOperation(selection, direction, operation).IsTrue())
        return Type::True();
    return DataContext::OnOperation(selection, direction, operation);
}

// ---- the stored form ----

bool TableDesign2D::Read(Tools::IFile& file)
{
    int32_t version = 0;
    bool ok = file.ReadInt(version);
    if (version > kVersion)
        return false;
    int32_t designs = 0;
    ok = ok && file.ReadInt(designs);
    if (designs < 0 || designs > kNumberOfDesigns)
        return false;
    // A refused record leaves the designs as they were.
    Table2D::Grid kept[kNumberOfDesigns];
    for (int i = 0; i < kNumberOfDesigns; ++i)
        kept[i] = GetDesign(i).GetGrid();
    for (int i = 0; ok && i < designs; ++i)
        ok = GetDesign(i).Read(file);
    // A stream with two designs has none for big fonts. With design 1's grid in its place, a2
    // equals a1 in the blend and the font scale drops out of the result.
    if (ok && designs == 2)
        GetDesign(2).SetGrid(GetDesign(1).GetGrid());
    int32_t columnDividers = 0;
    int32_t rowDividers = 0;
    ok = ok && file.ReadInt(columnDividers) && file.ReadInt(rowDividers);
    ok = ok && FitsInStream(file, columnDividers, sizeof(int32_t)) &&
         FitsInStream(file, rowDividers, sizeof(int32_t)) &&
         FitsInStream(file, int64_t(columnDividers) + int64_t(rowDividers), sizeof(int32_t));
    // After a failure the counts may be unchecked, a negative one included, so the lists are then
    // made empty.
    std::vector<int> columnTypes(ok ? static_cast<size_t>(columnDividers) : 0);
    std::vector<int> rowTypes(ok ? static_cast<size_t>(rowDividers) : 0);
    float thickness = 0;
    ok = ok && ReadTypes(file, columnTypes) && ReadTypes(file, rowTypes) && ReadFiniteFloat(file, thickness);
    // Interpolation and the cell rectangles index every design by design 0's shape.
    const Table2D& first = GetDesign(0);
    for (int i = 1; ok && i < kNumberOfDesigns; ++i) {
        ok = GetDesign(i).GetNumberOfColumns() == first.GetNumberOfColumns() &&
             GetDesign(i).GetNumberOfRows() == first.GetNumberOfRows();
    }
    // A table of 4 columns and 3 rows needs exactly 3 and 2 types; with other lengths the divider
    // numbers would no longer match the cells.
    ok = ok && columnTypes.size() == DividersFor(first.GetNumberOfColumns()) &&
         rowTypes.size() == DividersFor(first.GetNumberOfRows());
    // The designs were read in place, while types and thickness waited in local variables, so only
    // the grids have to be put back.
    if (!ok) {
        for (int i = 0; i < kNumberOfDesigns; ++i)
            GetDesign(i).SetGrid(kept[i]);
        return false;
    }
    m_columnTypes = std::move(columnTypes);
    m_rowTypes = std::move(rowTypes);
    m_thickness = thickness;
    return true;
}

bool TableDesign2D::Write(Tools::IFile& file)
{
    file.BeginObject("TableDesign2D", nullptr);
    // Read expects this order: version, number of designs, the designs, both divider counts,
    // column types, row types, thickness.
    bool ok = file.WriteInt(kVersion, "TableDesign2D::VERSION") &&
              file.WriteInt(kNumberOfDesigns, "Number of Designs");
    file.BeginSection("Designs", nullptr);
    for (Table2D& design : m_designs)
        ok = ok && design.Write(file);
    file.EndSection(0);
    ok = ok && file.WriteInt(static_cast<int32_t>(m_columnTypes.size()), "Number of column dividers") &&
         file.WriteInt(static_cast<int32_t>(m_rowTypes.size()), "Number of row dividers");
    // DeclareEnum supplies the id that WriteTypes passes along with each value, so it has to come
    // before the two lists.
    int32_t enumId = 0;
    file.DeclareEnum("TableDesign2D::TYPE", &enumId);
    for (int type : {kFixedDivider, kMovableDivider})
        file.DescribeEnumValue(enumId, type, GetDividerTypeText(type));
    ok = ok && WriteTypes(file, m_columnTypes, "Column divider types", enumId) &&
         WriteTypes(file, m_rowTypes, "Row divider types", enumId);
    ok = ok && file.WriteFloat(m_thickness, "Divider thickness");
    file.EndObject(0);
    m_changed = false;
    return ok;
}

}  // namespace Tessarin::Pivra
