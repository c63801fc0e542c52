#pragma once

#include "Pivra/Attributes.h"
#include "Pivra/IWidget2D.h"
#include "Pivra/Table2D.h"
#include "Pivra/TableDesign2D.h"
#include "Tools/Array2D.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

TESSARIN_DATUM(Region2D, Name)
TESSARIN_SELECTION_SET(Region2D, RuntimeMode)

namespace Tessarin::Pivra {

// One rectangular area of a layout configuration, divided into a table of cells. Each cell has an id and holds
// at most one widget, which the region does not own. The table is kept three times: the design as built or
// stored, a runtime copy that divider dragging changes, and the current table of the last layout pass in window
// coordinates. Regions nest: a region whose parent id is a cell's id is laid out inside that cell.
class Region2D : public Workflow::DataContext,
                 public Workflow::IDataAccess<float>,
                 public Workflow::IDataAccess<int>,
                 public Workflow::IDataAccess<std::string>,
                 public Attributes {
public:
    static constexpr int32_t kVersion = 256;
    // The smallest stored region: version and two ids, a table design of no designs (version, count, two
    // divider counts, thickness), two cell counts and empty attributes (version, count).
    static constexpr uint64_t kMinimumStoredSize = 12 + 20 + 8 + 8;

    explicit Region2D(const Attributes& attributes = Attributes());
    Region2D(const Region2D& other);
    Region2D& operator=(const Region2D& other);
    ~Region2D() override;

    bool operator==(const Region2D& other) const;
    bool operator!=(const Region2D& other) const { return !(*this == other); }

    Attributes& GetAttributes() { return *this; }
    const Attributes& GetAttributes() const { return *this; }

    void SetID(int32_t id) { m_id = id; }
    int32_t GetID() const { return m_id; }
    void SetParentID(int32_t id) { m_parentID = id; }
    int32_t GetParentID() const { return m_parentID; }
    // -1 outside the table.
    int32_t GetCellID(int column, int row) const;
    void AssignIDs(int32_t& counter);

    void SetTableSize(int columns, int rows, const Tools::Box2D<float> rectangles[3], int32_t& counter);
    TableDesign2D& GetTableDesign() { return m_design; }
    const TableDesign2D& GetTableDesign() const { return m_design; }
    TableDesign2D& GetRuntimeTableDesign() { return m_runtime; }
    Table2D& GetTable() { return m_current; }
    const Table2D& GetTable() const { return m_current; }
    int GetNumberOfColumns() const { return m_design.GetNumberOfColumns(); }
    int GetNumberOfRows() const { return m_design.GetNumberOfRows(); }
    void ResetRuntimeTable();
    Tools::Box2D<float> GetCellRectangle(int column, int row) const;
    // The widget rectangle of a cell rectangle: each value plus 0.5, truncated toward zero, held in the int32
    // range; a value that is not finite becomes 0.
    static Tools::Box2D<int> ToPixels(const Tools::Box2D<float>& rectangle);
    void GetCellDesignRectangles(int column, int row, Tools::Box2D<float> rectangles[3]) const;

    // Lays out the region, the regions nested in its cells (from the configuration's list) and its widgets. The
    // second form is one pass over a configuration: no region is visited twice in it, whatever its parent ids.
    void Layout(const Tools::Box2D<float>& area, const Tools::Box2D<float> designAreas[3], float fontScale,
                const std::vector<Region2D*>& regions);
    void Layout(const Tools::Box2D<float>& area, const Tools::Box2D<float> designAreas[3], float fontScale,
                const std::vector<Region2D*>& regions, std::vector<const Region2D*>& visited);

    bool SetWidget(int column, int row, IWidget2D* widget);
    bool ClearWidget(int column, int row);
    IWidget2D* GetWidget(int column, int row) const;
    void SetFontScale(float scale);
    void CollectWidgets(std::set<IWidget2D*>& widgets) const;
    void HideWidgetsNotIn(const std::set<IWidget2D*>& widgets);
    void ShowWidgets();
    // Appends the widgets of the cells in row-major order, without the empty cells.
    void AppendWidgets(std::vector<IWidget2D*>& widgets) const;
    bool HoldsWidget(const IWidget2D* widget) const;
    // Grows with every change of any region's widget grid (a widget set or cleared, a grid made, copied, freed
    // or destroyed), so that a list of widgets made from grids can tell that it is out of date.
    static uint64_t GetWidgetGridStamp() { return s_widgetGridStamp.load(std::memory_order_relaxed); }

    int32_t MoveFocus(int32_t direction);
    bool HasFocus() const;
    bool HasTabStop() const;

    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, float& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const float& value) override;
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, int& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const int& value) override;
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;

    Type::Result OnOperation(Workflow::SelectionContext* selection, int direction,
                             const Workflow::OperationInformation& operation) override;
    virtual bool IsChanged() const { return m_design.IsChanged(); }
    void Reset();

    static void CreateSelectionSets(Workflow::SelectionContext* context, const Type::BaseID& regionSet);
    static void CreateConnectionPoints(Workflow::DataContext* context);

    // The "Region2D" record. A cell-id table whose size is not the design's is refused.
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;

private:
    void AdoptTables();
    // The widgets of the cells, in row-major order or its reverse, without the empty cells.
    std::vector<IWidget2D*> GetWidgets(bool reverse) const;
    // The same walk in row-major order without making a list, for the passes over every widget of a screen.
    template <typename Visit>
    void ForEachWidget(const Visit& visit) const
    {
        // The grid is one row-major block: walked straight, without its table of rows.
        IWidget2D* const* cells = m_widgets.GetData();
        if (cells == nullptr)
            return;
        const size_t count = static_cast<size_t>(m_widgets.GetWidth()) * static_cast<size_t>(m_widgets.GetHeight());
        for (size_t i = 0; i < count; ++i) {
            if (IWidget2D* widget = cells[i])
                visit(widget);
        }
    }
    TableDesign2D& GetAddressedTable(Workflow::SelectionContextState& state);

    int32_t m_id = -1;
    int32_t m_parentID = -1;
    TableDesign2D m_design;
    Tools::Array2D<int32_t> m_cellIDs;
    TableDesign2D m_runtime;
    Table2D m_current;
    Tools::Array2D<IWidget2D*> m_widgets;

    static void NoteWidgetGridChange() { s_widgetGridStamp.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<uint64_t> s_widgetGridStamp{1};
};

}  // namespace Tessarin::Pivra
