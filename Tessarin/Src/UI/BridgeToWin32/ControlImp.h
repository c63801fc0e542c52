#pragma once

#include "UI/ControlImplementation.h"

namespace Tessarin::UI {

// The implementation of every portable control but buttons and list boxes.
class ControlImp : public ControlImplementation<IControl> {
public:
    explicit ControlImp(IControl* owner);
    ~ControlImp() override;
};

}  // namespace Tessarin::UI
