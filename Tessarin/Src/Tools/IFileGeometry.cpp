#include "Tools/Box1D.h"
#include "Tools/Box3D.h"
#include "Tools/ColorRgb.h"
#include "Tools/Frame3D.h"
#include "Tools/IFile.h"
#include "Tools/Measurement.h"
#include "Tools/Point3D.h"
#include "Tools/Ray2D.h"
#include "Tools/Ray3D.h"
#include "Tools/Vector2D.h"

namespace Tessarin::Tools {

namespace {

// Runs the field writes inside a section that is closed in every case.
template <typename Fields>
bool WriteInSection(IFile& file, std::string_view label, int32_t* outId, Fields fields)
{
    file.BeginSection(label, outId);
    const bool written = fields();
    file.EndSection(outId != nullptr ? *outId : 0);
    return written;
}

}  // namespace

bool IFile::WritePoint3D(const Point3D<float>& position, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId, [&] {
        return WriteFloat(position.x, "X Position") && WriteFloat(position.y, "Y Position") &&
               WriteFloat(position.z, "Z Position");
    });
}

bool IFile::WriteDirection3D(const Point3D<float>& direction, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId, [&] {
        return WriteFloat(direction.x, "X Direction") && WriteFloat(direction.y, "Y Direction") &&
               WriteFloat(direction.z, "Z Direction");
    });
}

bool IFile::WritePosition2D(const Vector2D<float>& position, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId,
                          [&] { return WriteFloat(position.x, "X Position") && WriteFloat(position.y, "Y Position"); });
}

bool IFile::WriteDirection2D(const Vector2D<float>& direction, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId, [&] {
        return WriteFloat(direction.x, "X Direction") && WriteFloat(direction.y, "Y Direction");
    });
}

bool IFile::WriteRay2D(const Ray2D<float>& ray, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId, [&] {
        return WritePosition2D(ray.origin, "Origin") && WriteDirection2D(ray.direction, "Direction");
    });
}

bool IFile::WriteRay3D(const Ray3D<float>& ray, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId, [&] {
        return WritePoint3D(ray.origin, "Origin") && WriteDirection3D(ray.direction, "Direction");
    });
}

bool IFile::WriteFrame3D(const Frame3D<float>& frame, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId, [&] {
        return WritePoint3D(frame.origin, "Origin") && WriteDirection3D(frame.xAxis, "X Axis") &&
               WriteDirection3D(frame.yAxis, "Y Axis") && WriteDirection3D(frame.zAxis, "Z Axis");
    });
}

bool IFile::WriteBox3D(const Box3D<float>& box, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId, [&] {
        return WriteFloat(box.position.x, "X Position") && WriteFloat(box.position.y, "Y Position") &&
               WriteFloat(box.position.z, "Z Position") && WriteFloat(box.size.x, "W Width") &&
               WriteFloat(box.size.y, "H Height") && WriteFloat(box.size.z, "D Depth");
    });
}

bool IFile::WriteBox1D(const Box1D<int>& box, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId,
                          [&] { return WriteInt(box.position, "X Position") && WriteInt(box.width, "W Width"); });
}

bool IFile::WriteSize2D(const Vector2D<int>& size, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId,
                          [&] { return WriteInt(size.x, "W Width") && WriteInt(size.y, "H Height"); });
}

bool IFile::WriteMeasurement(const Measurement& measurement, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId, [&] {
        return WriteDouble(measurement.GetValue(), "Measurement") && WriteInt(measurement.GetUnits(), "Units");
    });
}

bool IFile::WriteColorRgb(const ColorRgb<unsigned char>& colour, std::string_view label, int32_t* outId)
{
    return WriteInSection(*this, label, outId, [&] {
        return WriteUChar(colour.red, "Red value") && WriteUChar(colour.green, "Green value") &&
               WriteUChar(colour.blue, "Blue value");
    });
}

bool IFile::ReadPoint3D(Point3D<float>& point)
{
    return ReadFloat(point.x) && ReadFloat(point.y) && ReadFloat(point.z);
}

bool IFile::ReadRay2D(Ray2D<float>& ray)
{
    return ReadFloat(ray.origin.x) && ReadFloat(ray.origin.y) && ReadFloat(ray.direction.x) &&
           ReadFloat(ray.direction.y);
}

bool IFile::ReadRay3D(Ray3D<float>& ray)
{
    return ReadPoint3D(ray.origin) && ReadPoint3D(ray.direction);
}

bool IFile::ReadFrame3D(Frame3D<float>& frame)
{
    return ReadPoint3D(frame.origin) && ReadPoint3D(frame.xAxis) && ReadPoint3D(frame.yAxis) &&
           ReadPoint3D(frame.zAxis);
}

bool IFile::ReadBox3D(Box3D<float>& box)
{
    return ReadPoint3D(box.position) && ReadPoint3D(box.size);
}

bool IFile::ReadBox1D(Box1D<int>& box)
{
    return ReadInt(box.position) && ReadInt(box.width);
}

bool IFile::ReadBox1D(Vector2D<int>& size)
{
    return ReadInt(size.x) && ReadInt(size.y);
}

bool IFile::ReadMeasurement(Measurement& measurement)
{
    double value = 0.0;
    int32_t units = 0;
    const bool read = ReadDouble(value) && ReadInt(units);
    measurement.SetValue(value);
    measurement.SetUnits(units);
    return read;
}

bool IFile::ReadColorRgb(ColorRgb<unsigned char>& colour)
{
    return ReadUChar(colour.red) && ReadUChar(colour.green) && ReadUChar(colour.blue);
}

}  // namespace Tessarin::Tools
