/*
 * Draws a section's voxels as slices or as a volume through a renderer that is made on first
 * demand and kept by the section. The renderer takes its vertex programs from its base class and
 * its fragment programs from the strings built here, which window the stored values and look up
 * their colour. AllocateTexture hands it the voxels and their bounds, and each render call sets
 * the window before drawing. Most entry points first ask IsBusyDontRender and leave the renderer
 * alone when it says so.
 */
#include "Medical/Dicom/DicomSection.h"

#include "Tools/KestrowSteps.h"
#include "Tools/Mutex.h"
#include "Tools/MutexLock.h"
#include "Tools/NullProgressManager.h"

#include <cstdio>

namespace Tessarin::Medical {

namespace {

// One lock for the renderers of all sections, made before main and gone after it.
Tools::Mutex g_sectionInsightMutex;

constexpr float kSectionValueScale = 32767.0f;

// The texture holds a signed 16-bit value v as (v / 32767 + 1) / 2; the start of every section program turns it
// back into v / 32767 before the window.
constexpr const char* kSectionProgramStart =
    "#version 110\n"
    "uniform sampler3D tex;\n"
    "uniform sampler1D texCol;\n"
    "uniform float fWindowWidth;\n"
    "uniform float fWindowLevel;\n"
    "uniform float fSliceOpacityExponent;\n";

// Declares s and colour, which the pieces placed after it use. The level is added, not subtracted:
// with fWindowWidth 0.5 and fWindowLevel 0.25, s runs from 0 at -0.25 to 1 at 0.25, and a texture
// value of 0.5 gives (0 + 0.25) / 0.5 = 0.5.
constexpr const char* kSectionWindowedColor =
    "    float s = texture3D(tex, gl_TexCoord[0].stp).x;\n"
    "    s = 2.0 * s - 1.0;\n"
    "    s = clamp((s + fWindowLevel) / fWindowWidth, 0.0, 1.0);\n"
    "    vec4 colour = texture1D(texCol, s);\n";

// Must follow the windowed colour and leaves the opacity in a. Cubing thins out the faint parts:
// an alpha of 0.17 becomes 0.0049 and is dropped, 0.18 becomes 0.0058 and stays. The exponent is
// applied after the discard, so it never changes which fragments are dropped; with exponent 2, an
// a of 0.5 becomes 1 - 0.25 = 0.75.
constexpr const char* kSectionOpaqueOnly =
    "    float a = colour.a * colour.a * colour.a;\n"
    "    if (a < 0.005) discard;\n"
    "    if (fSliceOpacityExponent != 1.0) a = 1.0 - pow(1.0 - a, fSliceOpacityExponent);\n";

const std::string& SectionSliceProgram()
{
    // Built on the first call and shared by later ones; the language makes this initialisation
    // safe between threads. A slice takes its opacity from fOpacityMultiplier alone, so the alpha
    // of the colour table has no effect on it and no fragment is discarded.
    static const std::string text = std::string(kSectionProgramStart) +
                                    "uniform float fOpacityMultiplier;\n"
                                    "void main()\n"
                                    "{\n" +
                                    kSectionWindowedColor +
                                    "    gl_FragColor = vec4(colour.rgb, fOpacityMultiplier);\n"
                                    "}\n";
    return text;
}

const std::string& SectionVolumeProgram()
{
    static const std::string text = std::string(kSectionProgramStart) +
                                    "varying vec3 vLight;\n"
                                    "varying vec3 vViewLocal;\n"
                                    "void main()\n"
                                    "{\n" +
                                    kSectionWindowedColor + kSectionOpaqueOnly +
                                    "    gl_FragColor = vec4(colour.rgb, a);\n"
                                    "}\n";
    return text;
}

// Lit from the central differences of the stored values a whole voxel (twice the offset) either side, as the
// renderer's own lit program; the highlight is not weighted by the gradient's length.
// Where the differences vanish (inside a uniform region) the normal is zero rather than undefined, which leaves
// the ambient term alone.
const std::string& SectionLitVolumeProgram()
{
    // Lighting changes only the colour; the opacity stays that of the unlit program. Before the
    // highlight, a normal facing the light gives 0.5 + 0.5 * 1 = the full colour, and one turned
    // away from it gives half.
    static const std::string text =
        std::string(kSectionProgramStart) +
        "uniform float fGradientOffset;\n"
        "varying vec3 vLight;\n"
        "varying vec3 vViewLocal;\n"
        "float Stored(vec3 offset)\n"
        "{\n"
        "    return texture3D(tex, gl_TexCoord[0].xyz + offset).x;\n"
        "}\n"
        "void main()\n"
        "{\n" +
        kSectionWindowedColor + kSectionOpaqueOnly +
        "    const float fAmbient = 0.5;\n"
        "    const float fSpecAmount = 0.5;\n"
        "    const float fDiffuseAmount = 1.0 - fSpecAmount;\n"
        "    const float fInfluence = 1.0;\n"
        "    float probe = 2.0 * fGradientOffset;\n"
        "    vec3 dx = vec3(probe, 0.0, 0.0);\n"
        "    vec3 dy = vec3(0.0, probe, 0.0);\n"
        "    vec3 dz = vec3(0.0, 0.0, probe);\n"
        "    vec3 g = vec3(Stored(dx) - Stored(-dx), Stored(dy) - Stored(-dy), Stored(dz) - Stored(-dz));\n"
        "    vec3 n = length(g) > 0.0 ? normalize(g) : vec3(0.0);\n"
        "    vec3 l = normalize(vLight);\n"
        "    vec3 v = normalize(vViewLocal);\n"
        "    float spec = pow(clamp(dot(reflect(-l, n), v), 0.0, 1.0), 6.0);\n"
        "    vec3 rgb = colour.rgb * (fAmbient + fDiffuseAmount * max(dot(l, n), 0.0))\n"
        "        + (gl_LightSource[0].specular * fSpecAmount * spec * fInfluence).rgb;\n"
        "    gl_FragColor = vec4(rgb, a);\n"
        "}\n";
    return text;
}

// The window is given in the section's value range; the renderer takes it over 32767.
Corlune::Insight3D& WithSectionWindow(Corlune::Insight3D& insight, const WindowWidthLevel& window)
{
    // A width of 400 is passed as about 0.0122. The scale has to match the v / 32767 that the
    // section programs window.
    insight.SetWindowWidthLevel(float(window.GetWidth()) / kSectionValueScale,
                                float(window.GetLevel()) / kSectionValueScale);
    return insight;
}

}  // namespace

DicomSection::SectionInsight::~SectionInsight() = default;

// The fragment programs read gl_TexCoord[0], vLight and vViewLocal, so the base class's vertex
// programs have to go on supplying them. For an unknown type, text is left as it was and the error
// names the number.
Type::Result DicomSection::SectionInsight::GetShaderProgram(int type, std::string& text)
{
    switch (type) {
    case kSliceVertex:
    case kConstantVertex:
    case kDynamicVertex:
        return Insight3D::GetShaderProgram(type, text);
    case kSliceFragment:
        text = SectionSliceProgram();
        return Type::True();
    case kConstantFragment:
        text = SectionVolumeProgram();
        return Type::True();
    case kDynamicFragment:
        text = SectionLitVolumeProgram();
        return Type::True();
    default: {
        char message[64];
        std::snprintf(message, sizeof(message), "Invalid shader type: %d", type);
        return Type::Error().Set("DicomSection::SectionInsight", "GetShaderProgram", message, -3);
    }
    }
}

std::unique_ptr<DicomSection::SectionInsight> DicomSection::CreateInsight()
{
    return std::make_unique<SectionInsight>();
}

DicomSection::SectionInsight* DicomSection::GetInsight()
{
    // The lock spans both the test and the creation, so two threads asking at once get the same
    // renderer. It is released on return and does not guard what the caller then does with the
    // pointer, which the section still owns.
    Tools::MutexLock lock(&g_sectionInsightMutex, "DicomSection::GetInsight()");
    if (!m_insight)
        m_insight = CreateInsight();
    return m_insight.get();
}

// Returns null when no renderer has been made yet, so that a mere query does not create one.
DicomSection::SectionInsight* DicomSection::FindInsight() const
{
    Tools::MutexLock lock(&g_sectionInsightMutex, "DicomSection::GetInsight()");
    return m_insight.get();
}

bool DicomSection::IsTextureAllocated()
{
    if (IsBusyDontRender())
        return false;
    SectionInsight* insight = FindInsight();
    if (insight == nullptr)
        return false;
    if (insight->HasData())
        return true;
    // An empty section has nothing to upload, so it counts as allocated once its renderer exists
    // and also has width 0.
    return m_voxels.GetWidth() == 0 && insight->GetWidth() == 0;
}

// The two sizes are ignored, as the texture follows the voxels. The result is false when the step
// is refused or the source is not accepted.
bool DicomSection::AllocateTexture(short, short, Tools::ProgressManager* progress)
{
    BusyScope busy(m_busyCount);
    // A null progress is replaced by the shared null manager, so the steps below need no test for
    // it.
    Tools::KestrowSteps steps(progress != nullptr ? progress : &Tools::NullProgressManager::GetInstance(), 1);
    bool uploaded = false;
    if (steps.Begin(std::string())) {
        SectionInsight* insight = GetInsight();
        // The bricks are made from the voxels whenever the adapter needs them: the section keeps the voxels, and
        // frees or refills the texture before it frees them, so that they are not held twice.
        uploaded = insight->SetSource(m_voxels, steps.Sub(), 0, m_internalNumberOfBits.load() != 0);
        insight->SetBounds(m_box);
    }
    steps.Done();
    return uploaded;
}

bool DicomSection::FreeTexture()
{
    // True is returned here too, with nothing freed, so the result does not tell whether the
    // texture is gone.
    if (IsBusyDontRender())
        return true;
    GetInsight()->FreeMemory();
    return true;
}

int32_t DicomSection::GetTextureWidth()
{
    // While the section is busy the size reads as 0; otherwise asking for it makes the renderer if
    // there is none yet.
    return IsBusyDontRender() ? 0 : GetInsight()->GetWidth();
}

int32_t DicomSection::GetTextureHeight()
{
    return IsBusyDontRender() ? 0 : GetInsight()->GetHeight();
}

int32_t DicomSection::GetTextureDepth()
{
    return IsBusyDontRender() ? 0 : GetInsight()->GetDepth();
}

Tools::Point3D<int> DicomSection::GetTextureSize()
{
    return Tools::Point3D<int>(GetTextureWidth(), GetTextureHeight(), GetTextureDepth());
}

Type::Result DicomSection::GetSlicePlane(const GL::Texture3D::SliceAvatarParams& params, Tools::Ray3D<float>& plane)
{
    // While busy, the caller gets a warning and plane is not written.
    if (IsBusyDontRender())
        return Type::Warning().Set("DicomSection", "GetSlicePlane", "IsBusyDontRender() returned true", -2);
    return GetInsight()->GetSlicePlane(params, plane);
}

bool DicomSection::RenderVolume(const VolumeRenderParams& params)
{
    if (IsBusyDontRender())
        return true;
    // Slices and volumes share one renderer and so one window, which is why it is set again before
    // each drawing.
    WithSectionWindow(*GetInsight(), params.windowWidthLevel).RenderVolume(params, false);
    return true;
}

bool DicomSection::RenderSlice(const SliceRenderParams& params)
{
    if (IsBusyDontRender())
        return true;
    WithSectionWindow(*GetInsight(), params.windowWidthLevel).Render(params, false);
    return true;
}

bool DicomSection::SetTransferFunction(const Corlune::TransferFunction1D& function)
{
    if (IsBusyDontRender())
        return true;
    GetInsight()->SetTransferFunction(function);
    return true;
}

bool DicomSection::SetInternalNumberOfBits(int32_t bits)
{
    // An unchanged value returns false without telling the listeners. Only zero or non-zero
    // matters to the renderer, yet a change from 8 to 16 still notifies them.
    if (bits == m_internalNumberOfBits.load())
        return false;
    // Stored as well as passed on, because AllocateTexture reads it again for the next upload.
    m_internalNumberOfBits = bits;
    GetInsight()->SetHighPrecision(bits != 0);
    UpdateAllListeners();
    return true;
}

}  // namespace Tessarin::Medical
