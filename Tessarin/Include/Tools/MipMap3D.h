#pragma once

#include "Tools/Array2DLarge.h"
#include "Tools/Array3D.h"
#include "Tools/Array3DLarge.h"
#include "Tools/Box3D.h"
#include "Tools/MipMap.h"
#include "Tools/ParallelParts.h"
#include "Tools/ProgressManager.h"
#include "Type/Result.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tessarin::Tools {

// The pyramid of a box of a volume: level 0 is the box padded to powers of two on every axis (with copies of
// the edge voxels or with zero), each further level halves every axis still longer than 1 by reducing blocks of
// up to 2 x 2 x 2 voxels (1 mean, 2 mean with the minimum, 3 mean with the maximum). A level keeps one row of
// its byte buffer per slice, so no single allocation holds a whole level.
class MipMap3D : public MipMap {
public:
    // Eight voxels of the finer level, x fastest, then y, then z, reduced to one.
    template <typename T>
    using ReductionCallback = T (*)(const T*, const T*, const T*, const T*, const T*, const T*, const T*, const T*);

    // The whole volume.
    template <typename T>
    Type::Result SetData(const Array3DLarge<T>& source, int mode, int levels, ProgressManager* progress,
                         bool replicateEdges)
    {
        return SetData(source, Box3D<int>(0, 0, 0, source.GetWidth(), source.GetHeight(), source.GetDepth()), mode,
                       levels, progress, replicateEdges);
    }

    // The entry point. A negative level count sets no bound, 0 is refused; a mode other than 1 to 3 builds
    // level 0 alone. Refusals before level 0 is started keep the pyramid held so far.
    template <typename T>
    Type::Result SetData(const Array3DLarge<T>& source, const Box3D<int>& region, int mode, int levels,
                         ProgressManager* progress, bool replicateEdges)
    {
        return ByMode(
            source, region, mode, levels,
            [&](ReductionCallback<T> reduction) {
                return SetData(source, region, reduction, levels, progress, replicateEdges);
            },
            [&] { return SetData(source, region, progress, replicateEdges); });
    }

    // Level 0 and then the coarser levels with the given reduction.
    template <typename T>
    Type::Result SetData(const Array3DLarge<T>& source, const Box3D<int>& region,
                         ReductionCallback<std::type_identity_t<T>> reduction, int levels, ProgressManager* progress,
                         bool replicateEdges)
    {
        const ReuseScope reuse(*this);
        return FillPyramid(
            "MipMap3D", levels, IsInsideSource(source, region), progress,
            [&](ProgressManager* sub) { return SetData(source, region, sub, replicateEdges); },
            [&](ProgressManager* sub) {
                Array3D<T> finer;
                if (!finer.AttachSlices(*GetLevelBuffer(0), GetSize(0)))
                    return Refuse("ComputeMipMap", "Could not allocate mipmap buffer");
                return ComputeMipMap(finer, GetDataSize(0), reduction, levels - 1, sub);
            });
    }

    // Level 0 alone. The map is emptied first, so every refusal here leaves it without levels; a map that keeps
    // its buffers for refills fills the old ones again when the sizes are the same.
    template <typename T>
    Type::Result SetData(const Array3DLarge<T>& source, const Box3D<int>& region, ProgressManager* progress,
                         bool replicateEdges)
    {
        const ReuseScope reuse(*this);
        Type::Result accepted = AcceptRegion(source, region);
        if (!accepted.IsTrue())
            return accepted;
        const Point3D<int>& data = region.size;
        const Point3D<int> padded(PaddedSide(data.x), PaddedSide(data.y), PaddedSide(data.z));
        ClearLevels(padded);
        Array3D<T> level;
        Type::Result made = AddLevel(padded, data, level, "SetData");
        if (!made.IsTrue())
            return made;
        progress->Reset(data.z);
        const size_t sliceBytes = size_t(padded.x) * size_t(padded.y) * sizeof(T);
        // Every slice is written from the source alone, the padding slices too, so that ranges of slices can
        // be filled side by side; the progress follows the slices of this thread's range.
        int reported = 0;
        ForSliceRanges(padded.z, sliceBytes * size_t(padded.z), [&](int begin, int end, bool reporting) {
            for (int z = begin; z < end; ++z) {
                if (reporting && z < data.z) {
                    progress->Increment();
                    ++reported;
                }
                if (z < data.z || replicateEdges)
                    CopySlice(source.GetSlice(region.position.z + Min(z, data.z - 1)), region, level.GetSlice(z),
                              padded, replicateEdges);
                else
                    std::memset(static_cast<void*>(level.GetSlice(z)[0]), 0, sliceBytes);
            }
        });
        for (; reported < data.z; ++reported)
            progress->Increment();
        progress->Increment();
        return Type::True();
    }

    // The pyramid SetData builds, without its level 0: level i of this map holds that pyramid's level i + 1,
    // voxel for voxel. Level 1 is reduced straight from the source's slices, the padding read as level 0 would
    // hold it, so that a large volume is never copied whole. levels counts the levels made here (negative for no
    // bound, 0 refused); the modes are SetData's, and any other mode makes no level and answers false.
    template <typename T>
    Type::Result SetCoarserData(const Array3DLarge<T>& source, const Box3D<int>& region, int mode, int levels,
                                ProgressManager* progress, bool replicateEdges)
    {
        return ByMode(
            source, region, mode, levels,
            [&](ReductionCallback<T> reduction) {
                return SetCoarserData(source, region, reduction, levels, progress, replicateEdges);
            },
            [&] {
                FreeMemory();
                return Type::False();
            });
    }

    template <typename T>
    Type::Result SetCoarserData(const Array3DLarge<T>& source, const Box3D<int>& region,
                                ReductionCallback<std::type_identity_t<T>> reduction, int levels,
                                ProgressManager* progress, bool replicateEdges)
    {
        const ReuseScope reuse(*this);
        if (levels == 0)
            return Type::False();
        if (!IsInsideSource(source, region))
            return Refuse("SetData", "Invalid sub region");
        Type::Result accepted = AcceptRegion(source, region);
        if (!accepted.IsTrue())
            return accepted;
        const Point3D<int>& data = region.size;
        const Point3D<int> padded(PaddedSide(data.x), PaddedSide(data.y), PaddedSide(data.z));
        // Every padded side is at least 2, so each axis halves with neighbouring pairs.
        const Point3D<int> size(padded.x / 2, padded.y / 2, padded.z / 2);
        const Point3D<int> dataSize(Max(data.x / 2, 1), Max(data.y / 2, 1), Max(data.z / 2, 1));
        std::vector<T> zeros;
        try {
            // The rows of level 0 that hold no source voxels, when they are not copies of the edge.
            if (!replicateEdges)
                zeros.assign(size_t(padded.x), T());
        } catch (const std::bad_alloc&) {
            FreeMemory();
            return Refuse("SetData", "Could not allocate mipmap buffer");
        }
        ClearLevels(size);
        Array3D<T> level;
        Type::Result made = AddLevel(size, dataSize, level, "SetData");
        if (!made.IsTrue())
            return made;
        return ReduceAndRecurse(
            progress,
            [&] {
                WithReduction(reduction, [&](auto callback) {
                    ReduceSource(source, region, padded, level, replicateEdges ? nullptr : zeros.data(), callback);
                });
            },
            [&](ProgressManager* sub) { return ComputeMipMap(level, dataSize, reduction, levels - 1, sub); });
    }

    // Appends the level below finer (a view of the last level) and recurses; remaining counts the levels still
    // allowed, negative for no bound. The levels built before a failure stay.
    template <typename T>
    Type::Result ComputeMipMap(const Array3D<T>& finer, Point3D<int> dataSize,
                               ReductionCallback<std::type_identity_t<T>> reduction, int remaining,
                               ProgressManager* progress)
    {
        const Halving x = Halving::Of(finer.GetWidth());
        const Halving y = Halving::Of(finer.GetHeight());
        const Halving z = Halving::Of(finer.GetDepth());
        if ((x.size == 0 && y.size == 0 && z.size == 0) || remaining == 0)
            return Type::True();
        const Point3D<int> coarserData(Max(dataSize.x / 2, 1), Max(dataSize.y / 2, 1), Max(dataSize.z / 2, 1));
        const Halving xs = x.Reduced(), ys = y.Reduced(), zs = z.Reduced();
        Array3D<T> coarser;
        Type::Result made = AddLevel(Point3D<int>(xs.size, ys.size, zs.size), coarserData, coarser, "ComputeMipMap");
        if (!made.IsTrue())
            return made;
        return ReduceAndRecurse(
            progress, [&] { Reduce(finer, coarser, xs, ys, zs, reduction); },
            [&](ProgressManager* sub) { return ComputeMipMap(coarser, coarserData, reduction, remaining - 1, sub); });
    }

    // Not empty, no negative field, and no larger than the dimensions.
    static bool IsValidSubRegion(const Box3D<int>& region, const Point3D<int>& dimensions)
    {
        const Point3D<int>& p = region.position;
        const Point3D<int>& s = region.size;
        if (region.IsEmpty() || p.x < 0 || p.y < 0 || p.z < 0 || s.x < 0 || s.y < 0 || s.z < 0)
            return false;
        return s.x <= dimensions.x && s.y <= dimensions.y && s.z <= dimensions.z;
    }

    // Integers truncate at every pairwise step, floats do not round; 8-bit colours take the mean of the eight
    // at once, rounded half up.
    template <typename T>
    static T Average8(const T* v0, const T* v1, const T* v2, const T* v3, const T* v4, const T* v5, const T* v6,
                      const T* v7)
    {
        if constexpr (std::is_same_v<T, ColorRgba<unsigned char>>) {
            auto mean = [&](unsigned char T::*c) {
                const int sum = (*v0).*c + (*v1).*c + (*v2).*c + (*v3).*c + (*v4).*c + (*v5).*c + (*v6).*c + (*v7).*c;
                return (unsigned char)((sum + 4) >> 3);
            };
            return T(mean(&T::red), mean(&T::green), mean(&T::blue), mean(&T::alpha));
        } else {
            return Pairwise<T, &Average<T>>(v0, v1, v2, v3, v4, v5, v6, v7);
        }
    }

    template <typename T>
    static T AverageWithMinimum8(const T* v0, const T* v1, const T* v2, const T* v3, const T* v4, const T* v5,
                                 const T* v6, const T* v7)
    {
        return AverageWith<T, &Minimum<T>>(Average8(v0, v1, v2, v3, v4, v5, v6, v7), v0, v1, v2, v3, v4, v5, v6, v7);
    }

    template <typename T>
    static T AverageWithMaximum8(const T* v0, const T* v1, const T* v2, const T* v3, const T* v4, const T* v5,
                                 const T* v6, const T* v7)
    {
        return AverageWith<T, &Maximum<T>>(Average8(v0, v1, v2, v3, v4, v5, v6, v7), v0, v1, v2, v3, v4, v5, v6, v7);
    }

private:
    // The least bytes read that are worth sharing among threads.
    static constexpr size_t kParallelBytes = size_t(8) << 20;

    // The length of an axis one level down: halved with step 2 and offset 1, or, for an axis of length 1, kept
    // with both neighbours the same voxel.
    struct Halving {
        int size = 0;
        int step = 2;
        int offset = 1;
        static Halving Of(int length) { return Halving{length / 2, 2, 1}; }
        Halving Reduced() const { return size == 0 ? Halving{1, 1, 0} : *this; }
    };

    static Type::Result Refuse(const char* function, const char* text)
    {
        return MipMap::Refuse("MipMap3D", function, text);
    }

    // Runs work(begin, end, reporting) over the slices [0, count): split into ranges on up to four threads when
    // the slices written hold at least 8 MiB, on this thread alone otherwise or where no thread can be started.
    // Only the call on this thread reports (its range is the first).
    template <typename Work>
    static void ForSliceRanges(int count, size_t bytes, Work work)
    {
        const int processors = Max(1, int(std::thread::hardware_concurrency()));
        const int wanted = bytes >= kParallelBytes ? Max(1, Min(count, Min(4, processors))) : 1;
        std::vector<std::thread> helpers;
        int begin = (count + wanted - 1) / wanted;
        const int first = begin;
        for (int part = 1; part < wanted && begin < count; ++part) {
            const int end = Min(count, begin + first);
            try {
                helpers.emplace_back([&work, begin, end] { work(begin, end, false); });
            } catch (const std::system_error&) {
                break;
            }
            begin = end;
        }
        work(0, first, true);
        if (begin < count)
            work(begin, count, false);
        for (std::thread& helper : helpers)
            helper.join();
    }

    // The fill of both entry points by mode: pyramid(reduction) for modes 1 to 3, else other().
    template <typename T, typename Pyramid, typename Other>
    Type::Result ByMode(const Array3DLarge<T>& source, const Box3D<int>& region, int mode, int levels,
                        Pyramid pyramid, Other other)
    {
        const ReductionCallback<T> reductions[3] = {&Average8<T>, &AverageWithMinimum8<T>, &AverageWithMaximum8<T>};
        const ReuseScope reuse(*this);
        return FillByMode("MipMap3D", levels, IsInsideSource(source, region), mode, reductions, pyramid, other);
    }

    // True for a source with voxels and a region that can be held; otherwise the map is emptied and the answer
    // is false or the refusal.
    template <typename T>
    Type::Result AcceptRegion(const Array3DLarge<T>& source, const Box3D<int>& region)
    {
        if (source.GetWidth() < 1 || source.GetHeight() < 1 || source.GetDepth() < 1) {
            FreeMemory();
            return Type::False();
        }
        if (!IsValidSubRegion(region, source.GetSize()) || !IsWithinLimits<T>(region.size, 2)) {
            FreeMemory();
            return Refuse("SetData", "Invalid sub region");
        }
        return Type::True();
    }

    template <typename T>
    static bool IsInsideSource(const Array3DLarge<T>& source, const Box3D<int>& region)
    {
        const Box3D<int> whole(0, 0, 0, source.GetWidth(), source.GetHeight(), source.GetDepth());
        return whole.Intersect(region) == region;
    }

public:
    // One slice of level 0: the region's rows at the slice's corner, the rest of each row the row's last voxel
    // or zero, and the rows below the region copies of its last row or zero. A texture that streams level 0
    // from its source makes each slice with it too.
    template <typename T>
    static void CopySlice(const Array2D<T>& source, const Box3D<int>& region, T** slice, const Point3D<int>& padded,
                          bool replicateEdges)
    {
        const int width = region.size.x;
        const int height = region.size.y;
        for (int y = 0; y < height; ++y) {
            T* row = slice[y];
            std::memcpy(row, source.GetRow(region.position.y + y) + region.position.x, size_t(width) * sizeof(T));
            std::fill(row + width, row + padded.x, replicateEdges ? row[width - 1] : T());
        }
        for (int y = height; y < padded.y; ++y) {
            if (replicateEdges)
                std::memcpy(slice[y], slice[height - 1], size_t(padded.x) * sizeof(T));
            else
                std::fill(slice[y], slice[y] + padded.x, T());
        }
    }

private:
    // Makes the level's slices and the view through which it is written, then appends it; nothing is appended
    // when either cannot be had.
    template <typename T>
    Type::Result AddLevel(const Point3D<int>& size, const Point3D<int>& dataSize, Array3D<T>& view,
                          const char* function)
    {
        Array2DLarge<unsigned char>* buffer = nullptr;
        const int64_t sliceBytes = int64_t(size.x) * int64_t(size.y) * int64_t(sizeof(T));
        Type::Result made = TakeLevelBuffer("MipMap3D", function, sliceBytes, size.z, buffer);
        if (!made.IsTrue())
            return made;
        if (!view.AttachSlices(*buffer, size)) {
            delete buffer;
            return Refuse(function, "Could not allocate mipmap buffer");
        }
        return AppendLevel("MipMap3D", function, size, dataSize, buffer);
    }

    // The known reductions are called directly, so the compiler can inline them; any other goes through its
    // pointer.
    template <typename T, typename Apply>
    static void WithReduction(ReductionCallback<T> reduction, Apply apply)
    {
        if (reduction == &Average8<T>)
            apply(MeanOf8<T>{});
        else if (reduction == &AverageWithMinimum8<T>)
            apply([](auto... v) { return AverageWithMinimum8<T>(v...); });
        else if (reduction == &AverageWithMaximum8<T>)
            apply([](auto... v) { return AverageWithMaximum8<T>(v...); });
        else
            apply(reduction);
    }

    template <typename T>
    static void Reduce(const Array3D<T>& finer, Array3D<T>& coarser, const Halving& x, const Halving& y,
                       const Halving& z, ReductionCallback<T> reduction)
    {
        WithReduction(reduction, [&](auto callback) { ReduceWith(finer, coarser, x, y, z, callback); });
    }

    // Level 1 from the source's rows as level 0 would hold them: a row or slice past the region's end is its
    // last one, or the zero row when zeros is given; so is a column past a row's end. The pairs of columns
    // inside the region take the row loop, the few targets on the padding the corner reads. The padding's rows
    // and slices all equal the first of them, which alone is reduced; the others are its copies.
    template <typename T, typename Callback>
    static void ReduceSource(const Array3DLarge<T>& source, const Box3D<int>& region, const Point3D<int>& padded,
                             Array3D<T>& coarser, const T* zeros, Callback reduction)
    {
        const int width = region.size.x;
        const int height = region.size.y;
        const int depth = region.size.z;
        auto row = [&](int y, int z) -> const T* {
            if (zeros != nullptr && (y >= height || z >= depth))
                return zeros;
            return source.GetSlice(region.position.z + Min(z, depth - 1)).GetRow(region.position.y + Min(y, height - 1)) +
                   region.position.x;
        };
        auto at = [&](const T* r, int x) -> const T* {
            if (x < width)
                return r + x;
            return zeros != nullptr ? zeros : r + (width - 1);
        };
        const int inside = width / 2;
        const int count = padded.x / 2;
        const int rows = padded.y / 2;
        const int slices = padded.z / 2;
        // The first target whose two rows (slices) both lie past the region's last one, or on it.
        const int firstPaddingRow = Min(rows - 1, zeros != nullptr ? (height + 1) / 2 : height / 2);
        const int firstPaddingSlice = Min(slices - 1, zeros != nullptr ? (depth + 1) / 2 : depth / 2);
        const size_t rowBytes = size_t(count) * sizeof(T);
        const size_t sliceBytes = rowBytes * size_t(rows);
        const size_t sourceBytes = size_t(width) * size_t(height) * size_t(depth) * sizeof(T);
        // Parts of a few slices each, so that the threads that take them stay busy to the end.
        auto inParts = [&](int begin, int end, auto work) {
            const size_t total = size_t(end - begin);
            const size_t parts = sourceBytes >= kParallelBytes ? Min(total, size_t(4 * kPartThreads)) : 1;
            ForEachPart(parts, kPartThreads, [&](size_t part) {
                const int first = begin + int(PartBegin(total, part, parts));
                const int last = begin + int(PartBegin(total, part + 1, parts));
                for (int k = first; k < last; ++k)
                    work(coarser.GetSlice(k), k);
            });
        };
        inParts(0, firstPaddingSlice + 1, [&](T** targets, int k) {
            for (int j = 0; j <= firstPaddingRow; ++j) {
                const T* a = row(2 * j, 2 * k);
                const T* b = row(2 * j + 1, 2 * k);
                const T* c = row(2 * j, 2 * k + 1);
                const T* d = row(2 * j + 1, 2 * k + 1);
                ReduceRow<2, 1>(a, b, c, d, targets[j], inside, reduction);
                for (int i = inside; i < count; ++i)
                    targets[j][i] = reduction(at(a, 2 * i), at(a, 2 * i + 1), at(b, 2 * i), at(b, 2 * i + 1),
                                              at(c, 2 * i), at(c, 2 * i + 1), at(d, 2 * i), at(d, 2 * i + 1));
            }
            for (int j = firstPaddingRow + 1; j < rows; ++j)
                std::memcpy(static_cast<void*>(targets[j]), targets[firstPaddingRow], rowBytes);
        });
        T* const padding = coarser.GetSlice(firstPaddingSlice)[0];
        inParts(firstPaddingSlice + 1, slices,
                [&](T** targets, int) { std::memcpy(static_cast<void*>(targets[0]), padding, sliceBytes); });
    }

    // The row loop is chosen by the x axis's halving, so that its strides are constants the compiler can
    // vectorise: pairs of neighbours (step 2, offset 1) or, for an axis of length 1, the voxel itself.
    template <typename T, typename Callback>
    static void ReduceWith(const Array3D<T>& finer, Array3D<T>& coarser, const Halving& x, const Halving& y,
                           const Halving& z, Callback reduction)
    {
        const size_t finerBytes =
            size_t(finer.GetWidth()) * size_t(finer.GetHeight()) * size_t(finer.GetDepth()) * sizeof(T);
        ForSliceRanges(z.size, finerBytes, [&](int begin, int end, bool) {
            for (int k = begin; k < end; ++k) {
                T** near = finer.GetSlice(k * z.step);
                T** far = finer.GetSlice(k * z.step + z.offset);
                T** targets = coarser.GetSlice(k);
                for (int j = 0; j < y.size; ++j) {
                    const int y0 = j * y.step;
                    const int y1 = y0 + y.offset;
                    if (x.step == 2 && x.offset == 1)
                        ReduceRow<2, 1>(near[y0], near[y1], far[y0], far[y1], targets[j], x.size, reduction);
                    else
                        ReduceRow<1, 0>(near[y0], near[y1], far[y0], far[y1], targets[j], x.size, reduction);
                }
            }
        });
    }

    // The mean of eight as a type of its own, so that the row loop can take the vector form for it.
    template <typename T>
    struct MeanOf8 {
        T operator()(const T* v0, const T* v1, const T* v2, const T* v3, const T* v4, const T* v5, const T* v6,
                     const T* v7) const
        {
            return Average8<T>(v0, v1, v2, v3, v4, v5, v6, v7);
        }
    };

#if defined(__SSE2__)
    // The pairwise means of 8- and 16-bit voxels sixteen or eight at a time, each lane exactly as Average gives
    // it: bytes floor, shorts truncate toward zero. Answers how many targets were written; the rest are left
    // to the scalar loop.
    static __m128i MeanOfBytes(__m128i a, __m128i b)
    {
        // avg_epu8 rounds half up; an odd sum loses that half again.
        return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
    }
    static __m128i MeanOfPairsOfBytes(const unsigned char* row)
    {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16));
        const __m128i mask = _mm_set1_epi16(0x00ff);
        const __m128i evens = _mm_packus_epi16(_mm_and_si128(lo, mask), _mm_and_si128(hi, mask));
        const __m128i odds = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
        return MeanOfBytes(evens, odds);
    }
    static __m128i MeanOfShorts(__m128i a, __m128i b)
    {
        // The floor of the mean without leaving 16 bits, then one up where the sum is odd and negative.
        const __m128i one = _mm_set1_epi16(1);
        const __m128i floor = _mm_add_epi16(_mm_add_epi16(_mm_srai_epi16(a, 1), _mm_srai_epi16(b, 1)),
                                            _mm_and_si128(_mm_and_si128(a, b), one));
        return _mm_add_epi16(floor, _mm_and_si128(_mm_xor_si128(a, b), _mm_srli_epi16(floor, 15)));
    }
    static __m128i MeanOfPairsOfShorts(const short* row)
    {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8));
        const __m128i evens = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16),
                                              _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
        const __m128i odds = _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16));
        return MeanOfShorts(evens, odds);
    }
    template <typename T>
    static int MeanRowVector(const T* a, const T* b, const T* c, const T* d, T* target, int count)
    {
        int i = 0;
        if constexpr (std::is_same_v<T, unsigned char>) {
            for (; i + 16 <= count; i += 16) {
                const __m128i near = MeanOfBytes(MeanOfPairsOfBytes(a + 2 * i), MeanOfPairsOfBytes(b + 2 * i));
                const __m128i far = MeanOfBytes(MeanOfPairsOfBytes(c + 2 * i), MeanOfPairsOfBytes(d + 2 * i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), MeanOfBytes(near, far));
            }
        } else if constexpr (std::is_same_v<T, short>) {
            for (; i + 8 <= count; i += 8) {
                const __m128i near = MeanOfShorts(MeanOfPairsOfShorts(a + 2 * i), MeanOfPairsOfShorts(b + 2 * i));
                const __m128i far = MeanOfShorts(MeanOfPairsOfShorts(c + 2 * i), MeanOfPairsOfShorts(d + 2 * i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), MeanOfShorts(near, far));
            }
        }
        return i;
    }
#endif

    // One row of the coarser level from four rows of the finer one; the levels are separate buffers, so the
    // target never overlaps the rows read.
    template <int Step, int Offset, typename T, typename Callback>
    static void ReduceRow(const T* __restrict a, const T* __restrict b, const T* __restrict c,
                          const T* __restrict d, T* __restrict target, int count, Callback reduction)
    {
        int i = 0;
#if defined(__SSE2__)
        if constexpr (Step == 2 && Offset == 1 && std::is_same_v<Callback, MeanOf8<T>>)
            i = MeanRowVector(a, b, c, d, target, count);
#endif
        for (; i < count; ++i) {
            const int x0 = i * Step;
            const int x1 = x0 + Offset;
            target[i] = reduction(a + x0, a + x1, b + x0, b + x1, c + x0, c + x1, d + x0, d + x1);
        }
    }
};

}  // namespace Tessarin::Tools
