#pragma once

#include "GL/GLEWContext.h"

namespace Tessarin::UI {

class IGL;

// Which context each thread has made current: a stack per thread, pushed by every outermost begin and by the
// creation steps, popped by the matching end. Only the owning thread touches its stack, so there is no lock; the
// GLEW lookup is one thread-local read.
class ThreadToContextMapping {
public:
    // The record on top of the calling thread's stack; with an empty stack it traces and answers null.
    static GLEWContext* glewGetContext();
    // As glewGetContext, without the trace.
    static GLEWContext* Peek();
    static IGL* GetCurrentOwner();
    static void Push(IGL* owner, GLEWContext* record);
    // Does nothing on an empty stack.
    static void Pop();
    static bool IsEmpty();
};

// True while the calling thread has begun a context (or is inside a creation step).
bool IsGLContextCurrent();
// The GLEW record of the calling thread's current context, null (traced) when none is current.
GLEWContext* GetThreadGLEWContext();

}  // namespace Tessarin::UI
