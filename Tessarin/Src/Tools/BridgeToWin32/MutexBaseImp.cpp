#include "MutexBaseImp.h"

namespace Tessarin::Tools {

Type::Result MutexBaseImp::IsLocked()
{
    if (IsHeld())
        return Type::True();
    return Type::False();
}

void MutexBaseImp::PushLockInfo(const std::string& text)
{
    // The owner was handed over as the interface itself.
    auto* owner = Type::GetCheckedBridgeOf<IMutex>(this, "IMutex", __FILE__, __LINE__);
    if (owner != nullptr)
        owner->PushLockInfo(text);
}

void MutexBaseImp::PopLockInfo()
{
    // The owner was handed over as the interface itself.
    auto* owner = Type::GetCheckedBridgeOf<IMutex>(this, "IMutex", __FILE__, __LINE__);
    if (owner != nullptr)
        owner->PopLockInfo();
}

}  // namespace Tessarin::Tools
