#pragma once

#include <GL/glew.h>

#include "Corlune/Volume/VoxelRangeGrid.h"
#include "Corlune/Volume/RendererProgram.h"
#include "Corlune/Volume/TransferFunction1D.h"
#include "GL/LargeTexture3D.h"
#include "GL/LargeTexture3DParams.h"
#include "GL/Texture1D.h"
#include "GL/Texture3D.h"
#include "Tools/Array3DLarge.h"
#include "Tools/ColorRgba.h"
#include "Tools/Frame3D.h"
#include "Tools/Point3D.h"
#include "Tools/ProgressManager.h"
#include "Tools/ReaderWriter.h"
#include "Type/BaseID.h"
#include "Type/Result.h"
#include "Workflow/DataContext.h"

#include <atomic>
#include <mutex>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Corlune {

TESSARIN_DATUM(Insight3D, UpdateEvent)

// The volume and slice renderer: a bricked volume drawn as view-aligned slices blended back to front (coloured by
// a transfer function through a 256-texel colour table and optionally lit from the data gradient) or as one
// textured slice. The sample s is windowed as clamp((s + level) / width, 0, 1). Every change of data or display
// settings is announced as Datum_Insight3D::UpdateEvent. Its lock of 4 readers is taken before the brick table's.
class Insight3D : public GL::LargeTexture3D, public Workflow::DataContext {
public:
    // Uniforms set before drawing, in the order the caller appended them.
    using FloatUniforms = std::vector<std::pair<std::string, float>>;
    using VectorUniforms = std::vector<std::pair<std::string, Tools::Point3D<float>>>;

    class SliceRenderParams : public GL::LargeTexture3DSliceRenderParams {
    public:
        // The colour table needs a unit of its own beside the volume's.
        bool IsValid() const override
        {
            return GL::LargeTexture3DSliceRenderParams::IsValid() && colorTableTextureUnit >= 0 &&
                   colorTableTextureUnit != volumeTextureUnit;
        }

        int32_t colorTableTextureUnit = 1;
        FloatUniforms floatUniforms;
        VectorUniforms vectorUniforms;
    };

    class VolumeRenderParams : public GL::LargeTexture3DVolumeRenderParams {
    public:
        bool IsValid() const override
        {
            return GL::LargeTexture3DVolumeRenderParams::IsValid() && viewFrame.xAxis.Length() > 0.0f &&
                   viewFrame.yAxis.Length() > 0.0f && viewFrame.zAxis.Length() > 0.0f &&
                   colorTableTextureUnit >= 0 && colorTableTextureUnit != volumeTextureUnit;
        }

        // Lighting from the gradient computed while drawing, else from a constant one.
        bool dynamicGradient = true;
        Tools::Frame3D<float> viewFrame;
        int32_t colorTableTextureUnit = 1;
        FloatUniforms floatUniforms;
        VectorUniforms vectorUniforms;
    };

    // A brick filtered without mip-map levels: only its base level is uploaded.
    class Insight3DSubTexture : public GL::Texture3D {
    public:
        Insight3DSubTexture(int numberOfReaders, bool mipMaps) : GL::Texture3D(numberOfReaders), m_mipMaps(mipMaps) {}
        bool UsesMipMaps() override { return m_mipMaps; }
        // The value ranges of the brick's cells, worked out from its data on first use; empty for data they are
        // not made for.
        const VoxelRangeGrid& GetRanges();
        // KeptVoxels of the ranges, remembered for the next pass whose key (the table and window keep depends on)
        // is the same.
        Tools::Box3D<int> GetKeptVoxels(const std::vector<float>& key,
                                        const std::function<bool(float low, float high)>& keep);
        // Forgets the ranges, for new data.
        void ForgetRanges();

    private:
        bool m_mipMaps;
        std::mutex m_rangesLock;
        bool m_rangesBuilt = false;
        VoxelRangeGrid m_ranges;
        std::vector<float> m_keptKey;
        Tools::Box3D<int> m_kept;
    };

    // The shader types of GetShaderProgram: vertex and fragment stage of the slice, constant-gradient and
    // dynamic-gradient passes.
    enum ShaderType : int {
        kSliceVertex = 0,
        kConstantVertex = 1,
        kDynamicVertex = 2,
        kSliceFragment = 3,
        kConstantFragment = 4,
        kDynamicFragment = 5,
    };

    static constexpr float kMinimumWindowWidth = 1.5e-7f;

    Insight3D();
    // A default renderer with the other's window, colour table, transfer function and shader texts; no bricks.
    Insight3D(const Insight3D& other);
    ~Insight3D() override;

    GL::Texture3D* CreateSubTexture(int readers) override;
    void SetBounds(const Tools::Box3D<float>& bounds) override;
    // (width + height + depth) / 3, kept within 100..500.
    int32_t GetAverageDimension() const override;
    // The sample distance, or the length of a voxel along the view where that is shorter: slices farther apart
    // than the voxels beat against their grid.
    float GetSliceSpacing(const GL::LargeTexture3D::VolumeRenderParams& params) override;
    // Width 1 and level 0, no bricks, no colour table data, no transfer function; announces nothing.
    void FreeMemory() override;

    using GL::LargeTexture3D::GetSlicePlane;
    using GL::LargeTexture3D::Render;

    // Signed 16-bit data go to 16-bit luminance bricks with high precision, else 8-bit ones.
    virtual bool SetData(const Tools::Array3DLarge<short>& volume, Tools::ProgressManager* progress, int mode,
                         bool highPrecision);
    // The same bricks over a volume they take as their source (GL::LargeTexture3D::SetSource): the owner keeps
    // the volume, at its size, until it frees or refills the renderer or calls KeepOwnLevels.
    virtual bool SetSource(const Tools::Array3DLarge<short>& volume, Tools::ProgressManager* progress, int mode,
                           bool highPrecision);
    virtual bool SetData(const Tools::Array3DLarge<Tools::ColorRgba<unsigned char>>& volume,
                         Tools::ProgressManager* progress, int mode);
    virtual bool SetData(const Tools::Array3DLarge<unsigned char>& volume, Tools::ProgressManager* progress, int mode);
    virtual void SetTransferFunction(const TransferFunction1D& function);
    virtual void GetTransferFunction(TransferFunction1D& function) const { function = m_transferFunction; }
    // The corners of the slice polygon: a warning when there is none, False for 3 corners or fewer.
    virtual Type::Result GetSlicePlane(const GL::Texture3D::SliceAvatarParams& params,
                                       std::vector<Tools::Point3D<float>>& points);
    virtual void RenderVolume(const VolumeRenderParams& params, bool asynchronous);
    virtual void Render(const SliceRenderParams& params, bool asynchronous);
    // The text of a shader type for the data held (RGBA or luminance); an error for other types.
    virtual Type::Result GetShaderProgram(int type, std::string& text);
    // Unchanged within 1e-5 of the current values; else kept within [1.5e-7, 1] and [-1, 1] and announced.
    virtual void SetWindowWidthLevel(float width, float level);
    virtual float GetWindowWidth() const { return m_windowWidth.load(); }
    virtual float GetWindowLevel() const { return m_windowLevel.load(); }
    virtual void PublishUpdate();
    // A text that changes marks only its own shader for recompiling.
    virtual void SetSliceShaderSources(const std::string& vertex, const std::string& fragment);
    virtual void SetVolumeShaderSources(const std::string& vertex, const std::string& fragment);
    virtual void RenderWithConstantGradient(const VolumeRenderParams& params, bool asynchronous);
    virtual void RenderWithDynamicGradient(const VolumeRenderParams& params, bool asynchronous);
    virtual void BuildVolumeProgram(UI::IGL* window);
    virtual void BuildSliceProgram(UI::IGL* window);
    virtual void ResetDefaults();

    // Changes every brick to 16-bit (true) or 8-bit luminance; announces nothing.
    void SetHighPrecision(bool highPrecision);
    bool GetHighPrecision() const { return m_highPrecision; }

    GL::Texture1D& GetColorTable() { return m_colorTable; }
    RendererProgram& GetVolumeProgram() { return m_volumeProgram; }
    RendererProgram& GetSliceProgram() { return m_sliceProgram; }
    // Deletes the window's shaders and programs; its context must be current.
    void DestroyPrograms(UI::IGL* window);

private:
    // Runs the bricks' fill, which reports to the progress it is given, and announces the new data.
    bool Fill(Tools::ProgressManager* progress, const std::function<bool(Tools::ProgressManager*)>& fill);
    // The short volume's bricks at the precision asked for, copied or made from the volume as their source.
    bool FillShorts(const Tools::Array3DLarge<short>& volume, Tools::ProgressManager* progress, int mode,
                    bool highPrecision, bool asSource);
    // The steps shared by both volume passes; gradientOffset is set only when given.
    void RenderVolumePass(const VolumeRenderParams& params, bool asynchronous, const char* lockName, int vertexType,
                          int fragmentType, const float* gradientOffset);
    // Works out for each brick the box of voxels outside which the volume pass keeps no fragment (its alpha
    // below the discard), and which clip planes are free to cut the slices to it; restrict false forgets them.
    void RestrictSliceStacks(const VolumeRenderParams& params, bool restrict);
    // The brick's slices clipped to its kept box, with the same corners (and so the same interpolation inside)
    // as the whole stack; the planes are let go again at the end.
    void OnBeginRenderSubTexture(int32_t x, int32_t y, int32_t z, const GL::LargeTexture3D::VolumeRenderParams& params) override;
    void OnEndRenderSubTexture(int32_t x, int32_t y, int32_t z, const GL::LargeTexture3D::VolumeRenderParams& params) override;
    // "tex", "texCol", the opacity multiplier of slices (when given) and the window.
    void SetFixedUniforms(GL::ShaderProgram& program, UI::IGL* window, int volumeUnit, int colorTableUnit,
                          const float* opacityMultiplier);
    void SetExtraUniforms(GL::ShaderProgram& program, UI::IGL* window, const FloatUniforms& floats,
                          const VectorUniforms& vectors);

    GL::Texture1D m_colorTable{8};
    TransferFunction1D m_transferFunction;
    std::atomic<float> m_windowWidth{1.0f};
    std::atomic<float> m_windowLevel{0.0f};
    bool m_highPrecision = true;
    Tools::ReaderWriter m_lock{4};
    RendererProgram m_sliceProgram;
    RendererProgram m_volumeProgram;
};

}  // namespace Tessarin::Corlune
