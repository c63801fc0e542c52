#pragma once

#include "Corlune/Volume/TransferFunction1D.h"

#include <vector>

namespace Tessarin::GL {
class Texture1D;
}

namespace Tessarin::Corlune {

// The renderers' starting transfer function: 256 colours from black to white, opacity rising from 0 to 0.85.
TransferFunction1D DefaultTransferFunction();

// Fills the colour table texture with 256 RGBA float texels, texel i the function's colour at i / 256 (so the
// last samples 255 / 256), mip-mapped, with a progress that reports nothing. False when the texture refuses them.
bool SampleColorTable(GL::Texture1D& table, const TransferFunction1D& function);

// The table SampleColorTable makes of DefaultTransferFunction, sampled once in the process and copied after:
// every renderer starts from it.
bool SetDefaultColorTable(GL::Texture1D& table);

// The opacities of the texels SampleColorTable makes, in their order.
std::vector<float> SampleColorTableOpacities(const TransferFunction1D& function);

}  // namespace Tessarin::Corlune
