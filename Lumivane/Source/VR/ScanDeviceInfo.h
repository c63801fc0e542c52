#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::VR {

// One entry of the device registry.
struct ScanDeviceInfo {
    int32_t key = 0;
    std::string maker;
    std::string model;
};

}  // namespace Tessarin::VR
