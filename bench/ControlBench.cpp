// The refill of a bound list box of 10,000 rows: the rows are reset, added with their item data and tab stops,
// and the selected ones selected, as a data announcement makes the control do. The peer is GTK 3's GtkListStore
// cleared and filled with the same keys and texts.

#include "RatioReporter.h"

#include "Platform/Controls.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "UI/IListBox.h"
#include "UI/PlatformFactory.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"
#include "UI/Window.h"
#include "Workflow/DataContext.h"
#include "Workflow/IWorkflow.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

TESSARIN_DATUM(ControlBench, Rows)
TESSARIN_SELECTION_SET(ControlBench, Chosen)

namespace {

using namespace Tessarin;

constexpr int kRows = 10000;

// Each text holds three fields split by tabs. Row 250 becomes key 250 with "Patient 250", "Study
// 56" (250 % 97) and 1910 (1900 + 250 % 120).
std::vector<std::pair<int, std::string>> MakeRows()
{
    std::vector<std::pair<int, std::string>> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.emplace_back(i, "Patient " + std::to_string(i) + "\tStudy " + std::to_string(i % 97) + "\t" +
                                 std::to_string(1900 + i % 120));
    return rows;
}

// A screen whose list offers the rows; every tenth row is selected.
class RowScreen : public Workflow::IWorkflow {
public:
    using IWorkflow::GetSelectionItems;

    RowScreen() : m_rows(MakeRows())
    {
        CreateSelectionSet(SelectionSet_ControlBench::Chosen(), false, -1, false, false).IsTrue();
        std::set<int> chosen;
        // Picks 0, 10, 20 up to 9990, which makes 1,000 ids; the benchmark later compares the
        // list's selected count with kRows / 10, so step and divisor must change together.
        for (int i = 0; i < kRows; i += 10)
            chosen.insert(i);
        Select(SelectionSet_ControlBench::Chosen(), chosen, false).IsTrue();
        m_data.CreateConnectionPoint(Datum_ControlBench::Rows()).IsTrue();
    }
    bool BuildLayout(UI::IWindow*) override { return true; }
    int GetSelectionStateHook(const Type::SelectionSet&, int, bool*) override { return 1; }
    bool GetSelectionItems(Workflow::SelectionContextState&, const Type::SelectionSet&,
                           std::vector<std::pair<int, std::string>>& items) override
    {
        items = m_rows;
        return true;
    }
    Workflow::DataContext& Data() { return m_data; }

private:
    std::vector<std::pair<int, std::string>> m_rows;
    Workflow::DataContext m_data;
};

class List : public UI::IListBox {
public:
    List() { SetBridge(UI::CreateListBoxImp(this), true); }
};

void BM_ListBoxRefill(benchmark::State& state)
{
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = &DefWindowProcA;
    hostClass.lpszClassName = "ControlBenchHost";
    // The benchmark library may enter this function several times to settle the iteration count. A
    // repeated registration then just fails, and the window below still finds the class from the
    // first one.
    RegisterClassA(&hostClass);
    HWND host = CreateWindowExA(0, "ControlBenchHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                                nullptr, nullptr, nullptr, nullptr);
    UI::Window parent;
    parent.Create(nullptr, UI::IWindow::FromHandle(host), UI::IWindow::Point(0, 0), UI::IWindow::Point(600, 400));
    parent.Show(true);
    // Declared before the list because the flow hands the list pointers to this screen and its
    // data context; locals are destroyed in reverse order, so both outlive the list.
    RowScreen screen;
    List list;
    UI::IControl::ControlFlow flow(&screen, &screen.Data());
    flow.SetSelection(&screen, SelectionSet_ControlBench::Chosen(), Type::SelectionSet(), Datum_ControlBench::Rows());
    list.SetControlFlow(flow);
    UI::IControl::CreateRecord record;
    record.parent = dynamic_cast<UI::IWindow*>(parent.GetBridge());
    record.size = UI::IWindow::Point(580, 380);
    record.singleColumn = true;
    list.CreateControl(&screen, UI::IControl::kListBox, record);
    list.Show(true);
    // Stands ahead of the loop so that messages left from creating and showing the windows are not
    // counted in the first refill.
    Platform::Testing::RunUntilIdle();
    for (auto _ : state) {
        // Calls the handler directly with the datum the flow was bound to, so the time covers the
        // refill without the context's delivery of an announcement.
        list.OnDataChange(Datum_ControlBench::Rows());
        benchmark::DoNotOptimize(SendMessageA(list.GetHandle(), LB_GETCOUNT, 0, 0));
    }
    // Looks at the state after the last refill, outside the timing. With 10,000 rows the expected
    // count is 1,000; a single-selection list box would answer LB_ERR (-1) and fail here too.
    if (SendMessageA(list.GetHandle(), LB_GETSELCOUNT, 0, 0) != kRows / 10)
        state.SkipWithError("the selection was not shown");
    list.Destroy();
    parent.Destroy();
    // The host's stand-in window goes while the contexts it listens through are still there.
    UI::Tessarin_Internal_WindowImpHelperSingleton::CleanupTemporaries();
    DestroyWindow(host);
    Platform::Testing::RunUntilIdle();
}

void BM_PeerGtkListStore(benchmark::State& state)
{
    const std::vector<std::pair<int, std::string>> rows = MakeRows();
    GtkListStore* store = gtk_list_store_new(2, G_TYPE_INT, G_TYPE_STRING);
    for (auto _ : state) {
        gtk_list_store_clear(store);
        GtkTreeIter iter;
        for (const auto& row : rows) {
            gtk_list_store_append(store, &iter);
            // Column and value come in pairs, 0 with the key and 1 with the text; -1 ends the
            // list. The store keeps its own copy of the string.
            gtk_list_store_set(store, &iter, 0, row.first, 1, row.second.c_str(), -1);
        }
        benchmark::DoNotOptimize(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr));
    }
    g_object_unref(store);
}

BENCHMARK(BM_ListBoxRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerGtkListStore)->Unit(benchmark::kMillisecond);

}  // namespace

// The environment is set before any benchmark creates a window; the final 0 leaves a value already
// present in place.
int main(int argc, char** argv)
{
    // The list box lives in memory: no display is opened.
    setenv("LUMIVANE_HEADLESS", "1", 0);
    return LumivaneBench::RunWithRatios(argc, argv,
                                        {{"refill of a bound list box of 10,000 rows", "BM_ListBoxRefill",
                                          "BM_PeerGtkListStore", "GTK 3 GtkListStore", "at most 2x"}});
}
