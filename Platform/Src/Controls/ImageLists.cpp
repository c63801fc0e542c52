// Image lists: images of one size, kept as pixels with a flag per pixel for the ones left out.

#include "ImageLists.h"

#include "Platform/Gdi.h"

#include <map>
#include <mutex>

namespace Platform::Detail {

namespace {

// The size is set at creation and applies to each image that ImageList_Add cuts. A record is
// reached through the map under ListMutex.
struct ImageListRecord {
    int width = 0;
    int height = 0;
    std::vector<ListImage> images;
};

// Guards both the map and the handle counter. It is not recursive, so a function that holds it
// must not call another that locks it.
std::mutex ListMutex;
std::map<UINT_PTR, ImageListRecord> Lists;
// Handles are plain numbers counted up from 1, so none equals the null handle, and a destroyed
// list's number is not given out again by a later creation.
UINT_PTR NextList = 1;

// The caller must hold ListMutex and may use the pointer only as long as it does, since
// ImageList_Destroy erases the record.
ImageListRecord* FindList(HIMAGELIST list)
{
    auto found = Lists.find(reinterpret_cast<UINT_PTR>(list));
    return found == Lists.end() ? nullptr : &found->second;
}

// The bitmap's pixels as 32-bit blue-green-red-alpha or as 1-bit rows; false for no bitmap.
bool ReadBitmap(HBITMAP bitmap, BITMAP& info, std::vector<BYTE>& bits)
{
    if (!bitmap || GetObjectA(bitmap, sizeof info, &info) == 0)
        return false;
    // Rows are bmWidthBytes apart, padding included, so the buffer is sized and later indexed with
    // that and not with the pixel width.
    bits.resize(static_cast<size_t>(info.bmWidthBytes) * static_cast<size_t>(info.bmHeight));
    return GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data()) > 0;
}

// True when the mask leaves the pixel out. A mask smaller than the image leaves nothing out beyond
// its edges.
bool MaskedOut(const BITMAP& mask, const std::vector<BYTE>& bits, int x, int y)
{
    if (x >= mask.bmWidth || y >= mask.bmHeight)
        return false;
    size_t at = static_cast<size_t>(y) * static_cast<size_t>(mask.bmWidthBytes);
    if (mask.bmBitsPixel == 1)
        return (bits[at + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
    return bits[at + static_cast<size_t>(x) * 4] != 0;  // a colour mask: white leaves out
}

}  // namespace

// Takes the images over by moving their pixels. It looks the list up again under its own lock, so
// a list destroyed since the caller asked for its size gives -1.
int AddListImages(HIMAGELIST list, std::vector<ListImage> images)
{
    std::lock_guard<std::mutex> lock(ListMutex);
    ImageListRecord* record = FindList(list);
    if (!record)
        return -1;
    int first = static_cast<int>(record->images.size());
    for (ListImage& image : images)
        record->images.push_back(std::move(image));
    return first;
}

bool ListImageSize(HIMAGELIST list, int& width, int& height)
{
    std::lock_guard<std::mutex> lock(ListMutex);
    ImageListRecord* record = FindList(list);
    if (!record)
        return false;
    width = record->width;
    height = record->height;
    return true;
}

}  // namespace Platform::Detail

using Platform::Detail::ListImage;

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int)
{
    // Positive sizes keep the cutting loop of ImageList_Add moving on. The upper bound keeps one
    // image at no more than 4096 * 4096 * 4 = 67108864 bytes, which an int can hold.
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return nullptr;
    std::lock_guard<std::mutex> lock(Platform::Detail::ListMutex);
    UINT_PTR handle = Platform::Detail::NextList++;
    Platform::Detail::Lists[handle] = {cx, cy, {}};
    return reinterpret_cast<HIMAGELIST>(handle);
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    std::lock_guard<std::mutex> lock(Platform::Detail::ListMutex);
    return Platform::Detail::Lists.erase(reinterpret_cast<UINT_PTR>(list)) ? TRUE : FALSE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    int width = 0, height = 0;
    BITMAP info{}, maskInfo{};
    std::vector<BYTE> bits, maskBits;
    // The order matters: info is filled by ReadBitmap before its colour depth is tested. The
    // list's lock is released again when ListImageSize returns.
    if (!Platform::Detail::ListImageSize(list, width, height) || !Platform::Detail::ReadBitmap(image, info, bits) ||
        info.bmBitsPixel != 32)
        return -1;
    bool masked = Platform::Detail::ReadBitmap(mask, maskInfo, maskBits);
    std::vector<ListImage> images;
    // The bitmap is a row of images side by side. With a width of 16, a bitmap 40 wide gives
    // images at 0 and 16, and the 8 columns left over are dropped.
    for (int left = 0; left + width <= info.bmWidth; left += width) {
        // Starts with every pixel at alpha 0, so masked pixels and rows below a shorter bitmap
        // remain transparent without further work.
        ListImage cut{width, height, std::vector<BYTE>(static_cast<size_t>(width) * height * 4, 0)};
        for (int y = 0; y < std::min(height, static_cast<int>(info.bmHeight)); ++y)
            for (int x = 0; x < width; ++x) {
                if (masked && Platform::Detail::MaskedOut(maskInfo, maskBits, left + x, y))
                    continue;
                size_t at = static_cast<size_t>(y) * info.bmWidthBytes + static_cast<size_t>(left + x) * 4;
                const BYTE* from = &bits[at];
                BYTE* to = &cut.rgba[(static_cast<size_t>(y) * width + x) * 4];
                // The bitmap has blue first and the list keeps red first, hence the swap. The
                // source's alpha byte is not read; a pixel that is kept becomes fully opaque.
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = 255;
            }
        images.push_back(std::move(cut));
    }
    if (images.empty())
        return -1;
    return Platform::Detail::AddListImages(list, std::move(images));
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    std::lock_guard<std::mutex> lock(Platform::Detail::ListMutex);
    Platform::Detail::ImageListRecord* record = Platform::Detail::FindList(list);
    return record ? static_cast<int>(record->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    int width = 0, height = 0;
    if (!cx || !cy || !Platform::Detail::ListImageSize(list, width, height))
        return FALSE;
    *cx = width;
    *cy = height;
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT)
{
    return Platform::Detail::DrawListImage(list, index, dc, x, y, false);
}

// Copies the image while the lock is held and paints from the copy, so the slow pixel loop does
// not block other threads and a list destroyed meanwhile does no harm.
bool Platform::Detail::DrawListImage(HIMAGELIST list, int index, HDC dc, int x, int y, bool faded)
{
    ListImage image;
    {
        std::lock_guard<std::mutex> lock(Platform::Detail::ListMutex);
        Platform::Detail::ImageListRecord* record = Platform::Detail::FindList(list);
        if (!record || index < 0 || static_cast<size_t>(index) >= record->images.size())
            return FALSE;
        image = record->images[static_cast<size_t>(index)];
    }
    for (int row = 0; row < image.height; ++row)
        for (int column = 0; column < image.width; ++column) {
            const BYTE* pixel = &image.rgba[(static_cast<size_t>(row) * image.width + column) * 4];
            // Alpha works as a yes or no: 0 skips the pixel, and any other value paints it at full
            // strength without blending.
            if (!pixel[3])
                continue;
            COLORREF color = RGB(pixel[0], pixel[1], pixel[2]);
            if (faded) {
                COLORREF face = GetSysColor(COLOR_BTNFACE);
                // The weights add up to 10, so the grey stays within 0 to 255. Pure red gives 765
                // / 10 = 76, and with a face channel of 240 the result is (76 + 240) / 2 = 158.
                int grey = (pixel[0] * 3 + pixel[1] * 6 + pixel[2]) / 10;
                auto half = [grey](BYTE channel) { return static_cast<BYTE>((grey + channel) / 2); };
                color = RGB(half(GetRValue(face)), half(GetGValue(face)), half(GetBValue(face)));
            }
            SetPixel(dc, x + column, y + row, color);
        }
    return true;
}
