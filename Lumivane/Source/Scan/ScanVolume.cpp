// The scan's volume sections, their palettes and fused program, and the set-up of a volume that does not come
// from DICOM files.
#include "Landmark/OrbelleLandmarkManager.h"
#include "Scan/LoadNotice.h"
#include "ProjectFile/OrbelleFile.h"
#include "Scan/NiftiVolume.h"
#include "Scan/OctVolume.h"
#include "Scan/QuillomereDicomSection.h"
#include "Scan/ScanSection.h"
#include "Scan/VolumeReduction.h"
#include "OrbelleSource/MultiSlicingBehavior.h"

#include "Corlune/Volume/Palette.h"
#include "Corlune/Volume/TransferFunction1D.h"
#include "Corlune/Landmark/LandmarkManager3D.h"
#include "GL/PushAttribGuard.h"
#include "Tellarion/Database/PatientRecord.h"
#include "Tools/GrayScaleTiff.h"
#include "Tools/ImageStackJPG.h"
#include "Tools/KestrowSteps.h"
#include "Tools/Matrix4x4OpenGL.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "Tools/WriterLock.h"
#include "Workflow/IWorkflow.h"

using Tessarin::Tools::FilePath;
using Tessarin::Tools::FormatToString;
using Tessarin::Type::Result;

namespace {

// These values are compared with m_paletteType, whereas kFusedSliceFragment is compared with the
// program type asked for. The two 3s belong to different numberings and need not change together.
constexpr int32_t kPaletteGrey = 1;
constexpr int32_t kPaletteAtlas = 2;
constexpr int32_t kPaletteFused = 3;
constexpr int kFusedSliceFragment = 3;

// What the colour table of a palette type runs to from black.
struct ScanPaletteScheme {
    const char* name;
    float red, green, blue;
};

// A type that is neither atlas nor fused gets the grey scheme, so an unknown number still yields a
// usable palette.
ScanPaletteScheme SchemeOfPaletteType(int32_t type)
{
    switch (type) {
    case kPaletteAtlas:
        return {"Atlas", 1.0f, 0.88235295f, 0.0f};
    case kPaletteFused:
        return {"Fused", 0.0f, 0.88235295f, 1.0f};
    default:
        return {"Black and White", 1.0f, 1.0f, 1.0f};
    }
}

Result ScanStackFailure(const char* function, const std::string& message)
{
    return Tessarin::Type::Error().Set("Scan", function, message, -3);
}

// The extension is given with its dot, and case does not matter: ".TIF" matches ".tif".
bool HasExtension(const FilePath& path, const char* extension)
{
    return Tessarin::Tools::EqualsIgnoreCase(path.GetExtension(), extension);
}

// The failure to read a stack description: the text that names the file, after the reader's own words on what is
// wrong with it when it has some.
Result StackReadFailure(const char* function, const std::string& text, const std::string& error)
{
    // With no reason from the reader the text stands alone; otherwise the reason becomes an error
    // of its own, wrapped by the one that names the file.
    if (error.empty())
        return ScanStackFailure(function, text);
    Result reason = ScanStackFailure(function, error);
    return Tessarin::Type::Error().Wrap("Scan", function, text, reason, -3);
}

// The stack description a ".qlmr" project or an ".isi" file holds, into the record. A project's landmarks and
// records are read into a manager of its own and not kept: the load reads the project again into the scan.
Result ReadStackDescription(const FilePath& path, Tessarin::Workflow::IWorkflow* workflow,
                            Tessarin::Tellarion::PatientRecord& record)
{
    constexpr const char* function = "SetupDicomFromImageStack";
    if (!HasExtension(path, ".qlmr")) {
        if (record.imageStack.Read(path))
            return Tessarin::Type::True();
        return StackReadFailure(function,
                                FormatToString("Could not open/read image stack file: %s", path.GetFullPath().c_str()),
                                record.imageStack.GetReadError());
    }
    OrbelleLandmarkManager manager;
    manager.DisableProcessing();
    std::string error;
    if (OrbelleFile::Read(workflow, path, &manager, record, error))
        return Tessarin::Type::True();
    return StackReadFailure(
        function, FormatToString("Could not open/read Quillomere file: %s", path.GetFullPath().c_str()), error);
}

}  // namespace

// The texture value is spread from 0..1 to -1..1 before windowing, and the level is added, so a
// higher level brightens. With width 0.5 and level 0.25, a texture value of 0.5 becomes 0, then (0
// + 0.25) / 0.5 = 0.5. That result picks the colour and also scales the opacity, so voxels at or
// below the window's lower end are fully transparent.
const char* const kFusedSliceProgram =
    "#version 110\n"
    "uniform sampler3D tex;\n"
    "uniform sampler1D texCol;\n"
    "uniform float fWindowWidth;\n"
    "uniform float fWindowLevel;\n"
    "uniform float fOpacityMultiplier;\n"
    "void main()\n"
    "{\n"
    "    float s = texture3D(tex, gl_TexCoord[0].stp).x;\n"
    "    s = 2.0 * s - 1.0;\n"
    "    s = clamp((s + fWindowLevel) / fWindowWidth, 0.0, 1.0);\n"
    "    vec4 colour = texture1D(texCol, s);\n"
    "    gl_FragColor = vec4(colour.rgb, s * fOpacityMultiplier);\n"
    "    // gl_FragColor = vec4(s, s, s, 1.0);\n"
    "}\n";

// ---- Sections ----

Scan::QuillomereDicomSection::QuillomereDicomSection(Scan* scan, bool fromDatabase)
    : DicomSection(fromDatabase), m_scan(scan)
{
}

Scan::QuillomereDicomSection::~QuillomereDicomSection() = default;

// The insight gets the scan itself rather than a palette type, so it sees the type in force
// whenever a program is asked for.
std::unique_ptr<Tessarin::Medical::DicomSection::SectionInsight> Scan::QuillomereDicomSection::CreateInsight()
{
    return std::make_unique<QuillomereSectionInsight>(m_scan);
}

Scan::QuillomereDicomSection::QuillomereSectionInsight::QuillomereSectionInsight(Scan* scan) : m_scan(scan) {}

Scan::QuillomereDicomSection::QuillomereSectionInsight::~QuillomereSectionInsight() = default;

Result Scan::QuillomereDicomSection::QuillomereSectionInsight::GetShaderProgram(int type, std::string& text)
{
    // Both conditions must hold: other program types of a fused scan, and every type under another
    // palette, come from the base class.
    if (m_scan->m_paletteType == kPaletteFused && type == kFusedSliceFragment) {
        text = kFusedSliceProgram;
        return Tessarin::Type::True();
    }
    return SectionInsight::GetShaderProgram(type, text);
}

Tessarin::Medical::DicomSection* Scan::CreateSection()
{
    return new QuillomereDicomSection(this, IsFromDatabase());
}

void Scan::SetPaletteType(int32_t type)
{
    std::lock_guard<std::mutex> palette(m_paletteMutex);
    ApplyPaletteType(type);
}

// The lock is held from the palette change to the end of the drawing, so no other thread can
// switch this scan's palette in between. The mutex is not recursive: nothing that Render reaches
// may call SetPaletteType or RenderInPalette on the same scan.
template <typename Params>
void Scan::RenderInPalette(int32_t type, const Params& params)
{
    std::lock_guard<std::mutex> palette(m_paletteMutex);
    ApplyPaletteType(type);
    Render(params);
}

// Expects the caller to hold m_paletteMutex, as SetPaletteType and RenderInPalette do. It replaces
// the whole transfer function, colours and opacity alike.
void Scan::ApplyPaletteType(int32_t type)
{
    // Repeated drawing in the same palette ends here and does not rebuild the table. A transfer
    // function set by other means therefore stays until the type changes.
    if (type == m_paletteType.load())
        return;
    m_paletteType = type;
    const ScanPaletteScheme scheme = SchemeOfPaletteType(type);
    Tessarin::Corlune::Palette palette;
    palette.SetName(scheme.name);
    palette.AddStop(0.0f, 0.0f, 0.0f);
    palette.AddStop(scheme.red, scheme.green, scheme.blue);
    Tessarin::Corlune::TransferFunction1D function;
    function.SetNumberOfColors(256);
    function.SetPalette(palette);
    // The opacity points are the same for the three schemes: faint up to 0.35, then a steep rise
    // from 0.05 to 0.5 by 0.4, so low values hardly veil what lies behind them.
    function.SetOpacityPoints({{0.0f, 0.0f}, {0.35f, 0.05f}, {0.4f, 0.5f}, {1.0f, 1.0f}});
    SetTransferFunction(function);
}

// ---- Drawing ----

void Scan::RenderVolume(const Tessarin::Medical::DicomSection::VolumeRenderParams& params)
{
    // The type is set on each call because a fused drawing leaves the scan in the atlas or fused
    // palette.
    RenderInPalette(kPaletteGrey, params);
}

void Scan::RenderVolumeSlice(const Tessarin::Medical::DicomSection::SliceRenderParams& params)
{
    RenderInPalette(kPaletteGrey, params);
}

// Each scan of a pair is windowed as it opened: the atlas's window would saturate a volume of another modality
// or value range into one flat colour.
Tessarin::Medical::WindowWidthLevel Scan::GetOwnWindow() const
{
    return Tessarin::Medical::WindowWidthLevel(m_defaultWidth, m_defaultLevel);
}

// Draws this scan as the atlas in its own coordinates, then the fused scan under the transform. A
// null fused scan leaves the atlas alone. The two palette locks are taken one after the other, not
// nested.
void Scan::RenderVolumeFused(const Tessarin::Medical::DicomSection::VolumeRenderParams& params, Scan* fused,
                             const Tessarin::Math::Matrix4x4<float>& transform)
{
    const Tessarin::GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    RenderInPalette(kPaletteAtlas, params);
    if (fused == nullptr)
        return;
    Tessarin::Medical::DicomSection::VolumeRenderParams own = params;
    own.windowWidthLevel = fused->GetOwnWindow();
    // The attribute guard does not cover the matrix stacks, so the transform needs its own push
    // and pop.
    glPushMatrix();
    transform.MultiplyOpenGLMatrix();
    fused->RenderInPalette(kPaletteFused, own);
    glPopMatrix();
}

void Scan::RenderVolumeSliceFused(const Tessarin::Medical::DicomSection::SliceRenderParams& params, Scan* fused,
                                  const Tessarin::Math::Matrix4x4<float>& transform, MultiSlicingBehavior& slicing,
                                  float weight)
{
    const Tessarin::GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    Tessarin::Medical::DicomSection::SliceRenderParams slice = params;
    // The multiplier that came with the parameters is replaced: the atlas is drawn at full
    // strength and the fused slice, further down, at the given weight.
    slice.opacityMultiplier = 1.0f;
    RenderInPalette(kPaletteAtlas, slice);
    if (fused == nullptr)
        return;
    glPushMatrix();
    transform.MultiplyOpenGLMatrix();
    // The slicing behaviour has to know the transform while the fused slice is drawn, and it is
    // cleared afterwards so that later slices are not cut with it.
    slicing.UseTransform(transform);
    // Both slices lie in the same place, where a depth test could reject the second one. The
    // attribute guard switches the test back to its former state on return.
    glDisable(GL_DEPTH_TEST);
    slice.opacityMultiplier = weight;
    slice.windowWidthLevel = fused->GetOwnWindow();
    fused->RenderInPalette(kPaletteFused, slice);
    slicing.ClearTransform();
    glPopMatrix();
}

// ---- Volumes from other sources ----

Result Scan::LoadImageStack(Tessarin::Tools::Array3DLarge<short>& volume, const std::vector<FilePath>& files,
                            Tessarin::Tools::ProgressManager* progress)
{
    // Reset before any check, so a failed load or a format without a value change does not keep
    // the change of an earlier stack.
    m_stackValueChange = StackValueChange();
    if (files.empty())
        return ScanStackFailure("LoadImageStack", "No filenames in the image stack.");
    // The first file's extension decides the reader for the whole list; the others are not looked
    // at here.
    const FilePath& first = files.front();
    if (HasExtension(first, ".tif") || HasExtension(first, ".tiff")) {
        bool asStored = false;
        Result read = files.size() == 1 ? Tessarin::Tools::LoadGrayScaleTiff(first, volume, progress, &asStored)
                                        : Tessarin::Tools::LoadGrayScaleTiff(files, volume, progress, &asStored);
        if (!read.IsTrue())
            return Tessarin::Type::Error().Wrap("Scan", "LoadImageStack", "Could not load TIF image stack.", read, -3);
        // A factor of 1 and an offset of -32768 bring unsigned 16-bit values into the range of
        // short: a stored 40000 becomes 7232.
        if (asStored)
            m_stackValueChange = {1, -32768, "32768 below the values its TIFF files store"};
        return Tessarin::Type::True();
    }
    if (HasExtension(first, ".jpg") || HasExtension(first, ".jpeg")) {
        Result read = Tessarin::Tools::LoadImageStackJPG(files, volume, progress);
        if (!read.IsTrue())
            return Tessarin::Type::Error().Wrap("Scan", "LoadImageStack", "Could not load JPEG image stack.", read,
                                                -3);
        // The factor is 16 with no offset: a grey of 200 becomes 3200, and the brightest, 255,
        // becomes 4080.
        m_stackValueChange = {16, 0, "0 to 4080, 16 times the grey of its JPEG pictures"};
        return Tessarin::Type::True();
    }
    return ScanStackFailure("LoadImageStack",
                            FormatToString("Unsupported image stack format (%s). Please write to the Lumivane "
                                           "support team and ask for this image format to be added.",
                                           first.GetExtension().c_str()));
}

bool Scan::SetupDicomFromImageStack(const FilePath& path, Tessarin::Workflow::IWorkflow* workflow,
                                    Tessarin::Tools::ProgressManager& progress)
{
    // The scan's memory is freed before anything is read, and a failed load does not bring the
    // former volume back.
    FreeMemory();
    // The section belongs to this pointer until it enters the section list, so the early return on
    // failure destroys it together with its voxels.
    auto section = std::make_unique<ScanSection>();
    section->SetContainer(this);
    // A reference into the section: the readers and the reduction work directly on its voxels,
    // with no copy to hand over later.
    Tessarin::Tools::Array3DLarge<short>& voxels = section->GetVoxels();

    Tessarin::Tools::KestrowSteps steps(&progress, 2);
    Result loaded = Tessarin::Type::True();
    std::string notice;
    if (steps.Begin(std::string())) {
        if (HasExtension(path, ".nii")) {
            loaded = LoadNifti(voxels, path, m_imageStackInfo, &notice);
        } else if (HasExtension(path, ".hdr")) {
            loaded = LoadHdr(voxels, path, m_imageStackInfo, &notice);
        } else if (HasExtension(path, ".oct")) {
            loaded = LoadOct(voxels, path, m_imageStackInfo, steps.Sub(), &notice);
        } else {
            Tessarin::Tellarion::PatientRecord record;
            loaded = ReadStackDescription(path, workflow, record);
            if (loaded.IsTrue()) {
                // The description is copied out because the record ends with this block, while the
                // spacing is needed further down.
                m_imageStackInfo = record.imageStack;
                loaded = LoadImageStack(voxels, m_imageStackInfo.GetFiles(), steps.Sub());
            }
        }
    }
    if (!loaded.IsTrue()) {
        ShowLoadNotice(loaded.GetMessages());
        return false;
    }
    // A notice goes with a load that succeeded, so it is shown and the set-up carries on.
    if (!notice.empty())
        ShowLoadNotice(notice);

    if (steps.Begin("Post-processing")) {
        // This is a copy that the reduction may alter. It is written back before the section takes
        // its spacing below, so that voxel grid and spacing still match after a reduction.
        Tessarin::Tools::Point3D<float> spacing = m_imageStackInfo.GetSpacing();
        if (ReduceLargeVolume(voxels, spacing, steps.Sub()))
            m_imageStackInfo.SetSpacing(spacing);
    }
    steps.Done();

    SetInternalNumberOfBits(1);
    section->SetInternalNumberOfBits(1);
    section->SetDirty();
    section->SetHeavyLoaded(true);
    const Tessarin::Tools::Point3D<float>& spacing = m_imageStackInfo.GetSpacing();
    section->SetSpacing(Tessarin::Tools::Vector3D<float>(spacing.x, spacing.y, spacing.z));
    {
        // The section is adopted and listed under one writer lock, so a reader that takes the
        // list's lock does not meet it half set up. With release the list takes over the pointer.
        // The block ends the lock before the bounding box is asked for.
        Tessarin::Tools::WriterLock lock(&GetSectionList(), "Scan::SetupDicomFromImageStack");
        AdoptSection(section.get());
        GetSectionList().push_back(section.release());
    }
    // Asked for after the section is in the list, so that the landmark size can follow the new
    // volume's extent.
    Tessarin::Tools::Box3D<float> box;
    GetBoundingBox(box);
    if (Tessarin::Corlune::LandmarkManager3D* landmarks = GetLandmarkManager())
        landmarks->SetLandmarkSizeFromBounds(box, 1.0f);
    return true;
}
