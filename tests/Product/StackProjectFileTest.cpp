// The product saves a prepared image stack as a project file holding the stack alone, and reads its stack back.
#include "ProductRun.h"

#include "Landmark/OrbelleLandmarkManager.h"
#include "ProjectFile/OrbelleFile.h"
#include "Product/MyTellarionWorkflow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Sharing = OrbelleDialogApp::MyTellarionWorkflow;
using Tessarin::Tellarion::ImageStackInfo;
using Tessarin::Tools::FilePath;

// Takes an image stack through a project file in a temporary folder and back. Stack() builds an
// equal stack on each call, the workflow object writes and reads it, and Names() turns its files
// into plain paths so that two stacks can be compared in order. The first test also opens the file
// with the general project reader, to show that nothing but the stack went in. The second gives
// the workflow a folder that does not exist, malformed bytes and a missing file.
class StackProjectFile : public ProductTest::ProductRun {
protected:
    ImageStackInfo Stack()
    {
        ImageStackInfo info;
        info.SetSpacing(Tessarin::Tools::Point3D<float>(0.25f, 0.5f, 2.0f));
        info.SetUnits("mm");
        // b comes before a, so a writer or reader that sorted the files would fail the comparison
        // of names.
        info.SetFiles({FilePath(m_folder.File("b.tif")), FilePath(m_folder.File("a.tif"))});
        return info;
    }
    static std::vector<std::string> Names(const ImageStackInfo& info)
    {
        std::vector<std::string> names;
        for (const FilePath& path : info.GetFiles())
            names.push_back(path.GetFullPath());
        return names;
    }

    LumivaneTest::TempFolder m_folder;
    Sharing m_sharing;
};

}  // namespace

TEST_F(StackProjectFile, TheWrittenProjectHoldsOnlyTheStackAndReadsBack)
{
    FilePath path(m_folder.File("stack.qlmr"));
    ASSERT_TRUE(m_sharing.WriteImageStackInfo(m_sharing, path, Stack()));
    EXPECT_EQ(path.GetFullPath(), m_folder.File("stack.qlmr")) << "the path keeps its extension";
    EXPECT_TRUE(OrbelleFile::HasImageStack(path));

    // Both start empty, so whatever they hold after the read came from the file.
    Tessarin::Tellarion::PatientRecord record;
    OrbelleLandmarkManager manager;
    std::string error;
    ASSERT_TRUE(OrbelleFile::Read(nullptr, path, &manager, record, error)) << error;
    EXPECT_EQ(manager.GetNumberOfPrimitives(), 0u);
    // The five fields are joined, so the result is empty only when each of them is.
    EXPECT_EQ(record.patient.GetID() + record.patient.GetName().GetLast() + record.study.GetID() +
                  record.series.GetNumber() + record.series.GetModality(),
              "");
    EXPECT_TRUE(record.series.GetFileMap().empty());
    EXPECT_TRUE(record.surfaces.empty());
    const std::string text = m_folder.Read("stack.qlmr");
    EXPECT_NE(text.find("[Contrast and Brightness]\r\nWidth: -1\r\nLevel: -1\r\n"), std::string::npos)
        << "no window of whatever specimen is open: " << text;

    ImageStackInfo read;
    ASSERT_TRUE(m_sharing.ReadImageStackInfo(path, read));
    EXPECT_EQ(Names(read), Names(Stack())) << "in the stack's order";
    EXPECT_EQ(read.GetSpacing(), Stack().GetSpacing());
    EXPECT_EQ(read.GetUnits(), "mm");
}

TEST_F(StackProjectFile, AFailedWriteOrReadAnswersFalseAndChangesNothing)
{
    FilePath nowhere(m_folder.File("missing/stack.qlmr"));
    EXPECT_FALSE(m_sharing.WriteImageStackInfo(m_sharing, nowhere, Stack()));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("missing")));

    const ImageStackInfo before = Stack();
    // The length of 11 keeps the zero byte after the ten letters; without it the string would end
    // before that byte.
    for (const std::string& bytes : {std::string("not a project\r\n"), std::string("Quillomere\0", 11)}) {
        m_folder.Write("bad.qlmr", bytes);
        // The stack is filled beforehand, so a reader that cleared it before failing would be
        // noticed.
        ImageStackInfo info = before;
        EXPECT_FALSE(m_sharing.ReadImageStackInfo(FilePath(m_folder.File("bad.qlmr")), info));
        EXPECT_EQ(Names(info), Names(before));
    }
    ImageStackInfo info = before;
    EXPECT_FALSE(m_sharing.ReadImageStackInfo(FilePath(m_folder.File("gone.qlmr")), info));
    EXPECT_EQ(info.GetUnits(), "mm");
}
