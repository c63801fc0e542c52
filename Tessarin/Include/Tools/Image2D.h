#pragma once

#include "Tools/Array2D.h"
#include "Tools/ColorRgb.h"

namespace Tessarin::Tools {

// A picture: the array's operations and no data of its own. Row 0 is the top of the picture.
template <typename T>
class Image2D : public Array2D<T> {
public:
    Image2D() = default;
    Image2D(const Image2D& other) : Array2D<T>(other) {}
    Image2D& operator=(const Image2D& other)
    {
        Array2D<T>::operator=(other);
        return *this;
    }
    ~Image2D() override = default;
};

using Image2DRgb = Image2D<ColorRgb<unsigned char>>;

}  // namespace Tessarin::Tools
