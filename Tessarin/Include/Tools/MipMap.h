#pragma once

#include "Tools/Array2DLarge.h"
#include "Tools/ColorRgba.h"
#include "Tools/Point3D.h"
#include "Tools/ProgressManager.h"
#include "Tools/Templates.h"
#include "Type/Result.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace Tessarin::Tools {

// The levels of a pyramid, finest first, each a padded grid in a byte buffer of its own whose rows are separate
// allocations. The one-, two- and three-dimensional maps derive from it with member templates only: no virtual
// operation and no data member of their own, so that a texture can add a lock beside it without a second
// vtable.
class MipMap {
public:
    // A level: the grid's dimensions (an unused axis is 0), the corner part of it that holds source data, and its
    // rows. Copying a level shares the buffer; only the copy of a whole map duplicates buffers.
    struct SubRegion {
        Point3D<int> size;
        Point3D<int> dataSize;
        Array2DLarge<unsigned char>* buffer = nullptr;
    };

    MipMap() = default;
    MipMap(const MipMap& other);
    MipMap& operator=(const MipMap& other);
    ~MipMap();

    void FreeMemory();
    // A map that keeps its buffers for refills (a texture's, filled again with data of the same sizes) lets the
    // levels of a new fill take the buffers of the old levels of their sizes instead of fresh memory.
    void KeepBuffersForRefill(bool keep) { m_keepBuffersForRefill = keep; }

    int GetNumberOfLevels() const { return int(m_levels.size()); }
    const Point3D<int>& GetSize(int level) const { return m_levels[size_t(level)].size; }
    const Point3D<int>& GetDataSize(int level) const { return m_levels[size_t(level)].dataSize; }
    Array2DLarge<unsigned char>* GetLevelBuffer(int level) { return m_levels[size_t(level)].buffer; }
    const Array2DLarge<unsigned char>* GetLevelBuffer(int level) const { return m_levels[size_t(level)].buffer; }

    // Bytes of levels 0 to lastLevel: -1 counts every level, another negative value level 0 alone, a value past
    // the end every level. Summed in 64 bits, since a large volume's pyramid passes 2 GiB.
    int64_t GetMemorySize(int lastLevel) const;
    // Whether the pyramid reaches one pixel, judged from the level count against level 0's longest side.
    bool IsComplete() const;
    void RemoveLevel(int level);

    // The padded length of a side: the smallest power of two not below it, never less than 2.
    static int PaddedSide(int side);

    // The pixel operations behind every reduction. Integer pixels truncate toward zero; 8-bit colours round
    // each channel's mean half up; float colours do not round. The integer forms are written in integer
    // arithmetic: for these ranges it gives exactly the single-precision results and lets loops vectorise.
    template <typename T>
    static T Average(const T* a, const T* b);
    template <typename T>
    static T Average4(const T* a, const T* b, const T* c, const T* d);
    template <typename T>
    static T Minimum(const T* a, const T* b);
    template <typename T>
    static T Maximum(const T* a, const T* b);

    // Two, four or eight values taken in pairs, ((first, second), (third, fourth)), ((fifth, sixth), ...), then
    // up the tree: how the reductions combine their means, minima and maxima.
    template <typename T, T (*Pick)(const T*, const T*)>
    static T Pairwise(const T* a, const T* b)
    {
        return Pick(a, b);
    }
    template <typename T, T (*Pick)(const T*, const T*)>
    static T Pairwise(const T* a, const T* b, const T* c, const T* d)
    {
        const T ab = Pick(a, b);
        const T cd = Pick(c, d);
        return Pick(&ab, &cd);
    }
    template <typename T, T (*Pick)(const T*, const T*)>
    static T Pairwise(const T* a, const T* b, const T* c, const T* d, const T* e, const T* f, const T* g, const T* h)
    {
        const T first = Pairwise<T, Pick>(a, b, c, d);
        const T second = Pairwise<T, Pick>(e, f, g, h);
        return Pick(&first, &second);
    }

    // The reductions of modes 2 and 3: the mean of the block with its minimum (or maximum).
    template <typename T, T (*Pick)(const T*, const T*), typename... Values>
    static T AverageWith(const T& mean, Values... values)
    {
        const T picked = Pairwise<T, Pick>(values...);
        return Average(&mean, &picked);
    }

    // Whether a region with these sides (an unused axis 1) can be held: every side within what NextPowerOfTwo
    // answers exactly, and one row of the padded level (the first rowAxes axes: 1 for images and tables, 2 for
    // the slices of volumes) within the arrays' signed 32-bit byte count. Larger regions are refused before
    // anything is allocated.
    template <typename T>
    static bool IsWithinLimits(const Point3D<int>& sides, int rowAxes)
    {
        if (sides.x > kLargestSide || sides.y > kLargestSide || sides.z > kLargestSide)
            return false;
        int64_t bytes = int64_t(PaddedSide(sides.x)) * int64_t(sizeof(T));
        if (rowAxes > 1)
            bytes *= int64_t(PaddedSide(sides.y));
        return bytes <= kLargestRowBytes;
    }

protected:
    // The two ways every map is filled, told by the refusals made before anything changes (a level count of 0,
    // a region outside the source), then: level 0 alone for a mode other than 1 to 3, else level 0 and the
    // coarser levels with that mode's reduction. levelZero(progress) builds level 0; coarser(progress) views it
    // and builds the rest; pyramid(reduction) is the second way.
    template <typename Reduction, typename Pyramid, typename LevelZero>
    static Type::Result FillByMode(const char* className, int levels, bool inside, int mode,
                                   const Reduction (&reductions)[3], Pyramid pyramid, LevelZero levelZero)
    {
        if (levels == 0)
            return Type::False();
        if (!inside)
            return Refuse(className, "SetData", "Invalid sub region");
        if (mode >= 1 && mode <= 3)
            return pyramid(reductions[mode - 1]);
        return levelZero();
    }

    template <typename LevelZero, typename Coarser>
    Type::Result FillPyramid(const char* className, int levels, bool inside, ProgressManager* progress,
                             LevelZero levelZero, Coarser coarser)
    {
        if (levels == 0)
            return Type::False();
        if (!inside)
            return Refuse(className, "SetData", "Invalid sub region");
        progress->Reset(2);
        progress->Increment();
        Type::Result result = levelZero(progress->GetSubProgressManager());
        if (!result.IsTrue() || GetNumberOfLevels() != 1)
            return result;
        progress->Increment();
        result = coarser(progress->GetSubProgressManager());
        progress->Increment();
        return result;
    }

    // One coarser level's progress: reduce() fills it, recurse(progress) builds the levels below it.
    template <typename Reduce, typename Recurse>
    static Type::Result ReduceAndRecurse(ProgressManager* progress, Reduce reduce, Recurse recurse)
    {
        progress->Reset(2);
        progress->Increment();
        reduce();
        progress->Increment();
        Type::Result result = recurse(progress->GetSubProgressManager());
        progress->Increment();
        return result;
    }

    // The failures of the derived maps: a Warning with code -2 that names the map's class and function.
    static Type::Result Refuse(const char* className, const char* function, const char* text);
    // A level's buffer of rows x rowBytes, or the refusal naming the part that could not be had (a row that
    // fails also shows the low-memory notice).
    static Type::Result NewLevelBuffer(const char* className, const char* function, int64_t rowBytes, int32_t rows,
                                       Array2DLarge<unsigned char>*& buffer);
    // Empties the map for a fill whose level 0 has this size. A map that keeps its buffers for refills and held a
    // level 0 of that size sets its levels aside instead of freeing them: each new level then takes a set-aside
    // buffer of its own row size and count before a new one is made, and whatever is left over is freed when the
    // outermost fill ends (see ReuseScope).
    void ClearLevels(const Point3D<int>& levelZero);
    // A set-aside buffer of rows x rowBytes whose every row is whole, else NewLevelBuffer's.
    Type::Result TakeLevelBuffer(const char* className, const char* function, int64_t rowBytes, int32_t rows,
                                 Array2DLarge<unsigned char>*& buffer);
    void FreeSetAside();
    // Marks a fill; the set-aside buffers are freed when the outermost one ends.
    class ReuseScope {
    public:
        explicit ReuseScope(MipMap& map) : m_map(map) { ++m_map.m_fillDepth; }
        ~ReuseScope()
        {
            if (--m_map.m_fillDepth == 0)
                m_map.FreeSetAside();
        }
        ReuseScope(const ReuseScope&) = delete;
        ReuseScope& operator=(const ReuseScope&) = delete;

    private:
        MipMap& m_map;
    };
    // Takes the buffer; when the list cannot grow the buffer is deleted and the result is the refusal.
    Type::Result AppendLevel(const char* className, const char* function, const Point3D<int>& size,
                             const Point3D<int>& dataSize, Array2DLarge<unsigned char>* buffer);

    static constexpr int kLargestSide = 1 << 30;
    static constexpr int64_t kLargestRowBytes = 0x7fffffff;

private:
    std::vector<SubRegion> m_levels;
    // Buffers of an earlier fill, only while a fill runs; never copied.
    std::vector<Array2DLarge<unsigned char>*> m_setAside;
    int m_fillDepth = 0;
    bool m_keepBuffersForRefill = false;
};

template <typename T>
T MipMap::Average(const T* a, const T* b)
{
    if constexpr (std::is_integral_v<T>) {
        return T((int(*a) + int(*b)) / 2);
    } else if constexpr (std::is_same_v<T, float>) {
        return *a * 0.5f + *b * 0.5f;
    } else if constexpr (std::is_same_v<T, ColorRgba<unsigned char>>) {
        auto mean = [](unsigned char x, unsigned char y) { return (unsigned char)((int(x) + int(y) + 1) >> 1); };
        return T(mean(a->red, b->red), mean(a->green, b->green), mean(a->blue, b->blue), mean(a->alpha, b->alpha));
    } else {
        static_assert(std::is_same_v<T, ColorRgba<float>>, "no mip-map operations for this pixel type");
        return T(a->red * 0.5f + b->red * 0.5f, a->green * 0.5f + b->green * 0.5f, a->blue * 0.5f + b->blue * 0.5f,
                 a->alpha * 0.5f + b->alpha * 0.5f);
    }
}

template <typename T>
T MipMap::Average4(const T* a, const T* b, const T* c, const T* d)
{
    if constexpr (std::is_same_v<T, ColorRgba<unsigned char>>) {
        auto mean = [](int w, int x, int y, int z) { return (unsigned char)((w + x + y + z + 2) >> 2); };
        return T(mean(a->red, b->red, c->red, d->red), mean(a->green, b->green, c->green, d->green),
                 mean(a->blue, b->blue, c->blue, d->blue), mean(a->alpha, b->alpha, c->alpha, d->alpha));
    } else {
        return Pairwise<T, &Average<T>>(a, b, c, d);
    }
}

template <typename T>
T MipMap::Minimum(const T* a, const T* b)
{
    if constexpr (std::is_arithmetic_v<T>) {
        return Min(*a, *b);
    } else {
        return T(Min(a->red, b->red), Min(a->green, b->green), Min(a->blue, b->blue), Min(a->alpha, b->alpha));
    }
}

template <typename T>
T MipMap::Maximum(const T* a, const T* b)
{
    if constexpr (std::is_arithmetic_v<T>) {
        return Max(*a, *b);
    } else {
        return T(Max(a->red, b->red), Max(a->green, b->green), Max(a->blue, b->blue), Max(a->alpha, b->alpha));
    }
}

}  // namespace Tessarin::Tools
