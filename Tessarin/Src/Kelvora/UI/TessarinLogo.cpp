#include "Kelvora/UI/TessarinLogo.h"

#include "App/IApp.h"
#include "Kelvora/UI/LogoDrawing.h"

#include <GL/glew.h>

namespace Tessarin::Kelvora {

namespace {

const std::vector<std::string> kTessarinLogoSources = {"//Resources/Images/tessarin.jpg", "tessarin.jpg"};

}  // namespace

TessarinLogo::TessarinLogo() : m_pictureFolder(App::IApp::GetExecutableFolder()) {}

TessarinLogo::~TessarinLogo()
{
    // No frame may reach the pictures once they start to go.
    LeaveGLThreads();
    Destroy();
}

void TessarinLogo::OnCreate()
{
    if (!m_logoLoaded)
        m_logoLoaded = LoadFirstPicture(m_imgLogo, kTessarinLogoSources, m_pictureFolder) >= 0;
}

void TessarinLogo::OnRender()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_logoLoaded)
        return;
    FillRendererOnce(m_insightLogo, m_imgLogo);
    const float cw = static_cast<float>(GetClientRectangle().GetWidth());
    const float bw = m_insightLogo.GetBounds().GetWidth();
    glPushMatrix();
    glTranslatef(cw - bw - kRightMargin, 0.0f, 0.0f);
    RenderLogoPicture(m_insightLogo, this, 1.0f);
    glPopMatrix();
}

}  // namespace Tessarin::Kelvora
