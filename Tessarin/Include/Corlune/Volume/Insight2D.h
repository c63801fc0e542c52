#pragma once

#include <GL/glew.h>

#include "Corlune/Volume/RendererProgram.h"
#include "Corlune/Volume/TransferFunction1D.h"
#include "GL/LargeTexture2D.h"
#include "GL/Texture1D.h"
#include "GL/Texture2D.h"
#include "Tools/Array2D.h"
#include "Tools/Array2DLarge.h"
#include "Tools/ColorRgba.h"
#include "Tools/Image2DRgba.h"
#include "Tools/Point3D.h"
#include "Tools/ProgressManager.h"
#include "Tools/ReaderWriter.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDatumUpdate.h"

#include <string>

namespace Tessarin::Corlune {

// Draws a picture of any size (a logo, an icon, a splash image) flat in the current frame or onto a quadrilateral,
// through a GLSL program that multiplies its alpha by a factor ("fMult") and discards what stays below 0.005. Its
// changes are announced through the datum binding.
class Insight2D : public GL::LargeTexture2D, public Workflow::DataContext, public Workflow::IDatumUpdate {
public:
    // A brick without mip-map levels: it uploads its base level only and filters linearly.
    class Insight2DSubTexture : public GL::Texture2D {
    public:
        Insight2DSubTexture(int numberOfReaders, bool mipMaps) : GL::Texture2D(numberOfReaders), m_mipMaps(mipMaps) {}
        bool UsesMipMaps() override { return m_mipMaps; }

    private:
        bool m_mipMaps;
    };

    // The built-in program texts.
    static const std::string kVertexSource;
    static const std::string kFragmentSource;

    Insight2D();
    // Shares nothing with the other: no picture until its own SetData.
    Insight2D(const Insight2D& other);
    Insight2D& operator=(const Insight2D& other);
    ~Insight2D() override;

    GL::Texture2D* CreateSubTexture(int numberOfReaders) override;
    void SetBounds(const Tools::Box2D<float>& bounds) override;
    void FreeMemory() override;

    // The RGBA forms set the world rectangle to the pixel centres (0, 0) to (width - 1, height - 1); the grey form
    // keeps the rectangle. False, announcing nothing, when the bricks refuse the picture.
    virtual bool SetData(const Tools::Image2DRgba& image, Tools::ProgressManager* progress, int mode);
    virtual bool SetData(const Tools::Array2DLarge<Tools::ColorRgba<unsigned char>>& image,
                         Tools::ProgressManager* progress, int mode);
    virtual bool SetData(const Tools::Array2DLarge<unsigned char>& image, Tools::ProgressManager* progress, int mode);
    virtual void SetTransferFunction(const TransferFunction1D& function);
    virtual void GetTransferFunction(TransferFunction1D& function) const { function = m_transferFunction; }
    // The factor multiplies the alpha; the bricks are bound to the texture unit.
    virtual void Render(UI::IGL* window, float alphaFactor, int unit, float priority, bool asynchronous);
    // Onto the quadrilateral c0 (the picture's origin corner), c1, c2, c3.
    virtual void Render3D(UI::IGL* window, const Tools::Point3D<float>& c0, const Tools::Point3D<float>& c1,
                          const Tools::Point3D<float>& c2, const Tools::Point3D<float>& c3, float alphaFactor,
                          int unit, float priority, bool asynchronous);
    virtual void SetShaderSources(const std::string& vertex, const std::string& fragment);
    virtual void BuildProgram(UI::IGL* window);
    virtual void ResetDefaults();

    GL::Texture1D& GetColorTable() { return m_colorTable; }
    RendererProgram& GetRendererProgram() { return m_program; }
    // Deletes the window's shaders and program; its context must be current.
    void DestroyProgram(UI::IGL* window) { m_program.Destroy(window); }

private:
    // The bricks' own forms draw without this picture's program (its colour table and alpha factor): callers take
    // the forms above.
    using GL::LargeTexture2D::Render;
    using GL::LargeTexture2D::Render3D;

    template <typename Image>
    bool Fill(const Image& image, GLenum format, Tools::ProgressManager* progress, int mode, bool setBounds);
    template <typename Draw>
    void DrawWithProgram(UI::IGL* window, const char* lockName, float alphaFactor, int unit, Draw draw);

    GL::Texture1D m_colorTable{8};
    TransferFunction1D m_transferFunction;
    RendererProgram m_program;
    Tools::ReaderWriter m_lock{4};
};

}  // namespace Tessarin::Corlune
