#pragma once

namespace Platform::Detail {

class WindowManager;

// Registers the classes every program finds ready ("STATIC" and the other system controls).
void RegisterBuiltInClassesLocked(WindowManager& manager);

}  // namespace Platform::Detail
