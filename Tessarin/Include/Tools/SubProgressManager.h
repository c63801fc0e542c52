#pragma once

#include "Tools/ProgressManager.h"

namespace Tessarin::Tools {

// The manager handed to nested operations: it reports through its parent only.
class SubProgressManager : public ProgressManager {
public:
    explicit SubProgressManager(int32_t depth) : ProgressManager(depth, false, 1000) {}

    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
};

}  // namespace Tessarin::Tools
