#pragma once

#include "Landmark/SemiLandmark.h"

#include <string>
#include <vector>

namespace Tessarin::Corlune {
class LandmarkManager;
}

// A primitive that hands out its semi-landmarks, named from a base name by its own pattern.
class ISemiLandmarkProducer {
public:
    virtual ~ISemiLandmarkProducer() = default;
    // True when the list received the producer's semi-landmarks; false, the list untouched, when it has none.
    virtual bool GetSemiLandmarks(Tessarin::Corlune::LandmarkManager& manager, const std::string& baseName,
                                  std::vector<SemiLandmark>& semiLandmarks) = 0;
};
