// Arbitrary bytes as an answer of the sharing service's list and send-preparation pages: every reader must take
// them without a crash, give no value longer than the answer, and keep each pending name once.
#include "Kelvora/SharingAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Tessarin::Kelvora;

namespace {

// The limit is the size of the whole answer in bytes; a value of exactly that length still passes.
void CheckLength(const std::string& value, size_t limit)
{
    if (value.size() > limit)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built from pointer and length, so zero bytes inside the input stay part of the answer.
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::vector<ContactRecord> contacts;
    ParseContacts(answer, contacts);
    for (const ContactRecord& c : contacts) {
        for (const std::string* value : {&c.m_first, &c.m_last, &c.m_email, &c.m_userId, &c.m_pco, &c.m_institution,
                                         &c.m_department, &c.m_city, &c.m_state, &c.m_country})
            CheckLength(*value, size);
    }
    std::vector<InvitationRecord> invitations;
    ParseInvitations(answer, invitations);
    // Each step works on the result of the one before, so the counts may shrink or stay equal but
    // never grow.
    const std::vector<InvitationRecord> open = SortOpenInvitations(invitations);
    const std::vector<InvitationRecord> pending = KeepLatestPerName(open);
    if (open.size() > invitations.size() || pending.size() > open.size())
        std::abort();
    for (size_t i = 1; i < pending.size(); ++i) {
        const InvitationRecord& a = pending[i - 1];
        const InvitationRecord& b = pending[i];
        // The order is strict, by last name and then first name. Two neighbours with the same full
        // name fail it as well, so one test covers both sorting and uniqueness.
        if (!(a.m_last < b.m_last || (a.m_last == b.m_last && a.m_first < b.m_first)))
            std::abort();
    }
    for (const InvitationRecord& invitation : open) {
        if (invitation.m_status != "sent")
            std::abort();
        CheckLength(invitation.m_code, size);
    }
    UploadForm form;
    ParseUploadForm(answer, form);
    // Both halves of a pair are measured together, so their summed length has to fit into the
    // answer.
    for (const UploadForm::Pair* pair : {&form.m_uploadId, &form.m_action, &form.m_policy, &form.m_signature,
                                         &form.m_key, &form.m_expires})
        CheckLength(pair->first + pair->second, size);
    return 0;
}
