#pragma once

#include "VR/IScan.h"

namespace Tessarin::VR {

// The depth sensors reached through OpenNI.
class IPrimeSense : public IScan {
public:
    explicit IPrimeSense(Workflow::IWorkflow* owner) : IScan(owner) {}
};

}  // namespace Tessarin::VR
