/*
 * Gives callback works a strict order, comparing addresses as integers, so that a sorted container
 * can find duplicates.
 */
#include "GLUI/IGL/CallbackWork.h"

#include <functional>
#include <tuple>

namespace Tessarin::UI {

namespace {

uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

uintptr_t Address(GLCallback callback)
{
    return reinterpret_cast<uintptr_t>(callback);
}

}  // namespace

bool operator<(const CallbackWork& a, const CallbackWork& b)
{
    // Window, userData and frameTarget take no part: works differing only in these are duplicates.
    return std::make_tuple(Address(a.context), a.kind, int(a.saveGLState), Address(a.callback)) <
           std::make_tuple(Address(b.context), b.kind, int(b.saveGLState), Address(b.callback));
}

}  // namespace Tessarin::UI
