#pragma once

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace KelvoraTest {

// Signed installers made with the openssl tool in a folder of their own: a publisher and a stranger, each a key
// with its self-signed certificate, and packages of content signed by either as CMS SignedData in DER with the
// content attached.
class SignedInstallers {
public:
    SignedInstallers()
    {
        for (const char* who : {"publisher", "stranger"}) {
            m_made = m_made && Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                                   "-subj /CN=" + std::string(who) + " -keyout " + Quote(m_folder.File(who + std::string(".key"))) +
                                   " -out " + Quote(m_folder.File(who + std::string(".pem"))));
        }
    }

    bool IsReady() const { return m_made; }
    std::string PublisherPem() const { return m_folder.Read("publisher.pem"); }
    std::string StrangerPem() const { return m_folder.Read("stranger.pem"); }

    // The content signed by "publisher" or "stranger"; empty when openssl failed.
    std::string Sign(const std::string& content, const std::string& signer, const std::string& extra = "") const
    {
        m_folder.Write("content", content);
        const std::string out = m_folder.File("signed.der");
        const bool made = Run("openssl cms -sign -nodetach -binary -outform DER -in " + Quote(m_folder.File("content")) +
                              " -signer " + Quote(m_folder.File(signer + ".pem")) + " -inkey " +
                              Quote(m_folder.File(signer + ".key")) + " " + extra + " -out " + Quote(out));
        return made ? m_folder.Read("signed.der") : std::string();
    }
    // Both parties' signatures over the content.
    std::string SignTwice(const std::string& content) const
    {
        return Sign(content, "publisher",
                    "-signer " + Quote(m_folder.File("stranger.pem")) + " -inkey " + Quote(m_folder.File("stranger.key")));
    }
    // The publisher's signature of the content, detached: the package holds no content.
    std::string SignDetached(const std::string& content) const
    {
        m_folder.Write("content", content);
        const std::string out = m_folder.File("detached.der");
        const bool made = Run("openssl cms -sign -binary -outform DER -in " + Quote(m_folder.File("content")) +
                              " -signer " + Quote(m_folder.File("publisher.pem")) + " -inkey " +
                              Quote(m_folder.File("publisher.key")) + " -out " + Quote(out));
        return made ? m_folder.Read("detached.der") : std::string();
    }

    // The package with its attached content replaced by other bytes of the same length: the signature stays valid
    // for what was signed, not for what the package now carries.
    static std::string WithContent(std::string package, const std::string& signedContent, const std::string& other)
    {
        const size_t at = package.find(signedContent);
        if (at == std::string::npos || other.size() != signedContent.size())
            return {};
        return package.replace(at, other.size(), other);
    }

private:
    static std::string Quote(const std::string& text) { return "'" + text + "'"; }
    static bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

    LumivaneTest::TempFolder m_folder;
    bool m_made = true;
};

}  // namespace KelvoraTest
