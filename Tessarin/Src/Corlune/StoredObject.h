#pragma once

// The stored-object steps shared by the fonts and themes: a version that refuses newer forms, and a writer
// that stops at the first failed value and closes its object in any case.

#include "Tools/IFile.h"

#include <string_view>

namespace Tessarin::Corlune::Stored {

constexpr int32_t kVersion = 256;

// False when the version cannot be read or is newer than this library.
inline bool ReadVersion(Tools::IFile& file)
{
    int32_t version = 0;
    return file.ReadInt(version) && version <= kVersion;
}

// Runs the writing steps (which stop at their first failure) between BeginObject and EndObject.
template <typename Steps>
bool WriteObject(Tools::IFile& file, std::string_view name, Steps steps)
{
    int32_t id = 0;
    file.BeginObject(name, &id);
    const bool ok = steps();
    file.EndObject(id);
    return ok;
}

}  // namespace Tessarin::Corlune::Stored
