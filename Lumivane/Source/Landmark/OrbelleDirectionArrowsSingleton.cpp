/*
 * Fills four image renderers with the arrow pictures from the application's resources and draws a
 * given one onto a quadrilateral in space. OnCreate pairs each renderer with its path and loads
 * it, and Get hands out the instance whose getters choose the renderer that a caller passes to the
 * static RenderArrow.
 */
#include "Landmark/OrbelleDirectionArrowsSingleton.h"

#include "App/IApp.h"
#include "Corlune/RenderingCompanion.h"
#include "GLUI/IGL/IGLWindow.h"
#include "Tools/Image2DRgba.h"
#include "Tools/NullProgressManager.h"
#include "Tools/SingletonAccess.h"

namespace {

Tessarin::Tools::SingletonCleanup<OrbelleDirectionArrowsSingleton> g_directionArrowsCleanup;

}  // namespace

OrbelleDirectionArrowsSingleton::~OrbelleDirectionArrowsSingleton()
{
    Forget(this);
}

void OrbelleDirectionArrowsSingleton::OnCreate()
{
    const std::pair<Tessarin::Corlune::Insight2D*, const char*> arrows[] = {
        {&m_curveArrow, kCurveArrow},
        {&m_patchArrow, kPatchArrow},
        {&m_curveArrowSelected, kCurveArrowSelected},
        {&m_patchArrowSelected, kPatchArrowSelected},
    };
    Tessarin::App::IApp* application = Tessarin::App::IApp::GetApplication();
    for (const auto& [renderer, path] : arrows) {
        // A renderer that holds data is passed over, so a repeated call neither reloads it nor
        // counts it again.
        if (renderer->HasData())
            continue;
        // A missing picture is handed over empty, as any other: the arrow then draws nothing.
        Tessarin::Tools::Image2DRgba image;
        if (application != nullptr)
            application->GetResources().LoadThroughTempFile(Tessarin::Tools::FilePath(path), image);
        renderer->SetData(image, &Tessarin::Tools::NullProgressManager::GetInstance(), 1);
        // The bounds are the picture's own size: 64 by 32 pixels give a box of 64 by 32 from the
        // origin.
        renderer->SetBounds(
            Tessarin::Tools::Box2D<float>(0.0f, 0.0f, float(image.GetWidth()), float(image.GetHeight())));
        // An empty picture counts too, so this is the number of pictures handed over, not of
        // successful reads.
        ++m_loads;
    }
}

OrbelleDirectionArrowsSingleton* OrbelleDirectionArrowsSingleton::Get()
{
    return OrbelleDirectionArrowsSingleton::Obtain();
}

void OrbelleDirectionArrowsSingleton::RenderArrow(Tessarin::Corlune::Insight2D& image,
                                                  Tessarin::Corlune::RenderingCompanion* companion,
                                                  const std::array<Tessarin::Tools::Point3D<float>, 4>& corners)
{
    if (companion == nullptr)
        return;
    image.Render3D(companion->GetCurrentWindow(), corners[0], corners[1], corners[2], corners[3], 1.0f, 0, 0.5f,
                   false);
}
