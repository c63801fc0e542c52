// The standard toolbar images, drawn here from a few rectangles each: page, folder, disk, arrows and so on.

#include "ImageLists.h"

#include "Platform/Gdi.h"

namespace Platform::Detail {

namespace {

// Left and top are inside the box, right and bottom just outside it, so boxes that share an edge
// meet without gap or overlap at either size.
struct Box {
    // Corners in sixteenths of the image, so one drawing serves 16 and 24 pixels.
    int left, top, right, bottom;
    COLORREF color;
};

constexpr COLORREF Ink = RGB(40, 40, 40);
constexpr COLORREF Paper = RGB(250, 250, 250);
constexpr COLORREF Blue = RGB(40, 90, 200);
constexpr COLORREF Yellow = RGB(230, 180, 40);
constexpr COLORREF Red = RGB(200, 40, 40);
constexpr COLORREF Green = RGB(40, 150, 60);

// The index is an STD_ value and is not checked; it must lie between STD_CUT and STD_PRINT.
const std::vector<Box>& Drawing(int index)
{
    // The rows stand in the order of the STD_ constants, which count from 0, so a row must not be
    // moved or left out. Within a row later boxes cover earlier ones: an Ink box followed by a
    // Paper box one unit smaller leaves an outline.
    static const std::vector<Box> drawings[] = {
        {{3, 2, 6, 10, Ink}, {10, 2, 13, 10, Ink}, {2, 10, 7, 15, Red}, {9, 10, 14, 15, Red}},         // cut
        {{2, 2, 10, 12, Ink}, {3, 3, 9, 11, Paper}, {6, 5, 14, 15, Ink}, {7, 6, 13, 14, Paper}},       // copy
        {{2, 3, 12, 15, Yellow}, {5, 1, 9, 4, Ink}, {7, 7, 15, 15, Ink}, {8, 8, 14, 14, Paper}},       // paste
        {{3, 5, 12, 8, Blue}, {2, 3, 5, 10, Blue}, {10, 8, 13, 13, Blue}},                             // undo
        {{4, 5, 13, 8, Blue}, {11, 3, 14, 10, Blue}, {3, 8, 6, 13, Blue}},                             // redo
        {{3, 3, 6, 6, Red}, {6, 6, 10, 10, Red}, {10, 10, 13, 13, Red}, {10, 3, 13, 6, Red}, {3, 10, 6, 13, Red}},
        {{3, 1, 13, 15, Ink}, {4, 2, 12, 14, Paper}},                                                  // new
        {{1, 4, 14, 14, Ink}, {2, 5, 13, 13, Yellow}, {2, 2, 7, 5, Yellow}},                           // open
        {{2, 2, 14, 14, Blue}, {4, 2, 12, 7, Paper}, {5, 10, 11, 14, Ink}},                            // save
        {{2, 2, 11, 14, Ink}, {3, 3, 10, 13, Paper}, {8, 8, 14, 14, Blue}},                            // print preview
        {{2, 2, 14, 14, Ink}, {3, 3, 13, 13, Paper}, {5, 5, 11, 7, Ink}, {5, 9, 11, 11, Ink}},         // properties
        {{6, 2, 10, 9, Blue}, {6, 11, 10, 14, Blue}},                                                  // help
        {{2, 2, 9, 9, Ink}, {3, 3, 8, 8, Paper}, {8, 8, 14, 14, Ink}},                                 // find
        {{2, 2, 8, 8, Ink}, {8, 8, 14, 14, Green}, {3, 3, 7, 7, Paper}},                               // replace
        {{2, 6, 14, 12, Ink}, {4, 2, 12, 6, Paper}, {4, 10, 12, 15, Paper}},                           // print
    };
    return drawings[index];
}

}  // namespace

// Returns one square image for each standard index, in index order, so an image's place in the
// result equals its STD_ value.
std::vector<ListImage> StandardImages(int size)
{
    std::vector<ListImage> images;
    for (int index = STD_CUT; index <= STD_PRINT; ++index) {
        // Starts with all bytes zero, so pixels that no box covers keep alpha 0 and stay
        // transparent.
        ListImage image{size, size, std::vector<BYTE>(static_cast<size_t>(size) * size * 4, 0)};
        for (const Box& box : Drawing(index))
            for (int y = box.top * size / 16; y < box.bottom * size / 16; ++y)
                for (int x = box.left * size / 16; x < box.right * size / 16; ++x) {
                    BYTE* pixel = &image.rgba[(static_cast<size_t>(y) * size + x) * 4];
                    // Bytes go in as red, green, blue, alpha, not in the blue-first order of a
                    // Windows bitmap.
                    pixel[0] = GetRValue(box.color);
                    pixel[1] = GetGValue(box.color);
                    pixel[2] = GetBValue(box.color);
                    pixel[3] = 255;
                }
        images.push_back(std::move(image));
    }
    return images;
}

}  // namespace Platform::Detail
