#pragma once

#include "Pivra/Attributes.h"
#include "Pivra/Region2D.h"
#include "Tools/Box2D.h"
#include "Tools/Vector2D.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"
#include "Workflow/IDataSelectionAccess.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

TESSARIN_DATUM(Configuration2D, Name)
TESSARIN_DATUM(Configuration2D, Region)
TESSARIN_DATUM(Configuration2D, DesignWidth)
TESSARIN_DATUM(Configuration2D, DesignHeight)
TESSARIN_SELECTION_SET(Configuration2D, Region)

namespace Tessarin::Pivra {

// One arrangement of a screen: a named, numbered list of regions (owned) and the screen sizes of design 0 and of
// designs 1 and 2. Region ids and cell ids come from one counter that starts at 1 and is never reset, so a
// parent id (a cell id) can be compared with every id of the configuration; parent id 0 is top level. As a data
// context it answers for its name and the selected design's size and hands everything else to the one selected
// region.
class Configuration2D : public Workflow::DataContext,
                        public Workflow::IDataAccess<Region2D*>,
                        public Workflow::IDataAccess<float>,
                        public Workflow::IDataAccess<int>,
                        public Workflow::IDataAccess<std::string>,
                        public Workflow::IDataSelectionAccess<std::string>,
                        public Attributes {
public:
    static constexpr int32_t kVersion = 256;
    static constexpr int32_t kNumberOfReferenceSizes = 2;
    // The smallest stored configuration: version, id, the two reference sizes with their count, no regions and
    // empty attributes.
    static constexpr uint64_t kMinimumStoredSize = 12 + 16 + 4 + 8;

    explicit Configuration2D(const Attributes& attributes = Attributes());
    Configuration2D(const Configuration2D& other);
    Configuration2D& operator=(const Configuration2D& other);
    ~Configuration2D() override;

    void SetID(int32_t id);
    int32_t GetID() const { return m_id; }
    int32_t GetIDCounter() const { return m_counter; }
    void SetReferenceSizes(const Tools::Vector2D<float>& small, const Tools::Vector2D<float>& large);
    void GetReferenceSizes(Tools::Vector2D<float>& small, Tools::Vector2D<float>& large) const;
    // Index 0 is the small size, 1 and 2 the large one.
    bool GetReferenceSize(int index, Tools::Vector2D<float>& size) const;
    bool SetReferenceSize(int index, const Tools::Vector2D<float>& size);

    int32_t AddRegion(int columns, int rows, const Tools::Box2D<float> rectangles[3], const Attributes& attributes);
    // Rectangles at (5, 5): the size in designs 0 and 1, three times the size in design 2.
    int32_t AddRegion(int columns, int rows, const Tools::Vector2D<float>& size, const Attributes& attributes);
    int32_t AddRegion(const Region2D& region);
    void RemoveRegion(int32_t id);
    void RemoveAllRegions();
    int GetNumberOfRegions() const { return static_cast<int>(m_regions.size()); }
    // Null outside the list.
    Region2D* GetRegionAt(int index);
    const Region2D* GetRegionAt(int index) const;
    Region2D* FindRegion(int32_t id);
    const Region2D* FindRegion(int32_t id) const;
    Region2D* FindRegionByName(const std::string& name);
    const Region2D* FindRegionByName(const std::string& name) const;

    static bool HasTabOrder(const Region2D& region);
    int32_t GetNextFreeTabOrder() const;
    void SetTabOrder(int32_t regionID, int32_t order);
    // The region that takes the focus after (or before) the one whose tab order is position; a negative
    // position asks for the first (or last) region with a tab stop.
    Region2D* GetNextTabRegion(int32_t position, bool forward);
    // The region that takes the focus after (or before) the given one, by its place in the tab order.
    Region2D* GetNextTabRegion(const Region2D& region, bool forward);

    void ComputeRegionParents();
    void Finalize();
    void Layout(const Tools::Box2D<float>& area, float fontScale);

    void CollectWidgets(std::set<IWidget2D*>& widgets) const;
    void HideWidgetsNotIn(const std::set<IWidget2D*>& widgets);
    void ShowWidgets();
    void SetFontScale(float scale);

    virtual bool IsChanged() const;
    void SetChanged(bool changed) { m_changed = changed; }

    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, Region2D*& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, Region2D* const& value) override;
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, float& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const float& value) override;
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, int& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const int& value) override;
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;
    bool GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                           std::vector<std::pair<int, std::string>>& items) override;

    // Goes to the region that was selected alone when the operation was recorded.
    Type::Result OnOperation(Workflow::SelectionContext* selection, int direction,
                             const Workflow::OperationInformation& operation) override;

    static void CreateSelectionSets(Workflow::SelectionContext* context, const Type::BaseID& configurationSet);
    static void CreateConnectionPoints(Workflow::DataContext* context);

    // The "Configuration2D" record; the regions read are numbered afresh.
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;

private:
    // The widgets of every region, in list order and each region's in row-major order, as the passes over the
    // configuration's widgets meet them: a screen's configurations are walked in every switch between them, and
    // their regions are large. Made anew after any change of a widget grid or of the list of regions; a copy of
    // the configuration starts without one.
    struct WidgetList {
        WidgetList() = default;
        WidgetList(const WidgetList&) {}
        WidgetList& operator=(const WidgetList&)
        {
            stamp = 0;
            return *this;
        }
        uint64_t stamp = 0;
        std::vector<IWidget2D*> widgets;
    };
    const std::vector<IWidget2D*>& GetWidgetList() const;
    // Visits the listed widgets. When a visit changes a widget grid, the rest of the list is visited only where a
    // region still holds the widget.
    template <typename Visit>
    void VisitListedWidgets(const Visit& visit) const;

    Region2D& Adopt(std::unique_ptr<Region2D> region);
    Region2D* GetSelectedRegion(Workflow::SelectionContextState& state);
    // The reference size of the design selected in design mode, or null.
    Tools::Vector2D<float>* GetSelectedDesignSize(Workflow::SelectionContextState& state);

    int32_t m_counter = 1;
    bool m_changed = false;
    int32_t m_id = -1;
    std::vector<std::unique_ptr<Region2D>> m_regions;
    mutable WidgetList m_widgetList;
    Tools::Vector2D<float> m_referenceSizes[kNumberOfReferenceSizes] = {Tools::Vector2D<float>(500, 300),
                                                                       Tools::Vector2D<float>(800, 600)};
};

}  // namespace Tessarin::Pivra
