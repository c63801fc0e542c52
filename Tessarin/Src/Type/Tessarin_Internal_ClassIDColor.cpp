#include "Type/Tessarin_Internal_ClassIDColor.h"

#include "Tools/SingletonAccess.h"

#include <atomic>

namespace Tessarin::Type {

TESSARIN_CLASS_ID(Tessarin_Internal_ClassIDColor)

namespace {

constexpr int32_t kDestructionSequence = 0;

std::atomic<Tessarin_Internal_ClassIDColor*> g_instance{nullptr};
Tools::SingletonCleanup<Tessarin_Internal_ClassIDColor> g_cleanup(g_instance);

}  // namespace

Tessarin_Internal_ClassIDColor::~Tessarin_Internal_ClassIDColor()
{
    Tools::ReleaseCachedSingleton(g_instance, this);
}

ClassID Tessarin_Internal_ClassIDColor::GetClassID()
{
    return ClassID_Tessarin_Internal_ClassIDColor();
}

Tessarin_Internal_ClassIDColor* GetColorStore()
{
    return Tools::ObtainSingleton(g_instance, ClassID_Tessarin_Internal_ClassIDColor(), kDestructionSequence);
}

}  // namespace Tessarin::Type
