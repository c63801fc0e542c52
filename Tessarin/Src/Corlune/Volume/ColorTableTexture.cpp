/*
 * Turns a transfer function into a table of 256 colours for a one-dimensional texture. A given
 * function is sampled at each call, while the default one is sampled once into shared mip map
 * levels that SetDefaultColorTable hands to each texture. SampleColorTableOpacities reads the same
 * positions, so its entries match the texels one for one.
 */
#include "Corlune/Volume/ColorTableTexture.h"

#include "Corlune/Volume/Palette.h"
#include "GL/Texture1D.h"
#include "Tools/Array1D.h"
#include "Tools/MipMap1D.h"
#include "Tools/NullProgressManager.h"

#include <memory>

namespace Tessarin::Corlune {

namespace {

constexpr int kColorTableSize = 256;

// The mode and level count of the table's mip map.
constexpr int kColorTableMipMapMode = 1;
constexpr int kColorTableLevels = -1;

// Texel i is sampled at i / 256, so the last texel stands at 255 / 256, about 0.996, and the
// function is not read at 1.
bool SampleTexels(const TransferFunction1D& function, Tools::Array1D<Tools::ColorRgba<float>>& texels)
{
    if (!texels.Allocate(kColorTableSize))
        return false;
    for (int i = 0; i < kColorTableSize; ++i)
        texels[i] = function.GetColor(static_cast<float>(i) / static_cast<float>(kColorTableSize));
    return true;
}

TransferFunction1D MakeDefaultTransferFunction()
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

// Null when the levels could not be made; the caller then samples the table itself.
std::unique_ptr<const Tools::MipMap1D> MakeDefaultLevels()
{
    Tools::Array1D<Tools::ColorRgba<float>> texels;
    auto levels = std::make_unique<Tools::MipMap1D>();
    // The mode and level count are those of SampleColorTable, so both ways of making the default
    // table ask for the same levels.
    if (!SampleTexels(DefaultTransferFunction(), texels) ||
        !levels
             ->SetData(texels, Tools::Box1D<int>(0, kColorTableSize), kColorTableMipMapMode, kColorTableLevels,
                       &Tools::NullProgressManager::GetInstance(), true)
             .IsTrue())
        return nullptr;
    return levels;
}

}  // namespace

// The function and the levels below are made once and never destroyed: a renderer may still be made while the
// program's statics go.
TransferFunction1D DefaultTransferFunction()
{
    static const auto* function = new TransferFunction1D(MakeDefaultTransferFunction());
    return *function;
}

bool SampleColorTable(GL::Texture1D& table, const TransferFunction1D& function)
{
    Tools::Array1D<Tools::ColorRgba<float>> texels;
    return SampleTexels(function, texels) &&
           table.SetData(texels, GL_RGBA, GL_RGBA, GL_FLOAT, kColorTableMipMapMode, kColorTableLevels,
                         &Tools::NullProgressManager::GetInstance());
}

bool SetDefaultColorTable(GL::Texture1D& table)
{
    // The static is set on the first call only. A null result is kept too, and each later call
    // then samples the table by itself.
    static const Tools::MipMap1D* levels = MakeDefaultLevels().release();
    if (levels == nullptr)
        return SampleColorTable(table, DefaultTransferFunction());
    table.SetLevels(*levels, Tools::Box1D<int>(0, kColorTableSize), GL_RGBA, GL_RGBA, GL_FLOAT);
    return true;
}

// The positions have to stay those of SampleTexels, because Insight3D judges from these values
// which voxels its table would leave visible.
std::vector<float> SampleColorTableOpacities(const TransferFunction1D& function)
{
    std::vector<float> opacities(static_cast<size_t>(kColorTableSize));
    for (int i = 0; i < kColorTableSize; ++i)
        opacities[size_t(i)] = function.GetColor(static_cast<float>(i) / static_cast<float>(kColorTableSize)).alpha;
    return opacities;
}

}  // namespace Tessarin::Corlune
