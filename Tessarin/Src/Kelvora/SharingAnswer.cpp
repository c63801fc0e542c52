#include "Kelvora/SharingAnswer.h"

#include "Kelvora/UpdateAnswer.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace Tessarin::Kelvora {

namespace {

bool IsSameInvitee(const InvitationRecord& a, const InvitationRecord& b)
{
    return a.m_last == b.m_last && a.m_first == b.m_first;
}

bool IsInviteeBefore(const InvitationRecord& a, const InvitationRecord& b)
{
    return a.m_last != b.m_last ? a.m_last < b.m_last : a.m_first < b.m_first;
}

template <typename Record>
using SharingFields = std::initializer_list<std::pair<const char*, std::string Record::*>>;

// One record per block of the markers, each field from its tag, the list cleared first.
template <typename Record>
void ParseSharingRecords(std::string_view answer, std::string_view begin, std::string_view end,
                         std::type_identity_t<SharingFields<Record>> fields, std::vector<Record>& list)
{
    list.clear();
    for (std::string_view block : FindBlocks(answer, begin, end)) {
        Record record;
        for (const auto& [tag, member] : fields)
            record.*member = GetTaggedText(tag, block);
        list.push_back(std::move(record));
    }
}

}  // namespace

bool ParseContacts(std::string answer, std::vector<ContactRecord>& list)
{
    ParseSharingRecords(answer, "BEGIN_CON", "END_CON",
                        {{"UID:", &ContactRecord::m_userId},
                         {"PCO:", &ContactRecord::m_pco},
                         {"FIR:", &ContactRecord::m_first},
                         {"LAS:", &ContactRecord::m_last},
                         {"EMA:", &ContactRecord::m_email},
                         {"INS:", &ContactRecord::m_institution},
                         {"DEP:", &ContactRecord::m_department},
                         {"CIT:", &ContactRecord::m_city},
                         {"STA:", &ContactRecord::m_state},
                         {"COU:", &ContactRecord::m_country}},
                        list);
    return true;
}

bool ParseInvitations(std::string answer, std::vector<InvitationRecord>& list)
{
    ParseSharingRecords(answer, "BEGIN_INV", "END_INV",
                        {{"IID:", &InvitationRecord::m_invitationId},
                         {"EMA:", &InvitationRecord::m_email},
                         {"FIR:", &InvitationRecord::m_first},
                         {"LAS:", &InvitationRecord::m_last},
                         {"INS:", &InvitationRecord::m_institution},
                         {"STA:", &InvitationRecord::m_status},
                         {"TIM:", &InvitationRecord::m_time},
                         {"DAT:", &InvitationRecord::m_date},
                         {"FCO:", &InvitationRecord::m_code}},
                        list);
    return true;
}

bool ParseUploadForm(std::string answer, UploadForm& form)
{
    std::unordered_map<std::string, std::string> inputs;
    for (const char* kind : {"UPCODE", "FORM", "INPUT"}) {
        const std::string begin = std::string("BEGIN_") + kind;
        const std::string end = std::string("END_") + kind;
        for (std::string_view block : FindBlocks(answer, begin, end))
            inputs.emplace(GetTaggedText("key:", block), GetTaggedText("val:", block));
    }
    const std::pair<const char*, UploadForm::Pair*> names[] = {
        {"upid", &form.m_uploadId},
        {"action", &form.m_action},
        {"method", &form.m_method},
        {"enctype", &form.m_enctype},
        {"AWSAccessKeyId", &form.m_accessKeyId},
        {"success_action_status", &form.m_successActionStatus},
        {"acl", &form.m_acl},
        {"Content-Type", &form.m_contentType},
        {"Expires", &form.m_expires},
        {"key", &form.m_key},
        {"success_action_redirect", &form.m_successActionRedirect},
        {"x-amz-storage-class", &form.m_storageClass},
        {"policy", &form.m_policy},
        {"signature", &form.m_signature},
    };
    for (const auto& [name, pair] : names) {
        const auto found = inputs.find(name);
        if (found != inputs.end())
            *pair = *found;
    }
    return true;
}

std::vector<InvitationRecord> SortOpenInvitations(const std::vector<InvitationRecord>& invitations)
{
    std::vector<InvitationRecord> open;
    for (const InvitationRecord& invitation : invitations) {
        if (invitation.m_status == "sent")
            open.push_back(invitation);
    }
    std::stable_sort(open.begin(), open.end(), IsInviteeBefore);
    return open;
}

std::vector<InvitationRecord> KeepLatestPerName(const std::vector<InvitationRecord>& sorted)
{
    std::vector<InvitationRecord> kept;
    for (const InvitationRecord& invitation : sorted) {
        if (kept.empty() || !IsSameInvitee(kept.back(), invitation)) {
            kept.push_back(invitation);
            continue;
        }
        const InvitationRecord& held = kept.back();
        if (!(held.m_date + held.m_time > invitation.m_date + invitation.m_time))
            kept.back() = invitation;
    }
    return kept;
}

}  // namespace Tessarin::Kelvora
