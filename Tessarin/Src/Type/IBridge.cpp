#include "Type/IBridge.h"

namespace Tessarin::Type {

IBridge::~IBridge()
{
    if (m_implementation == nullptr)
        return;
    m_implementation->ClearBridge();
    if (m_ownsImplementation) {
        IBridge* implementation = m_implementation;
        m_implementation = nullptr;
        delete implementation;
    }
}

IBridge* CheckBridge(const IBridge* object, const char* interfaceName, const char* sourceFile, int32_t line)
{
    if (object == nullptr) {
        FatalError(sourceFile, line).Set(interfaceName, "", "Invalid calling object", -4);
        return nullptr;
    }
    IBridge* implementation = object->GetBridge();
    if (implementation == nullptr) {
        FatalError(sourceFile, line).Set(interfaceName, "", "Invalid bridge pointer", -4);
        return nullptr;
    }
    return implementation;
}

}  // namespace Tessarin::Type
