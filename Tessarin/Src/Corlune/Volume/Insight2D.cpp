/*
 * Draws a large 2D image through a small shader program that scales its alpha. SetData fills the
 * texture under a writer lock, may set the bounds from the image size, and then publishes an
 * update. Render and Render3D both go through DrawWithProgram, which builds and enables the
 * program, sets its uniforms and runs the base class's drawing. Because the build is called at
 * each draw, new shader sources need no further step from the caller.
 */
#include "Corlune/Volume/Insight2D.h"

#include "Corlune/Volume/ColorTableTexture.h"
#include "GL/PushAttribGuard.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"

#include <atomic>

namespace Tessarin::Corlune {

namespace {

// One for every image renderer of the run.
std::atomic<bool> g_insight2DNoGLSLTraced{false};

constexpr GLbitfield kAllAttributes = 0xFFFFF;

}  // namespace

// gl_ClipVertex is written in eye coordinates because user clip planes are tested against it when
// a vertex shader runs.
const std::string Insight2D::kVertexSource = "#version 110\t\r\n"
                                             "void main()\t\r\n"
                                             "{\t\r\n"
                                             "\tgl_TexCoord[0] = gl_MultiTexCoord0;\t\r\n"
                                             "\tgl_Position = ftransform();\t\r\n"
                                             "\tgl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;\t\r\n"
                                             "}\t\r\n";

// Fragments whose scaled alpha falls below 0.005 are dropped and so write no depth either: alpha
// 0.5 with fMult 0.008 gives 0.004 and disappears.
const std::string Insight2D::kFragmentSource = "#version 110\t\r\n"
                                               "uniform sampler2D tex;\t\r\n"
                                               "uniform float fMult;\t\r\n"
                                               "void main()\t\r\n"
                                               "{\t\r\n"
                                               "\tvec4 col = texture2D(tex, gl_TexCoord[0].st);\t\r\n"
                                               "\tcol.a *= fMult;\t\r\n"
                                               "\tif (col.a < 0.005) discard;\t\r\n"
                                               "\tgl_FragColor = col;\t\r\n"
                                               "}\t\r\n";

Insight2D::Insight2D() : m_program("Insight2D::BuildProgram", g_insight2DNoGLSLTraced)
{
    ResetDefaults();
}

// The defaults are set first and the assignment then replaces them. The DataContext base starts
// afresh, and the assignment does not copy it either.
Insight2D::Insight2D(const Insight2D& other)
    : GL::LargeTexture2D(), Workflow::DataContext(), Workflow::IDatumUpdate(),
      m_program("Insight2D::BuildProgram", g_insight2DNoGLSLTraced)
{
    ResetDefaults();
    *this = other;
}

Insight2D& Insight2D::operator=(const Insight2D& other)
{
    // Without this test the same m_lock would be asked for reading and then for writing.
    if (this == &other)
        return *this;
    {
        Tools::ReaderLock theirs(const_cast<Tools::ReaderWriter*>(&other.m_lock), "Insight2D::operator=()");
        Tools::WriterLock mine(&m_lock, "Insight2D::operator=()");
        GL::LargeTexture2D::operator=(other);
        Workflow::IDatumUpdate::operator=(other);
        m_colorTable = other.m_colorTable;
        m_transferFunction = other.m_transferFunction;
    }
    // Only the sources are taken over, after both locks are gone; the program itself is built from
    // them at a later draw.
    SetShaderSources(other.m_program.GetVertexSource(), other.m_program.GetFragmentSource());
    PublishUpdate();
    return *this;
}

Insight2D::~Insight2D()
{
    Insight2D::FreeMemory();
}

GL::Texture2D* Insight2D::CreateSubTexture(int numberOfReaders)
{
    return new Insight2DSubTexture(numberOfReaders, false);
}

void Insight2D::SetBounds(const Tools::Box2D<float>& bounds)
{
    GL::LargeTexture2D::SetBounds(bounds);
    PublishUpdate();
}

void Insight2D::FreeMemory()
{
    Tools::WriterLock lock(&m_lock, "Insight2D::FreeMemory()");
    GL::LargeTexture2D::FreeMemory();
    m_colorTable.FreeMemory();
    m_transferFunction.FreeMemory();
}

// The writer lock covers the pixels only, so SetBounds and PublishUpdate run without it. The
// bounds span the pixel centres: 512 by 256 pixels give 511 by 255. A failed fill changes no
// bounds and publishes nothing.
template <typename Image>
bool Insight2D::Fill(const Image& image, GLenum format, Tools::ProgressManager* progress, int mode, bool setBounds)
{
    {
        Tools::WriterLock lock(&m_lock, "Insight2D::SetData()");
        if (!GL::LargeTexture2D::SetData(image, format, format, GL_UNSIGNED_BYTE, mode, -1, progress))
            return false;
    }
    if (setBounds) {
        SetBounds(Tools::Box2D<float>(0.0f, 0.0f, static_cast<float>(image.GetWidth() - 1),
                                      static_cast<float>(image.GetHeight() - 1)));
    }
    PublishUpdate();
    return true;
}

bool Insight2D::SetData(const Tools::Image2DRgba& image, Tools::ProgressManager* progress, int mode)
{
    return Fill<Tools::Array2D<Tools::ColorRgba<unsigned char>>>(image, GL_RGBA, progress, mode, true);
}

bool Insight2D::SetData(const Tools::Array2DLarge<Tools::ColorRgba<unsigned char>>& image,
                        Tools::ProgressManager* progress, int mode)
{
    return Fill(image, GL_RGBA, progress, mode, true);
}

// The bounds stay as they are for a luminance image; a caller who wants others gives them through
// SetBounds.
bool Insight2D::SetData(const Tools::Array2DLarge<unsigned char>& image, Tools::ProgressManager* progress, int mode)
{
    return Fill(image, GL_LUMINANCE, progress, mode, false);
}

void Insight2D::SetTransferFunction(const TransferFunction1D& function)
{
    m_transferFunction = function;
    SampleColorTable(m_colorTable, m_transferFunction);
    PublishUpdate();
}

// The writer lock is held through the whole draw, so draws of one image on several threads follow
// one another. The attribute guard is made after the lock, so the attributes are restored before
// the lock is released.
template <typename Draw>
void Insight2D::DrawWithProgram(UI::IGL* window, const char* lockName, float alphaFactor, int unit, Draw draw)
{
    Tools::WriterLock lock(&m_lock, lockName);
    GL::PushAttribGuard attributes(kAllAttributes);
    BuildProgram(window);
    GL::ShaderProgram& program = m_program.GetProgram();
    program.Enable(window);
    // glUniform sets values in the program in use, so the uniforms follow Enable.
    program.SetUniform1iByName(window, "tex", unit);
    program.SetUniform1fByName(window, "fMult", alphaFactor);
    draw();
    program.Disable(window);
}

void Insight2D::Render(UI::IGL* window, float alphaFactor, int unit, float priority, bool asynchronous)
{
    DrawWithProgram(window, "Insight2D::Render()", alphaFactor, unit,
                    [&] { GL::LargeTexture2D::Render(window, unit, priority, asynchronous); });
}

void Insight2D::Render3D(UI::IGL* window, const Tools::Point3D<float>& c0, const Tools::Point3D<float>& c1,
                         const Tools::Point3D<float>& c2, const Tools::Point3D<float>& c3, float alphaFactor,
                         int unit, float priority, bool asynchronous)
{
    DrawWithProgram(window, "Insight2D::Render3D()", alphaFactor, unit, [&] {
        GL::LargeTexture2D::Render3D(window, c0, c1, c2, c3, unit, priority, asynchronous);
    });
}

void Insight2D::SetShaderSources(const std::string& vertex, const std::string& fragment)
{
    m_program.SetSources(vertex, fragment);
}

void Insight2D::BuildProgram(UI::IGL* window)
{
    m_program.Build(window);
}

void Insight2D::ResetDefaults()
{
    SetTransferFunction(DefaultTransferFunction());
    SetShaderSources(kVertexSource, kFragmentSource);
}

}  // namespace Tessarin::Corlune
