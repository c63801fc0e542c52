#pragma once

#include "Tools/Array1D.h"
#include "Tools/Box1D.h"
#include "Tools/ColorRgba.h"
#include "Tools/MipMap.h"
#include "Tools/ProgressManager.h"
#include "Type/Result.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace Tessarin::Tools {

// The pyramid of a range of a colour table: level 0 is the range padded to a power of two, each further level
// halves the one before by reducing pairs of neighbours. The colour tables of the renderers are its elements
// (ColorRgba<float>).
class MipMap1D : public MipMap {
public:
    // Finer elements 2x and 2x + 1 reduced to one.
    template <typename T>
    using ReductionCallback = T (*)(const T*, const T*);

    // The entry point: modes 1 to 3 pick the mean, the mean with the minimum or the mean with the maximum, any
    // other mode builds level 0 alone; a negative level count sets no bound, 0 is refused. Refusals before
    // level 0 is started keep the pyramid held so far.
    template <typename T>
    Type::Result SetData(const Array1D<T>& source, const Box1D<int>& range, int mode, int levels,
                         ProgressManager* progress, bool replicateEdges)
    {
        const ReductionCallback<T> reductions[3] = {&MipMap::Average<T>, &AverageWithMinimum2<T>,
                                                    &AverageWithMaximum2<T>};
        return FillByMode(
            "MipMap1D", levels, IsInsideSource(source, range), mode, reductions,
            [&](ReductionCallback<T> reduction) {
                return SetData(source, range, reduction, levels, progress, replicateEdges);
            },
            [&] { return SetData(source, range, progress, replicateEdges); });
    }

    // Level 0 and then the coarser levels with the given reduction.
    template <typename T>
    Type::Result SetData(const Array1D<T>& source, const Box1D<int>& range,
                         ReductionCallback<std::type_identity_t<T>> reduction, int levels, ProgressManager* progress,
                         bool replicateEdges)
    {
        return FillPyramid(
            "MipMap1D", levels, IsInsideSource(source, range), progress,
            [&](ProgressManager* sub) { return SetData(source, range, sub, replicateEdges); },
            [&](ProgressManager* sub) {
                Array1D<T> finer;
                View(0, finer);
                return ComputeMipMap(finer, GetDataSize(0), reduction, levels - 1, sub);
            });
    }

    // Level 0 alone; the map is emptied first, so every refusal here leaves it without levels.
    template <typename T>
    Type::Result SetData(const Array1D<T>& source, const Box1D<int>& range, ProgressManager* progress,
                         bool replicateEdges)
    {
        FreeMemory();
        if (source.GetSize() <= 0)
            return Type::False();
        if (!IsValidSubRegion(range, source.GetSize()) || !IsWithinLimits<T>(Point3D<int>(range.width, 1, 1), 1))
            return Refuse("SetData", "Invalid sub region");
        const int width = range.width;
        const int padded = PaddedSide(width);
        Type::Result made = AddLevel<T>(padded, width, "SetData");
        if (!made.IsTrue())
            return made;
        progress->Reset(1);
        progress->Increment();
        Array1D<T> view;
        View(0, view);
        T* level = view.GetData();
        std::memcpy(level, source.GetData() + range.position, size_t(width) * sizeof(T));
        std::fill(level + width, level + padded, replicateEdges ? level[width - 1] : T());
        progress->Increment();
        return Type::True();
    }

    // Appends the level below finer (a view of the last level) and recurses; remaining counts the levels still
    // allowed, negative for no bound. The levels built before a failure stay.
    template <typename T>
    Type::Result ComputeMipMap(const Array1D<T>& finer, Point3D<int> dataSize,
                               ReductionCallback<std::type_identity_t<T>> reduction, int remaining,
                               ProgressManager* progress)
    {
        const int half = finer.GetSize() / 2;
        if (half == 0 || remaining == 0)
            return Type::True();
        const int coarserData = Max(dataSize.x / 2, 1);
        Type::Result made = AddLevel<T>(half, coarserData, "ComputeMipMap");
        if (!made.IsTrue())
            return made;
        Array1D<T> coarser;
        View(GetNumberOfLevels() - 1, coarser);
        return ReduceAndRecurse(
            progress,
            [&] {
                for (int x = 0; x < half; ++x)
                    coarser[x] = reduction(finer.GetItem(2 * x), finer.GetItem(2 * x + 1));
            },
            [&](ProgressManager* sub) {
                return ComputeMipMap(coarser, Point3D<int>(coarserData, 0, 0), reduction, remaining - 1, sub);
            });
    }

    // Not empty, no negative field, and no longer than the source.
    static bool IsValidSubRegion(const Box1D<int>& range, int sourceSize)
    {
        return !range.IsEmpty() && range.position >= 0 && range.width >= 0 && range.width <= sourceSize;
    }

    template <typename T>
    static T AverageWithMinimum2(const T* a, const T* b)
    {
        return AverageWith<T, &Minimum<T>>(Average(a, b), a, b);
    }

    template <typename T>
    static T AverageWithMaximum2(const T* a, const T* b)
    {
        return AverageWith<T, &Maximum<T>>(Average(a, b), a, b);
    }

private:
    static Type::Result Refuse(const char* function, const char* text)
    {
        return MipMap::Refuse("MipMap1D", function, text);
    }

    template <typename T>
    static bool IsInsideSource(const Array1D<T>& source, const Box1D<int>& range)
    {
        return !(Box1D<int>(0, source.GetSize()).Intersect(range) != range);
    }

    // A view of a level's single row; it never allocates, so it cannot fail.
    template <typename T>
    void View(int level, Array1D<T>& view) const
    {
        view.Attach(reinterpret_cast<T*>(GetLevelBuffer(level)->GetRow(0).GetData()), GetSize(level).x);
    }

    template <typename T>
    Type::Result AddLevel(int size, int dataSize, const char* function)
    {
        Array2DLarge<unsigned char>* buffer = nullptr;
        Type::Result made = NewLevelBuffer("MipMap1D", function, int64_t(size) * int64_t(sizeof(T)), 1, buffer);
        if (!made.IsTrue())
            return made;
        return AppendLevel("MipMap1D", function, Point3D<int>(size, 0, 0), Point3D<int>(dataSize, 0, 0), buffer);
    }
};

}  // namespace Tessarin::Tools
