#pragma once

#include "Tools/Point3D.h"
#include "Tools/Vector3D.h"
#include "Type/BaseID.h"
#include "Workflow/SelectionRequest.h"

#include <cstdint>
#include <vector>

namespace Tessarin::UI {

class IWindowBehavior;

// One hit of a pick: where it lies, how it ranks against other hits and what a click on it does.
struct PickInfo {
    explicit PickInfo(bool isPreferred) : preferred(isPreferred) {}

    // Rank among hits at about the same depth: higher ranks win. Wide enough for any group and subgroup.
    int64_t GetRank() const { return 3 * int64_t(group) + subgroup; }

    // Preferred hits come before all others.
    bool preferred;
    Tools::Point3D<float> point;
    Tools::Vector3D<float> normal;
    // From the pick ray's origin to the hit point: the main sort key.
    float distance = 0.0f;
    int32_t group = 0;
    int32_t subgroup = 0;
    std::vector<Workflow::SelectionRequest> selection;
    // The empty id means no command.
    Type::CommandID command;
    // The mouse events the hit answers, read by the rendering companion.
    int32_t eventMask = 0;
    // The behaviour that owns the hit; not owned.
    IWindowBehavior* behavior = nullptr;
    // The picker's own; nothing else reads it.
    void* userData = nullptr;
};

}  // namespace Tessarin::UI
