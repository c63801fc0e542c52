// overlaylayouts: writes the product bundle's generic layout "OverlayLayouts", which places the overlays of the
// views: in its configuration "Main3D" the 3-D view's status line along the bottom, the logo in the top right
// corner, the histogram panel in the bottom right corner above the status line and the primitive list's column
// area at the top left.
//
//   overlaylayouts <output.layout>
//
// Design 0 holds the rectangles at the small reference size (400 x 300), designs 1 and 2 those at the large one
// (1400 x 1300). Each rectangle keeps its distance to the corner it belongs to in both, so that the layout's
// blend puts it there at every size above the small one.
#include "Pivra/Specification2D.h"
#include "Tools/File.h"
#include "Tools/FilePath.h"

#include <cstdio>

using namespace Tessarin;

namespace {

const Tools::Vector2D<float> kSmall(400, 300);
const Tools::Vector2D<float> kLarge(1400, 1300);

constexpr float kBottomLineHeight = 20;
constexpr float kLogoWidth = 125, kLogoHeight = 36, kLogoMargin = 5;
constexpr float kHistogramWidth = 220, kHistogramHeight = 140, kHistogramMargin = 5;
constexpr float kListWidth = 200;

// A one-cell region whose rectangle in a design of the given size is made by place.
template <typename Place>
void AddRegion(Pivra::Configuration2D& configuration, const char* name, Place place)
{
    const Tools::Box2D<float> rectangles[3] = {place(kSmall), place(kLarge), place(kLarge)};
    configuration.AddRegion(1, 1, rectangles, Pivra::Attributes(name));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: overlaylayouts <output.layout>\n");
        return 2;
    }
    Pivra::Specification2D layouts{Pivra::Attributes("OverlayLayouts")};
    Pivra::Configuration2D* main3D = layouts.FindConfiguration(layouts.AddConfiguration(Pivra::Attributes("Main3D")));
    main3D->SetReferenceSizes(kSmall, kLarge);
    AddRegion(*main3D, "BottomLine", [](const Tools::Vector2D<float>& size) {
        return Tools::Box2D<float>(0, size.y - kBottomLineHeight, size.x, kBottomLineHeight);
    });
    AddRegion(*main3D, "Logo", [](const Tools::Vector2D<float>& size) {
        return Tools::Box2D<float>(size.x - kLogoWidth - kLogoMargin, kLogoMargin, kLogoWidth, kLogoHeight);
    });
    AddRegion(*main3D, "Histogram", [](const Tools::Vector2D<float>& size) {
        return Tools::Box2D<float>(size.x - kHistogramWidth - kHistogramMargin,
                                   size.y - kBottomLineHeight - kHistogramHeight - kHistogramMargin, kHistogramWidth,
                                   kHistogramHeight);
    });
    AddRegion(*main3D, "LandmarkPoints", [](const Tools::Vector2D<float>& size) {
        return Tools::Box2D<float>(0, 0, kListWidth, size.y - kBottomLineHeight);
    });
    layouts.Finalize();
    Tools::File file;
    if (!file.OpenForWrite(Tools::FilePath(argv[1])) || !layouts.Write(file)) {
        std::fprintf(stderr, "overlaylayouts: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
