/*
 * Notes each reset total and each step before handing the call on to ProgressManager, so the
 * inherited progress still runs while a test reads the numbers.
 */
#pragma once

#include "Tools/ProgressManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GLTextureTest {

// A progress that counts the resets and steps it is given.
class StepCounter : public Tessarin::Tools::ProgressManager {
public:
    StepCounter() : ProgressManager(2, false, 100) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    void Reset(int32_t total) override
    {
        resets.push_back(total);
        ProgressManager::Reset(total);
    }
    bool Increment() override
    {
        ++increments;
        return ProgressManager::Increment();
    }

    // Totals in call order; the size is the number of resets.
    std::vector<int32_t> resets;
    int increments = 0;
};

}  // namespace GLTextureTest
