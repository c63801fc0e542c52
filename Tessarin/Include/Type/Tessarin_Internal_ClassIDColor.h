#pragma once

#include "Tools/ColorRgba.h"
#include "Tools/ISingleton.h"
#include "Tools/ProtectWithReaderWriter.h"

#include <map>
#include <string>

namespace Tessarin::Type {

// The named colours of the process, in memory only: never loaded, never saved.
class Tessarin_Internal_ClassIDColor : public Tools::ISingleton {
public:
    using ColorMap = Tools::ProtectWithReaderWriter<std::map<std::string, Tools::ColorRgba<float>>>;

    Tessarin_Internal_ClassIDColor() = default;
    ~Tessarin_Internal_ClassIDColor() override;

    ClassID GetClassID() override;

    ColorMap& GetColors() { return m_colors; }

private:
    ColorMap m_colors;
};

// The process's colour store, created on first use; null only when it could not be made.
Tessarin_Internal_ClassIDColor* GetColorStore();

}  // namespace Tessarin::Type
