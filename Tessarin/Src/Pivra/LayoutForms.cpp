/*
 * Reads and writes the small values that stored layouts are made of: positions, sizes, rectangles
 * and lists of floats. The readers take values in the order in which the writers put them, so a
 * change on one side needs the same change on the other. Floats must be finite to be accepted,
 * which keeps NaN and infinity in a stream from being handed on.
 */
#include "Pivra/LayoutForms.h"

#include "Tools/IFile.h"

#include <cmath>

namespace Tessarin::Pivra {

namespace {

bool WritePair(Tools::IFile& file, float first, float second, const char* firstLabel, const char* secondLabel)
{
    return file.WriteFloat(first, firstLabel) && file.WriteFloat(second, secondLabel);
}

bool ReadPair(Tools::IFile& file, float& first, float& second)
{
    // When the second value fails, the first has already been replaced, so callers must not use
    // the pair after false.
    return ReadFiniteFloat(file, first) && ReadFiniteFloat(file, second);
}

}  // namespace

bool ReadFiniteFloat(Tools::IFile& file, float& value)
{
    // Read into a local, so value keeps its old content on failure.
    float read = 0;
    if (!file.ReadFloat(read) || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool FitsInStream(Tools::IFile& file, int64_t count, uint64_t itemBytes)
{
    if (count < 0)
        return false;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow: with 10 bytes
    // left and items of 4, a count of 2 fits and 3 does not.
    return itemBytes == 0 || static_cast<uint64_t>(count) <= file.GetBytesLeft() / itemBytes;
}

bool WritePosition(Tools::IFile& file, const Tools::Vector2D<float>& position)
{
    return WritePair(file, position.x, position.y, "X Position", "Y Position");
}

bool ReadPosition(Tools::IFile& file, Tools::Vector2D<float>& position)
{
    return ReadPair(file, position.x, position.y);
}

bool WriteSize(Tools::IFile& file, const Tools::Vector2D<float>& size)
{
    return WritePair(file, size.x, size.y, "W Width", "H Height");
}

bool ReadSize(Tools::IFile& file, Tools::Vector2D<float>& size)
{
    return ReadPair(file, size.x, size.y);
}

bool WriteRectangle(Tools::IFile& file, const Tools::Box2D<float>& rectangle)
{
    return WritePosition(file, rectangle.position) && WriteSize(file, rectangle.size);
}

bool ReadRectangle(Tools::IFile& file, Tools::Box2D<float>& rectangle)
{
    return ReadPosition(file, rectangle.position) && ReadSize(file, rectangle.size);
}

bool WriteFloatList(Tools::IFile& file, const std::vector<float>& values)
{
    return file.WriteVector(values, "Vector Length");
}

bool ReadFloatList(Tools::IFile& file, std::vector<float>& values)
{
    std::vector<float> read;
    if (!file.ReadVector(read)) {
        // Unlike in ReadFiniteFloat, a failure empties the target, and one bad entry rejects the
        // whole list.
        values.clear();
        return false;
    }
    for (float value : read) {
        if (!std::isfinite(value)) {
            values.clear();
            return false;
        }
    }
    values = std::move(read);
    return true;
}

}  // namespace Tessarin::Pivra
