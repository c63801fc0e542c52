#pragma once

#include "UI/IFrame.h"

namespace Tessarin::UI {

// The portable main frame of a multiple-document application.
class Frame : public IFrame {
public:
    Frame();
    ~Frame() override;
};

}  // namespace Tessarin::UI
