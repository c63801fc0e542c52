#include "Type/Tessarin_Internal_ClassIDColor.h"

#include "Tools/SingletonAccess.h"

#include <atomic>

namespace Tessarin::Type {

namespace {

Tools::SingletonCleanup<Tessarin_Internal_ClassIDColor> g_cleanup;

}  // namespace

Tessarin_Internal_ClassIDColor::~Tessarin_Internal_ClassIDColor()
{
    Forget(this);
}

Tessarin_Internal_ClassIDColor* GetColorStore()
{
    return Tessarin_Internal_ClassIDColor::Obtain();
}

}  // namespace Tessarin::Type
