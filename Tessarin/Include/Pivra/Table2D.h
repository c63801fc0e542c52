#pragma once

#include "Tools/Box2D.h"
#include "Tools/Vector2D.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"

#include <vector>

namespace Tessarin::Tools {
class IFile;
}
namespace Tessarin::Workflow {
class SelectionContext;
}

TESSARIN_DATUM(Table2D, TableOriginLeft)
TESSARIN_DATUM(Table2D, TableOriginTop)
TESSARIN_DATUM(Table2D, ColumnWidth)
TESSARIN_DATUM(Table2D, RowHeight)
TESSARIN_SELECTION_SET(Table2D, Column)
TESSARIN_SELECTION_SET(Table2D, Row)
TESSARIN_CLASS_ID(Table2D)

namespace Tessarin::Pivra {

// The grid of one layout region: an origin, signed column widths and signed row heights in layout units. A
// positive size is fixed, a negative one stretches with its magnitude as the current size; every size that
// leaves the table is a magnitude. Its values are data items, with the column and row picked by two selection
// sets, and it records one undoable edit, "Set Design Position".
class Table2D : public Workflow::DataContext, public Workflow::IDataAccess<float> {
public:
    static constexpr int32_t kVersion = 256;
    static constexpr int32_t kSetDesignPosition = 1;

    // The values of a table without its context part.
    struct Grid {
        Tools::Vector2D<float> origin;
        std::vector<float> widths;
        std::vector<float> heights;
        bool operator==(const Grid& other) const;
    };

    Table2D();
    Table2D(const Table2D& other);
    Table2D& operator=(const Table2D& other);
    ~Table2D() override;

    bool operator==(const Table2D& other) const { return m_grid == other.m_grid; }
    bool operator!=(const Table2D& other) const { return !(*this == other); }

    void Clear();
    virtual bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    void SetSize(int columns, int rows, const Tools::Box2D<float>& rectangle);
    int GetNumberOfColumns() const { return static_cast<int>(m_grid.widths.size()); }
    int GetNumberOfRows() const { return static_cast<int>(m_grid.heights.size()); }
    const Tools::Vector2D<float>& GetOrigin() const { return m_grid.origin; }
    const Grid& GetGrid() const { return m_grid; }
    void SetGrid(const Grid& grid) { m_grid = grid; }

    float GetColumnWidth(int index) const;
    float GetRowHeight(int index) const;
    bool IsColumnFixed(int index) const;
    bool IsRowFixed(int index) const;
    void SetColumnWidth(int index, float width);
    void SetRowHeight(int index, float height);
    float GetColumnEdge(int index) const;
    float GetRowEdge(int index) const;
    void MoveColumnDivider(int index, float position);
    void MoveRowDivider(int index, float position);
    Tools::Box2D<float> GetCellRectangle(int column, int row, float dividerThickness) const;
    Tools::Box2D<float> GetTableRectangle() const;

    // One value of three designs blended for the current extent x and font scale t; r0 and r1 are the
    // reference extents of the first two designs.
    static float BlendDesignValue(float a0, float a1, float a2, float r0, float r1, float x, float t);
    static void Interpolate(const Tools::Box2D<float>& area, const Tools::Box2D<float> references[3],
                            const Table2D* designs[3], float fontScale, Table2D& output);

    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, float& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const float& value) override;

    static void CreateSelectionSets(Workflow::SelectionContext* context, const Type::BaseID& dependency);
    static void CreateConnectionPoints(Workflow::DataContext* context);

    // Moves and resizes the whole table to the rectangle as one undoable action.
    void SetDesignPosition(Workflow::SelectionContext* selection, const Tools::Box2D<float>& rectangle);
    Type::Result OnOperation(Workflow::SelectionContext* selection, int direction,
                             const Workflow::OperationInformation& operation) override;

    // The "Table2D" record.
    virtual bool Read(Tools::IFile& file);
    virtual bool Write(Tools::IFile& file);

private:
    void ApplyRectangle(const Tools::Box2D<float>& rectangle);
    bool WriteState(Tools::IFile& file);
    bool ReadState(Tools::IFile& file);

    Grid m_grid;
    bool m_changed = false;
};

}  // namespace Tessarin::Pivra
