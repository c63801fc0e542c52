/*
 * Builds the weighted kernel and prepares it for each level. DefineKernel runs three steps in a
 * fixed order: a shape is sampled at the spacing of level 0, a transform is applied to it, and a
 * pyramid is made from it that supplies one size per level. The steps hand their result on through
 * the kernel and kernelMipmap members, so the levels must exist before they run. Every level ends
 * up with 27 variants, the full kernel and one reduced kernel for each of the 26 neighbour
 * directions, along with lists of their nonzero voxels. Finished sets are cached by name.
 */
#include "Rondel/Rondel.h"

#include "RondelSupport.h"
#include "Tools/Templates.h"

#include <cmath>
#include <limits>

namespace Tessarin::Tools {

using namespace RondelSupport;

namespace {

// The count of a kernel axis: 1 without spacing, else the extent in voxels plus a voxel of margin on each side,
// made odd so that the centre is the middle voxel. Counted in double so that a tiny spacing is refused, not
// wrapped.
double KernelAxisCount(float extent, float spacing)
{
    // An extent that is not finite gives NaN and is thus kept apart from the valid count of 1 used
    // when there is no spacing.
    if (!Math::IsFinite(extent))
        return std::numeric_limits<double>::quiet_NaN();
    if (!(spacing > 0.0f))
        return 1.0;
    // For extent 10.2 and spacing 0.5 this is trunc(20.9) + 2 = 22, made odd below as 23. The
    // middle voxel is then 11, which leaves 5.5 on either side for a radius of 5.1.
    double count = std::trunc(double(extent) / double(spacing) + 0.5) + 2.0;
    if (!(count >= 1.0))
        return 1.0;
    if (std::fmod(count, 2.0) == 0.0)
        count += 1.0;
    return count;
}

// The zero fill is needed because the shape makers and TransformKernel write just the voxels they
// find inside.
bool AllocateKernel(Array3DLarge<float>& kernel, double nx, double ny, double nz)
{
    if (!AllocateChecked(kernel, nx, ny, nz, int64_t(sizeof(float))))
        return false;
    kernel.Fill(0.0f);
    return true;
}

// The distance from voxel 0 to the middle voxel in units of the spacing. The integer division is
// exact for odd counts: 13 voxels give index 6.
Point3D<float> KernelCentre(const Array3DLarge<float>& kernel, const Point3D<float>& s)
{
    return Point3D<float>(float((kernel.GetWidth() - 1) / 2) * s.x, float((kernel.GetHeight() - 1) / 2) * s.y,
                          float((kernel.GetDepth() - 1) / 2) * s.z);
}

// Compares exactly, so a transform that differs from the identity by rounding alone still goes
// through the resampling.
bool IsIdentityTransform(const Math::Matrix4x4<float>& t)
{
    const Math::Matrix4x4<float> identity(nullptr);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (t.GetValue(i, j) != identity.GetValue(i, j))
                return false;
    return true;
}

bool IsFinitePoint(const Point3D<float>& p)
{
    return Math::IsFinite(p.x) && Math::IsFinite(p.y) && Math::IsFinite(p.z);
}

}  // namespace

void Rondel::DefineKernel(const std::string& name, ProgressManager* progress)
{
    kernelName = name;
    if (!name.empty()) {
        auto cached = kernelCache.find(name);
        // The cached set is copied by index, so one made for a different number of levels is not
        // used and gets rebuilt. A hit changes the levels' kernels and kernelName, but leaves
        // kernel and kernelMipmap as the last build left them.
        if (cached != kernelCache.end() && cached->second->size() == levels.size()) {
            for (size_t i = 0; i < levels.size(); ++i)
                levels[i].kernel = (*cached->second)[i];
            return;
        }
    }
    // Shared by the steps through reference: the shape step sets it and the transform step reads
    // it. The steps run before RunProgressSteps returns, so the local outlives them.
    Math::Matrix4x4<float> transform(nullptr);
    RunProgressSteps(progress, {
                                   {"Defining kernel shape",
                                    [&](ProgressManager* sub) {
                                        if (!levels.empty())
                                            DefineKernelShape(kernel, levels[0].spacing, transform, sub);
                                    }},
                                   {"Transforming kernel", [&](ProgressManager* sub) { TransformKernel(transform, sub); }},
                                   {"Optimizing kernel", [&](ProgressManager* sub) { OptimizeKernel(sub); }},
                               });
    if (name.empty())
        return;
    // Copied once the steps are through, when the variants and voxel lists are in place. Storing
    // under an existing name replaces the older set.
    auto copies = std::make_unique<std::vector<KernelLevel>>();
    copies->reserve(levels.size());
    for (const Level& level : levels)
        copies->push_back(level.kernel);
    kernelCache[name] = std::move(copies);
}

void Rondel::DefineKernelShape(Array3DLarge<float>& shape, Point3D<float> spacing, Math::Matrix4x4<float>& transform,
                               ProgressManager*)
{
    // The identity makes TransformKernel return at once, so this shape is used as sampled.
    transform = Math::Matrix4x4<float>(nullptr);
    MakeSphereKernel(shape, spacing, 5.0f, 5.1f);
}

// Weight 1 up to the inner radius, falling in a straight line to 0 at the outer one. The radii are
// in the units of the spacing and may come in either order. Returns the depth in voxels, or 0 when
// the array cannot be allocated.
int Rondel::MakeSphereKernel(Array3DLarge<float>& shape, Point3D<float> s, float innerRadius, float outerRadius)
{
    if (innerRadius > outerRadius)
        std::swap(innerRadius, outerRadius);
    const float a = innerRadius;
    const float b = outerRadius;
    if (!AllocateKernel(shape, KernelAxisCount(2.0f * b, s.x), KernelAxisCount(2.0f * b, s.y),
                        KernelAxisCount(2.0f * b, s.z)))
        return 0;
    const Point3D<float> c = KernelCentre(shape, s);
    for (int k = 0; k < shape.GetDepth(); ++k)
        for (int j = 0; j < shape.GetHeight(); ++j) {
            float* row = shape.GetSlice(k).GetRow(j);
            for (int i = 0; i < shape.GetWidth(); ++i) {
                const float r = (Point3D<float>(float(i) * s.x, float(j) * s.y, float(k) * s.z) - c).Length();
                // With radii 4 and 6, a distance of 4.5 weighs 1 - 0.5 / 2 = 0.75. Equal radii
                // cannot divide by zero, because a distance above one is then not below the other.
                if (r <= a)
                    row[i] = 1.0f;
                else if (r < b)
                    row[i] = 1.0f - (r - a) / (b - a);
            }
        }
    return shape.GetDepth();
}

int Rondel::MakeBoxKernel(Array3DLarge<float>& shape, Point3D<float> s, Point3D<float> inner, Point3D<float> outer)
{
    // Each axis is put in order separately, so a caller may mix up inner and outer on one axis
    // alone.
    if (inner.x > outer.x)
        std::swap(inner.x, outer.x);
    if (inner.y > outer.y)
        std::swap(inner.y, outer.y);
    if (inner.z > outer.z)
        std::swap(inner.z, outer.z);
    if (!AllocateKernel(shape, KernelAxisCount(outer.x, s.x), KernelAxisCount(outer.y, s.y),
                        KernelAxisCount(outer.z, s.z)))
        return 0;
    const Point3D<float> margin = (outer - inner) * 0.5f;
    const Point3D<float> c = KernelCentre(shape, s);
    for (int k = 0; k < shape.GetDepth(); ++k)
        for (int j = 0; j < shape.GetHeight(); ++j) {
            float* row = shape.GetSlice(k).GetRow(j);
            for (int i = 0; i < shape.GetWidth(); ++i) {
                const float d[3] = {std::fabs(float(i) * s.x - c.x), std::fabs(float(j) * s.y - c.y),
                                    std::fabs(float(k) * s.z - c.z)};
                const float in[3] = {inner.x, inner.y, inner.z};
                const float out[3] = {outer.x, outer.y, outer.z};
                const float m[3] = {margin.x, margin.y, margin.z};
                if (d[0] <= in[0] && d[1] <= in[1] && d[2] <= in[2]) {
                    row[i] = 1.0f;
                } else if (d[0] <= out[0] && d[1] <= out[1] && d[2] <= out[2]) {
                    float weight = Max(m[0], Max(m[1], m[2]));
                    // The lowest weight among the axes wins. The division is reached only where
                    // the distance exceeds inner while staying within outer, so the margin of that
                    // axis is above zero.
                    for (int axis = 0; axis < 3; ++axis)
                        if (d[axis] > in[axis])
                            weight = Min(weight, 1.0f - (d[axis] - in[axis]) / m[axis]);
                    row[i] = weight;
                }
            }
        }
    return shape.GetDepth();
}

// Acts in voxel coordinates of the kernel array. A transform that cannot be inverted, or that takes the kernel
// to no finite box, leaves the kernel as it was.
void Rondel::TransformKernel(const Math::Matrix4x4<float>& transform, ProgressManager*)
{
    // Returning here avoids both the blur of resampling and the extra border the new array would
    // get.
    if (IsIdentityTransform(transform))
        return;
    const int w = kernel.GetWidth(), h = kernel.GetHeight(), d = kernel.GetDepth();
    if (w <= 2 || h <= 2 || d <= 2)
        return;
    Point3D<float> lo, hi;
    // Corners 0 to 3 go round the face at z = 0 and 4 to 7 round the opposite one; corner 6, for
    // instance, is the far end on all three axes. Their images bound the transformed kernel, and
    // the first one seeds the box.
    for (int corner = 0; corner < 8; ++corner) {
        const Point3D<float> p = transform.TransformPoint(Point3D<float>(
            float(corner == 1 || corner == 2 || corner == 5 || corner == 6 ? w - 1 : 0),
            float(corner == 2 || corner == 3 || corner == 6 || corner == 7 ? h - 1 : 0), float(corner >= 4 ? d - 1 : 0)));
        if (!IsFinitePoint(p))
            return;
        lo = corner == 0 ? p : Point3D<float>(Min(lo.x, p.x), Min(lo.y, p.y), Min(lo.z, p.z));
        hi = corner == 0 ? p : Point3D<float>(Max(hi.x, p.x), Max(hi.y, p.y), Max(hi.z, p.z));
    }
    // Leaves two voxels below the box, with the extent grown by four to match. A 13-voxel axis
    // that is merely shifted has corners 12 apart and gets 16 voxels.
    const Point3D<float> origin = lo - Point3D<float>(2.0f, 2.0f, 2.0f);
    const Point3D<float> extent = hi - lo + Point3D<float>(4.0f, 4.0f, 4.0f);
    Math::Matrix4x4<float> inverse(transform);
    // Inverting before the kernel is touched is what keeps it intact when the transform has no
    // inverse.
    if (!inverse.Invert())
        return;
    // The samples are read from this copy, since the allocation below replaces the contents of
    // kernel.
    Array3DLarge<float> source(kernel);
    if (!AllocateKernel(kernel, std::trunc(double(extent.x) + 0.5), std::trunc(double(extent.y) + 0.5),
                        std::trunc(double(extent.z) + 0.5)))
        return;
    for (int z = 0; z < kernel.GetDepth(); ++z)
        for (int y = 0; y < kernel.GetHeight(); ++y) {
            float* row = kernel.GetSlice(z).GetRow(y);
            for (int x = 0; x < kernel.GetWidth(); ++x) {
                // Goes backwards from each new voxel to its place in the old kernel, so an
                // enlarging transform leaves no holes.
                const Point3D<float> q = inverse.TransformPoint(
                    Point3D<float>(float(x) + origin.x, float(y) + origin.y, float(z) + origin.z));
                // The strict upper limit guarantees a next voxel on each axis for the
                // interpolation. Points outside keep weight 0.
                if (q.x >= 0.0f && q.y >= 0.0f && q.z >= 0.0f && q.x < float(w - 1) && q.y < float(h - 1) &&
                    q.z < float(d - 1))
                    row[x] = SampleTrilinear(source, q);
            }
        }
}

void Rondel::OptimizeKernel(ProgressManager* progress)
{
    RunProgressSteps(progress,
                     {
                         {"Computing kernel mipmap",
                          [&](ProgressManager* sub) { kernelMipmap.SetData(kernel, 1, -1, sub, false); }},
                         {"Evaluating kernel mipmap",
                          [&](ProgressManager*) {
                              for (size_t i = 0; i < levels.size(); ++i) {
                                  KernelLevel& target = levels[i].kernel;
                                  // The pyramid may have fewer levels than the volume, as a kernel
                                  // is small and runs out of halvings sooner.
                                  if (int(i) >= kernelMipmap.GetNumberOfLevels()) {
                                      // Coarse levels beyond the kernel's pyramid reuse its coarsest level; with
                                      // no pyramid at all, no level keeps a view on a pyramid that is gone.
                                      target = i > 0 ? levels[i - 1].kernel : KernelLevel();
                                      continue;
                                  }
                                  const Point3D<int> a = kernelMipmap.GetSize(int(i));
                                  Array3D<float>& centre = target.variants[KernelLevel::kCentre];
                                  // The centre variant is attached to the pyramid's slices, so
                                  // kernelMipmap has to stay in place as long as the level uses
                                  // it.
                                  centre.AttachSlices(*kernelMipmap.GetLevelBuffer(int(i)), a);
                                  target.size = kernelMipmap.GetDataSize(int(i));
                                  for (int dz = -1; dz <= 1; ++dz)
                                      for (int dy = -1; dy <= 1; ++dy)
                                          for (int dx = -1; dx <= 1; ++dx) {
                                              const int index = KernelLevel::IndexOf(Point3D<int>(dx, dy, dz));
                                              // The centre is the input of the other 26. Compared
                                              // with itself at offset zero it would cancel out
                                              // completely.
                                              if (index != KernelLevel::kCentre)
                                                  ComputeKernelDifference(dx, dy, dz, centre, target.variants[index],
                                                                          target.variantBoxes[index]);
                                          }
                                  // The extent is last minus first, as in ComputeKernelDifference:
                                  // 13 voxels are stored as 12.
                                  target.variantBoxes[KernelLevel::kCentre] =
                                      Box3D<int>(0, 0, 0, a.x - 1, a.y - 1, a.z - 1);
                                  for (int index = 0; index < 27; ++index)
                                      CollectKernelVoxels(target.variants[index], target.variantVoxels[index]);
                              }
                          }},
                     });
}

// Keeps the weights that differ from the one at offset (dx, dy, dz), which is the weight that lay
// at the same place before the kernel moved by that offset. A row 1 1 1 0 with dx = 1 becomes 0 0
// 1 0: just the leading edge remains. The box around the kept voxels goes to bounds, which stays
// at its default when nothing is kept or the allocation fails.
void Rondel::ComputeKernelDifference(int dx, int dy, int dz, const Array3D<float>& k, Array3D<float>& variant,
                                     Box3D<int>& bounds)
{
    bounds = Box3D<int>();
    if (!variant.Allocate(k.GetSize()))
        return;
    variant.Fill(0.0f);
    const Point3D<int> size = k.GetSize();
    bool first = true;
    Point3D<int> lo, hi;
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const float w = k[z][y][x];
                // A zero weight is skipped even if its neighbour is not zero, so places the kernel
                // moves away from do not appear in the variant.
                if (IsZeroValue(w))
                    continue;
                const Point3D<int> q(x + dx, y + dy, z + dz);
                // A neighbour outside the array counts as different, so weights on the border are
                // kept. The inside test has to come first, as it protects the index.
                const bool same = IsInside(q, size) && IsNearly(k[q.z][q.y][q.x], w);
                const float value = same ? 0.0f : w;
                variant[z][y][x] = value;
                if (IsZeroValue(value))
                    continue;
                const Point3D<int> p(x, y, z);
                lo = first ? p : Point3D<int>(Min(lo.x, x), Min(lo.y, y), Min(lo.z, z));
                hi = first ? p : Point3D<int>(Max(hi.x, x), Max(hi.y, y), Max(hi.z, z));
                first = false;
            }
    if (!first)
        bounds = Box3D<int>(lo, hi - lo);
}

// Flattens a variant into its nonzero voxels, ordered by z, then y, then x, so that a sparse one
// can be walked without visiting its zeros. Old entries are cleared first, which makes a repeated
// call replace the list.
void Rondel::CollectKernelVoxels(const Array3D<float>& variant, std::vector<KernelVoxel>& voxels)
{
    voxels.clear();
    for (int z = 0; z < variant.GetDepth(); ++z)
        for (int y = 0; y < variant.GetHeight(); ++y)
            for (int x = 0; x < variant.GetWidth(); ++x) {
                const float w = variant[z][y][x];
                if (!IsZeroValue(w))
                    voxels.push_back(KernelVoxel{x, y, z, w});
            }
}

}  // namespace Tessarin::Tools
