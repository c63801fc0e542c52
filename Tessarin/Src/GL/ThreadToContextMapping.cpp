/*
 * Records which GL contexts are begun on the calling thread, as a stack whose top is the current
 * one. Push and Pop must come in pairs on the same thread; a nested Push hides the outer context
 * until its Pop. The stack is local to the thread, so it needs no lock. Deleting an entry frees
 * neither the window nor the GLEW record it points to.
 */
#include "GL/ThreadToContextMapping.h"

#include "Tools/ThreadIdentity.h"
#include "Tools/Trace.h"

namespace Tessarin::UI {

namespace {

struct Entry {
    IGL* owner = nullptr;
    GLEWContext* record = nullptr;
    Entry* below = nullptr;
};

// A thread that ends with contexts still begun leaves its entries here; they go with the thread.
struct Stack {
    Entry* top = nullptr;
    ~Stack()
    {
        while (top != nullptr) {
            Entry* below = top->below;
            delete top;
            top = below;
        }
    }
};

thread_local Stack t_stack;

}  // namespace

GLEWContext* ThreadToContextMapping::glewGetContext()
{
    if (t_stack.top == nullptr) {
        Tools::Trace("ThreadToContextMapping::glewGetContext() : no OpenGL context is current for this thread %d.",
                     static_cast<int>(Tools::GetCurrentThreadID()));
        return nullptr;
    }
    return t_stack.top->record;
}

// Answers like glewGetContext but without a trace, for callers to whom a missing context is an
// ordinary case.
GLEWContext* ThreadToContextMapping::Peek()
{
    return t_stack.top != nullptr ? t_stack.top->record : nullptr;
}

IGL* ThreadToContextMapping::GetCurrentOwner()
{
    return t_stack.top != nullptr ? t_stack.top->owner : nullptr;
}

void ThreadToContextMapping::Push(IGL* owner, GLEWContext* record)
{
    t_stack.top = new Entry{owner, record, t_stack.top};
}

void ThreadToContextMapping::Pop()
{
    Entry* top = t_stack.top;
    // A Pop without a matching Push is ignored.
    if (top == nullptr)
        return;
    t_stack.top = top->below;
    delete top;
}

bool ThreadToContextMapping::IsEmpty()
{
    return t_stack.top == nullptr;
}

bool IsGLContextCurrent()
{
    return !ThreadToContextMapping::IsEmpty();
}

GLEWContext* GetThreadGLEWContext()
{
    return ThreadToContextMapping::glewGetContext();
}

}  // namespace Tessarin::UI
