#pragma once

#include "Pivra/Table2D.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"

#include <array>
#include <string>
#include <vector>

TESSARIN_DATUM(TableDesign2D, DividerThickness)
TESSARIN_DATUM(TableDesign2D, DividerType)
TESSARIN_DATUM(TableDesign2D, LayoutTable)
TESSARIN_SELECTION_SET(TableDesign2D, DesignMode)
TESSARIN_SELECTION_SET(TableDesign2D, Divider)
TESSARIN_SELECTION_SET(TableDesign2D, DividerType)

namespace Tessarin::Pivra {

// The design of one region's grid: three tables of one shape (at the small reference size, at the large one,
// and at the large one with big fonts) with the kinds of the dividers between columns and between rows and the
// divider thickness, which all three share. Dividers are numbered from 1, the column dividers first.
class TableDesign2D : public Workflow::DataContext,
                      public Workflow::IDataAccess<float>,
                      public Workflow::IDataAccess<int>,
                      public Workflow::IDataAccess<Table2D*> {
public:
    static constexpr int32_t kVersion = 256;
    static constexpr int kNumberOfDesigns = 3;
    enum DividerKind { kFixedDivider = 0, kMovableDivider = 1 };
    static const char* GetDividerTypeText(int type);

    TableDesign2D();
    TableDesign2D(const TableDesign2D& other);
    TableDesign2D& operator=(const TableDesign2D& other);
    ~TableDesign2D() override;

    bool operator==(const TableDesign2D& other) const;
    bool operator!=(const TableDesign2D& other) const { return !(*this == other); }

    void Clear();
    virtual bool IsChanged() const;
    void SetChanged(bool changed) { m_changed = changed; }

    void SetSize(int columns, int rows, const Tools::Box2D<float> rectangles[3]);
    int GetNumberOfColumns() const { return static_cast<int>(m_columnTypes.size()) + 1; }
    int GetNumberOfRows() const { return static_cast<int>(m_rowTypes.size()) + 1; }
    int GetNumberOfDesigns() const { return kNumberOfDesigns; }
    Table2D& GetDesign(int index) { return m_designs[static_cast<size_t>(index)]; }
    const Table2D& GetDesign(int index) const { return m_designs[static_cast<size_t>(index)]; }

    float GetDividerThickness() const { return m_thickness; }
    TableDesign2D& SetDividerThickness(float thickness);

    int GetColumnDividerType(int index) const;
    int GetRowDividerType(int index) const;
    void SetColumnDividerType(int index, int type);
    void SetRowDividerType(int index, int type);
    bool IsColumnDivider(int number) const;
    bool IsRowDivider(int number) const;
    int GetDividerIndex(int number) const;
    int GetColumnDividerNumber(int index) const;
    int GetRowDividerNumber(int index) const;
    int GetDividerType(int number) const;
    void SetDividerType(int number, int type);

    void Interpolate(const Tools::Box2D<float>& area, const Tools::Box2D<float> references[3], float fontScale,
                     Table2D& output) const;

    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, float& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const float& value) override;
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, int& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const int& value) override;
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, Table2D*& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, Table2D* const& value) override;

    static void CreateSelectionSets(Workflow::SelectionContext* context, const Type::BaseID& dependency);
    static void CreateConnectionPoints(Workflow::DataContext* context);

    // Goes to the design that was selected in design mode when the operation was recorded.
    Type::Result OnOperation(Workflow::SelectionContext* selection, int direction,
                             const Workflow::OperationInformation& operation) override;

    // The "TableDesign2D" record. A record whose designs differ in shape, or whose divider counts are not one
    // less than the columns and rows, is refused.
    virtual bool Read(Tools::IFile& file);
    virtual bool Write(Tools::IFile& file);

private:
    // The design selected in design mode, or null.
    Table2D* GetSelectedDesign(Workflow::SelectionContextState& state);
    void AdoptDesigns();

    std::array<Table2D, kNumberOfDesigns> m_designs;
    std::vector<int> m_columnTypes;
    std::vector<int> m_rowTypes;
    float m_thickness = 0;
    bool m_changed = false;
};

}  // namespace Tessarin::Pivra
