/*
 * Tests the contact invitation dialog in two ways. The InviteLayout tests build the workflow in a
 * child window through a recording factory and check regions, creation order, bindings and focus
 * against one table of expected rectangles. The InviteDialog tests run the real modal call, with a
 * script prepared beforehand that types and clicks while the call blocks, and then look at the
 * answer and the caller's strings.
 */
#include "InviteDialogFixture.h"
#include "UI/ModalWorkflow.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace ScreenTest;
using namespace InviteTest;

namespace {

using Tessarin::Type::SelectionSet;
using Tessarin::UI::LayoutMemberKind;

// The dialog with its controls open to the test.
class OpenInvite : public InviteContactWorkflow {
public:
    using InviteContactWorkflow::InviteContactWorkflow;
    using InviteContactWorkflow::m_butCancel;
    using InviteContactWorkflow::m_butOK;
    using InviteContactWorkflow::m_editEmail;
    using InviteContactWorkflow::m_editFirstName;
    using InviteContactWorkflow::m_editInstitution;
    using InviteContactWorkflow::m_editLastName;
    using InviteContactWorkflow::m_staticEmail;
    using InviteContactWorkflow::m_staticFirstName;
    using InviteContactWorkflow::m_staticInstitution;
    using InviteContactWorkflow::m_staticLastName;

    // Finds a control by walking the array and kRows side by side, so both must list the controls
    // in the same order. A change to one alone would pair a name with the wrong window. An unknown
    // name gives null.
    Tessarin::UI::IWindow* Control(const std::string& name)
    {
        Tessarin::UI::IWindow* const controls[] = {&m_staticFirstName, &m_staticLastName,    &m_editFirstName,
                                                   &m_editLastName,    &m_staticInstitution, &m_editInstitution,
                                                   &m_staticEmail,     &m_editEmail,         &m_butOK,
                                                   &m_butCancel};
        for (size_t i = 0; i < std::size(controls); ++i)
            if (name == kRows[i].member)
                return controls[i];
        return nullptr;
    }

    // One row per control in region order, ending in its rectangles (x, y, width, height) for
    // three designs: 500 x 148, 800 x 600, and 800 x 600 with enlarged type. Other tests pick rows
    // by index, 7 for the e-mail edit and 8 for OK, so new rows must not shift these.
    static inline const std::vector<Row> kRows = {
        {"m_staticFirstName", "0", "9", "27", {{8, 8, 232, 20}, {8, 8, 384, 20}, {8, 8, 384, 60}}},
        {"m_staticLastName", "1", "9", "27", {{260, 8, 232, 20}, {408, 8, 384, 20}, {408, 8, 384, 60}}},
        {"m_editFirstName", "2", "9", "27", {{8, 32, 232, 20}, {8, 32, 384, 20}, {8, 72, 384, 60}}},
        {"m_editLastName", "3", "9", "27", {{260, 32, 232, 20}, {408, 32, 384, 20}, {408, 72, 384, 60}}},
        {"m_staticInstitution", "4", "9", "27", {{8, 68, 232, 20}, {8, 68, 384, 20}, {8, 152, 384, 60}}},
        {"m_editInstitution", "5", "9", "27", {{8, 92, 232, 20}, {8, 92, 384, 20}, {8, 216, 384, 60}}},
        {"m_staticEmail", "6", "9", "27", {{260, 68, 232, 20}, {408, 68, 384, 20}, {408, 152, 384, 60}}},
        {"m_editEmail", "7", "9", "27", {{260, 92, 232, 20}, {408, 92, 384, 20}, {408, 216, 384, 60}}},
        {"m_butOK", "8", "9", "27", {{352, 120, 68, 20}, {652, 572, 68, 20}, {380, 532, 204, 60}}},
        {"m_butCancel", "9", "9", "27", {{424, 120, 68, 20}, {724, 572, 68, 20}, {588, 532, 204, 60}}},
    };
};

// A dialog whose configuration set cannot be made.
class SetlessInvite : public OpenInvite {
public:
    SetlessInvite() : OpenInvite("", "", "", "") {}
    // Does not call the base, so the set is really missing and not merely reported as such.
    bool CreateSelectionSets(Tessarin::Workflow::SelectionContext*, const Tessarin::Type::BaseID&) override
    {
        return false;
    }
};

class InviteLayout : public UITest::WindowTest {
protected:
    void TearDown() override
    {
        m_window.Destroy();
        m_modal.reset();
        UITest::WindowTest::TearDown();
    }
    // Shows the workflow inside a modal one, as the dialog does. The factory is set before
    // UpdateLayout, which creates the controls through it. Pending messages are run even after a
    // failure, and the result is returned instead of asserted, because some tests expect false.
    bool Build(OpenInvite& invite)
    {
        if (!MakeChild(m_window, 0, 0, 500, 148))
            return false;
        m_window.Show(true);
        invite.SetControlFactory(&m_factory);
        m_modal = std::make_unique<Tessarin::UI::ModalWorkflow>(nullptr, &invite);
        m_modal->SetActiveConfiguration(0);
        const bool built = m_modal->UpdateLayout(&m_window);
        Platform::Testing::RunUntilIdle();
        return built;
    }

    Tessarin::UI::Window m_window;
    std::unique_ptr<Tessarin::UI::ModalWorkflow> m_modal;
    RecordingFactory m_factory;
};

}  // namespace

TEST_F(InviteLayout, TheLayoutHasItsConfigurationRegionsAndCreationOrder)
{
    OpenInvite invite("", "", "", "");
    // Lets the factory make real controls besides noting the calls; the style check at the end
    // needs a window handle.
    m_factory.makeControls = true;
    ASSERT_TRUE(Build(invite));
    EXPECT_EQ(invite.GetName(), "InviteContactWorkflowBase");
    ASSERT_EQ(invite.GetNumberOfConfigurations(), 1);
    Configuration2D& configuration = *invite.GetConfigurationAt(0);
    EXPECT_EQ(configuration.GetName(), "Configuration 1");
    // Both start at zero, so sizes that were never filled in would fail the comparison.
    Vector2D<float> small(0, 0);
    Vector2D<float> large(0, 0);
    configuration.GetReferenceSizes(small, large);
    EXPECT_EQ(small, Vector2D<float>(500, 148));
    EXPECT_EQ(large, Vector2D<float>(800, 600));
    ExpectRegions(configuration, OpenInvite::kRows, [&](const char* name) { return invite.Control(name); });

    // Creation goes by member name in alphabetical order, unlike the regions, which follow the
    // rows of the table. The test of a failed creation counts on this order.
    LumivaneTest::ExpectCreations(m_factory.calls, {
                                                       {"m_butCancel", LayoutMemberKind::Button, "Cancel", 0},
                                                       {"m_butOK", LayoutMemberKind::Button, "OK", 0},
                                                       {"m_editEmail", LayoutMemberKind::Edit, "", 0},
                                                       {"m_editFirstName", LayoutMemberKind::Edit, "", 0},
                                                       {"m_editInstitution", LayoutMemberKind::Edit, "", 0},
                                                       {"m_editLastName", LayoutMemberKind::Edit, "", 0},
                                                       {"m_staticEmail", LayoutMemberKind::Static, "Email", 0},
                                                       {"m_staticFirstName", LayoutMemberKind::Static, "First Name", 0},
                                                       {"m_staticInstitution", LayoutMemberKind::Static, "Institution", 0},
                                                       {"m_staticLastName", LayoutMemberKind::Static, "Last Name", 0},
                                                   });
    for (const Creation& call : m_factory.calls)
        EXPECT_EQ(call.parent, &m_window) << call.member;
    // The e-mail edit must be a plain one: typed text visible, changeable and on a single line.
    EXPECT_EQ(GetWindowLongA(invite.m_editEmail.GetHandle(), GWL_STYLE) & (ES_PASSWORD | ES_READONLY | ES_MULTILINE),
              0);
}

// Independent of the table's numbers: what the arrangement promises at each design, and where the engine puts it.
TEST_F(InviteLayout, EveryControlStaysInsideItsDesignAndStandsWhereTheEngineSaysAtEachSize)
{
    OpenInvite invite("", "", "", "");
    m_factory.makeControls = true;
    ASSERT_TRUE(Build(invite));
    Configuration2D& configuration = *invite.GetConfigurationAt(0);
    struct Step {
        Vector2D<float> size;
        float fontScale;
        int design;
    };
    // The second and third step have the same size and differ in font scale alone, which is what
    // selects the third design.
    for (const Step& step : {Step{{500, 148}, 0, 0}, Step{{800, 600}, 0, 1}, Step{{800, 600}, 1, 2}}) {
        SCOPED_TRACE(step.design);
        for (int r = 0; r < configuration.GetNumberOfRegions(); ++r) {
            Box2D<float> designs[3];
            configuration.GetRegionAt(r)->GetCellDesignRectangles(0, 0, designs);
            SCOPED_TRACE(configuration.GetRegionAt(r)->GetName());
            // Each control keeps 8 units away from all four edges. Cancel in the small design just
            // meets this: 424 + 68 = 492 = 500 - 8 and 120 + 20 = 140 = 148 - 8.
            EXPECT_GE(designs[step.design].GetX(), 8);
            EXPECT_GE(designs[step.design].GetY(), 8);
            EXPECT_LE(designs[step.design].GetRight(), step.size.x - 8);
            EXPECT_LE(designs[step.design].GetBottom(), step.size.y - 8);
        }
        // The qualified name calls the layout class's own function, whatever a derived class
        // declares under that name. The scale is set first, so the rectangle is laid out with it
        // in place.
        invite.Tessarin::UI::PivraLayout::SetFontScale(step.fontScale);
        invite.SetRectangle(Box2D<int>(0, 0, static_cast<int>(step.size.x), static_cast<int>(step.size.y)));
        ExpectCellsAtDesign(configuration, OpenInvite::kRows, step.design);
    }
    // The loop ended on the large design with enlarged type, so size and scale are put back before
    // the real windows are measured against the first design. Running until idle lets outstanding
    // moves finish.
    m_window.SetPosition(Tessarin::UI::IWindow::Rectangle(0, 0, 500, 148));
    invite.Tessarin::UI::PivraLayout::SetFontScale(0);
    invite.SetRectangle(m_window.GetClientRectangle());
    Platform::Testing::RunUntilIdle();
    ExpectWindowAtDesign(invite.m_butOK.GetHandle(), OpenInvite::kRows[8], 0);
    ExpectWindowAtDesign(invite.m_editEmail.GetHandle(), OpenInvite::kRows[7], 0);
}

TEST_F(InviteLayout, TabWalksTheEditsThenOkAndCancelPastTheLabels)
{
    OpenInvite invite("", "", "", "");
    m_factory.makeControls = true;
    ASSERT_TRUE(Build(invite));
    // The walk needs a known start; the assertion after it stops the test if the focus never got
    // there.
    invite.m_editFirstName.SetFocus();
    ASSERT_EQ(GetFocus(), invite.m_editFirstName.GetHandle());
    // This is the order of the regions, not of creation, which would put the institution ahead of
    // the last name. The labels between the edits, such as the one for the institution, are passed
    // over.
    const HWND expected[] = {invite.m_editLastName.GetHandle(), invite.m_editInstitution.GetHandle(),
                             invite.m_editEmail.GetHandle(), invite.m_butOK.GetHandle(),
                             invite.m_butCancel.GetHandle()};
    for (HWND next : expected) {
        invite.MoveFocusInLayout(0);
        EXPECT_EQ(GetFocus(), next) << WindowTextOf(GetFocus());
    }
}

TEST_F(InviteLayout, TheConfigurationSetHasOneItemAndOnlyAFlaggedChangeShowsIt)
{
    OpenInvite invite("", "", "", "");
    m_factory.makeControls = true;
    ASSERT_TRUE(Build(invite));
    const SelectionSet set = SelectionSet_InviteContactWorkflowBase::ActiveConfiguration();
    // The stale entry must be gone afterwards: the request replaces the content and does not add
    // to it.
    OpenInvite::Items items{{7, "stale"}};
    ASSERT_TRUE(invite.GetSelectionItems(invite, set, items));
    EXPECT_EQ(items, (OpenInvite::Items{{0, "Configuration 1"}}));
    EXPECT_EQ(invite.GetSelection(set), 0);
    bool selected = false;
    EXPECT_EQ(invite.GetSelectionStateHook(set, 0, &selected), 1);
    EXPECT_TRUE(selected);
    // The numbers on either side of the only item, 0. The flag is preset to true, so the hook has
    // to clear it itself for a number that is not in the set.
    for (int item : {-1, 1}) {
        selected = true;
        EXPECT_EQ(invite.GetSelectionStateHook(set, item, &selected), 2) << item;
        EXPECT_FALSE(selected);
    }

    // Index 3 belongs to no configuration and serves as a marker: it survives the first change,
    // and only the flagged one brings back the selected item, 0.
    invite.SetActiveConfiguration(3);
    invite.OnChange(set, 1);
    EXPECT_EQ(invite.GetActiveConfiguration(), 3) << "a change without flag 4 shows nothing";
    invite.OnChange(set, 4);
    EXPECT_EQ(invite.GetActiveConfiguration(), 0);
}

TEST_F(InviteLayout, TheControlsAreBoundToTheTextsAndTheDialogCommands)
{
    OpenInvite invite("Ada", "Lovelace", "Analytical Society", "ada@example.org");
    m_factory.makeControls = true;
    ASSERT_TRUE(Build(invite));
    // The texts reach the edits through messages, so the loop pumps until all four have arrived
    // and gives up after five seconds.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil(
        [&] {
            return WindowTextOf(invite.m_editFirstName.GetHandle()) == "Ada" &&
                   WindowTextOf(invite.m_editLastName.GetHandle()) == "Lovelace" &&
                   WindowTextOf(invite.m_editInstitution.GetHandle()) == "Analytical Society" &&
                   WindowTextOf(invite.m_editEmail.GetHandle()) == "ada@example.org";
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(WindowTextOf(invite.m_staticInstitution.GetHandle()), "Institution");
    EXPECT_EQ(invite.m_butOK.GetControlFlow().GetCommand().GetName(), "Command_Dialog::Ok");
    EXPECT_EQ(invite.m_butCancel.GetControlFlow().GetCommand().GetName(), "Command_Dialog::Cancel");

    std::string value;
    // Writing one text must leave the others alone, so the institution is read back as well.
    ASSERT_TRUE(invite.Set(invite, Datum_InviteContactWorkflow::Email(), "new@example.org"));
    ASSERT_TRUE(invite.Get(invite, Datum_InviteContactWorkflow::Email(), value));
    EXPECT_EQ(value, "new@example.org");
    ASSERT_TRUE(invite.Get(invite, Datum_InviteContactWorkflow::Institution(), value));
    EXPECT_EQ(value, "Analytical Society");
    // The workflow leaves Enter to others here, yet Enter does close the running dialog with OK,
    // as the modal test shows.
    EXPECT_EQ(invite.OnKeyboardShortcut(0, VK_RETURN), 0);
    EXPECT_EQ(invite.OnFontSizeCommand(2), 0) << "font steps are not the dialog's";
}

TEST_F(InviteLayout, AFailedSetOrCreationStopsTheLaterControlsAndBindsNothing)
{
    {
        OpenInvite invite("a", "b", "c", "d");
        m_factory.makeControls = true;
        m_factory.failAt = "m_editInstitution";
        EXPECT_FALSE(Build(invite));
        // The failed creation is on record too, as the fifth call. The five controls after it in
        // alphabetical order were never asked for.
        EXPECT_EQ(m_factory.Members(), (std::vector<std::string>{"m_butCancel", "m_butOK", "m_editEmail",
                                                                 "m_editFirstName", "m_editInstitution"}));
        EXPECT_TRUE(invite.m_editFirstName.IsValid());
        EXPECT_FALSE(invite.m_editLastName.IsValid());
        EXPECT_FALSE(invite.m_staticEmail.IsValid());
        EXPECT_EQ(invite.m_butOK.GetControlFlow().GetCommand().GetName(), "") << "nothing is bound";
        // Regions do not depend on controls: all ten exist although only four controls were made.
        EXPECT_EQ(invite.GetConfigurationAt(0)->GetNumberOfRegions(), 10);
        EXPECT_EQ(invite.GetActiveConfiguration(), 0) << "the layout is still shown";
        // Done by hand while the invite still exists, because the modal workflow was given its
        // address. The second half then builds into a fresh window.
        m_window.Destroy();
        m_modal.reset();
    }
    SetlessInvite invite;
    // Also resets failAt, so the missing set is the one reason left for the build to fail.
    m_factory = RecordingFactory();
    EXPECT_FALSE(Build(invite));
    EXPECT_TRUE(m_factory.calls.empty()) << "no control without the set";
    EXPECT_EQ(invite.GetConfigurationAt(0)->GetNumberOfRegions(), 10);
}

TEST_F(InviteDialog, OkAndEnterReturnTheTypedTextsCancelEscapeAndTheCloseBoxKeepTheCallers)
{
    // The answer is 1 for the ways that accept the dialog and 2 for those that leave it, the
    // values of IDOK and IDCANCEL.
    struct Case {
        const char* name;
        std::function<void()> close;
        int answer;
    };
    // Each closing comes one tick after the typing, before the edits' own hand-over; Enter from the e-mail edit.
    const Case cases[] = {
        {"OK button", [] { ClickOn(Button("OK")); }, 1},
        {"Enter", [] { Platform::Testing::InjectKeyPress(VK_RETURN); }, 1},
        {"Cancel button", [] { ClickOn(Button("Cancel")); }, 2},
        {"Escape", [] { Platform::Testing::InjectKeyPress(VK_ESCAPE); }, 2},
        {"close box", [] { PostMessageA(Dialog(), WM_CLOSE, 0, 0); }, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Fresh strings for each way of closing, since ShowDialog writes its results into them and
        // an accepted round would spoil the next.
        std::string first = "f";
        std::string last = "l";
        std::string institution = "i";
        std::string email = "e";
        // The script has to exist before ShowDialog, which returns only after the dialog has
        // closed. The edits are numbered first name, last name, institution, e-mail, and the
        // closing step comes last.
        UITest::ModalScript script({[] { TypeInto(Edits().at(0), "Grace"); },
                                    [] { TypeInto(Edits().at(1), "Hopper"); },
                                    [] { TypeInto(Edits().at(2), "Navy"); },
                                    [] { TypeInto(Edits().at(3), "grace@example.org"); }, test.close});
        const int answer = InviteContactWorkflow::ShowDialog(first, last, institution, email, kTitle,
                                                             Vector2D<int>(0, 0));
        // An early end of the dialog would leave steps undone, and the comparison below could then
        // pass or fail for the wrong reason.
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(answer, test.answer);
        if (test.answer == 1)
            EXPECT_EQ((std::vector<std::string>{first, last, institution, email}),
                      (std::vector<std::string>{"Grace", "Hopper", "Navy", "grace@example.org"}));
        else
            EXPECT_EQ((std::vector<std::string>{first, last, institution, email}),
                      (std::vector<std::string>{"f", "l", "i", "e"}));
    }
}

TEST_F(InviteDialog, EmptiedEditsComeBackEmptyAndUntouchedOnesUnchanged)
{
    std::string first = "Ada";
    std::string last = "Lovelace";
    std::string institution = "Analytical Society";
    std::string email = "ada@example.org";
    std::vector<std::string> shown;
    // The texts are read while the dialog is open, because its edits are gone once the call
    // returns. Nothing is typed, and Enter comes from the institution edit this time, to show that
    // it need not be the last one.
    UITest::ModalScript keep({[&] {
        for (HWND edit : Edits())
            shown.push_back(WindowTextOf(edit));
        SetFocus(Edits().at(2));
        Platform::Testing::InjectKeyPress(VK_RETURN);
    }});
    ASSERT_EQ(InviteContactWorkflow::ShowDialog(first, last, institution, email, kTitle, Vector2D<int>(0, 0)), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Ada", "Lovelace", "Analytical Society", "ada@example.org"}));
    // Accepting without a change hands back exactly what was shown, so no text is trimmed or lost
    // on the way.
    EXPECT_EQ((std::vector<std::string>{first, last, institution, email}), shown);

    // The second dialog opens with the texts of the first, so there is something to erase. An
    // empty edit is a valid answer and must not be mistaken for one that was left alone.
    UITest::ModalScript empty({[] { TypeInto(Edits().at(0), ""); }, [] { TypeInto(Edits().at(1), ""); },
                               [] { TypeInto(Edits().at(2), ""); }, [] { TypeInto(Edits().at(3), ""); },
                               [] { ClickOn(Button("OK")); }});
    ASSERT_EQ(InviteContactWorkflow::ShowDialog(first, last, institution, email, kTitle, Vector2D<int>(0, 0)), 1);
    EXPECT_EQ((std::vector<std::string>{first, last, institution, email}), (std::vector<std::string>(4, "")));
}

TEST_F(InviteDialog, TheDialogOpensCentredOnTheMainWindowAtItsSize)
{
    std::string first;
    std::string last;
    std::string institution;
    std::string email;
    // Measured from inside the script, as the window no longer exists when ShowDialog returns.
    // Zeroed rectangles make a step that never ran show up as a wrong size.
    RECT dialog{};
    RECT client{};
    bool mainDisabled = false;
    UITest::ModalScript script({[&] {
        GetWindowRect(Dialog(), &dialog);
        GetClientRect(Dialog(), &client);
        // A modal dialog has to lock its main window, and that can be seen only while it is open.
        mainDisabled = !IsWindowEnabled(m_main.GetHandle());
        // Ends the dialog in the same step; without it the call would go on waiting. Escape also
        // explains the expected answer of 2.
        Platform::Testing::InjectKeyPress(VK_ESCAPE);
    }});
    EXPECT_EQ(InviteContactWorkflow::ShowDialog(first, last, institution, email, kTitle, Vector2D<int>(0, 0)), 2);
    const RECT main = UITest::WindowRectOf(m_main.GetHandle());
    // Halving whole pixels can lose half a unit on each side, so the centres may differ by one.
    EXPECT_NEAR((dialog.left + dialog.right) / 2, (main.left + main.right) / 2, 1);
    EXPECT_NEAR((dialog.top + dialog.bottom) / 2, (main.top + main.bottom) / 2, 1);
    // The caller passed a size of 0 x 0, and the dialog opens at 800 x 300, measured over the
    // outer window.
    EXPECT_EQ(dialog.right - dialog.left, 800) << "the window, frame included";
    EXPECT_EQ(dialog.bottom - dialog.top, 300);
    EXPECT_GT(client.right, 0);
    EXPECT_TRUE(mainDisabled);
}
