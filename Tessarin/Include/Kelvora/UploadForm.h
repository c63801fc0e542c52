#pragma once

#include <string>
#include <utility>

namespace Tessarin::Kelvora {

// The upload form the sharing service hands out before a file is sent: where the file goes and the inputs that
// must go with it, each a (name, value) pair as the service spelled them. A pair the answer did not carry keeps
// what it held (both empty in a new form).
struct UploadForm {
    using Pair = std::pair<std::string, std::string>;

    Pair m_uploadId;
    Pair m_action;
    Pair m_method;
    Pair m_enctype;
    Pair m_accessKeyId;
    Pair m_successActionStatus;
    Pair m_acl;
    Pair m_contentType;
    Pair m_expires;
    Pair m_key;
    Pair m_successActionRedirect;
    Pair m_storageClass;
    Pair m_policy;
    Pair m_signature;
};

}  // namespace Tessarin::Kelvora
