// A modeless dialog whose layout holds 200 controls (40 each of buttons, static texts, edits, list boxes and check
// boxes in a 20 x 10 grid) created, laid out at 800 x 500 and resized once to 1200 x 750, with every message that
// this leaves waiting handled. The same pass is run with the controls moved and shown one by one instead of in the
// layout's batches of window moves. The peer is GTK 3: a GtkWindow with a GtkGrid of the same 200 widgets, shown,
// allocated, resized and allocated again. Both draw on one X server: the program starts Xvfb when no display is set.

#include "PeerTools.h"
#include "RatioReporter.h"

#include "Pivra/Configuration2D.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "UI/Button.h"
#include "UI/CheckBox.h"
#include "UI/Dialog.h"
#include "UI/Edit.h"
#include "UI/ListBox.h"
#include "UI/Static.h"
#include "Workflow/IWorkflow.h"

#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace Tessarin;
using Point = UI::IWindow::Point;
using Rectangle = UI::IWindow::Rectangle;

constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kKinds = 5;
const Point kFirstSize(800, 500);
const Point kSecondSize(1200, 750);
const Tools::Vector2D<float> kSmall(800, 500);
const Tools::Vector2D<float> kLarge(1600, 1000);

// The place of a grid cell at the small and the large reference size.
Tools::Box2D<float> CellAt(int index, const Tools::Vector2D<float>& size)
{
    const float width = size.x / kColumns;
    const float height = size.y / kRows;
    const int column = index % kColumns;
    const int row = index / kColumns;
    return Tools::Box2D<float>(column * width + 2, row * height + 2, width - 4, height - 4);
}

// The cell's place in a client area of the given size, blended between the reference sizes as the layout does.
Rectangle CellIn(int index, const Point& client)
{
    const Tools::Box2D<float> small = CellAt(index, kSmall);
    const Tools::Box2D<float> large = CellAt(index, kLarge);
    const float tx = (client.x - kSmall.x) / (kLarge.x - kSmall.x);
    const float ty = (client.y - kSmall.y) / (kLarge.y - kSmall.y);
    auto blend = [](float a, float b, float t) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return Rectangle(blend(small.position.x, large.position.x, tx), blend(small.position.y, large.position.y, ty),
                     blend(small.size.x, large.size.x, tx), blend(small.size.y, large.size.y, ty));
}

// The screen: 200 controls, the kinds taking turns. With the layout, each stands in a one-cell region of one
// configuration; without it, the screen places them itself wherever the layout would.
class GridScreen : public Workflow::IWorkflow {
public:
    explicit GridScreen(bool withLayout) : m_withLayout(withLayout) {}

    bool BuildLayout(UI::IWindow* host) override
    {
        Pivra::Configuration2D* configuration = nullptr;
        if (m_withLayout) {
            configuration = FindConfiguration(AddConfiguration(Pivra::Attributes("Grid")));
            configuration->SetReferenceSizes(kSmall, kLarge);
        }
        bool ok = true;
        for (int i = 0; i < kColumns * kRows; ++i) {
            UI::IControl* control = MakeControl(i, host, ok);
            if (configuration == nullptr)
                continue;
            const Tools::Box2D<float> designs[3] = {CellAt(i, kSmall), CellAt(i, kLarge), CellAt(i, kLarge)};
            configuration->FindRegion(configuration->AddRegion(1, 1, designs, Pivra::Attributes()))
                ->SetWidget(0, 0, control);
        }
        Finalize();
        SetActiveConfiguration(0);
        return ok;
    }

    // Without the layout, every area the dialog gives (it gives one on each of its size messages, as it does to
    // the layout) places the controls one by one.
    void OnSetRectangle(const Tools::Box2D<int>& rectangle) override
    {
        IWorkflow::OnSetRectangle(rectangle);
        if (!m_withLayout)
            PlaceOneByOne(rectangle.size);
    }

    // Moves and shows every control at once, one after the other.
    void PlaceOneByOne(const Point& client)
    {
        for (size_t i = 0; i < m_controls.size(); ++i) {
            m_controls[i]->SetPosition(CellIn(static_cast<int>(i), client));
            m_controls[i]->Show(true);
        }
    }
    size_t Count() const { return m_controls.size(); }

private:
    UI::IControl* MakeControl(int index, UI::IWindow* host, bool& ok)
    {
        const std::string text = std::to_string(index);
        switch (index % kKinds) {
        case 0: {
            auto button = std::make_unique<UI::Button>();
            ok = button->Create(this, host, "Button " + text, false) && ok;
            m_controls.push_back(std::move(button));
            break;
        }
        case 1: {
            auto label = std::make_unique<UI::Static>();
            ok = label->Create(this, host, "Label " + text) && ok;
            m_controls.push_back(std::move(label));
            break;
        }
        case 2: {
            auto edit = std::make_unique<UI::Edit>();
            ok = edit->Create(this, host, 0u) && ok;
            m_controls.push_back(std::move(edit));
            break;
        }
        case 3: {
            auto list = std::make_unique<UI::ListBox>();
            ok = list->Create(this, host, true) && ok;
            m_controls.push_back(std::move(list));
            break;
        }
        default: {
            auto box = std::make_unique<UI::CheckBox>();
            ok = box->Create(this, host, "Check " + text, index) && ok;
            m_controls.push_back(std::move(box));
            break;
        }
        }
        return m_controls.back().get();
    }

    bool m_withLayout;
    std::vector<std::unique_ptr<UI::IControl>> m_controls;
};

void RunDialogPass(benchmark::State& state, bool withLayout)
{
    for (auto _ : state) {
        auto screen = std::make_unique<GridScreen>(withLayout);
        auto dialog = std::make_unique<UI::Dialog>();
        if (!dialog->ShowModeless(screen.get(), "DialogBench", nullptr, kFirstSize, Point(20, 20))) {
            state.SkipWithError("the dialog was not made");
            break;
        }
        dialog->SetClientRectangle(Rectangle(dialog->GetClientRectangle().position, kSecondSize));
        Platform::Testing::RunUntilIdle();
        benchmark::DoNotOptimize(screen->Count());
        state.PauseTiming();
        dialog->Destroy();
        dialog.reset();
        screen.reset();
        Platform::Testing::RunUntilIdle();
        state.ResumeTiming();
    }
}

void BM_DialogLayout(benchmark::State& state)
{
    RunDialogPass(state, true);
}

void BM_DialogOneByOne(benchmark::State& state)
{
    RunDialogPass(state, false);
}

void RunGtkEvents()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

void BM_PeerGtkGrid(benchmark::State& state)
{
    for (auto _ : state) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window), "DialogBench GTK");
        gtk_window_set_default_size(GTK_WINDOW(window), kFirstSize.x, kFirstSize.y);
        GtkWidget* grid = gtk_grid_new();
        gtk_grid_set_row_homogeneous(GTK_GRID(grid), TRUE);
        gtk_grid_set_column_homogeneous(GTK_GRID(grid), TRUE);
        gtk_container_add(GTK_CONTAINER(window), grid);
        GtkWidget* last = nullptr;
        for (int i = 0; i < kColumns * kRows; ++i) {
            const std::string text = std::to_string(i);
            switch (i % kKinds) {
            case 0:
                last = gtk_button_new_with_label(("Button " + text).c_str());
                break;
            case 1:
                last = gtk_label_new(("Label " + text).c_str());
                break;
            case 2:
                last = gtk_entry_new();
                gtk_entry_set_width_chars(GTK_ENTRY(last), 1);
                break;
            case 3:
                last = gtk_list_box_new();
                break;
            default:
                last = gtk_check_button_new_with_label(("Check " + text).c_str());
                break;
            }
            gtk_grid_attach(GTK_GRID(grid), last, i % kColumns, i / kColumns, 1, 1);
        }
        gtk_widget_show_all(window);
        RunGtkEvents();
        gtk_window_resize(GTK_WINDOW(window), kSecondSize.x, kSecondSize.y);
        RunGtkEvents();
        benchmark::DoNotOptimize(gtk_widget_get_allocated_width(last));
        state.PauseTiming();
        gtk_widget_destroy(window);
        RunGtkEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DialogLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerGtkGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr)
        LumivaneBench::RestartOnOwnXvfb(argv);
    if (std::getenv("LUMIVANE_HEADLESS") != nullptr || !gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "DialogBench: both sides need an X server (DISPLAY set, LUMIVANE_HEADLESS unset)\n");
        return 1;
    }
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"dialog of 200 controls created, laid out and resized once", "BM_DialogLayout", "BM_PeerGtkGrid",
          "GTK 3 GtkWindow with a GtkGrid", "at most 1.5x"},
         {"the same pass with the layout's batches of moves against the controls moved one by one", "BM_DialogLayout",
          "BM_DialogOneByOne", "the unbatched pass", "at most 0.7x"}});
}
