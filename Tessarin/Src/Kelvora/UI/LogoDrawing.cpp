#include "Kelvora/UI/LogoDrawing.h"

#include "App/IApp.h"
#include "App/Resource.h"
#include "Tools/FilePath.h"
#include "Tools/ImagePixelLimit.h"
#include "Tools/NullProgressManager.h"
#include "Tools/Templates.h"

#include <GL/glew.h>

#include <cstdlib>

namespace Tessarin::Kelvora {

namespace {

constexpr float kLogoSmoothWeight = 0.5f;
// A logo or splash picture is a few hundred pixels across: a header that claims more is damaged or hostile.
constexpr int64_t kLogoPixelLimit = int64_t(4096) * 4096;

bool LoadPictureSource(Tools::Image2DRgba& image, const std::string& source, const Tools::Folder& folder)
{
    bool loaded = false;
    if (source.rfind("//", 0) == 0) {
        App::IApp* application = App::IApp::GetApplication();
        loaded = application != nullptr &&
                 application->GetResources().LoadThroughTempFile(Tools::FilePath(source), image);
    } else {
        loaded = image.Load(Tools::FilePath(folder, source));
    }
    return loaded && image.GetWidth() > 0 && image.GetHeight() > 0;
}

uint8_t BlendChannel(float first, float second, float fraction)
{
    return static_cast<uint8_t>(Tools::Clamp(255.0f * (first * fraction + second * (1.0f - fraction)), 0.0f, 255.0f));
}

Tools::ColorRgba<float> TileColour(int red, int green, int blue)
{
    return Tools::ColorRgba<float>(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}

void GlColour(const Tools::ColorRgba<float>& colour)
{
    glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
}

}  // namespace

int LoadFirstPicture(Tools::Image2DRgba& image, const std::vector<std::string>& sources, const Tools::Folder& folder)
{
    const Tools::ThreadImagePixelLimit limit(kLogoPixelLimit);
    for (size_t i = 0; i < sources.size(); ++i)
        if (LoadPictureSource(image, sources[i], folder))
            return static_cast<int>(i);
    image.Allocate(0, 0);
    return -1;
}

void SmoothInPlace(Tools::Array2D<float>& values, int steps)
{
    const int width = values.GetWidth();
    const int height = values.GetHeight();
    const float a = kLogoSmoothWeight;
    const float b = 1.0f - kLogoSmoothWeight;
    for (int step = 0; step < steps; ++step) {
        for (int y = 0; y < height; ++y) {
            float* row = values.GetRow(y);
            for (int x = 0; x + 1 < width; ++x)
                row[x] = a * row[x] + b * row[x + 1];
            for (int x = 1; x < width; ++x)
                row[x] = a * row[x - 1] + b * row[x];
        }
        for (int y = 0; y + 1 < height; ++y) {
            float* row = values.GetRow(y);
            const float* below = values.GetRow(y + 1);
            for (int x = 0; x < width; ++x)
                row[x] = a * row[x] + b * below[x];
        }
        for (int y = 1; y < height; ++y) {
            const float* above = values.GetRow(y - 1);
            float* row = values.GetRow(y);
            for (int x = 0; x < width; ++x)
                row[x] = a * above[x] + b * row[x];
        }
    }
}

bool BuildShadow(const Tools::Image2DRgba& picture, int margin, int steps, Tools::Image2DRgba& shadow)
{
    const int width = picture.GetWidth() + 2 * margin;
    const int height = picture.GetHeight() + 2 * margin;
    Tools::Array2D<float> alpha;
    if (!alpha.Allocate(width, height) || !shadow.Allocate(width, height))
        return false;
    alpha.Fill(0.0f);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            alpha.GetRow(y + margin)[x + margin] = picture.GetRow(y)[x].alpha;
    SmoothInPlace(alpha, steps);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shadow.GetRow(y)[x] = Tools::Image2DRgba::Pixel(
                0, 0, 0, static_cast<uint8_t>(Tools::Clamp(alpha.GetRow(y)[x], 0.0f, 255.0f)));
    return true;
}

float RandomFraction(float factor)
{
    // The C library's generator is what the tile asks for; only its look depends on it.
    return static_cast<float>(std::rand() % 32768) / 32767.0f * factor;
}

void FillNoisyRectangle(Tools::Image2DRgba& image, int x0, int y0, int width, int height,
                        const Tools::ColorRgba<float>& first, const Tools::ColorRgba<float>& second)
{
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) {
            const float fr = RandomFraction(1.0f);
            const float fg = RandomFraction(1.0f);
            const float fb = RandomFraction(1.0f);
            image.GetRow(y)[x] = Tools::Image2DRgba::Pixel(BlendChannel(first.red, second.red, fr),
                                                           BlendChannel(first.green, second.green, fg),
                                                           BlendChannel(first.blue, second.blue, fb), 255);
        }
}

bool GenerateBackgroundTile(Tools::Image2DRgba& tile)
{
    if (!tile.Allocate(200, 200))
        return false;
    const Tools::ColorRgba<float> groutLight = TileColour(184, 178, 175);
    const Tools::ColorRgba<float> groutDark = TileColour(105, 96, 94);
    const Tools::ColorRgba<float> pairs[4][2] = {
        {TileColour(222, 214, 203), TileColour(216, 213, 205)},
        {TileColour(228, 225, 217), TileColour(226, 222, 212)},
        {TileColour(245, 238, 223), TileColour(244, 237, 224)},
        {TileColour(134, 129, 133), TileColour(158, 151, 153)},
    };
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c) {
            const int x0 = 10 * c;
            const int y0 = 10 * r;
            FillNoisyRectangle(tile, x0, y0, 2, 10, groutLight, groutDark);
            FillNoisyRectangle(tile, x0 + 2, y0, 8, 2, groutLight, groutDark);
            const float e = RandomFraction(1.0f);
            const int k = e < 0.33f ? 0 : e < 0.66f ? 1 : e < 0.82f ? 2 : 3;
            FillNoisyRectangle(tile, x0 + 2, y0 + 2, 8, 8, pairs[k][0], pairs[k][1]);
        }
    return true;
}

void DrawCornerShadedQuad(const Tools::Box2D<int>& box, const Tools::ColorRgba<float>& leftTop,
                          const Tools::ColorRgba<float>& leftBottom, const Tools::ColorRgba<float>& rightBottom,
                          const Tools::ColorRgba<float>& rightTop)
{
    const float left = static_cast<float>(box.GetMinX());
    const float top = static_cast<float>(box.GetMinY());
    const float right = static_cast<float>(box.GetMaxX());
    const float bottom = static_cast<float>(box.GetMaxY());
    glBegin(GL_QUADS);
    GlColour(leftTop);
    glVertex3f(left, top, 0.0f);
    GlColour(leftBottom);
    glVertex3f(left, bottom, 0.0f);
    GlColour(rightBottom);
    glVertex3f(right, bottom, 0.0f);
    GlColour(rightTop);
    glVertex3f(right, top, 0.0f);
    glEnd();
}

void FillRendererOnce(Corlune::Insight2D& insight, const Tools::Image2DRgba& picture)
{
    if (insight.HasData())
        return;
    insight.SetData(picture, &Tools::NullProgressManager::GetInstance(), 1);
    insight.SetBounds(Tools::Box2D<float>(0.0f, 0.0f, static_cast<float>(picture.GetWidth()),
                                          static_cast<float>(picture.GetHeight())));
}

void RenderLogoPicture(Corlune::Insight2D& insight, UI::IGL* window, float alpha)
{
    insight.Render(window, alpha, 0, 0.5f, false);
}

}  // namespace Tessarin::Kelvora
