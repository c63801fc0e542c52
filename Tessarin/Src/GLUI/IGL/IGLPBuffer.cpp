/*
 * Forwards calls on a GL buffer to the platform implementation behind its bridge, which GLPBuffer
 * installs when it is constructed. Each forwarding method first asks GetCheckedBridge, passing its
 * own source position. Without an implementation it does nothing, or returns false or null.
 */
#include "GLUI/IGL/IGLPBuffer.h"

#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

IGLPBuffer* IGLPBuffer::GetCheckedBridge(const IGLPBuffer* object, const char* sourceFile, int line)
{
    return Type::GetCheckedBridgeOf<IGLPBuffer>(object, "IGLPBuffer", sourceFile, line);
}

void IGLPBuffer::SetRegion(const Tools::Box3D<float>& region)
{
    if (IGLPBuffer* implementation = GetCheckedBridge(this, __FILE__, __LINE__))
        implementation->SetRegion(region);
}

void IGLPBuffer::GetRegion(Tools::Box3D<float>& region)
{
    // Without an implementation, region keeps the caller's values.
    if (IGLPBuffer* implementation = GetCheckedBridge(this, __FILE__, __LINE__))
        implementation->GetRegion(region);
}

bool IGLPBuffer::IsValid()
{
    IGLPBuffer* implementation = GetCheckedBridge(this, __FILE__, __LINE__);
    // False has two causes: no implementation, or one that reports itself invalid.
    return implementation != nullptr && implementation->IsValid();
}

void IGLPBuffer::RequestRedraw()
{
    if (IGLPBuffer* implementation = GetCheckedBridge(this, __FILE__, __LINE__))
        implementation->RequestRedraw();
}

bool IGLPBuffer::Create(Tools::Vector2D<int>& size)
{
    IGLPBuffer* implementation = GetCheckedBridge(this, __FILE__, __LINE__);
    return implementation != nullptr && implementation->Create(size);
}

void IGLPBuffer::Destroy()
{
    if (IGLPBuffer* implementation = GetCheckedBridge(this, __FILE__, __LINE__))
        implementation->Destroy();
}

Tools::Vector2D<int>* IGLPBuffer::GetSize()
{
    IGLPBuffer* implementation = GetCheckedBridge(this, __FILE__, __LINE__);
    // Null without an implementation, so callers have to test the result before using it.
    return implementation != nullptr ? implementation->GetSize() : nullptr;
}

void IGLPBuffer::ReadImage(Tools::Image2DRgba& image)
{
    if (IGLPBuffer* implementation = GetCheckedBridge(this, __FILE__, __LINE__))
        implementation->ReadImage(image);
}

GLPBuffer::GLPBuffer()
{
    SetBridge(CreateGLPBufferImp(this), true);
}

}  // namespace Tessarin::UI
