#pragma once

#include "Tools/Box3D.h"
#include "Tools/ColorRgba.h"
#include "Tools/Point3D.h"
#include "Tools/Vector3D.h"

#include <cstdint>
#include <vector>

namespace Tessarin::Tools {

class Hash;
class IFile;

// A vertex of the polygons and triangle meshes: colour, normal and position, 40 bytes in the order of an
// interleaved C4F_N3F_V3F array, so that a block of them can be handed to GL as it is.
struct ColouredVertex {
    ColorRgba<float> colour;
    Vector3D<float> normal;
    Point3D<float> position;
};

// Float channels are kept in 0..1: bytes come in as byte / 255 and go out truncated from channel x 255.
ColorRgba<float> ClampColour(const ColorRgba<float>& colour);
ColorRgba<float> ColourFromBytes(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
unsigned char ChannelToByte(float channel);

// The stored form of one vertex: position x, y, z, then colour r, g, b, a, as floats; the normal is not stored.
// Each value is written only while the ones before it were.
bool WriteColouredVertex(IFile& file, const ColouredVertex& vertex, bool ok);
bool ReadColouredVertex(IFile& file, ColouredVertex& vertex);

// The bytes of colour and position agree; normals do not count.
bool HasSameColourAndPosition(const ColouredVertex& a, const ColouredVertex& b);
// The smallest box around all positions, all zero for none.
Box3D<float> PositionBounds(const std::vector<ColouredVertex>& vertices);

// The bucket of a position among the hash's buckets, 0 when there are none.
int32_t PositionBucket(const Hash& hash, const Point3D<float>& position);
// The same among the given count of buckets, as a table of that size will file the position.
int32_t PositionBucket(int32_t buckets, const Point3D<float>& position);
// The first vertex of the bucket at position within 1e-5 on every axis, or -1.
int32_t FindMergedVertex(const Hash& hash, int32_t bucket, const std::vector<ColouredVertex>& vertices,
                         const Point3D<float>& position);
// Enters every vertex, in ascending order, into a table of the given bucket count.
void RehashVertices(Hash& hash, const std::vector<ColouredVertex>& vertices, int32_t buckets);

}  // namespace Tessarin::Tools
