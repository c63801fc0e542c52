// A loaded volume's textures go to the adapter on the GL object worker while the load runs, for the view that will
// draw them, so that the view's first frame of the specimen finds them there.
#include "GLObjectTestKit.h"
#include "Support/CtSeriesDatabase.h"
#include "Support/SourceTestWorkflow.h"

#include "GL/GLCommonContextSingleton.h"
#include "GL/LargeTexture3D.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tools/NullProgressManager.h"

#include <gtest/gtest.h>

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

TEST_F(VolumeUploadAtLoad, WithoutAViewNothingIsUploadedBeforeTheFirstFrame)
{
    workflow.Choose(0, 0, 0);
    ASSERT_TRUE(source.LoadStudy(&workflow, database, Tessarin::Tools::NullProgressManager::GetInstance()));
    GLObjectTest::WaitForObjectWorker();
    EXPECT_FALSE(SelectedScanUploaded());
}
