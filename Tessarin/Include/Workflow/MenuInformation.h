#pragma once

#include <string>

namespace Tessarin::Workflow {

// What menus, toolbars and tooltips show for a command or a selection item. In the label "&" marks the access
// key and a tab separates the shortcut shown at the right.
struct MenuInformation {
    std::string label;
    std::string helpText;
    std::string thirdText;
    int firstNumber = 0;
    int secondNumber = 0;
};

}  // namespace Tessarin::Workflow
