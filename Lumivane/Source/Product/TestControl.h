#pragma once

// A control for tests that drive the product as a separate process, the way a person at the X server would: the
// test moves the pointer and types through the X server, and asks here where the windows are and what the next
// file dialog or message box is to answer. It is off unless LUMIVANE_TEST_CONTROL names a folder of the user's
// that nobody else can write to; a normal run never reads that folder.
//
// The test writes a request as a file "<name>.request" into the folder (written elsewhere and renamed in, so that
// it is read whole); the product takes it on its main thread, removes it and answers in "<name>.reply" the same
// way. One request a file, its first line the command:
//   windows                 every window, one a line, the fields separated by tabs: handle, class, visible and
//                           enabled (0/1), screen rectangle (left top right bottom) and text; a password edit's
//                           text as "*", a list box's as "items N selected I height H", a slider's as
//                           "position P range LOW HIGH". The focus comes first
//                           ("focus", handle); a toolbar's buttons follow it as windows of the class
//                           "toolbar-button" whose text is their index.
//   answer-file <path>      the next file dialog chooses the path
//   answer-button <id>      the next message box answers with the button
//   answers                 how many queued answers are not yet taken
//   camera <handle>         the matrices the GL window's camera behaviour took when its last drag started: the
//                           model-view, then the projection, 16 numbers each in GL's column order; "none"
//                           for a window that has no camera behaviour
//   iso-request-wait        the milliseconds before the main screen takes a new isosurface request (a Ctrl+click
//                           on the histogram panel; one within 2000 ms of the last, or of the screen's making,
//                           waits its turn), 0 once it does; "none" without a main screen
class MainWorkflow;

namespace ProductTestControl {

inline constexpr const char* kVariable = "LUMIVANE_TEST_CONTROL";

// Starts polling the folder on the calling (main) thread when the variable names a private folder; answers
// whether it does.
bool StartFromEnvironment();
// Handles the requests waiting in the folder now; answers how many.
int HandleRequests();
// The main screen's workflow that iso-request-wait asks; null when there is none (any longer).
void WatchMainWorkflow(const MainWorkflow* main);

}  // namespace ProductTestControl
