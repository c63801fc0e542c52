#pragma once

#include "Tools/FilePath.h"
#include "Tools/Folder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tessarin::Kelvora {

// The check that a downloaded installer comes from its publisher before anything of it runs. The installer is
// a CMS SignedData in DER with its content attached; it passes when it holds at least one signer, every signer
// is the publisher's certificate (given as PEM, never built in) and every signature covers the content that is
// attached. The content is then the installer proper.
class InstallerSignature {
public:
    // Signed installers larger than this are refused unread (the CMS parser's string lengths are ints).
    static constexpr uint64_t kSizeLimit = 0x7FFFFFFFu;

    // Checks the signed bytes and hands back their content; false, with a reason, for anything that does not
    // pass (content is then empty).
    static bool Verify(const uint8_t* data, size_t size, const std::string& publisherPem, std::string& content,
                       std::string& reason);

    // Checks the signed file and writes its content to a new file, readable, writable and runnable by this user
    // alone, in a new folder of its own (mode 0700) made inside the parent folder; the file takes the signed
    // file's name. Nothing is left behind when the check fails, and `verified` is then empty.
    static bool VerifyToFile(const Tools::FilePath& signedFile, const std::string& publisherPem,
                             const Tools::Folder& parent, Tools::FilePath& verified, std::string& reason);
};

}  // namespace Tessarin::Kelvora
