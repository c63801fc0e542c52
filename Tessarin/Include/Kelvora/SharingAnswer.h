#pragma once

#include "Kelvora/ContactRecord.h"
#include "Kelvora/InvitationRecord.h"
#include "Kelvora/UploadForm.h"

#include <string>
#include <vector>

namespace Tessarin::Kelvora {

// The readers of the sharing service's answers. Records lie between fixed markers; within a record each field is
// read with GetTaggedText, so a missing tag gives an empty field and nothing carries over from the record before.
// Every reader goes through its answer a fixed number of times, however the answer is damaged.

// One contact per "BEGIN_CON" ... "END_CON" record, in answer order; the list is cleared first.
bool ParseContacts(std::string answer, std::vector<ContactRecord>& list);
// One invitation per "BEGIN_INV" ... "END_INV" record, in answer order, whatever its status; the list is cleared
// first.
bool ParseInvitations(std::string answer, std::vector<InvitationRecord>& list);
// The send-preparation answer: the "key:" and "val:" of each "BEGIN_UPCODE", then "BEGIN_FORM", then "BEGIN_INPUT"
// block; the first value of a name wins. Each of the form's pairs whose name occurs takes that name and value.
bool ParseUploadForm(std::string answer, UploadForm& form);

// The open invitations (status "sent") in ascending order of last and then first name, each name compared byte
// by byte; invitations of one name stay in answer order.
std::vector<InvitationRecord> SortOpenInvitations(const std::vector<InvitationRecord>& invitations);
// Of a list sorted as above, one invitation per first and last name: the one whose date followed by its time is
// the greatest text, on equal texts the later one.
std::vector<InvitationRecord> KeepLatestPerName(const std::vector<InvitationRecord>& sorted);

}  // namespace Tessarin::Kelvora
