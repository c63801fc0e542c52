#include <GL/glew.h>

#include "GLUI/Overlays/PivraResize.h"

#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "Pivra/BuiltInImages.h"
#include "Tools/NullProgressManager.h"
#include "Tools/SingletonAccess.h"
#include "UI/SystemColor.h"
#include "GLUI/Overlays/Tessarin_Internal_PivraResizeSingleton.h"

#include <atomic>

namespace Tessarin::UI {

namespace {

constexpr uint32_t kPivraResizeButtonFace = 6;

Tools::SingletonCleanup<Tessarin_Internal_PivraResizeSingleton> g_pivraResizeCleanup;

}  // namespace

Tessarin_Internal_PivraResizeSingleton::~Tessarin_Internal_PivraResizeSingleton()
{
    Forget(this);
}

Tessarin_Internal_PivraResizeSingleton* Tessarin_Internal_PivraResizeSingleton::GetInstance()
{
    return Tessarin_Internal_PivraResizeSingleton::Obtain();
}

void Tessarin_Internal_PivraResizeSingleton::OnCreate()
{
    // A grip that cannot be decoded is drawn as the loader left it: transparent, so the face shows through.
    Pivra::LoadResizeGripIcon(m_image);
    m_renderer.SetData(m_image, &Tools::NullProgressManager::GetInstance(), 0);
    m_renderer.SetBounds(Tools::Box2D<float>(0.0f, 0.0f, float(m_image.GetWidth()), float(m_image.GetHeight())));
}

PivraResize::PivraResize() = default;

PivraResize::~PivraResize()
{
    LeaveGLThreads();
    Destroy();
}

bool PivraResize::Create(Workflow::IWorkflow* workflow, IWindow* parent)
{
    return CreateWindowImp(workflow, parent, 0);
}

void PivraResize::OnRender()
{
    const Tools::ColorRgba<float> face = GetSystemColor(kPivraResizeButtonFace);
    glClearColor(face.red, face.green, face.blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Tools::Box2D<int> client = GetClientRectangle();

    GL::PushAttribGuard attributes(0xFFFFF);
    GL::PushMatrixGuard matrix;
    // The pixel projection puts a unit's row y on pixel row y + 1; one unit up, the client rectangle (and the clip
    // planes made of it) covers the window's pixels exactly, as for the font-size overlay.
    glTranslatef(0.0f, -1.0f, 0.0f);
    Tools::Box2D<float>(client).SetClipPlanes(Tools::Vector2D<float>(0.0f, 0.0f));
    Tessarin_Internal_PivraResizeSingleton* grip = Tessarin_Internal_PivraResizeSingleton::GetInstance();
    if (grip == nullptr)
        return;
    const int width = grip->GetImage().GetWidth();
    const int height = grip->GetImage().GetHeight();
    // The grip's bottom-right corner on the client's, at the grip's own size whatever the window's.
    glTranslatef(float(client.GetX() + client.GetWidth() - width), float(client.GetY() + client.GetHeight() - height),
                 0.0f);
    grip->GetRenderer().Render(this, 1.0f, 0, 0.5f, false);
}

}  // namespace Tessarin::UI
