#include "Corlune/ColorTableTexture.h"

#include "Corlune/Palette.h"
#include "GL/Texture1D.h"
#include "Tools/Array1D.h"
#include "Tools/NullProgressManager.h"

namespace Tessarin::Corlune {

namespace {

constexpr int kColorTableSize = 256;

}  // namespace

TransferFunction1D DefaultTransferFunction()
{
    Palette blackToWhite;
    blackToWhite.AddStop(0.0f, 0.0f, 0.0f);
    blackToWhite.AddStop(1.0f, 1.0f, 1.0f);
    TransferFunction1D function;
    function.SetNumberOfColors(kColorTableSize);
    function.SetPalette(blackToWhite);
    function.SetOpacityRamp(0.0f, 0.85f);
    return function;
}

bool SampleColorTable(GL::Texture1D& table, const TransferFunction1D& function)
{
    Tools::Array1D<Tools::ColorRgba<float>> texels;
    if (!texels.Allocate(kColorTableSize))
        return false;
    for (int i = 0; i < kColorTableSize; ++i)
        texels[i] = function.GetColor(static_cast<float>(i) / static_cast<float>(kColorTableSize));
    return table.SetData(texels, GL_RGBA, GL_RGBA, GL_FLOAT, 1, -1, &Tools::NullProgressManager::GetInstance());
}

std::vector<float> SampleColorTableOpacities(const TransferFunction1D& function)
{
    std::vector<float> opacities(static_cast<size_t>(kColorTableSize));
    for (int i = 0; i < kColorTableSize; ++i)
        opacities[size_t(i)] = function.GetColor(static_cast<float>(i) / static_cast<float>(kColorTableSize)).alpha;
    return opacities;
}

}  // namespace Tessarin::Corlune
