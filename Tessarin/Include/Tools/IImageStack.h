#pragma once

#include "Tools/Array2D.h"

#include <cstdint>

namespace Tessarin::Tools {

// A stack of equally sized slices, reached one slice at a time; where the slices live is the implementation's.
template <typename T>
class IImageStack {
public:
    virtual ~IImageStack() = default;

    virtual void FreeMemory() = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetNumberOfSlices() const = 0;
    virtual int32_t GetDepth() const { return GetNumberOfSlices(); }
    // The slice into the destination; false when the slice could not be had or copied.
    virtual bool CopySlice(int32_t index, Array2D<T>& destination) = 0;
    // The slice itself, owned by the stack and valid until the stack's next access.
    virtual Array2D<T>& GetSlice(int32_t index) = 0;
    // The same, with whether the slice could be had.
    virtual bool GetSlice(int32_t index, Array2D<T>*& slice) = 0;
    virtual void SetSliceModified(int32_t index, bool modified) = 0;
    virtual bool IsSliceModified(int32_t index) const = 0;
};

}  // namespace Tessarin::Tools
