// The data source's logo and delete-icon pictures, read from the program's resource bundle when it is built.
#include "../Support/SampleBundle.h"

#include "OrbelleSource/OrbelleSource.h"

#include "App/IApp.h"

#include <gtest/gtest.h>

TEST(OrbelleSourceImages, ThePicturesComeFromTheBundle)
{
    LumivaneTest::SampleBundleApplication application;
    ASSERT_TRUE(application.opened);

    // Declared after the application, so it is built while the bundle is open and destroyed before
    // the application is.
    OrbelleSource source;
    const struct {
        const char* what;
        // Refers to the source's own picture rather than a copy, so the source has to outlive the
        // table.
        Tessarin::Corlune::Insight2D& image;
        int width, height;
    } pictures[] = {
        {"white logo", source.GetLogo(true), 120, 32},
        {"black logo", source.GetLogo(false), 120, 32},
        {"delete icon", source.GetDeleteIsoSurfaceIcon(), 11, 11},
    };
    for (const auto& picture : pictures) {
        EXPECT_TRUE(picture.image.HasData()) << picture.what;
        EXPECT_EQ(picture.image.GetWidth(), picture.width) << picture.what;
        EXPECT_EQ(picture.image.GetHeight(), picture.height) << picture.what;
        const Tessarin::Tools::Box2D<float> box = picture.image.GetBounds();
        // The bounds measure one less than the pixel count each way: 119 x 31 for a logo, 10 x 10
        // for the icon.
        EXPECT_FLOAT_EQ(box.GetWidth(), float(picture.width - 1)) << picture.what;
        EXPECT_FLOAT_EQ(box.GetHeight(), float(picture.height - 1)) << picture.what;
    }
}

TEST(OrbelleSourceImages, WithoutAnApplicationThePicturesStayEmpty)
{
    // A precondition: an application left over from another test could supply pictures and make
    // the checks below meaningless.
    ASSERT_EQ(Tessarin::App::IApp::GetApplication(), nullptr);
    OrbelleSource source;
    EXPECT_FALSE(source.GetLogo(true).HasData());
    EXPECT_FALSE(source.GetLogo(false).HasData());
    EXPECT_FALSE(source.GetDeleteIsoSurfaceIcon().HasData());
}
