#pragma once

#include "Tools/Array2D.h"
#include "Tools/Array2DLarge.h"
#include "Tools/Box2D.h"
#include "Tools/MipMap.h"
#include "Tools/ProgressManager.h"
#include "Tools/Tolerance.h"
#include "Tools/Vector2D.h"
#include "Type/Result.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Tessarin::Tools {

// The pyramid of a region of an image: level 0 is the region padded to powers of two (with copies of the edge
// pixels or with zero), each further level halves the one before by reducing 2 x 2 blocks with the rule the
// caller picks (1 mean, 2 mean with the minimum, 3 mean with the maximum). Also estimates the shift between two
// such pyramids, coarse to fine.
class MipMap2D : public MipMap {
    // The pixel type of a source, found through the array it is (or derives from).
    template <typename T>
    static T PixelOfArray(const Array2D<T>*);
    template <typename T>
    static T PixelOfArray(const Array2DLarge<T>*);
    template <typename Source>
    using PixelOf = decltype(PixelOfArray(std::declval<const Source*>()));

public:
    // Four pixels of the finer level, (x0, y0), (x1, y0), (x0, y1), (x1, y1), reduced to one.
    template <typename T>
    using ReductionCallback = T (*)(const T*, const T*, const T*, const T*);

    struct OffsetParams {
        int maxLevel = 3;
        int minSize = 32;
        int searchRadius = 2;
        int level = 0;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        bool clampToEdge = true;
    };

    struct OffsetCandidate {
        int dx = 0;
        int dy = 0;
        float error = 0.0f;
    };

    // The whole image.
    template <typename Source>
    Type::Result SetData(const Source& source, int mode, int levels, ProgressManager* progress, bool replicateEdges)
    {
        return SetData(source, Box2D<int>(0, 0, source.GetWidth(), source.GetHeight()), mode, levels, progress,
                       replicateEdges);
    }

    // The entry point. A negative level count sets no bound, 0 is refused; a mode other than 1 to 3 builds
    // level 0 alone. Refusals before level 0 is started keep the pyramid held so far.
    template <typename Source>
    Type::Result SetData(const Source& source, const Box2D<int>& region, int mode, int levels,
                         ProgressManager* progress, bool replicateEdges)
    {
        using T = PixelOf<Source>;
        const ReductionCallback<T> reductions[3] = {&MipMap::Average4<T>, &AverageWithMinimum4<T>,
                                                    &AverageWithMaximum4<T>};
        return FillByMode(
            "MipMap2D", levels, IsInsideSource(source, region), mode, reductions,
            [&](ReductionCallback<T> reduction) {
                return SetData(source, region, reduction, levels, progress, replicateEdges);
            },
            [&] { return SetData(source, region, progress, replicateEdges); });
    }

    // Level 0 and then the coarser levels with the given reduction.
    template <typename Source>
    Type::Result SetData(const Source& source, const Box2D<int>& region,
                         ReductionCallback<std::type_identity_t<PixelOf<Source>>> reduction, int levels,
                         ProgressManager* progress, bool replicateEdges)
    {
        using T = PixelOf<Source>;
        return FillPyramid(
            "MipMap2D", levels, IsInsideSource(source, region), progress,
            [&](ProgressManager* sub) { return SetData(source, region, sub, replicateEdges); },
            [&](ProgressManager* sub) {
                Array2D<T> finer;
                if (!finer.AttachRows(*GetLevelBuffer(0), GetSize(0).x, GetSize(0).y))
                    return Refuse("ComputeMipMap", "Could not allocate mipmap buffer");
                return ComputeMipMap(finer, GetDataSize(0), reduction, levels - 1, sub);
            });
    }

    // Level 0 alone. The map is emptied first, so every refusal here leaves it without levels.
    template <typename Source>
    Type::Result SetData(const Source& source, const Box2D<int>& region, ProgressManager* progress,
                         bool replicateEdges)
    {
        using T = PixelOf<Source>;
        FreeMemory();
        if (source.GetWidth() <= 0 || source.GetHeight() <= 0)
            return Type::False();
        if (!IsValidSubRegion(region, Vector2D<int>(source.GetWidth(), source.GetHeight())) ||
            !IsWithinLimits<T>(Point3D<int>(region.size.x, region.size.y, 1), 1))
            return Refuse("SetData", "Invalid sub region");
        const int width = region.size.x;
        const int height = region.size.y;
        const Point3D<int> padded(PaddedSide(width), PaddedSide(height), 0);
        Array2D<T> level;
        Type::Result made = AddLevel(padded, Point3D<int>(width, height, 0), level, "SetData");
        if (!made.IsTrue())
            return made;
        progress->Reset(height);
        for (int y = 0; y < height; ++y) {
            progress->Increment();
            T* row = level.GetRow(y);
            std::memcpy(row, SourceRow(source, region.position.y + y) + region.position.x, size_t(width) * sizeof(T));
            FillPadding(row + width, padded.x - width, replicateEdges ? row[width - 1] : T());
        }
        for (int y = height; y < padded.y; ++y) {
            if (replicateEdges)
                std::memcpy(level.GetRow(y), level.GetRow(height - 1), size_t(padded.x) * sizeof(T));
            else
                FillPadding(level.GetRow(y), padded.x, T());
        }
        progress->Increment();
        return Type::True();
    }

    // Appends the level below finer (a view of the last level) and recurses; remaining counts the levels still
    // allowed, negative for no bound. The levels built before a failure stay.
    template <typename T>
    Type::Result ComputeMipMap(const Array2D<T>& finer, Point3D<int> dataSize,
                               ReductionCallback<std::type_identity_t<T>> reduction, int remaining,
                               ProgressManager* progress)
    {
        const Halving x = Halve(finer.GetWidth());
        const Halving y = Halve(finer.GetHeight());
        if ((x.size == 0 && y.size == 0) || remaining == 0)
            return Type::True();
        const Point3D<int> coarserData(Max(dataSize.x / 2, 1), Max(dataSize.y / 2, 1), 0);
        const Halving xs = x.Reduced();
        const Halving ys = y.Reduced();
        Array2D<T> coarser;
        Type::Result made = AddLevel(Point3D<int>(xs.size, ys.size, 0), coarserData, coarser, "ComputeMipMap");
        if (!made.IsTrue())
            return made;
        return ReduceAndRecurse(
            progress, [&] { Reduce(finer, coarser, xs, ys, reduction); },
            [&](ProgressManager* sub) { return ComputeMipMap(coarser, coarserData, reduction, remaining - 1, sub); });
    }

    // Not empty, no negative field, and no larger than the source.
    static bool IsValidSubRegion(const Box2D<int>& region, const Vector2D<int>& sourceSize)
    {
        if (region.IsEmpty() || region.position.x < 0 || region.position.y < 0 || region.size.x < 0 ||
            region.size.y < 0)
            return false;
        return region.size.x <= sourceSize.x && region.size.y <= sourceSize.y;
    }

    template <typename T>
    static T AverageWithMinimum4(const T* f0, const T* f1, const T* f2, const T* f3)
    {
        return AverageWith<T, &Minimum<T>>(Average4(f0, f1, f2, f3), f0, f1, f2, f3);
    }

    template <typename T>
    static T AverageWithMaximum4(const T* f0, const T* f1, const T* f2, const T* f3)
    {
        return AverageWith<T, &Maximum<T>>(Average4(f0, f1, f2, f3), f0, f1, f2, f3);
    }

    // The shift of the image in other (B) against this one (A): on return B's pixel (x + offsetX, y + offsetY)
    // corresponds to A's pixel (x, y), in pixels of params.level. Always true; a level that cannot be searched
    // hands back the estimate it was given.
    template <typename T>
    Type::Result ComputeOffsetToB(const MipMap2D& other, float& offsetX, float& offsetY, ProgressManager* progress,
                                  const OffsetParams& params) const
    {
        offsetX = params.offsetX;
        offsetY = params.offsetY;
        if (!IsSearchable(other, params))
            return Type::True();
        progress->Reset(2);
        progress->Increment();
        OffsetParams coarser = params;
        coarser.offsetX = params.offsetX * 0.5f;
        coarser.offsetY = params.offsetY * 0.5f;
        coarser.level = params.level + 1;
        float cx = 0.0f;
        float cy = 0.0f;
        ComputeOffsetToB<T>(other, cx, cy, progress->GetSubProgressManager(), coarser);
        cx *= 2.0f;
        cy *= 2.0f;
        Array2D<T> a;
        Array2D<T> b;
        const bool viewed = ViewLevel(*this, params.level, a) && ViewLevel(other, params.level, b);
        progress->Increment();
        float x = 0.0f;
        float y = 0.0f;
        if (viewed) {
            const std::vector<OffsetCandidate> candidates =
                CollectCandidates(a, GetDataSize(params.level), b, other.GetDataSize(params.level), SearchCentre(cx),
                                  SearchCentre(cy), params, progress->GetSubProgressManager());
            Refine(candidates, x, y);
        }
        offsetX = x + cx;
        offsetY = y + cy;
        progress->Increment();
        return Type::True();
    }

    // The whole-pixel centre of a search around a doubled coarser estimate: rounded half away from zero.
    static int SearchCentre(float estimate)
    {
        const int magnitude = int(std::trunc(Abs(estimate) + 0.5f));
        return estimate < 0.0f ? -magnitude : magnitude;
    }

    // The weighted mean shift of the best four candidates: the best weighs 1, the worst of the four 0. When the
    // four are equally good above the tolerance the weights would be 0 / 0; each then weighs 1.
    static void Refine(std::vector<OffsetCandidate> candidates, float& x, float& y)
    {
        x = 0.0f;
        y = 0.0f;
        if (candidates.empty())
            return;
        std::sort(candidates.begin(), candidates.end(),
                  [](const OffsetCandidate& p, const OffsetCandidate& q) { return p.error < q.error; });
        const size_t considered = Min<size_t>(4, candidates.size());
        const float eMin = candidates.front().error;
        float eMax = candidates[considered - 1].error;
        if (Math::IsZero(eMax, Math::ToleranceScale<float>()))
            eMax = 1.0f;
        float sum = 0.0f;
        for (size_t i = 0; i < considered; ++i) {
            const float spread = eMax - eMin;
            const float share = spread == 0.0f ? 1.0f : 1.0f - (candidates[i].error - eMin) / spread;
            const float weight = share * share;
            x += float(candidates[i].dx) * weight;
            y += float(candidates[i].dy) * weight;
            sum += weight;
        }
        if (sum > 0.0f) {
            x /= sum;
            y /= sum;
        }
    }

    template <typename T>
    static float PixelDifference(const T& a, const T& b)
    {
        if constexpr (std::is_arithmetic_v<T>) {
            return float(Abs(int(a) - int(b)));
        } else {
            const float wa = float(a.alpha) / 255.0f;
            const float wb = float(b.alpha) / 255.0f;
            const float red = Abs(float(a.red) * wa - float(b.red) * wb);
            const float green = Abs(float(a.green) * wa - float(b.green) * wb);
            const float blue = Abs(float(a.blue) * wa - float(b.blue) * wb);
            return Max(Max(red, green), blue);
        }
    }

private:

    // The length of an axis one level down: halved with step 2 and offset 1, or, for an axis of length 1, kept
    // with both neighbours the same pixel.
    struct Halving {
        int size = 0;
        int step = 2;
        int offset = 1;
        Halving Reduced() const { return size == 0 ? Halving{1, 1, 0} : *this; }
    };
    static Halving Halve(int length) { return Halving{length / 2, 2, 1}; }

    static Type::Result Refuse(const char* function, const char* text)
    {
        return MipMap::Refuse("MipMap2D", function, text);
    }

    template <typename T>
    static const T* SourceRow(const Array2D<T>& source, int y)
    {
        return source.GetRow(y);
    }
    template <typename T>
    static const T* SourceRow(const Array2DLarge<T>& source, int y)
    {
        return source.GetRow(y).GetData();
    }

    template <typename Source>
    static bool IsInsideSource(const Source& source, const Box2D<int>& region)
    {
        const Box2D<int> whole(0, 0, source.GetWidth(), source.GetHeight());
        return !(whole.Intersect(region) != region);
    }

    template <typename T>
    static void FillPadding(T* first, int count, const T& value)
    {
        std::fill(first, first + count, value);
    }

    // Makes the level's rows and the view through which it is written, then appends it. Nothing is appended
    // when either cannot be had, so no level is ever reached without its view.
    template <typename T>
    Type::Result AddLevel(const Point3D<int>& size, const Point3D<int>& dataSize, Array2D<T>& view,
                          const char* function)
    {
        Array2DLarge<unsigned char>* buffer = nullptr;
        Type::Result made =
            NewLevelBuffer("MipMap2D", function, int64_t(size.x) * int64_t(sizeof(T)), size.y, buffer);
        if (!made.IsTrue())
            return made;
        if (!view.AttachRows(*buffer, size.x, size.y)) {
            delete buffer;
            return Refuse(function, "Could not allocate mipmap buffer");
        }
        return AppendLevel("MipMap2D", function, size, dataSize, buffer);
    }

    // The known reductions are called directly, so the compiler can inline and vectorise them; any other goes
    // through its pointer.
    template <typename T>
    static void Reduce(const Array2D<T>& finer, Array2D<T>& coarser, const Halving& x, const Halving& y,
                       ReductionCallback<T> reduction)
    {
        if (reduction == &MipMap::Average4<T>)
            ReduceWith(finer, coarser, x, y, [](auto... p) { return MipMap::Average4<T>(p...); });
        else if (reduction == &AverageWithMinimum4<T>)
            ReduceWith(finer, coarser, x, y, [](auto... p) { return AverageWithMinimum4<T>(p...); });
        else if (reduction == &AverageWithMaximum4<T>)
            ReduceWith(finer, coarser, x, y, [](auto... p) { return AverageWithMaximum4<T>(p...); });
        else
            ReduceWith(finer, coarser, x, y, reduction);
    }

    template <typename T, typename Callback>
    static void ReduceWith(const Array2D<T>& finer, Array2D<T>& coarser, const Halving& x, const Halving& y,
                           Callback reduction)
    {
        for (int row = 0; row < y.size; ++row) {
            const T* upper = finer.GetRow(row * y.step);
            const T* lower = finer.GetRow(row * y.step + y.offset);
            T* target = coarser.GetRow(row);
            for (int column = 0; column < x.size; ++column) {
                const int x0 = column * x.step;
                const int x1 = x0 + x.offset;
                target[column] = reduction(upper + x0, upper + x1, lower + x0, lower + x1);
            }
        }
    }

    bool IsSearchable(const MipMap2D& other, const OffsetParams& params) const
    {
        const int level = params.level;
        if (level < 0 || level >= GetNumberOfLevels() || level >= other.GetNumberOfLevels() ||
            level > params.maxLevel || params.searchRadius < 1)
            return false;
        const Point3D<int>& a = GetDataSize(level);
        const Point3D<int>& b = other.GetDataSize(level);
        const int smallest = Min(Min(a.x, a.y), Min(b.x, b.y));
        return smallest >= 2 * params.searchRadius && smallest >= params.minSize;
    }

    template <typename T>
    static bool ViewLevel(const MipMap2D& map, int level, Array2D<T>& view)
    {
        const Array2DLarge<unsigned char>* buffer = map.GetLevelBuffer(level);
        return buffer && view.AttachRows(*buffer, map.GetSize(level).x, map.GetSize(level).y);
    }

    // One candidate per tried shift that compares at least one pixel: the root-mean-square difference of A's
    // inner pixels against B's, shifted by the search centre plus (dx, dy).
    template <typename T>
    static std::vector<OffsetCandidate> CollectCandidates(const Array2D<T>& a, const Point3D<int>& aData,
                                                          const Array2D<T>& b, const Point3D<int>& bData, int ox,
                                                          int oy, const OffsetParams& params,
                                                          ProgressManager* progress)
    {
        const int r = params.searchRadius;
        std::vector<OffsetCandidate> candidates;
        progress->Reset(2 * r + 1);
        for (int dy = -r; dy <= r; ++dy) {
            progress->Increment();
            for (int dx = -r; dx <= r; ++dx) {
                float sum = 0.0f;
                int64_t count = 0;
                for (int k = r; k <= aData.y - r; ++k) {
                    int row = k + dy + oy;
                    if (params.clampToEdge)
                        row = Clamp(row, 0, bData.y - 1);
                    else if (row < 0 || row >= b.GetHeight())
                        continue;
                    const T* aRow = a.GetRow(k);
                    const T* bRow = b.GetRow(row);
                    for (int l = r; l <= aData.x - r; ++l) {
                        int column = l + dx + ox;
                        if (params.clampToEdge)
                            column = Clamp(column, 0, bData.x - 1);
                        else if (column < 0 || column >= b.GetWidth())
                            continue;
                        const float d = PixelDifference(aRow[l], bRow[column]);
                        sum += d * d;
                        ++count;
                    }
                }
                if (count > 0)
                    candidates.push_back(OffsetCandidate{dx, dy, std::sqrt(sum / float(count))});
            }
        }
        return candidates;
    }
};

}  // namespace Tessarin::Tools
