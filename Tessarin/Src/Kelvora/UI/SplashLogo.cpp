#include "Kelvora/UI/SplashLogo.h"

#include "App/IApp.h"
#include "GL/GLShapes.h"
#include "Kelvora/UI/LogoDrawing.h"
#include "Tools/Templates.h"

#include <GL/glew.h>

namespace Tessarin::Kelvora {

namespace {

const std::vector<std::string> kSplashPngSources = {"//Resources/Images/splash.png"};
const std::vector<std::string> kSplashJpgSources = {"//Resources/Images/splash.jpg"};
const std::vector<std::string> kSplashPngFiles = {"splash.png"};
const std::vector<std::string> kSplashJpgFiles = {"splash.jpg"};
const std::vector<std::string> kBackgroundSources = {"//Resources/Images/background.png",
                                                     "//Resources/Images/background.jpg", "background.png",
                                                     "background.jpg"};

}  // namespace

SplashLogo::SplashLogo() : m_pictureFolder(App::IApp::GetExecutableFolder()) {}

SplashLogo::~SplashLogo()
{
    // No frame may reach the pictures once they start to go.
    LeaveGLThreads();
    Destroy();
}

void SplashLogo::OnCreate()
{
    bool png = false;
    if (!m_splashLoaded) {
        png = LoadFirstPicture(m_imgSplash, kSplashPngSources, m_pictureFolder) == 0;
        m_splashLoaded = png || LoadFirstPicture(m_imgSplash, kSplashJpgSources, m_pictureFolder) == 0;
    }
    if (!m_splashLoaded) {
        png = LoadFirstPicture(m_imgSplash, kSplashPngFiles, m_pictureFolder) == 0;
        m_splashLoaded = png || LoadFirstPicture(m_imgSplash, kSplashJpgFiles, m_pictureFolder) == 0;
    }
    // A shadow built at an earlier creation of the window stays: the picture it belongs to is the same.
    if (m_splashLoaded && png)
        m_shadowBuilt = BuildShadow(m_imgSplash, kShadowMargin, kShadowSmoothing, m_imgShadow);

    if (!m_backgroundLoaded)
        m_backgroundLoaded = LoadFirstPicture(m_imgBackground, kBackgroundSources, m_pictureFolder) >= 0;
    if (!m_backgroundLoaded)
        GenerateBackgroundTile(m_imgBackground);
}

void SplashLogo::OnRender()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Tools::Box2D<int> client = GetClientRectangle();
    const int cw = client.GetWidth();
    const int ch = client.GetHeight();
    RenderBackground(cw, ch);
    RenderVignette(client);
    RenderSplash(cw, ch);
    GL::FillRectangle(Tools::Box2D<float>(0.0f, static_cast<float>(ch - 16), static_cast<float>(cw), 16.0f),
                      Tools::ColorRgba<float>(0.0f, 0.0f, 0.0f, 0.125f));
}

void SplashLogo::RenderBackground(int cw, int ch)
{
    // The count is stored once the frame's tiles are drawn, so a frame under way never shows a reader its zero.
    int drawnTiles = 0;
    if (m_imgBackground.GetWidth() <= 0 || m_imgBackground.GetHeight() <= 0) {
        m_drawnTiles = drawnTiles;
        return;
    }
    glPushMatrix();
    FillRendererOnce(m_insightBackground, m_imgBackground);
    const Tools::Box2D<float> bounds = m_insightBackground.GetBounds();
    const float bw = bounds.GetWidth();
    const float bh = bounds.GetHeight();
    const float w = static_cast<float>(m_imgBackground.GetWidth());
    const float h = static_cast<float>(m_imgBackground.GetHeight());
    if (m_backgroundLoaded) {
        const float s = Tools::Max(cw / w, ch / h);
        m_insightBackground.SetBounds(Tools::Box2D<float>(0.0f, 0.0f, s * w, s * h));
        RenderLogoPicture(m_insightBackground, this, 1.0f);
    } else if (bw > 0.0f && bh > 0.0f) {
        glTranslatef(cw / 2.0f, ch / 2.0f, 0.0f);
        glRotatef(kTileDegrees, 0.0f, 0.0f, 1.0f);
        glTranslatef(-cw / 2.0f, -ch / 2.0f, 0.0f);
        glTranslatef(-bw / 2.0f, -bh / 2.0f, 0.0f);
        const int columns = static_cast<int>(cw / bw) + 2;
        const int rows = static_cast<int>(ch / bh) + 2;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                glTranslatef(i * bw, j * bh, 0.0f);
                RenderLogoPicture(m_insightBackground, this, kTileAlpha);
                glTranslatef(-i * bw, -j * bh, 0.0f);
            }
        drawnTiles = rows * columns;
    }
    glPopMatrix();
    m_drawnTiles = drawnTiles;
}

void SplashLogo::RenderVignette(const Tools::Box2D<int>& client)
{
    const int cx = client.GetMinX() + client.GetWidth() / 2;
    const int cy = client.GetMinY() + client.GetHeight() / 2;
    const Tools::ColorRgba<float> dark(0.0f, 0.0f, 0.0f, 0.0625f);
    const Tools::ColorRgba<float> light(1.0f, 1.0f, 1.0f, 0.0625f);
    DrawCornerShadedQuad(Tools::Box2D<int>(0, 0, cx, cy), dark, dark, light, dark);
    DrawCornerShadedQuad(Tools::Box2D<int>(0, cy, cx, cy), dark, dark, dark, light);
    DrawCornerShadedQuad(Tools::Box2D<int>(cx, 0, cx, cy), dark, light, dark, dark);
    DrawCornerShadedQuad(Tools::Box2D<int>(cx, cy, cx, cy), light, dark, dark, dark);
}

void SplashLogo::RenderSplash(int cw, int ch)
{
    // The scale is stored once the splash is drawn, so a frame under way never shows a reader a zero of its own.
    if (!m_splashLoaded) {
        m_drawnSplashScale = 0.0f;
        return;
    }
    glPushMatrix();
    FillRendererOnce(m_insightSplash, m_imgSplash);
    if (m_shadowBuilt)
        FillRendererOnce(m_insightShadow, m_imgShadow);
    const float w = static_cast<float>(m_imgSplash.GetWidth());
    const float h = static_cast<float>(m_imgSplash.GetHeight());
    const float s = Tools::Min(1.0f, Tools::Min((cw - 20) / w, (ch - 20) / h));
    const Tools::Box2D<float> bounds = m_insightSplash.GetBounds();
    const float bw = bounds.GetWidth();
    const float bh = bounds.GetHeight();
    glTranslatef(static_cast<float>(cw / 2) - bw / 2.0f, static_cast<float>(ch / 2) - bh / 2.0f, 0.0f);
    glTranslatef(bw / 2.0f, bh / 2.0f, 0.0f);
    glScalef(s, s, 1.0f);
    glTranslatef(-bw / 2.0f, -bh / 2.0f, 0.0f);
    GL::FillRectangle(Tools::Box2D<float>(static_cast<float>(-cw), 0.0f, w + cw + 16.0f, h),
                      Tools::ColorRgba<float>(1.0f, 1.0f, 1.0f, 0.25f));
    glDisable(GL_DEPTH_TEST);
    if (m_shadowBuilt)
        RenderLogoPicture(m_insightShadow, this, kShadowAlpha);
    glDisable(GL_DEPTH_TEST);
    RenderLogoPicture(m_insightSplash, this, 1.0f);
    glPopMatrix();
    m_drawnSplashScale = s;
}

}  // namespace Tessarin::Kelvora
