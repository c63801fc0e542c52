/*
 * Demangles a type's runtime name; the demangler's buffer comes from malloc, hence the free
 * deleter, and a failed demangling yields the raw name.
 */
#include "Tools/ClassName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Tessarin::Tools {

std::string GetClassName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

}  // namespace Tessarin::Tools
