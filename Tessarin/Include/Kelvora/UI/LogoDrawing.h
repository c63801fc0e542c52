#pragma once

#include "Corlune/Volume/Insight2D.h"
#include "Tools/Array2D.h"
#include "Tools/Box2D.h"
#include "Tools/ColorRgba.h"
#include "Tools/Folder.h"
#include "Tools/Image2DRgba.h"

#include <string>
#include <vector>

namespace Tessarin::Kelvora {

// The drawing helpers of the sign-in screen's logos.

// Loads the first source that gives a picture: a source beginning with "//" is an entry of the running
// application's resource bundle, any other a file of that name in the folder. A picture of more than 4096 x 4096
// pixels is refused before it is read, like any other that does not load. The index of the source that
// loaded, or -1 when none did (the image is then left empty).
int LoadFirstPicture(Tools::Image2DRgba& image, const std::vector<std::string>& sources, const Tools::Folder& folder);

// One smoothing step is four passes of the weights 0.5 and 0.5: each row left to right with its right
// neighbour, then with its left one; each column top to bottom with the value below, then with the one above.
// The first pass of a pair reads neighbours it has not written yet, the second those it has just written.
void SmoothInPlace(Tools::Array2D<float>& values, int steps);

// Black pixels whose alpha is the smoothed alpha of the picture, `margin` pixels larger on every side.
bool BuildShadow(const Tools::Image2DRgba& picture, int margin, int steps, Tools::Image2DRgba& shadow);

// A pseudo-random value from 0 to factor, from the C library's generator.
float RandomFraction(float factor);
// Fills the rectangle (which must lie inside the image) with opaque pixels whose channels are each a random blend
// of the two colours.
void FillNoisyRectangle(Tools::Image2DRgba& image, int x0, int y0, int width, int height,
                        const Tools::ColorRgba<float>& first, const Tools::ColorRgba<float>& second);
// The 200 x 200 background tile: 20 x 20 cells of grout and a noisy tile of one of four colour pairs.
bool GenerateBackgroundTile(Tools::Image2DRgba& tile);

// One GL quad over the box with its corner colours in the order left-top, left-bottom, right-bottom, right-top.
void DrawCornerShadedQuad(const Tools::Box2D<int>& box, const Tools::ColorRgba<float>& leftTop,
                          const Tools::ColorRgba<float>& leftBottom, const Tools::ColorRgba<float>& rightBottom,
                          const Tools::ColorRgba<float>& rightTop);

// Gives the renderer the picture, over (0, 0, W, H), unless it has data already.
void FillRendererOnce(Corlune::Insight2D& insight, const Tools::Image2DRgba& picture);
// Draws the renderer's picture with its alpha scaled: texture unit 0, half upload priority, uploaded at once.
void RenderLogoPicture(Corlune::Insight2D& insight, UI::IGL* window, float alpha);

}  // namespace Tessarin::Kelvora
