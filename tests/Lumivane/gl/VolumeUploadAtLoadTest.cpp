// A loaded volume's textures, and the buffers of the surfaces the load extracts, go to the adapter on the GL object
// worker while the load runs, for the view that will draw them, so that the view's first frame of the specimen (on
// the Volume tab) and its first frame of the surface (on the Surface tab) find them there.
#include "GLObjectTestKit.h"
#include "Support/CtSeriesDatabase.h"
#include "Support/SourceTestWorkflow.h"

#include "GL/GLCommonContextSingleton.h"
#include "GL/LargeTexture3D.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tools/NullProgressManager.h"
#include "ToolsGL/TriangleMesh.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using BrowsingWorkflow = LumivaneTest::WithPatientBrowser<LumivaneTest::SourceTestWorkflow>;

class VolumeUploadAtLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tessarin::UI::Tessarin_Internal_GLCommonContextSingleton* service = Tessarin::UI::GetGLCommonContextSingleton();
        ASSERT_NE(service, nullptr);
        ASSERT_TRUE(service->IsValid());
        LumivaneTest::FileSeriesAsPatient(database, files.DicomSeries(3), "DOE^JOHN");
    }

    // Whether every section's bricks of the selected scan are on the adapter.
    bool SelectedScanUploaded()
    {
        bool uploaded = false;
        EXPECT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
            uploaded = scan.GetNumberOfSections() > 0;
            for (Tessarin::Medical::DicomSection* section : scan.GetSectionList())
                uploaded = uploaded && section != nullptr && section->GetTexture()->IsUploaded();
        }));
        return uploaded;
    }

    // How many surfaces the selected scan holds, and whether every mesh of them has its buffers on the adapter.
    std::pair<size_t, bool> SelectedSurfacesUploaded()
    {
        std::vector<int32_t> ids;
        bool uploaded = true;
        EXPECT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
            scan.GetSurfaceIDs(ids);
            for (int32_t id : ids) {
                const std::vector<Tessarin::Tools::TriangleMesh*>* meshes = scan.FindSurfaceMeshes(id);
                uploaded = uploaded && meshes != nullptr && !meshes->empty();
                for (size_t i = 0; uploaded && i < meshes->size(); ++i) {
                    const Tessarin::Tools::TriangleMesh* mesh = (*meshes)[i];
                    uploaded = mesh != nullptr && mesh->IsUploaded() && mesh->GetVertexBuffer() != 0 &&
                               mesh->GetIndexBuffer() != 0;
                }
            }
        }));
        return {ids.size(), uploaded};
    }

    BrowsingWorkflow workflow;
    OrbelleSource source;
    LumivaneTest::SpecimenFiles files;
    Tessarin::Tellarion::LocalDatabase database;
    GLObjectTest::CountingSurface view;
};

}  // namespace

TEST_F(VolumeUploadAtLoad, TheLoadQueuesTheTexturesForTheSourcesViewWithoutAFrameDrawingThem)
{
    source.SetTextureUploadView(&view);
    workflow.Choose(0, 0, 0);
    ASSERT_TRUE(source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance()));
    GLObjectTest::WaitForObjectWorker();
    EXPECT_TRUE(SelectedScanUploaded());
    EXPECT_GE(view.redraws.load(), 1) << "the view is asked to draw what arrived";
}

// The open shows the Volume tab; its surface (extracted at the default iso value) is ready for the Surface tab's first
// frame without a frame having drawn it, and no redraw of the view waits for it.
TEST_F(VolumeUploadAtLoad, TheLoadQueuesTheSurfacesBuffersForTheSourcesViewWithoutAFrameDrawingThem)
{
    source.SetTextureUploadView(&view);
    workflow.Choose(0, 0, 0);
    ASSERT_TRUE(source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance()));
    GLObjectTest::WaitForObjectWorker();
    const auto [surfaces, uploaded] = SelectedSurfacesUploaded();
    ASSERT_EQ(surfaces, 1u) << "the open extracts the surface at the default iso value";
    EXPECT_TRUE(uploaded);
}

TEST_F(VolumeUploadAtLoad, WithoutAViewNothingIsUploadedBeforeTheFirstFrame)
{
    workflow.Choose(0, 0, 0);
    ASSERT_TRUE(source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance()));
    GLObjectTest::WaitForObjectWorker();
    EXPECT_FALSE(SelectedScanUploaded());
    const auto [surfaces, uploaded] = SelectedSurfacesUploaded();
    ASSERT_EQ(surfaces, 1u);
    EXPECT_FALSE(uploaded);
}
