#pragma once

#include "Pivra/Attributes.h"
#include "Pivra/Configuration2D.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"
#include "Workflow/IDataSelectionAccess.h"
#include "Tools/Box2D.h"
#include "Tools/Vector2D.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

TESSARIN_DATUM(Specification2D, Name)
TESSARIN_DATUM(Specification2D, Configuration)
TESSARIN_SELECTION_SET(Specification2D, Configuration)

namespace Tessarin::Workflow {
class SelectionContext;
}

namespace Tessarin::Pivra {

// The whole layout of one screen: an ordered list of alternative arrangements (owned), numbered from 1 by a
// counter that never goes back. As a data context it hands out the configuration whose id is selected in
// SelectionSet_Specification2D::Configuration and routes every other request to that configuration.
class Specification2D : public Workflow::DataContext,
                        public Workflow::IDataAccess<Configuration2D*>,
                        public Workflow::IDataAccess<Region2D*>,
                        public Workflow::IDataAccess<std::string>,
                        public Workflow::IDataSelectionAccess<std::string>,
                        public Attributes {
public:
    static constexpr int32_t kVersion = 256;
    // How far from a divider, in pixels, the pointer still grabs it.
    static constexpr float kDividerTolerance = 4.0f;

    // What the divider hit test found, and what a drag moves.
    struct DividerHit {
        static constexpr int32_t kColumnDivider = 0x20;
        static constexpr int32_t kRowDivider = 0x40;

        bool valid = false;
        // The pointer at the hit, in window pixels.
        Tools::Vector2D<float> grabPoint = Tools::Vector2D<float>(0, 0);
        int32_t regionID = -1;
        int32_t kind = 0;
        // The divider to the right of that column, below that row.
        int32_t columnDivider = -1;
        int32_t rowDivider = -1;
        // x: the column divider's position, y: the row divider's, at the time of the hit.
        Tools::Vector2D<float> dividerPosition = Tools::Vector2D<float>(0, 0);

        void Reset() { *this = DividerHit(); }
    };

    explicit Specification2D(const Attributes& attributes = Attributes());
    Specification2D(const Specification2D& other);
    // The copies of the configurations keep their ids and are attached to this layout.
    Specification2D& operator=(const Specification2D& other);
    ~Specification2D() override;

    void SetAttributes(const Attributes& attributes);

    int32_t AddConfiguration(const Attributes& attributes);
    // -1 when no configuration has the id; the given attributes replace or join the copy's own.
    int32_t DuplicateConfiguration(int32_t id, const Attributes& attributes);
    void RemoveConfiguration(int32_t id);
    void RemoveAllConfigurations();
    int32_t GetNumberOfConfigurations() const { return static_cast<int32_t>(m_configurations.size()); }
    // Each configuration's index and name, safe to ask from a rendering thread while the list changes.
    std::vector<std::pair<int, std::string>> GetConfigurationNames() const;
    int32_t GetNextConfigurationID() const { return m_nextID; }
    // Null outside the list.
    Configuration2D* GetConfigurationAt(int32_t index);
    const Configuration2D* GetConfigurationAt(int32_t index) const;
    Configuration2D* FindConfiguration(int32_t id);
    const Configuration2D* FindConfiguration(int32_t id) const;
    Configuration2D* FindConfiguration(const std::string& name);
    const Configuration2D* FindConfiguration(const std::string& name) const;
    bool CanMoveConfiguration(int32_t id, bool up) const;
    void MoveConfiguration(int32_t id, bool up);
    void Finalize();

    // Whether the pointer lies on a divider of a region of the configuration at the index. Of several, a
    // divider of the region with the larger table wins, then the region that comes first.
    virtual bool HitTestDivider(int32_t configurationIndex, const Tools::Vector2D<float>& position, DividerHit& hit);
    // Moves the grabbed divider in the region's runtime designs 1 and 2 so that the layout of the area puts it
    // under the pointer; true when a design value changed. Design 0 is the base and stays. A region without
    // reference sizes of its own (nested in a cell), or an axis on which the two reference sizes are equal, has
    // no blend to invert: its drag is refused.
    virtual bool DragDivider(int32_t configurationIndex, const Tools::Vector2D<float>& position,
                             const DividerHit& hit, const Tools::Box2D<float>& area);
    virtual bool IsChanged() const;

    // The design-1 value that makes the blend at the window size put a divider at the target; design 0's value
    // at or below the small reference size.
    static float InvertBlend(float p0, float target, float r0, float r1, float size);

    using Attributes::Get;
    using Attributes::Set;

    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, Configuration2D*& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, Configuration2D* const& value) override;
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, Region2D*& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, Region2D* const& value) override;
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;
    bool GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                           std::vector<std::pair<int, std::string>>& items) override;

    // Handles nothing of its own: a workflow's layout is offered what its selection context did not take.
    Type::Result OnOperation(Workflow::SelectionContext* selection, int direction,
                             const Workflow::OperationInformation& operation) override;

    static void CreateSelectionSets(Workflow::SelectionContext* context, const Type::BaseID& parentSet);
    static void CreateConnectionPoints(Workflow::DataContext* context);

    // The "Specification2D" record with the whole family below it; the counter ends above every id read.
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;

private:
    Configuration2D& Adopt(std::unique_ptr<Configuration2D> configuration);
    Configuration2D* GetCurrentConfiguration(Workflow::SelectionContextState& state);
    int FindIndex(int32_t id) const;

    int32_t m_nextID = 1;
    bool m_changed = true;
    std::vector<std::unique_ptr<Configuration2D>> m_configurations;
    // Guards the list against the rendering threads, which ask for the configurations' items while a layout pass
    // on the window's thread empties and refills it. Only the list's changes and those threads' reads take it.
    mutable std::mutex m_configurationsMutex;
};

}  // namespace Tessarin::Pivra
