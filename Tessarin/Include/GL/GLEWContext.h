#pragma once

#include "Platform/Wgl.h"

#include <functional>

namespace Tessarin::UI {

// The GLEW record of one context: what its driver offers (versions, extensions), taken when the context is
// created. GL's entry points are loaded once for the process by the platform; code asks this record before it
// uses a feature. A new record is empty: every flag false.
struct GLEWContext : public Platform::GLCapabilities {};

// Fills the record from the context current on the calling thread; false (record untouched) when none is.
bool InitializeGLEWContext(GLEWContext& record);

// Test seam: called on every record right after it is filled, for example to take OpenGL 1.2 away and reach the
// paths of older drivers. An empty function removes it.
using GLEWContextAdjustment = std::function<void(GLEWContext&)>;
void SetGLEWContextAdjustment(GLEWContextAdjustment adjustment);

}  // namespace Tessarin::UI
