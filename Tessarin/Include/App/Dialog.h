#pragma once

#include "App/IDialog.h"

namespace Tessarin::App {

// The base of a dialog application's class: it makes and owns its platform implementation.
class Dialog : public IDialog {
public:
    Dialog();
};

}  // namespace Tessarin::App
