#pragma once

#include "Tools/ColorRgba.h"
#include "Tools/SingletonAccess.h"
#include "Tools/ProtectWithReaderWriter.h"

#include <map>
#include <string>

namespace Tessarin::Type {

TESSARIN_CLASS_ID(Tessarin_Internal_ClassIDColor)

// The named colours of the process, in memory only: never loaded, never saved.
class Tessarin_Internal_ClassIDColor
    : public Tools::Singleton<Tessarin_Internal_ClassIDColor, ClassID_Tessarin_Internal_ClassIDColor, 0> {
public:
    using ColorMap = Tools::ProtectWithReaderWriter<std::map<std::string, Tools::ColorRgba<float>>>;

    Tessarin_Internal_ClassIDColor() = default;
    ~Tessarin_Internal_ClassIDColor() override;


    ColorMap& GetColors() { return m_colors; }

private:
    ColorMap m_colors;
};

// The process's colour store, created on first use; null only when it could not be made.
Tessarin_Internal_ClassIDColor* GetColorStore();

}  // namespace Tessarin::Type
