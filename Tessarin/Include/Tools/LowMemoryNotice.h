#pragma once

#include <functional>
#include <string>

namespace Tessarin::Tools {

// Shown once per run when an allocation failed, never in QA mode. Until the window layer installs its message
// box the text goes to standard error.
void ShowLowMemoryNotice();

// The text of the notice, as shown.
std::string GetLowMemoryNoticeText();

using NoticeSink = std::function<void(const std::string& text)>;

// Replaces where the notice is shown (an empty function restores standard error); returns the previous sink.
NoticeSink SetLowMemoryNoticeSink(NoticeSink sink);

// Makes the notice showable again; for tests that check the once-per-run rule.
void ResetLowMemoryNoticeForTesting();

void SetQATestMode(bool on);
bool IsQATestMode();

}  // namespace Tessarin::Tools
