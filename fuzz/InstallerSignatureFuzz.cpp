// Outside bytes as a downloaded installer. Made up whole, no package may pass: the publisher's key is made afresh
// for each run. Written over a package the publisher did sign, a package may pass only with the very content that
// was signed.
#include "Kelvora/InstallerSignature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using Tessarin::Kelvora::InstallerSignature;

namespace {

const char kSignedInstaller[] = "#!/bin/sh\necho installing\n";

struct FuzzPublisher {
    std::string pem;
    std::string package;
};

// A new key with a self-signed certificate, and the installer above signed with it.
FuzzPublisher MakePublisher()
{
    FuzzPublisher publisher;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (key == nullptr || certificate == nullptr)
        std::abort();
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Fuzz Publisher"), -1,
                               -1, 0);
    X509_set_issuer_name(certificate, name);
    if (X509_sign(certificate, key, EVP_sha256()) == 0)
        std::abort();

    BIO* pem = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(pem, certificate);
    char* bytes = nullptr;
    long length = BIO_get_mem_data(pem, &bytes);
    publisher.pem.assign(bytes, static_cast<size_t>(length));
    BIO_free(pem);

    BIO* content = BIO_new_mem_buf(kSignedInstaller, static_cast<int>(std::strlen(kSignedInstaller)));
    CMS_ContentInfo* cms = CMS_sign(certificate, key, nullptr, content, CMS_BINARY);
    BIO* der = BIO_new(BIO_s_mem());
    if (cms == nullptr || i2d_CMS_bio(der, cms) != 1)
        std::abort();
    length = BIO_get_mem_data(der, &bytes);
    publisher.package.assign(bytes, static_cast<size_t>(length));
    BIO_free(der);
    BIO_free(content);
    CMS_ContentInfo_free(cms);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return publisher;
}

const FuzzPublisher& Publisher()
{
    static const FuzzPublisher publisher = MakePublisher();
    return publisher;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzPublisher& publisher = Publisher();
    std::string content;
    std::string reason;
    if (InstallerSignature::Verify(data, size, publisher.pem, content, reason))
        std::abort();
    if (reason.empty() || !content.empty())
        std::abort();

    // The first two bytes choose where the rest is written over the signed package.
    if (size < 3)
        return 0;
    std::string package = publisher.package;
    const size_t at = ((size_t(data[0]) << 8) | data[1]) % package.size();
    package.replace(at, std::min(size - 2, package.size() - at), reinterpret_cast<const char*>(data + 2),
                    std::min(size - 2, package.size() - at));
    if (InstallerSignature::Verify(reinterpret_cast<const uint8_t*>(package.data()), package.size(), publisher.pem,
                                   content, reason) &&
        content != kSignedInstaller)
        std::abort();
    if (InstallerSignature::Verify(reinterpret_cast<const uint8_t*>(package.data()), package.size(),
                                   std::string(reinterpret_cast<const char*>(data), size), content, reason) &&
        content != kSignedInstaller)
        std::abort();
    return 0;
}
