#include "Kelvora/InstallerSignature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace Tessarin::Kelvora {

namespace {

struct SignatureBioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct SignatureX509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct SignatureCmsFree {
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
struct SignatureStoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct SignatureStackFree {
    void operator()(STACK_OF(X509) * certificates) const { sk_X509_free(certificates); }
};
using SignatureBio = std::unique_ptr<BIO, SignatureBioFree>;

// OpenSSL's own words for the first error it queued, and the queue emptied for the next check.
std::string TakeOpenSslReason()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return {};
    const char* reason = ERR_reason_error_string(code);
    return reason != nullptr ? std::string(" (") + reason + ")" : std::string();
}

bool RefuseInstaller(std::string& reason, const std::string& text)
{
    reason = text + TakeOpenSslReason();
    return false;
}

// Every signer of the verified package must be the publisher: no certificate carried in the package is looked
// at, so a signature made with any other key does not verify.
bool VerifyInstallerBio(BIO* in, BIO* out, const std::string& publisherPem, std::string& reason)
{
    ERR_clear_error();
    SignatureBio pem(BIO_new_mem_buf(publisherPem.data(), static_cast<int>(publisherPem.size())));
    std::unique_ptr<X509, SignatureX509Free> publisher(
        pem != nullptr ? PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr) : nullptr);
    if (publisher == nullptr)
        return RefuseInstaller(reason, "the publisher certificate setting holds no PEM certificate");
    std::unique_ptr<CMS_ContentInfo, SignatureCmsFree> cms(d2i_CMS_bio(in, nullptr));
    if (cms == nullptr)
        return RefuseInstaller(reason, "the installer is not a signed package");
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        return RefuseInstaller(reason, "the installer is not a signed package");
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
    if (signers == nullptr || sk_CMS_SignerInfo_num(signers) == 0)
        return RefuseInstaller(reason, "the installer carries no signature");
    ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
    if (content == nullptr || *content == nullptr)
        return RefuseInstaller(reason, "the signed package holds no installer");

    std::unique_ptr<STACK_OF(X509), SignatureStackFree> certificates(sk_X509_new_null());
    std::unique_ptr<X509_STORE, SignatureStoreFree> store(X509_STORE_new());
    if (certificates == nullptr || store == nullptr || sk_X509_push(certificates.get(), publisher.get()) == 0)
        return RefuseInstaller(reason, "out of memory");
    const unsigned int flags = CMS_BINARY | CMS_NOINTERN | CMS_NO_SIGNER_CERT_VERIFY;
    if (CMS_verify(cms.get(), certificates.get(), store.get(), nullptr, out, flags) != 1)
        return RefuseInstaller(reason, "the signature is not the publisher's or does not match the installer");
    for (int i = 0; i < sk_CMS_SignerInfo_num(signers); ++i) {
        X509* signer = nullptr;
        CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signers, i), nullptr, &signer, nullptr, nullptr);
        if (signer == nullptr || X509_cmp(signer, publisher.get()) != 0)
            return RefuseInstaller(reason, "the installer is signed by someone other than the publisher");
    }
    if (BIO_flush(out) != 1)
        return RefuseInstaller(reason, "the installer could not be written");
    reason.clear();
    return true;
}

// Removes the verified copy and its folder, and forgets the path.
void DiscardVerifiedInstaller(const std::string& file, const std::string& folder, Tools::FilePath& verified)
{
    if (!file.empty())
        ::unlink(file.c_str());
    if (!folder.empty())
        ::rmdir(folder.c_str());
    verified = Tools::FilePath();
}

}  // namespace

bool InstallerSignature::Verify(const uint8_t* data, size_t size, const std::string& publisherPem,
                                std::string& content, std::string& reason)
{
    content.clear();
    if (data == nullptr || size == 0) {
        reason = "the installer is not a signed package";
        return false;
    }
    if (size > kSizeLimit) {
        reason = "the installer is too large";
        return false;
    }
    SignatureBio in(BIO_new_mem_buf(data, static_cast<int>(size)));
    SignatureBio out(BIO_new(BIO_s_mem()));
    if (in == nullptr || out == nullptr)
        return RefuseInstaller(reason, "out of memory");
    if (!VerifyInstallerBio(in.get(), out.get(), publisherPem, reason))
        return false;
    char* bytes = nullptr;
    const long length = BIO_get_mem_data(out.get(), &bytes);
    content.assign(bytes, static_cast<size_t>(length));
    return true;
}

bool InstallerSignature::VerifyToFile(const Tools::FilePath& signedFile, const std::string& publisherPem,
                                      const Tools::Folder& parent, Tools::FilePath& verified, std::string& reason)
{
    verified = Tools::FilePath();
    const int signedFd = ::open(signedFile.GetFullPath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (signedFd < 0 || ::fstat(signedFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (signedFd >= 0)
            ::close(signedFd);
        reason = "the downloaded installer could not be read";
        return false;
    }
    SignatureBio in(BIO_new_fd(signedFd, BIO_CLOSE));
    if (in == nullptr) {
        ::close(signedFd);
        return RefuseInstaller(reason, "out of memory");
    }
    if (static_cast<uint64_t>(info.st_size) > kSizeLimit) {
        reason = "the installer is too large";
        return false;
    }

    std::vector<char> folderTemplate;
    const std::string folderPattern = parent.GetFullPath() + "update_XXXXXX";
    folderTemplate.assign(folderPattern.begin(), folderPattern.end());
    folderTemplate.push_back('\0');
    if (parent.IsEmpty() || ::mkdtemp(folderTemplate.data()) == nullptr) {
        reason = "no private folder could be made for the installer";
        return false;
    }
    const std::string folder(folderTemplate.data());
    const std::string file = folder + "/" + signedFile.GetNameAndExtension();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0 || ::fchmod(fd, 0700) != 0) {
        if (fd >= 0)
            ::close(fd);
        DiscardVerifiedInstaller(fd >= 0 ? file : std::string(), folder, verified);
        reason = "the installer could not be written";
        return false;
    }
    bool passed = false;
    {
        SignatureBio out(BIO_new_fd(fd, BIO_NOCLOSE));
        passed = out != nullptr ? VerifyInstallerBio(in.get(), out.get(), publisherPem, reason)
                                : RefuseInstaller(reason, "out of memory");
    }
    // The signature check copies the content out before it compares the digests: a failed check has written bytes
    // that must never stay behind.
    if (::close(fd) != 0 && passed)
        passed = RefuseInstaller(reason, "the installer could not be written");
    if (!passed) {
        DiscardVerifiedInstaller(file, folder, verified);
        return false;
    }
    verified = Tools::FilePath(file);
    return true;
}

}  // namespace Tessarin::Kelvora
