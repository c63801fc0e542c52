#pragma once

#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/ImageStackInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::Tellarion {

// What a loaded specimen carries besides its landmarks: the patient, study and series it came from, its surfaces
// and the description of its image stack. The project file stores it field by field.
class PatientRecord {
public:
    struct SurfaceEntry {
        int32_t id = -1;
        int32_t isoValue = -1;
        std::string name;
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
    };

    LocalDatabase::Patient patient;
    LocalDatabase::Study study;
    LocalDatabase::Series series;
    // In the scan's order.
    std::vector<SurfaceEntry> surfaces;
    ImageStackInfo imageStack;
};

}  // namespace Tessarin::Tellarion
