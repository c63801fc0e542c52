// Relayout of a whole screen: 22 configurations, each of 60 one-cell regions (20 widgets shared by all
// configurations, four cells holding a nested 3x3 region of widgets instead of a widget), with counting widgets
// and with headless child windows: 100 SetRectangle passes at changing sizes, and one SetActiveConfiguration
// through each configuration. Peer: a plain pass over the same cells, their three design rectangles in flat
// arrays, the same blend and rounding, one rectangle or visibility write per widget. A single relayout with child
// windows is also set against one 60 Hz frame.

#include "Pivra/Region2D.h"
#include "Pivra/Table2D.h"
#include "Platform/User.h"
#include "UI/PivraLayout.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

using Tessarin::Pivra::Attributes;
using Tessarin::Pivra::Configuration2D;
using Tessarin::Pivra::IWidget2D;
using Tessarin::Pivra::Region2D;
using Tessarin::Pivra::Table2D;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;

namespace {

constexpr int kConfigurations = 22;
constexpr int kRegions = 60;
constexpr int kShared = 20;
constexpr int kNested = 4;
constexpr int kPasses = 100;
// The two sizes that the design rectangles refer to: design 0 belongs to kSmall, designs 1 and 2
// to kLarge.
const Vector2D<float> kSmall(500, 300);
const Vector2D<float> kLarge(1000, 700);

// Pass 0 gives 500 x 300 and pass 99 gives 995 x 696, so all sizes stay between the two reference
// sizes. Neighbouring passes differ, and so do the last and the first when a run starts over.
Box2D<int> SizeOfPass(int pass)
{
    return Box2D<int>(0, 0, 500 + pass * 5, 300 + pass * 4);
}

// Keeps the last rectangle and counts the writes, at next to no cost, so a benchmark with it
// measures the layout work itself. It is the base of every widget here, which the cast in Flatten
// relies on.
class CountingWidget : public IWidget2D {
public:
    CountingWidget() : IWidget2D(96) {}
    bool OnShow(bool show) override
    {
        ++writes;
        return show;
    }
    int32_t OnMoveFocus(int32_t) override { return kNotInside; }
    bool OnHasFocus() override { return false; }
    void OnFontScale(float) override {}
    void OnSetRectangle(const Box2D<int>& rectangle) override
    {
        placed = rectangle;
        ++writes;
    }
    Box2D<int> placed;
    int writes = 0;
};

// A child window of one top-level window, moved and shown as the layout says.
class WindowWidget : public CountingWidget {
public:
    // The window class is registered by TopLevelWindow(), so the parent has to come from there.
    // Without WS_VISIBLE the child starts hidden until OnShow(true).
    explicit WindowWidget(HWND parent)
        : m_window(CreateWindowExA(0, "LayoutBench", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr))
    {
    }
    ~WindowWidget() override { DestroyWindow(m_window); }
    bool OnShow(bool show) override
    {
        // SW_SHOWNA shows the window without activating it, so a switch does not move the
        // activation from widget to widget.
        ShowWindow(m_window, show ? SW_SHOWNA : SW_HIDE);
        return CountingWidget::OnShow(show);
    }
    void OnSetRectangle(const Box2D<int>& rectangle) override
    {
        // FALSE asks for no repaint, which leaves the move itself as the timed work.
        MoveWindow(m_window, rectangle.GetX(), rectangle.GetY(), rectangle.GetWidth(), rectangle.GetHeight(), FALSE);
        CountingWidget::OnSetRectangle(rectangle);
    }

private:
    HWND m_window;
};

// The overrides answer focus and font-scale calls with fixed replies, leaving just the layout work
// of the base class.
class ScreenLayout : public Tessarin::UI::PivraLayout {
public:
    int32_t OnMoveFocus(int32_t) override { return kNotInside; }
    bool OnHasFocus() override { return false; }
    void OnFontScale(float) override {}
};

// The first call registers the class and creates the window; later calls return the same handle.
// All WindowWidget children hang under this one parent and use the same window class.
HWND TopLevelWindow()
{
    static HWND window = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "LayoutBench";
        RegisterClassA(&windowClass);
        return CreateWindowExA(0, "LayoutBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 1200, 800, nullptr, nullptr,
                               nullptr, nullptr);
    }();
    return window;
}

// One widget of the plain pass: its cell's three design rectangles, the design areas of its region, the widget.
struct FlatCell {
    // Design i is read together with area i, the reference size it was drawn for. The widget
    // pointer does not own; Screen::widgets does.
    Box2D<float> designs[3];
    Box2D<float> areas[3];
    CountingWidget* widget;
};

template <typename Widget>
struct Screen {
    // The order matters. Shared widgets come first, because AddConfiguration finds them at indices
    // 0 to 19. Finalize follows once all configurations are added, and the finished layout is then
    // flattened in index order, so flatCells[c] matches configuration c. The first configuration
    // and size are set last.
    Screen()
    {
        for (int i = 0; i < kShared; ++i)
            widgets.push_back(Make());
        for (int c = 0; c < kConfigurations; ++c)
            AddConfiguration();
        layout.Finalize();
        for (int c = 0; c < kConfigurations; ++c)
            Flatten(*layout.GetConfigurationAt(c));
        layout.SetActiveConfiguration(0);
        layout.SetRectangle(SizeOfPass(0));
    }

    // The widget type is picked at compile time but returned as the common base. Deleting a
    // WindowWidget through that pointer destroys its window too, since the destructor is virtual.
    std::unique_ptr<CountingWidget> Make()
    {
        if constexpr (std::is_same_v<Widget, WindowWidget>)
            return std::make_unique<WindowWidget>(TopLevelWindow());
        else
            return std::make_unique<CountingWidget>();
    }

    // Each configuration places 92 widgets: the 20 shared ones, 36 of its own in single cells and
    // 4 x 9 = 36 in nested grids. Over 22 configurations that makes 20 + 22 x 72 = 1,604 widgets.
    void AddConfiguration()
    {
        Configuration2D& configuration = *layout.FindConfiguration(layout.AddConfiguration(Attributes()));
        configuration.SetReferenceSizes(kSmall, kLarge);
        for (int r = 0; r < kRegions; ++r) {
            // The 60 regions form 10 columns and 6 rows. Region 37 is column 7, row 3: its small
            // design starts at (7 x 48 + 4, 3 x 48 + 4) = (340, 148), its large ones at (7 x 98 +
            // 5, 3 x 110 + 5) = (691, 335).
            const float column = static_cast<float>(r % 10);
            const float row = static_cast<float>(r / 10);
            const Box2D<float> boxes[3] = {Box2D<float>(column * 48 + 4, row * 48 + 4, 40, 40),
                                           Box2D<float>(column * 98 + 5, row * 110 + 5, 90, 100),
                                           Box2D<float>(column * 98 + 5, row * 110 + 5, 92, 104)};
            Region2D& region = *configuration.FindRegion(configuration.AddRegion(1, 1, boxes, Attributes()));
            // Regions 56 to 59, the last four of the bottom row, get a 3x3 grid instead of a
            // widget. The grid lies one unit inside its region on each side, hence 38 for 40 and
            // 88 x 98 for 90 x 100. The outer region is given no widget.
            if (r >= kRegions - kNested) {
                const Box2D<float> inner[3] = {Box2D<float>(boxes[0].GetX() + 1, boxes[0].GetY() + 1, 38, 38),
                                               Box2D<float>(boxes[1].GetX() + 1, boxes[1].GetY() + 1, 88, 98),
                                               Box2D<float>(boxes[2].GetX() + 1, boxes[2].GetY() + 1, 90, 102)};
                Region2D& grid = *configuration.FindRegion(configuration.AddRegion(3, 3, inner, Attributes()));
                for (int cell = 0; cell < 9; ++cell)
                    grid.SetWidget(cell % 3, cell / 3, Own());
                continue;
            }
            // Regions 0 to 19 hold the same widget objects in each configuration, and the others
            // get new ones. A switch must therefore keep the shared widgets visible while it hides
            // the rest.
            region.SetWidget(0, 0, r < kShared ? widgets[static_cast<size_t>(r)].get() : Own());
        }
    }

    // The raw pointer stays valid while widgets grows: a reallocation moves the unique_ptr
    // elements, not the widgets they own.
    CountingWidget* Own()
    {
        widgets.push_back(Make());
        return widgets.back().get();
    }

    // Copies what the peers need out of the finished layout, so that their timed loops touch no
    // regions or configurations.
    void Flatten(const Configuration2D& configuration)
    {
        std::vector<FlatCell> cells;
        std::vector<const Region2D*> containers;
        for (int i = 0; i < configuration.GetNumberOfRegions(); ++i) {
            const Region2D& region = *configuration.GetRegionAt(i);
            for (int cell = 0; cell < region.GetNumberOfColumns() * region.GetNumberOfRows(); ++cell) {
                // Cells are numbered row by row: in a 3x3 region cell 5 is column 2, row 1.
                const int column = cell % region.GetNumberOfColumns();
                const int row = cell / region.GetNumberOfColumns();
                auto* widget = static_cast<CountingWidget*>(region.GetWidget(column, row));
                // Cells without a widget, such as the outer ones around nested grids, have nothing
                // to place and stay out of the flat list.
                if (widget == nullptr)
                    continue;
                FlatCell flat{};
                region.GetCellDesignRectangles(column, row, flat.designs);
                for (int d = 0; d < 3; ++d)
                    flat.areas[d] = Box2D<float>(0, 0, d == 0 ? kSmall.x : kLarge.x, d == 0 ? kSmall.y : kLarge.y);
                flat.widget = widget;
                cells.push_back(flat);
            }
        }
        flatCells.push_back(std::move(cells));
    }

    ScreenLayout layout;
    std::vector<std::unique_ptr<CountingWidget>> widgets;
    std::vector<std::vector<FlatCell>> flatCells;
};

// Calls the layout's own blending function, so the peer does the same arithmetic and differs only
// in the way it walks the cells. r0 and r1 are the reference lengths and x is the current one.
float Blend(float a0, float a1, float a2, float r0, float r1, float x)
{
    return Table2D::BlendDesignValue(a0, a1, a2, r0, r1, x, 0);
}

// The plain pass: every widget's cell blended straight from its designs and written once.
void PlainRelayout(std::vector<FlatCell>& cells, const Box2D<int>& size)
{
    // X and width are blended by the current width alone, Y and height by the current height
    // alone. At pass 50 the size is 750 x 500, halfway between the reference sizes on both axes.
    const float width = static_cast<float>(size.GetWidth());
    const float height = static_cast<float>(size.GetHeight());
    for (FlatCell& cell : cells) {
        const Box2D<float>* d = cell.designs;
        const Box2D<float> blended(
            Blend(d[0].GetX(), d[1].GetX(), d[2].GetX(), cell.areas[0].GetWidth(), cell.areas[1].GetWidth(), width),
            Blend(d[0].GetY(), d[1].GetY(), d[2].GetY(), cell.areas[0].GetHeight(), cell.areas[1].GetHeight(), height),
            Blend(d[0].GetWidth(), d[1].GetWidth(), d[2].GetWidth(), cell.areas[0].GetWidth(), cell.areas[1].GetWidth(),
                  width),
            Blend(d[0].GetHeight(), d[1].GetHeight(), d[2].GetHeight(), cell.areas[0].GetHeight(),
                  cell.areas[1].GetHeight(), height));
        // Rounding goes through the layout's ToPixels and the write through the same virtual call,
        // so neither side gains from a cheaper last step.
        cell.widget->OnSetRectangle(Region2D::ToPixels(blended));
    }
}

// One screen per widget type, built by the first benchmark that asks for it, before its timed
// loop. Its state carries over to the benchmarks that follow.
template <typename Widget>
Screen<Widget>& SharedScreen()
{
    static Screen<Widget> screen;
    return screen;
}

template <typename Widget>
void BM_Relayout(benchmark::State& state)
{
    Screen<Widget>& screen = SharedScreen<Widget>();
    // Another benchmark may have left a different configuration active. Configuration 0 is the one
    // the peer reads from flatCells[0], so both sides lay out the same 92 widgets.
    screen.layout.SetActiveConfiguration(0);
    for (auto _ : state) {
        for (int pass = 0; pass < kPasses; ++pass)
            screen.layout.SetRectangle(SizeOfPass(pass));
    }
}

template <typename Widget>
void BM_OneRelayout(benchmark::State& state)
{
    Screen<Widget>& screen = SharedScreen<Widget>();
    screen.layout.SetActiveConfiguration(0);
    int pass = 0;
    // The size changes with every iteration and wraps after 100, so no relayout meets the size it
    // already has from the iteration before.
    for (auto _ : state)
        screen.layout.SetRectangle(SizeOfPass(pass++ % kPasses));
}

template <typename Widget>
void BM_PeerPlainRelayout(benchmark::State& state)
{
    Screen<Widget>& screen = SharedScreen<Widget>();
    for (auto _ : state) {
        // One iteration writes 100 x 92 = 9,200 rectangles.
        for (int pass = 0; pass < kPasses; ++pass)
            PlainRelayout(screen.flatCells[0], SizeOfPass(pass));
    }
}

template <typename Widget>
void BM_Switch(benchmark::State& state)
{
    Screen<Widget>& screen = SharedScreen<Widget>();
    for (auto _ : state) {
        // The last step leaves configuration 21 active, so the next iteration's step to 0 is a
        // real switch as well.
        for (int c = 0; c < kConfigurations; ++c)
            screen.layout.SetActiveConfiguration(c);
    }
}

// The plain switch: every widget of the other configurations hidden unless the new one holds it, then the new
// one laid out and shown.
template <typename Widget>
void BM_PeerPlainSwitch(benchmark::State& state)
{
    Screen<Widget>& screen = SharedScreen<Widget>();
    const Box2D<int> size = SizeOfPass(0);
    for (auto _ : state) {
        for (int c = 0; c < kConfigurations; ++c) {
            // Holds the 92 widgets of the new configuration. The 20 shared ones turn up in the
            // other configurations too, and this lookup keeps them from being hidden. One switch
            // thus makes 21 x 72 = 1,512 hide calls, 92 rectangle writes and 92 show calls.
            std::set<CountingWidget*> active;
            for (const FlatCell& cell : screen.flatCells[static_cast<size_t>(c)])
                active.insert(cell.widget);
            for (int other = 0; other < kConfigurations; ++other) {
                if (other == c)
                    continue;
                for (const FlatCell& cell : screen.flatCells[static_cast<size_t>(other)]) {
                    if (active.count(cell.widget) == 0)
                        cell.widget->OnShow(false);
                }
            }
            // Widgets are placed before they are shown, so none appears at its old rectangle.
            PlainRelayout(screen.flatCells[static_cast<size_t>(c)], size);
            for (CountingWidget* widget : active)
                widget->OnShow(true);
        }
    }
}

// Does no work: it reports a fixed 16.67 ms, which lets the ratio table compare one relayout with
// the length of a frame.
void BM_Frame60Hz(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(1.0 / 60.0);
}

// The type argument is part of the registered name, and main finds its rows by these exact names.
BENCHMARK(BM_Relayout<CountingWidget>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerPlainRelayout<CountingWidget>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Switch<CountingWidget>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerPlainSwitch<CountingWidget>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relayout<WindowWidget>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerPlainRelayout<WindowWidget>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Switch<WindowWidget>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerPlainSwitch<WindowWidget>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneRelayout<WindowWidget>)->Unit(benchmark::kMillisecond);
// UseManualTime and Iterations(1) add "/iterations:1/manual_time" to the name that main looks up.
BENCHMARK(BM_Frame60Hz)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The child windows stay in memory: no display is opened.
    setenv("LUMIVANE_HEADLESS", "1", 0);
    // The windows are created inside this call, on the first use of the shared screen, so the
    // variable has to be set before it. The 0 given to setenv keeps a value that the user has
    // already set.
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"100 relayouts, counting widgets", "BM_Relayout<CountingWidget>", "BM_PeerPlainRelayout<CountingWidget>",
          "plain pass", "at most 3x"},
         {"one switch through each configuration, counting widgets", "BM_Switch<CountingWidget>",
          "BM_PeerPlainSwitch<CountingWidget>", "plain pass", "at most 3x"},
         {"100 relayouts, child windows", "BM_Relayout<WindowWidget>", "BM_PeerPlainRelayout<WindowWidget>",
          "plain pass", "at most 3x"},
         {"one switch through each configuration, child windows", "BM_Switch<WindowWidget>",
          "BM_PeerPlainSwitch<WindowWidget>", "plain pass", "at most 3x"},
         {"one whole-screen relayout, child windows", "BM_OneRelayout<WindowWidget>", "BM_Frame60Hz/iterations:1/manual_time",
          "one 60 Hz frame", "well under 1"}});
}
