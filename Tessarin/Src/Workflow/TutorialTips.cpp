#include "Workflow/IWorkflow.h"

#include "App/IApp.h"
#include "UI/IWindow.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Tessarin::Workflow {

namespace {

// The tooltip's text size and the geometry every tip is shown with.
constexpr float kTutorialTipPointSize = 9.0f;
constexpr int32_t kTutorialTipMargin = 3;
const Tools::Vector2D<int> kTutorialTipTextOffset(2, 1);
const Tools::Box2D<int> kTutorialTipHotRectangle(0, 0, 0, 0);
// A tip shows just below the pointer's arrow, where it hides nothing the pointer is on.
const Tools::Vector2D<int> kTutorialTipBelowPointer(0, 20);
// Mouse and keyboard together.
constexpr int32_t kTutorialTipInputKinds = 3;
constexpr int kTutorialTipDisabled = 2;

IWorkflow::TutorialTipWindowMaker& TutorialTipWindowMakerInUse()
{
    static IWorkflow::TutorialTipWindowMaker maker;
    return maker;
}

uint32_t TutorialTipIdleMilliseconds()
{
    return UI::IWindow::GetTimeSinceLastInput(kTutorialTipInputKinds);
}

// The items the source lists for the set, counted on behalf of the workflow.
int TutorialTipItemCount(IDataSelectionAccess<std::string>& source, IWorkflow& workflow, const Type::SelectionSet& set)
{
    std::vector<std::pair<int, std::string>> items;
    source.GetSelectionItems(workflow, set, items);
    return static_cast<int>(items.size());
}

std::string TutorialTipText(IDataAccess<std::string>& source, IWorkflow& workflow, const Type::BaseID& datum)
{
    std::string text;
    source.Get(workflow, datum, text);
    return text;
}

}  // namespace

std::atomic<int> IWorkflow::s_tutorialTipCounter{0};

IWorkflow::TutorialTipTimer::TutorialTipTimer() : Tools::Timer(2) {}

IWorkflow::TutorialTipTimer::~TutorialTipTimer()
{
    Stop();
}

void IWorkflow::TutorialTipTimer::OnTimer()
{
    if (m_owner == nullptr) {
        Stop();
        return;
    }
    m_owner->HideTutorialTipsOfHiddenWindowsInTree();
    if (TutorialTipIdleMilliseconds() < kQuietMilliseconds)
        return;
    if (UI::IWindow* mainWindow = App::GetMainWindow())
        if (!mainWindow->IsActive())
            return;
    if (m_owner->GetParentWorkflow() == nullptr) {
        m_owner->ShowTutorialTipsInTree();
        return;
    }
    // The owner was embedded after its timer started: the tree's root serves its tips from now on.
    Stop();
    m_owner->StartRootTutorialTipTimer();
}

IWorkflow::TutorialTipWindowMaker IWorkflow::SetTutorialTipWindowMaker(TutorialTipWindowMaker maker)
{
    return std::exchange(TutorialTipWindowMakerInUse(), std::move(maker));
}

int IWorkflow::AddTutorialTip(const TutorialTip& tip)
{
    const int id = ++s_tutorialTipCounter;
    m_tutorialTips[id] = TutorialTipEntry{tip, id, 0};
    StartRootTutorialTipTimer();
    return id;
}

void IWorkflow::StartRootTutorialTipTimer()
{
    IWorkflow* root = GetRootWorkflow();
    if (root->m_tutorialTipTimer.IsRunning())
        return;
    root->m_tutorialTipTimer.Start(TutorialTipTimer::kPeriodMilliseconds, true);
}

void IWorkflow::RemoveTutorialTip(int id)
{
    m_tutorialTips.erase(id);
}

bool IWorkflow::GetTutorialTip(int id, TutorialTip& tip) const
{
    auto found = m_tutorialTips.find(id);
    if (found == m_tutorialTips.end())
        return false;
    tip = found->second.tip;
    return true;
}

void IWorkflow::ResetTutorialTip(int id)
{
    auto found = m_tutorialTips.find(id);
    if (found != m_tutorialTips.end())
        found->second.showCount = 0;
}

void IWorkflow::ShowTutorialTipsInTree()
{
    // A tip may embed or remove workflows; the tree as it was at the start is visited.
    for (IWorkflow* child : WalkChildren())
        child->ShowTutorialTipsInTree();
    ShowTutorialTips();
}

void IWorkflow::HideTutorialTipsOfHiddenWindowsInTree()
{
    for (IWorkflow* child : WalkChildren())
        child->HideTutorialTipsOfHiddenWindowsInTree();
    if (m_tutorialTipWindow == nullptr || !m_tutorialTipWindow->IsTipVisible())
        return;
    const auto shown = m_tutorialTips.find(m_shownTutorialTip);
    UI::IWindow* window = shown != m_tutorialTips.end() ? shown->second.tip.m_window : nullptr;
    // The pointer may have left for a window whose moves the tip never sees (another program's).
    if (window == nullptr || !window->IsVisible() || !window->IsOverClientArea(UI::IWindow::GetPointerPosition()))
        m_tutorialTipWindow->HideTip();
}

void IWorkflow::ShowTutorialTips()
{
    if (m_tutorialTips.empty())
        return;
    if (m_tutorialTipWindow == nullptr) {
        const TutorialTipWindowMaker& maker = TutorialTipWindowMakerInUse();
        if (!maker)
            return;
        m_tutorialTipWindow = maker();
        if (m_tutorialTipWindow == nullptr)
            return;
    }
    // A shown tip is never replaced by another.
    if (m_tutorialTipWindow->IsTipVisible())
        return;
    for (auto& [id, entry] : m_tutorialTips) {
        if (!IsTutorialTipDue(entry, this))
            continue;
        const TutorialTip& tip = entry.tip;
        const Tools::Vector2D<int> pointer = UI::IWindow::GetPointerPosition();
        m_tutorialTipWindow->ShowTip(tip.m_text, pointer + kTutorialTipBelowPointer, kTutorialTipPointSize,
                                     tip.m_window, kTutorialTipMargin, kTutorialTipTextOffset,
                                     kTutorialTipHotRectangle);
        ++entry.showCount;
        m_shownTutorialTip = id;
        return;
    }
}

bool IWorkflow::IsTutorialTipDue(const TutorialTipEntry& entry, IWorkflow* workflow)
{
    if (workflow == nullptr)
        workflow = this;
    const TutorialTip& tip = entry.tip;
    if (static_cast<int64_t>(TutorialTipIdleMilliseconds() / 1000) < tip.m_idleSeconds)
        return false;
    if (tip.m_window == nullptr || !tip.m_window->IsEnabled() || !tip.m_window->IsVisible())
        return false;
    // A tip is about the window the user points at: over any other it would cover work it does not explain.
    if (!tip.m_window->IsOverClientArea(UI::IWindow::GetPointerPosition()))
        return false;
    if (entry.showCount > tip.m_maxShowCount)
        return false;
    if (!tip.m_textEqualDatum.IsEmpty() && tip.m_dataAccess != nullptr &&
        TutorialTipText(*tip.m_dataAccess, *workflow, tip.m_textEqualDatum) != tip.m_textEqualValue)
        return false;
    if (!tip.m_textDifferDatum.IsEmpty() && tip.m_dataAccess != nullptr &&
        TutorialTipText(*tip.m_dataAccess, *workflow, tip.m_textDifferDatum) == tip.m_textDifferValue)
        return false;
    if (!tip.m_selectionInSet.IsEmpty() &&
        tip.m_selectionInItems.count(workflow->GetSelection(tip.m_selectionInSet)) == 0)
        return false;
    if (!tip.m_selectionNotInSet.IsEmpty() &&
        tip.m_selectionNotInItems.count(workflow->GetSelection(tip.m_selectionNotInSet)) != 0)
        return false;
    if (!tip.m_moreSelectedSet.IsEmpty() &&
        !(workflow->GetNumberOfSelectedItems(tip.m_moreSelectedSet) > tip.m_moreSelectedThan))
        return false;
    if (!tip.m_fewerSelectedSet.IsEmpty() &&
        !(workflow->GetNumberOfSelectedItems(tip.m_fewerSelectedSet) < tip.m_fewerSelectedThan))
        return false;
    if (!tip.m_moreItemsSet.IsEmpty() && tip.m_selectionAccess != nullptr &&
        !(TutorialTipItemCount(*tip.m_selectionAccess, *workflow, tip.m_moreItemsSet) > tip.m_moreItemsThan))
        return false;
    if (!tip.m_fewerItemsSet.IsEmpty() && tip.m_selectionAccess != nullptr &&
        !(TutorialTipItemCount(*tip.m_selectionAccess, *workflow, tip.m_fewerItemsSet) < tip.m_fewerItemsThan))
        return false;
    if (!tip.m_enabledCommand.IsEmpty() && workflow->GetCommandState(tip.m_enabledCommand) == kTutorialTipDisabled)
        return false;
    return true;
}

}  // namespace Tessarin::Workflow
