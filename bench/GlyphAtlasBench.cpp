// Glyph atlases and text measuring. Work: cold builds of the default atlas (at most 1024 texels a side, the raster
// size searched up to 200 points) and of a 12-point atlas (at most 512 a side) of Liberation Sans through GDI, each
// with its mip-map levels; TextureFont::MeasureText of a 40-character label from the cached default atlas. Peers:
// FreeType rendering the same 256 codes once at the raster size found (FT_LOAD_RENDER), the floor of any atlas
// build (goal at most 4x); FreeType's advance sum of the label (FT_Get_Advance per character, goal at most 1.0x).

#include "Corlune/Text/FontBuffer.h"
#include "Corlune/Text/Tessarin_Internal_LoadedFontsSingleton.h"
#include "Corlune/Text/TextureFont.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <string>

using Tessarin::Corlune::FontBuffer;
using Tessarin::Corlune::FontStyle;
using Tessarin::Corlune::TextureFont;

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kLabel = "Length 12.5 mm between landmarks 3 and 4";

FontStyle BenchStyle()
{
    FontStyle style;
    style.SetTypeface(Tessarin::Corlune::Typeface::kArial);
    return style;
}

// The raster size the atlas of the requested size settles on.
int RasterSizeOf(float pointSize)
{
    FontBuffer buffer;
    buffer.Build(BenchStyle().GetFacename(), false, BenchStyle(), pointSize);
    return int(buffer.GetRasterPointSize());
}

class FreeTypeFace {
public:
    explicit FreeTypeFace(int pixels)
    {
        FT_Init_FreeType(&m_library);
        FT_New_Face(m_library, kFontFile, 0, &m_face);
        FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixels));
    }
    ~FreeTypeFace()
    {
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    FT_Face Get() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

void BuildAtlas(benchmark::State& state, float pointSize)
{
    for (auto _ : state) {
        FontBuffer buffer;
        buffer.Build(BenchStyle().GetFacename(), false, BenchStyle(), pointSize);
        benchmark::DoNotOptimize(buffer.GetAscent());
    }
}

void RenderAllCodes(benchmark::State& state, float pointSize)
{
    const int raster = RasterSizeOf(pointSize);
    FreeTypeFace face(int(raster * 96.0 / 72.0 + 0.5));
    state.SetLabel("raster " + std::to_string(raster) + " pt");
    for (auto _ : state) {
        long covered = 0;
        for (FT_ULong code = 0; code < 256; ++code)
            if (FT_Load_Char(face.Get(), code, FT_LOAD_RENDER) == 0)
                covered += long(face.Get()->glyph->bitmap.rows);
        benchmark::DoNotOptimize(covered);
    }
}

void BM_DefaultAtlasBuild(benchmark::State& state)
{
    BuildAtlas(state, 0);
}

void BM_TwelvePointAtlasBuild(benchmark::State& state)
{
    BuildAtlas(state, 12);
}

void BM_FreeTypeRenderDefault(benchmark::State& state)
{
    RenderAllCodes(state, 0);
}

void BM_FreeTypeRenderTwelve(benchmark::State& state)
{
    RenderAllCodes(state, 12);
}

void BM_MeasureText(benchmark::State& state)
{
    const FontStyle style = BenchStyle();
    TextureFont::MeasureText(style, kLabel, 12, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextureFont::MeasureText(style, kLabel, 12, 1));
}

void BM_FreeTypeAdvanceSum(benchmark::State& state)
{
    FreeTypeFace face(16);
    for (auto _ : state) {
        FT_Fixed width = 0;
        for (char c : kLabel) {
            FT_Fixed advance = 0;
            FT_Get_Advance(face.Get(), FT_Get_Char_Index(face.Get(), FT_ULong(static_cast<unsigned char>(c))),
                           FT_LOAD_NO_HINTING, &advance);
            width += advance;
        }
        benchmark::DoNotOptimize(width);
    }
}

}  // namespace

BENCHMARK(BM_DefaultAtlasBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeRenderDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwelvePointAtlasBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeRenderTwelve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureText);
BENCHMARK(BM_FreeTypeAdvanceSum);

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"default atlas build (1024 a side, 256 codes)", "BM_DefaultAtlasBuild", "BM_FreeTypeRenderDefault",
          "FreeType FT_LOAD_RENDER", "at most 4x"},
         {"12-point atlas build (512 a side, 256 codes)", "BM_TwelvePointAtlasBuild", "BM_FreeTypeRenderTwelve",
          "FreeType FT_LOAD_RENDER", "at most 4x"},
         {"MeasureText of a 40-character label", "BM_MeasureText", "BM_FreeTypeAdvanceSum", "FreeType advances",
          "at most 1.0x"}});
}
