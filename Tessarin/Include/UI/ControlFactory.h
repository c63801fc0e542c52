#pragma once

#include "Tools/Vector2D.h"

#include <cstdint>

namespace Tessarin::UI {

class IControl;

// A new portable control of a type code of IControl (1 to 14), owned by the caller, or null for any other code
// (the tree, 15, included). It is only constructed: one of its Create operations makes it, and decides the
// orientation of the codes that share a class.
IControl* CreateControlOfType(uint32_t typeCode);

// The width and height in pixels a control of the type code gets when nothing else sizes it; 20 x 20 for codes
// without a size of their own.
Tools::Vector2D<int> GetDefaultControlSize(uint32_t typeCode);

}  // namespace Tessarin::UI
