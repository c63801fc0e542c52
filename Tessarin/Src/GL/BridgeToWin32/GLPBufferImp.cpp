/*
 * Drives an off-screen OpenGL buffer on behalf of an owner object that supplies the projection,
 * the model view and the drawing. Create makes the context, lets the owner initialise it, sets up
 * the viewing and draws a first frame. A frame runs OnBeginRender, OnRender, OnRenderOverlay and
 * OnEndRender in that order on one thread: the begin takes the context and saves GL state, and the
 * end restores that state and gives the context back. ReadImage copies the result into an image in
 * main memory.
 */
#include <GL/glew.h>

#include "GL/BridgeToWin32/GLPBufferImp.h"

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/CheckOpenGLError.h"
#include "GL/GLContext.h"
#include "GL/BridgeToWin32/PixelFormatSettings.h"
#include "UI/PlatformFactory.h"
#include "Platform/Gdi.h"
#include "Tools/Image2DRgba.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace Tessarin::UI {

// ReadImage lets glReadPixels write four bytes per pixel straight into the image, so a padded or
// wider pixel type would misplace the data.
static_assert(sizeof(Tools::Image2DRgba::Pixel) == 4, "the image rows are the pixels GL packs");

namespace {

constexpr float kTolerance = 1e-5f;
constexpr GLbitfield kAllAttributes = 0xFFFFF;

// Compares position and size component by component with an absolute tolerance: a difference of
// 0.000001 still counts as equal, one of 0.001 does not.
bool Near(const Tools::Box3D<float>& a, const Tools::Box3D<float>& b)
{
    const float values[6][2] = {{a.position.x, b.position.x}, {a.position.y, b.position.y},
                                {a.position.z, b.position.z}, {a.size.x, b.size.x},
                                {a.size.y, b.size.y},         {a.size.z, b.size.z}};
    for (const auto& pair : values)
        if (std::fabs(pair[0] - pair[1]) > kTolerance)
            return false;
    return true;
}

// Reads from whichever context is current, so the caller must have begun one.
Math::Matrix4x4<double> ReadInverse(GLenum which)
{
    GLdouble values[16] = {};
    glGetDoublev(which, values);
    Math::Matrix4x4<double> matrix(values);
    matrix.Invert();
    return matrix;
}

}  // namespace

IGLPBuffer* CreateGLPBufferImp(IGLPBuffer* owner)
{
    return new GLPBufferImp(owner);
}

// m_contextImp is a plain pointer into the object m_context owns, so m_context has to be declared
// before it to be initialised first. It is null when the cast in GetImp fails, hence the null
// tests elsewhere.
BaseGLPBufferImp::BaseGLPBufferImp()
    : m_context(std::make_unique<GLContext>()),
      m_contextImp(m_context->GetImp()),
      m_region(-1.0f, -1.0f, -1.0f, 2.0f, 2.0f, 2.0f),
      m_size(0, 0),
      m_modelViewInverse(nullptr),
      m_projectionInverse(nullptr)
{
}

BaseGLPBufferImp::~BaseGLPBufferImp()
{
    // The destructor body runs before the members are destroyed, so m_context still keeps the
    // implementation alive here.
    if (m_contextImp != nullptr)
        m_contextImp->DeleteOpenGL();
}

GLPBufferImp::GLPBufferImp(IGLPBuffer* owner) : IGLPBuffer(owner) {}

IGLPBuffer* GLPBufferImp::Owner() const
{
    return GetCheckedBridge(this, __FILE__, __LINE__);
}

void GLPBufferImp::SetRegion(const Tools::Box3D<float>& region)
{
    if (Near(region, m_region))
        return;
    // Stored even while there is no context; ResetContext then does nothing, and OnCreateContext
    // sets up the viewing later.
    m_region = region;
    ResetContext(true);
}

void GLPBufferImp::GetRegion(Tools::Box3D<float>& region)
{
    region = m_region;
}

// Recomputes only the viewport, the matrices and their inverses; the rendering context itself
// stays, and the argument has no effect.
void GLPBufferImp::ResetContext(bool)
{
    if (!IsValid() || !m_contextImp->BeginContext())
        return;
    SetupViewing(m_size.x, m_size.y);
    m_contextImp->EndContext();
}

bool GLPBufferImp::IsValid()
{
    return m_contextImp != nullptr && m_contextImp->HasRenderingContext();
}

void GLPBufferImp::SetupViewing(int width, int height)
{
    IGLPBuffer* owner = Owner();
    if (width <= 0 || height <= 0 || owner == nullptr)
        return;
    m_contextImp->SetViewport(Tools::Box2D<int>(0, 0, width, height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect ratio is divided as doubles: 400 by 800 gives 0.5, where an integer division
    // would give 0. The view transform that follows is applied while the projection matrix is
    // still selected.
    owner->SetProjection(static_cast<double>(width) / static_cast<double>(height));
    owner->ApplyViewTransform();
    // Each inverse is read only after the owner has finished with that matrix, so that it matches
    // what GL will draw with.
    m_projectionInverse = ReadInverse(GL_PROJECTION_MATRIX);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    owner->PrepareModelView();
    owner->SetupModelView();
    m_modelViewInverse = ReadInverse(GL_MODELVIEW_MATRIX);
}

// A step whose begin could not make the context current draws nothing, and the end gives nothing back.
void GLPBufferImp::OnBeginRender()
{
    if (!IsValid() || !m_contextImp->BeginContext())
        return;
    // Marked only once the context is current. The later steps ask IsRenderingHere first, so after
    // a failed begin they neither draw nor pop matrices that were not pushed.
    m_renderingThread = std::this_thread::get_id();
    glMatrixMode(GL_PROJECTION);
    GL::CheckOpenGLError();
    glPushMatrix();
    GL::CheckOpenGLError();
    glMatrixMode(GL_MODELVIEW);
    GL::CheckOpenGLError();
    glPushMatrix();
    GL::CheckOpenGLError();
    glPushAttrib(kAllAttributes);
    GL::CheckOpenGLError();
    if (IGLPBuffer* owner = Owner())
        owner->OnBeginRender();
    GL::CheckOpenGLError();
}

void GLPBufferImp::OnRender()
{
    if (!IsRenderingHere())
        return;
    // Runs between the pushes of OnBeginRender and the pops of OnEndRender, so the owner's changes
    // to attributes do not outlive the frame.
    if (IGLPBuffer* owner = Owner())
        owner->OnRender();
}

void GLPBufferImp::OnRenderOverlay()
{
    if (!IsRenderingHere())
        return;
    GL::CheckOpenGLError();
    GL::CheckOpenGLError();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel. With the shift and the flip below, y becomes height - 1 - y: in a
    // buffer 100 high, y = 0 lands on 99 and y = 99 on 0.
    glOrtho(0, m_size.x, 0, m_size.y, -1, 1);
    GL::CheckOpenGLError();
    // Pixel units with the origin at the top left and y downwards.
    glTranslatef(0.0f, static_cast<float>(m_size.y - 1), 0.0f);
    glScalef(1.0f, -1.0f, 1.0f);
    GL::CheckOpenGLError();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(kAllAttributes);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // This extra push gives the owner a model view matrix of its own; the pops below must mirror
    // the pushes in exact reverse order.
    glPushMatrix();
    if (IGLPBuffer* owner = Owner())
        owner->OnRenderOverlay();
    glPopMatrix();
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

void GLPBufferImp::OnEndRender()
{
    if (!IsRenderingHere())
        return;
    // The owner finishes first, while its state and the context are still in place.
    if (IGLPBuffer* owner = Owner())
        owner->OnEndRender();
    // Restoring the attributes also restores the saved matrix mode, so each stack is selected
    // explicitly before its pop.
    glPopAttrib();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glFlush();
    // A single-buffered format needs only the flush above; the swap needs the device context while
    // it is still held.
    if (m_contextImp->GetPixelFormatSettings().doubleBuffer)
        SwapBuffers(m_contextImp->GetCurrentDC());
    // Let the frame go before the context: the next thread to take the context marks its own frame.
    m_renderingThread = std::thread::id();
    m_contextImp->EndContext();
}

void GLPBufferImp::RequestRedraw()
{
    if (!IsValid())
        return;
    OnBeginRender();
    GL::CheckOpenGLError();
    OnRender();
    GL::CheckOpenGLError();
    OnRenderOverlay();
    GL::CheckOpenGLError();
    OnEndRender();
}

// The size goes in as the request and comes back as whatever m_size holds after the set-up, so the
// caller should use the returned value.
bool GLPBufferImp::Create(Tools::Vector2D<int>& size)
{
    m_size = size;
    OnCreateContext();
    size = m_size;
    return IsValid();
}

void GLPBufferImp::OnCreateContext()
{
    IGLPBuffer* owner = Owner();
    if (owner == nullptr || m_contextImp == nullptr)
        return;
    PixelFormatSettings settings;
    settings.kind = PixelFormatSettings::PBuffer;
    owner->AdjustPixelFormat(settings);
    // A null window asks for the device context of the whole screen. It is needed only during the
    // set-up and must be released with the same null window.
    HDC screen = GetDC(nullptr);
    m_contextImp->SetupOpenGL(this, screen, nullptr, settings, m_size);
    ReleaseDC(nullptr, screen);
    if (IsValid() && m_contextImp->BeginContext()) {
        GL::CheckOpenGLError();
        // The owner's set-up needs a current context, and the viewing comes last so that it builds
        // on the state InitializeGL leaves.
        owner->OnCreateContext();
        GL::CheckOpenGLError();
        owner->InitializeGL();
        GL::CheckOpenGLError();
        SetupViewing(m_size.x, m_size.y);
        GL::CheckOpenGLError();
        m_contextImp->EndContext();
    }
    // Draws the first frame in a begin and end of its own; it does nothing if no context came
    // about.
    RequestRedraw();
}

void GLPBufferImp::Destroy()
{
    if (IsValid())
        OnDestroyContext();
}

// The owner hears of the end before the context is deleted, while its GL objects still exist.
void GLPBufferImp::OnDestroyContext()
{
    if (IGLPBuffer* owner = Owner())
        owner->OnDestroyContext();
    if (m_contextImp != nullptr)
        m_contextImp->DeleteOpenGL();
}

// Hands out the live member: a write through the pointer changes the size used for drawing without
// resizing the buffer.
Tools::Vector2D<int>* GLPBufferImp::GetSize()
{
    return &m_size;
}

// The buffer holds 8 bits per channel: it is read as bytes, which are exactly what it stores (a float read scaled
// back by 255 and truncated can lose one step), then made opaque with row 0 at the top.
void GLPBufferImp::ReadImage(Tools::Image2DRgba& image)
{
    const int width = m_size.x;
    const int height = m_size.y;
    if (!IsValid() || width <= 0 || height <= 0) {
        // An image that could not be read is emptied, so the caller never takes old pixels for new
        // ones.
        image.FreeMemory();
        return;
    }
    if (!image.Allocate(width, height))
        return;
    if (!m_contextImp->BeginContext()) {
        image.FreeMemory();
        return;
    }
    // Rows are packed without gaps, as the row copies below expect.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.GetData());
    // The rest works on main memory only, so the context is released before it.
    m_contextImp->EndContext();
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(Tools::Image2DRgba::Pixel);
    std::vector<unsigned char> swap(rowBytes);
    // GL delivers the bottom row first, so rows are swapped in pairs. With height 5, rows 0 and 4
    // and rows 1 and 3 change places, and row 2 stays.
    for (int k = 0; k < height / 2; ++k) {
        std::memcpy(swap.data(), image.GetRow(k), rowBytes);
        std::memcpy(image.GetRow(k), image.GetRow(height - 1 - k), rowBytes);
        std::memcpy(image.GetRow(height - 1 - k), swap.data(), rowBytes);
    }
    Tools::Image2DRgba::Pixel* pixels = image.GetData();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i)
        pixels[i].alpha = 255;
}

}  // namespace Tessarin::UI
