/*
 * Describes the About box as tables and hands them to the generated base. BuildLayout joins the
 * placements to the member controls by name, so a name must be spelled alike in both. The two
 * pictures are given their sources in the constructor, before any layout is built.
 */
#include "ScreenBases/AboutBase.h"

#include "LumivaneBuildSettings.h"
#include "GLUI/ScreenBases/LayoutMember.h"

#include <iterator>

namespace {

using AboutBox = Tessarin::Tools::Box2D<float>;
using Tessarin::UI::GeneratedLayout;

// The boxes are x, y, width and height. The first fits 244 x 236, the others 800 x 600, as the
// grip shows: 228 + 16 = 244 and 784 + 16 = 800. In the third box Close grows from 68 x 20 to 180
// x 60.
const GeneratedLayout::Placement kAboutPlacements[] = {
    {"m_staticTitle", "0", {AboutBox(72, 56, 164, 36), AboutBox(280, 148, 380, 36), AboutBox(212, 92, 556, 76)},
     "16", "36"},
    {"m_staticVersion", "1", {AboutBox(72, 96, 164, 40), AboutBox(280, 188, 380, 76), AboutBox(212, 172, 556, 120)},
     "9", "27"},
    {"m_staticCopyright", "2", {AboutBox(8, 140, 228, 60), AboutBox(148, 312, 512, 80), AboutBox(28, 364, 740, 96)},
     "7", "9"},
    {"m_butClose", "3", {AboutBox(88, 208, 68, 20), AboutBox(364, 572, 68, 20), AboutBox(308, 532, 180, 60)}, "9",
     "27"},
    {"m_pivraResize", "4", {AboutBox(228, 220, 16, 16), AboutBox(784, 584, 16, 16), AboutBox(784, 584, 16, 16)}, "9",
     "27"},
    {"m_imgOrbelleLogo", "5", {AboutBox(8, 56, 60, 60), AboutBox(148, 136, 128, 128), AboutBox(28, 80, 180, 180)},
     "9", "27"},
    {"m_imgTessarin", "6", {AboutBox(0, 0, 244, 40), AboutBox(0, 0, 800, 40), AboutBox(0, 0, 800, 40)}, "9", "27"},
};

const GeneratedLayout::ConfigurationTable kAboutConfigurations[] = {
    {"Configuration 1", Tessarin::Tools::Vector2D<float>(244, 236), Tessarin::Tools::Vector2D<float>(800, 600),
     kAboutPlacements, std::size(kAboutPlacements)},
};

constexpr int32_t kAboutImageFlags = 0;

}  // namespace

AboutBase::AboutBase()
    : GeneratedWorkflowBase(SelectionSet_AboutBase::ActiveConfiguration(), int(std::size(kAboutConfigurations))),
      m_imgOrbelleLogo(LumivaneBuild::kProductIcon, Tessarin::UI::Image::kFit),
      m_imgTessarin(LumivaneBuild::kLibraryLogoStrip, Tessarin::UI::Image::kFit)
{
}

AboutBase::~AboutBase() = default;

bool AboutBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    // Without this a second showing would add the same configuration again.
    RemoveAllConfigurations();
    // The generated creation order.
    const Tessarin::UI::LayoutMember members[] = {
        {"m_butClose", m_butClose, "Close"},
        {"m_imgTessarin", m_imgTessarin, kAboutImageFlags},
        {"m_imgOrbelleLogo", m_imgOrbelleLogo, kAboutImageFlags},
        {"m_pivraResize", m_pivraResize},
        {"m_staticCopyright", m_staticCopyright, "Copyright"},
        {"m_staticTitle", m_staticTitle, LumivaneBuild::kProductTitle},
        {"m_staticVersion", m_staticVersion, "Version:"},
    };
    // The members array lives only for this call, while the configuration table is static.
    return BuildFromTables(parent, {"AboutBase", kAboutConfigurations, std::size(kAboutConfigurations), members,
                                    std::size(members)});
}
