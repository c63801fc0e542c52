/*
 * Checks that an installer package passes only when the configured certificate's holder alone
 * signed exactly the content it carries. Both tests sign a small shell script with keys made by
 * the fixture, show that the good package is accepted, and then run a table of spoilt packages and
 * certificate settings that have to be refused. The first test works on bytes in memory; the
 * second goes from a downloaded file to a verified copy on disk and also looks at what a refusal
 * leaves there. The good case comes first on purpose, since refusals prove nothing if signing
 * itself does not work.
 */
#include "Kelvora/InstallerSignature.h"
#include "SignedInstaller.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Tessarin::Kelvora::InstallerSignature;

namespace {

// Both scripts have the same length, so one can replace the other inside a signed package while
// the encoded lengths around it stay true.
const std::string kInstallerScript = "#!/bin/sh\necho 'installing build 2013-01-01'\n";
const std::string kOtherScript = "#!/bin/sh\necho 'installing build 6666-66-66'\n";

bool VerifyBytes(const std::string& package, const std::string& pem, std::string& content, std::string& reason)
{
    return InstallerSignature::Verify(reinterpret_cast<const uint8_t*>(package.data()), package.size(), pem, content,
                                      reason);
}

// The iterator gives entries in no fixed order, so a caller that compares names has to sort them
// first.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class InstallerSignatureTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so missing keys show up as this
    // one message and not as a row of odd refusals.
    void SetUp() override { ASSERT_TRUE(m_installers.IsReady()) << "openssl made no keys"; }
    KelvoraTest::SignedInstallers m_installers;
};

TEST_F(InstallerSignatureTest, OnlyThePublishersSignatureOverTheAttachedContentPasses)
{
    const std::string good = m_installers.Sign(kInstallerScript, "publisher");
    ASSERT_FALSE(good.empty());
    const std::string pem = m_installers.PublisherPem();
    std::string content;
    std::string reason;
    ASSERT_TRUE(VerifyBytes(good, pem, content, reason)) << reason;
    EXPECT_EQ(content, kInstallerScript);
    EXPECT_TRUE(reason.empty());

    std::string changed = good;
    // The search lands in the script text carried inside the package. Flipping the lowest bit of
    // the letter after the b turns u (0x75) into t (0x74), so the structure and its lengths stay
    // valid and only the signed digest no longer fits.
    changed[good.find("build") + 1] ^= 1;
    std::string truncated = good.substr(0, good.size() / 2);
    std::string hugeLength = good;
    hugeLength[1] = static_cast<char>(0x84);  // a SEQUENCE claiming four length bytes of 0xFFFFFFxx
    // Three of the four length bytes are overwritten; the fourth keeps what the package had there.
    hugeLength.replace(2, 3, "\xFF\xFF\xFF");
    // Each row spoils either the package or the certificate and leaves the other one good, so a
    // refusal can have only that one cause.
    const struct {
        const char* name;
        std::string package;
        std::string pem;
    } refused[] = {
        {"unsigned", kInstallerScript, pem},
        {"signed by another key", m_installers.Sign(kInstallerScript, "stranger"), pem},
        {"one byte of the content changed", changed, pem},
        {"a valid signature over other content", KelvoraTest::SignedInstallers::WithContent(good, kInstallerScript, kOtherScript), pem},
        {"detached", m_installers.SignDetached(kInstallerScript), pem},
        {"signed by the publisher and a stranger", m_installers.SignTwice(kInstallerScript), pem},
        {"truncated", truncated, pem},
        {"a length past the data", hugeLength, pem},
        {"garbage", std::string(4096, '\x30'), pem},
        {"empty", std::string(), pem},
        {"no certificate set", good, ""},
        {"a certificate setting that is not PEM", good, "-----BEGIN CERTIFICATE-----\nnot base64\n"},
        {"the stranger's certificate set", good, m_installers.StrangerPem()},
    };
    for (const auto& test : refused) {
        SCOPED_TRACE(test.name);
        // Content starts out filled so that the check below proves a refusal clears it, and does
        // not merely leave it alone.
        content = "left over";
        reason.clear();
        // A signing helper that failed and gave back an empty string would be refused too, for the
        // wrong reason; only the row named empty may have no bytes.
        ASSERT_FALSE(test.package.empty() && std::string(test.name) != "empty") << "the fixture was not made";
        EXPECT_FALSE(VerifyBytes(test.package, test.pem, content, reason));
        EXPECT_TRUE(content.empty());
        EXPECT_FALSE(reason.empty());
    }
}

TEST_F(InstallerSignatureTest, TheVerifiedContentAloneIsWrittenToAPrivateFileOfANewFolder)
{
    LumivaneTest::TempFolder parent;
    LumivaneTest::TempFolder downloads;
    const Tessarin::Tools::Folder parentFolder(parent.Text());
    downloads.Write("quorvalen_Setup_x1.sh", m_installers.Sign(kInstallerScript, "publisher"));
    Tessarin::Tools::FilePath verified;
    std::string reason;
    ASSERT_TRUE(InstallerSignature::VerifyToFile(Tessarin::Tools::FilePath(downloads.File("quorvalen_Setup_x1.sh")),
                                                 m_installers.PublisherPem(), parentFolder, verified, reason))
        << reason;
    // The path is the new folder inside the parent plus the download's own file name, so going up
    // two levels has to give the parent.
    const std::filesystem::path file(verified.GetFullPath());
    EXPECT_EQ(file.filename(), "quorvalen_Setup_x1.sh");
    EXPECT_EQ(file.parent_path().parent_path(), parent.Path()) << "a folder of its own inside the parent";
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits with the set-id and sticky bits.
    // 0700 lets the owner read, write and run the script and gives group and others nothing.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    std::ifstream written(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()), kInstallerScript);

    // A failed check, even one that got as far as copying content out, leaves nothing behind.
    std::string changed = m_installers.Sign(kInstallerScript, "publisher");
    changed[changed.find("build") + 1] ^= 1;
    const struct {
        const char* name;
        std::string package;
        std::string pem;
    } refused[] = {{"changed", changed, m_installers.PublisherPem()},
                   {"stranger", m_installers.Sign(kInstallerScript, "stranger"), m_installers.PublisherPem()},
                   {"no certificate", m_installers.Sign(kInstallerScript, "publisher"), ""}};
    // On the first round verified still holds the path of the good copy, so finding it empty shows
    // that a refusal resets it.
    for (const auto& test : refused) {
        SCOPED_TRACE(test.name);
        // A new folder for each round, so whatever is found in it was left by this case.
        LumivaneTest::TempFolder empty;
        downloads.Write("refused.sh", test.package);
        EXPECT_FALSE(InstallerSignature::VerifyToFile(Tessarin::Tools::FilePath(downloads.File("refused.sh")), test.pem,
                                                      Tessarin::Tools::Folder(empty.Text()), verified, reason));
        EXPECT_TRUE(verified.IsEmpty());
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(FolderEntries(empty.Path()).empty());
    }
    // An unreadable download is told apart from a bad signature by its exact reason.
    EXPECT_FALSE(InstallerSignature::VerifyToFile(Tessarin::Tools::FilePath(downloads.File("missing.sh")),
                                                  m_installers.PublisherPem(), parentFolder, verified, reason));
    EXPECT_EQ(reason, "the downloaded installer could not be read");
}

}  // namespace
