#pragma once

#include "Landmark/SemiLandmark.h"

#include <string>
#include <vector>

namespace Tessarin::Corlune {
class LandmarkMap;
}

// A primitive that gives named semi-landmarks: single points give their landmark, curves and patches the points
// they laid on the surface. Each names its points from the base name by its own pattern.
class ISemiLandmarkProducer {
public:
    virtual ~ISemiLandmarkProducer() = default;

    // True when the producer put its semi-landmarks into the list; false, with the list as it was, when it has
    // none to give. Whether the list is emptied first is the producer's own rule.
    virtual bool GetSemiLandmarks(const Tessarin::Corlune::LandmarkMap& landmarks, const std::string& baseName,
                                  std::vector<SemiLandmark>& semiLandmarks) const = 0;
};
