#pragma once

#include "Platform/CommCtrl.h"

#include <vector>

namespace Platform::Detail {

// One image of a list: red, green, blue, alpha per pixel; alpha 0 where a mask left the pixel out.
struct ListImage {
    int width = 0;
    int height = 0;
    std::vector<BYTE> rgba;
};

// Appends images of the list's size; answers the index of the first, -1 for no such list.
int AddListImages(HIMAGELIST list, std::vector<ListImage> images);
bool ListImageSize(HIMAGELIST list, int& width, int& height);
// Draws an image of the list; a faded one (a disabled button's) in grey, halfway to the button face.
bool DrawListImage(HIMAGELIST list, int index, HDC dc, int x, int y, bool faded);
// The standard toolbar images (STD_CUT ... STD_PRINT) drawn at the size.
std::vector<ListImage> StandardImages(int size);

}  // namespace Platform::Detail
