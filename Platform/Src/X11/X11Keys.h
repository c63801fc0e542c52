#pragma once

#include <X11/X.h>

namespace Platform::Detail {

// The virtual-key code of an unshifted X key symbol, 0 for keys the library has no code for.
int VirtualKeyOf(KeySym symbol);

}  // namespace Platform::Detail
