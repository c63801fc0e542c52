/*
 * Shows a picture in a GL window, scaled or tiled by m_scaleMode. OnCreate loads the picture once
 * and publishes the outcome in m_loaded; OnRender reads that flag, clears the window, fills the
 * renderer on the first frame with a picture, and draws. Without a usable picture only the
 * background appears.
 */
#include <GL/glew.h>

#include "GLUI/GLControls/Image.h"

#include "App/IApp.h"
#include "Corlune/RenderingCompanionManager.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "UI/SystemColor.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::UI {

namespace {

constexpr uint32_t kImageButtonFace = 6;

// A bundle path names an item of the application's resource bundle: more than the two separators it starts with.
bool IsBundlePath(const std::string& text)
{
    return text.size() > 2 && text[0] == '/' && text[1] == '/';
}

}  // namespace

Image::Image(int32_t scaleMode) : m_scaleMode(scaleMode) {}

Image::Image(const std::string& path, int32_t scaleMode) : m_scaleMode(scaleMode), m_path(path) {}

Image::Image(const Tools::FilePath& path, int32_t scaleMode) : m_scaleMode(scaleMode), m_path(path) {}

Image::~Image()
{
    // No frame may reach the picture once it starts to go.
    LeaveGLThreads();
    Destroy();
}

void Image::OnCreate()
{
    // A second creation event does not load again, even if the first attempt failed.
    if (m_loadAttempted)
        return;
    m_loadAttempted = true;
    LoadPicture();
}

void Image::LoadPicture()
{
    const std::string text = m_path.GetFullPath();
    bool loaded = false;
    if (IsBundlePath(text))
        if (App::IApp* application = App::IApp::GetApplication())
            loaded = application->GetResources().LoadThroughTempFile(Tools::FilePath(text), m_picture);
    // Reached for plain paths, and also for a bundle path when there is no application or the
    // bundle load fails.
    if (!loaded)
        loaded = m_picture.Load(Tools::FilePath(text));
    // A picture without pixels counts as not loaded. OnRender relies on this when it reads the
    // first pixel and divides by width and height.
    m_loaded = loaded && m_picture.GetWidth() > 0 && m_picture.GetHeight() > 0;
}

void Image::OnRender()
{
    Tools::ColorRgba<float> background = GetSystemColor(kImageButtonFace);
    // Read once, so the whole frame follows one answer even if the load ends meanwhile.
    const bool loaded = m_loaded.load();
    if (loaded) {
        // The first pixel of row 0 gives the background, so the area around the picture matches
        // its border. A fully transparent pixel keeps the system colour.
        const Tools::Image2DRgba::Pixel corner = m_picture.GetRow(0)[0];
        if (corner.alpha != 0)
            background = Tools::ColorRgba<float>(corner.red / 255.0f, corner.green / 255.0f, corner.blue / 255.0f, 1.0f);
    }
    glClearColor(background.red, background.green, background.blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Set before the early returns, so a frame that draws nothing reports no copies.
    m_drawnCopies = 0;
    if (!loaded)
        return;
    if (!m_rendererFilled) {
        m_rendererFilled = true;
        if (!m_renderer.SetData(m_picture, nullptr, 0))
            return;
        m_renderer.SetBounds(Tools::Box2D<float>(0.0f, 0.0f, static_cast<float>(m_picture.GetWidth()),
                                                 static_cast<float>(m_picture.GetHeight())));
    }
    Corlune::RenderingCompanionManager frame(this, 1.0f);
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    GL::PushMatrixGuard matrix;
    glDisable(GL_DEPTH_TEST);
    const Rectangle client = GetClientRectangle();
    const float width = static_cast<float>(m_picture.GetWidth());
    const float height = static_cast<float>(m_picture.GetHeight());
    // For a 400 by 300 client and a 200 by 100 picture the ratios are 2 and 3: stretch scales by 2
    // and 3, fit by 2 both ways, and fill by 3 both ways, which runs past the sides. Other modes
    // keep a scale of 1.
    const float ratioX = static_cast<float>(client.GetWidth()) / width;
    const float ratioY = static_cast<float>(client.GetHeight()) / height;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (m_scaleMode == kStretch) {
        scaleX = ratioX;
        scaleY = ratioY;
    } else if (m_scaleMode == kFit) {
        scaleX = scaleY = std::min(ratioX, ratioY);
    } else if (m_scaleMode == kFill) {
        scaleX = scaleY = std::max(ratioX, ratioY);
    }
    m_drawnScaleX = scaleX;
    m_drawnScaleY = scaleY;
    glScalef(scaleX, scaleY, 1.0f);
    if (m_scaleMode != kTile) {
        m_renderer.Render(this, 1.0f, 0, 1.0f, false);
        m_drawnCopies = 1;
        return;
    }
    // The count is larger than the ratio, so the copies cover the window: a ratio of 2.4 gives 2 +
    // 1 = 3 and one of 2.6 gives 3 + 1 = 4.
    const int rows = static_cast<int>(std::trunc(ratioY + 0.5f)) + 1;
    const int columns = static_cast<int>(std::trunc(ratioX + 0.5f)) + 1;
    for (int row = 0; row < rows; ++row) {
        // The column steps below add up in the matrix; this guard undoes them so that the next row
        // starts at the left again.
        GL::PushMatrixGuard rowStart;
        glTranslatef(0.0f, static_cast<float>(row) * height, 0.0f);
        for (int column = 0; column < columns; ++column) {
            m_renderer.Render(this, 1.0f, 0, 1.0f, false);
            glTranslatef(width, 0.0f, 0.0f);
        }
    }
    m_drawnCopies = rows * columns;
}

}  // namespace Tessarin::UI
