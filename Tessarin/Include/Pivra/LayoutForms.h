#pragma once

#include "Tools/Box2D.h"
#include "Tools/Vector2D.h"

#include <cstdint>
#include <vector>

namespace Tessarin::Tools {
class IFile;
}

namespace Tessarin::Pivra {

// The primitive stored forms that the layout records embed: float position, size, rectangle and list. Readers
// stop at the first failed read and refuse values that are not finite, so no stored layout can later turn into
// a non-finite rectangle.
bool WritePosition(Tools::IFile& file, const Tools::Vector2D<float>& position);
bool ReadPosition(Tools::IFile& file, Tools::Vector2D<float>& position);
bool WriteSize(Tools::IFile& file, const Tools::Vector2D<float>& size);
bool ReadSize(Tools::IFile& file, Tools::Vector2D<float>& size);
bool WriteRectangle(Tools::IFile& file, const Tools::Box2D<float>& rectangle);
bool ReadRectangle(Tools::IFile& file, Tools::Box2D<float>& rectangle);
// Attempts every item and answers false when any write failed.
bool WriteFloatList(Tools::IFile& file, const std::vector<float>& values);
bool ReadFloatList(Tools::IFile& file, std::vector<float>& values);

bool ReadFiniteFloat(Tools::IFile& file, float& value);
// Whether count items of at least itemBytes each can still be in the stream; a negative count never fits.
bool FitsInStream(Tools::IFile& file, int64_t count, uint64_t itemBytes);

}  // namespace Tessarin::Pivra
