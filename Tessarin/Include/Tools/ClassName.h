#pragma once

#include <string>
#include <typeinfo>

namespace Tessarin::Tools {

// The readable name of a run-time type ("Tessarin::Workflow::Context"); the compiler's own name when it cannot be
// demangled.
std::string GetClassName(const std::type_info& type);

// The name of the most derived class of a polymorphic object.
template <typename T>
std::string GetRunTimeClassName(const T& object)
{
    return GetClassName(typeid(object));
}

}  // namespace Tessarin::Tools
