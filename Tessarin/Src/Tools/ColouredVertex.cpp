/*
 * Helpers for vertices that carry a position and an RGBA colour: clamping and byte conversion of
 * channels, file transfer, bounds, and merging of equal positions through a hash. For merging,
 * PositionBucket gives the bucket, FindMergedVertex walks its chain and RehashVertices enters a
 * whole vertex list. These work only while the same bucket count is used for inserting and for
 * looking up.
 */
#include "Tools/ColouredVertex.h"

#include "Tools/Hash.h"
#include "Tools/IFile.h"

#include <algorithm>
#include <cstring>

namespace Tessarin::Tools {

namespace {

// Both comparisons are false for NaN, so it becomes 0.
float ClampChannel(float value)
{
    return value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
}

int32_t BucketOf(const Point3D<float>& p, int32_t buckets)
{
    return buckets > 0 ? static_cast<int32_t>(Hash::SpreadPosition(p.x, p.y, p.z, static_cast<uint32_t>(buckets))) : 0;
}

}  // namespace

ColorRgba<float> ClampColour(const ColorRgba<float>& c)
{
    return ColorRgba<float>(ClampChannel(c.red), ClampChannel(c.green), ClampChannel(c.blue), ClampChannel(c.alpha));
}

ColorRgba<float> ColourFromBytes(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
{
    return ClampColour(ColorRgba<float>(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f));
}

// The fraction is dropped, not rounded: 0.5 gives 127.5 and thus 127. Negative values and NaN give
// 0, values above 1 give 255.
unsigned char ChannelToByte(float channel)
{
    const float scaled = channel * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return static_cast<unsigned char>(std::min(scaled, 255.0f));
}

// Takes the state of earlier writes in ok, so calls can be chained: once one has failed, nothing
// more is written. The order of the seven floats must match ReadColouredVertex.
bool WriteColouredVertex(IFile& file, const ColouredVertex& v, bool ok)
{
    const float values[7] = {v.position.x, v.position.y, v.position.z, v.colour.red,
                             v.colour.green, v.colour.blue, v.colour.alpha};
    for (int k = 0; k < 7 && ok; ++k)
        ok = file.WriteFloat(values[k], k < 3 ? "XYZ Coordinates" : "RGBA Color");
    return ok;
}

bool ReadColouredVertex(IFile& file, ColouredVertex& v)
{
    float values[7];
    if (!file.ReadFloatArray(values, 7))
        return false;
    // Set only after all seven floats have come, so a failed read leaves v as it was.
    v.position.Set(values[0], values[1], values[2]);
    v.colour.Set(values[3], values[4], values[5], values[6]);
    return true;
}

// Compares bits, not values: 0.0 and -0.0 differ, while two NaNs of the same bits match.
bool HasSameColourAndPosition(const ColouredVertex& a, const ColouredVertex& b)
{
    return std::memcmp(&a.colour, &b.colour, sizeof(a.colour)) == 0 &&
           std::memcmp(&a.position, &b.position, sizeof(a.position)) == 0;
}

Box3D<float> PositionBounds(const std::vector<ColouredVertex>& vertices)
{
    if (vertices.empty())
        return Box3D<float>();
    Point3D<float> low = vertices.front().position, high = low;
    for (const ColouredVertex& v : vertices) {
        const Point3D<float>& p = v.position;
        low.Set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high.Set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    // The box is made from its low corner and its extent, so a single vertex gives an extent of
    // zero.
    return Box3D<float>(low, high - low);
}

int32_t PositionBucket(const Hash& hash, const Point3D<float>& position)
{
    return BucketOf(position, hash.GetNumberOfBuckets());
}

int32_t PositionBucket(int32_t buckets, const Point3D<float>& position)
{
    return BucketOf(position, buckets);
}

int32_t FindMergedVertex(const Hash& hash, int32_t bucket, const std::vector<ColouredVertex>& vertices,
                         const Point3D<float>& position)
{
    for (int32_t e = hash.FirstEntry(bucket); e >= 0; e = hash.NextEntry(e)) {
        const int32_t i = hash.EntryItem(e);
        // An entry whose item lies outside the list is passed over, so the hash may hold more than
        // this list.
        if (i >= 0 && i < static_cast<int32_t>(vertices.size()) && vertices[i].position == position)
            return i;
    }
    return -1;
}

void RehashVertices(Hash& hash, const std::vector<ColouredVertex>& vertices, int32_t buckets)
{
    for (size_t i = 0; i < vertices.size(); ++i)
        hash.Insert(BucketOf(vertices[i].position, buckets), static_cast<int32_t>(i));
}

}  // namespace Tessarin::Tools
