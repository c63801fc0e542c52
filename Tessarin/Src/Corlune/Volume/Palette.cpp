/*
 * Keeps a palette as an ordered list of colour stops and moves it between memory, a text file and
 * a table of built-in presets. Files and presets hold channels as 0 to 255, while stops hold them
 * as floats, so values are divided by 255 on the way in and multiplied by it on the way out. The
 * path-based calls open the file and leave the format to the stream-based ones, which must agree
 * on it: a count line, then one line of red, green and blue for each stop.
 */
#include "Corlune/Volume/Palette.h"

#include "Tools/File.h"
#include "Tools/FileBuffering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Tessarin::Corlune {

namespace {

// The table is sized by kPresetCount, so a surplus entry fails to compile, but a missing one would
// leave a zeroed preset with a null name.
struct PalettePreset {
    const char* name;
    // Tells real stops from filler: unused places in the array are zero, which looks just like
    // black. "Black and White" has count 2 and 14 such places.
    int count;
    std::array<std::array<uint8_t, 3>, 16> stops;
};

// clang-format off
constexpr std::array<PalettePreset, Palette::kPresetCount> kPalettePresets = {{
    {"Black and White", 2, {{{0, 0, 0}, {255, 255, 255}}}},
    {"Fire 1", 16, {{{117, 157, 211}, {34, 51, 74}, {59, 80, 109}, {136, 175, 230}, {71, 94, 131}, {0, 0, 0},
                     {150, 159, 170}, {87, 67, 41}, {106, 99, 84}, {157, 141, 110}, {245, 247, 239}, {235, 221, 164},
                     {157, 107, 42}, {241, 208, 88}, {216, 143, 36}, {255, 255, 255}}}},
    {"Fire 2", 16, {{{17, 10, 13}, {0, 0, 0}, {99, 21, 7}, {160, 38, 5}, {206, 62, 5}, {250, 221, 30}, {241, 170, 16},
                     {224, 106, 10}, {250, 237, 91}, {114, 78, 25}, {171, 94, 29}, {251, 248, 155}, {229, 173, 82},
                     {251, 252, 222}, {217, 184, 141}, {255, 255, 255}}}},
    {"Coffee", 16, {{{176, 157, 131}, {209, 202, 184}, {141, 113, 83}, {231, 235, 229}, {151, 133, 110},
                     {173, 177, 167}, {101, 76, 48}, {110, 148, 144}, {22, 33, 25}, {107, 94, 77}, {178, 213, 206},
                     {30, 80, 73}, {105, 117, 104}, {255, 255, 255}, {46, 116, 104}, {0, 0, 0}}}},
    {"Stone", 16, {{{82, 84, 70}, {112, 114, 102}, {148, 149, 136}, {62, 62, 51}, {42, 47, 34}, {181, 181, 170},
                    {22, 23, 14}, {198, 201, 188}, {104, 100, 80}, {216, 214, 199}, {57, 53, 33}, {233, 234, 223},
                    {175, 170, 153}, {136, 127, 101}, {0, 0, 0}, {255, 255, 255}}}},
    {"Soccer", 16, {{{105, 142, 76}, {19, 20, 15}, {115, 141, 99}, {221, 231, 229}, {153, 111, 97}, {0, 0, 0},
                     {175, 182, 183}, {86, 89, 105}, {93, 64, 49}, {220, 51, 55}, {162, 144, 127}, {138, 89, 65},
                     {175, 34, 33}, {209, 157, 123}, {239, 90, 87}, {255, 255, 255}}}},
    {"Nebula", 16, {{{6, 12, 60}, {4, 17, 173}, {4, 12, 111}, {9, 47, 202}, {5, 37, 187}, {6, 72, 211}, {0, 0, 0},
                     {10, 94, 229}, {14, 144, 247}, {38, 94, 239}, {21, 194, 245}, {41, 159, 249}, {82, 228, 252},
                     {55, 209, 251}, {120, 247, 252}, {255, 255, 255}}}},
    {"Rhino", 16, {{{28, 42, 12}, {255, 255, 255}, {248, 249, 246}, {69, 88, 37}, {141, 136, 63}, {157, 170, 153},
                    {101, 101, 29}, {67, 71, 34}, {107, 108, 91}, {180, 194, 172}, {204, 210, 183}, {0, 0, 0},
                    {175, 180, 119}, {119, 133, 104}, {148, 149, 110}, {104, 107, 58}}}},
    {"Netherlands", 16, {{{224, 206, 28}, {186, 168, 31}, {218, 205, 68}, {154, 142, 21}, {101, 99, 22},
                          {156, 152, 64}, {62, 61, 13}, {21, 25, 19}, {231, 219, 110}, {199, 195, 108}, {74, 79, 90},
                          {195, 164, 103}, {0, 0, 0}, {110, 111, 102}, {160, 143, 109}, {255, 255, 255}}}},
    {"Sunflower", 16, {{{103, 105, 104}, {156, 156, 155}, {28, 28, 19}, {76, 67, 53}, {0, 0, 0}, {239, 219, 25},
                        {205, 204, 199}, {156, 106, 19}, {103, 100, 46}, {234, 216, 87}, {197, 130, 13},
                        {206, 203, 176}, {142, 134, 101}, {179, 164, 38}, {170, 165, 96}, {255, 255, 255}}}},
    {"Flower", 16, {{{41, 78, 17}, {238, 100, 6}, {251, 149, 14}, {101, 133, 84}, {88, 121, 57}, {89, 91, 49},
                     {184, 53, 5}, {0, 0, 0}, {155, 151, 80}, {249, 172, 83}, {171, 100, 27}, {179, 121, 81},
                     {163, 176, 136}, {241, 190, 138}, {237, 227, 180}, {255, 255, 255}}}},
    {"Rocket", 16, {{{16, 58, 100}, {22, 69, 105}, {188, 181, 166}, {231, 235, 234}, {208, 211, 207},
                     {147, 148, 146}, {184, 200, 207}, {18, 50, 73}, {168, 183, 193}, {167, 168, 160}, {87, 101, 111},
                     {119, 145, 162}, {69, 101, 128}, {106, 122, 133}, {255, 255, 255}, {0, 0, 0}}}},
    {"X ray", 16, {{{35, 38, 39}, {24, 26, 25}, {150, 128, 92}, {176, 161, 121}, {162, 143, 111}, {199, 185, 152},
                    {191, 176, 136}, {73, 61, 52}, {209, 200, 165}, {119, 96, 72}, {125, 106, 87}, {226, 222, 194},
                    {95, 80, 67}, {222, 212, 175}, {0, 0, 0}, {255, 255, 255}}}},
    {"Money", 16, {{{157, 163, 151}, {108, 114, 106}, {184, 184, 170}, {201, 203, 184}, {234, 235, 227},
                    {88, 94, 77}, {143, 139, 113}, {73, 71, 70}, {55, 59, 59}, {33, 35, 29}, {255, 255, 255},
                    {190, 150, 98}, {150, 100, 43}, {94, 66, 27}, {191, 124, 49}, {0, 0, 0}}}},
    {"Gold", 16, {{{0, 0, 0}, {38, 13, 4}, {83, 51, 5}, {126, 85, 8}, {149, 112, 69}, {166, 116, 10}, {192, 142, 18},
                   {193, 156, 79}, {220, 158, 21}, {233, 177, 43}, {225, 177, 77}, {242, 198, 97}, {246, 210, 140},
                   {250, 228, 164}, {252, 248, 223}, {255, 255, 255}}}},
}};
// clang-format on

// A file value over 255, clamped to 0..1; a NaN reads as 0.
float PaletteChannel(const std::string& word)
{
    const float value = static_cast<float>(Tools::LeadingNumber(word)) / 255.0f;
    // Written as a negated test because comparisons with NaN are false; value <= 0 would let a NaN
    // through, and std::min would then return it.
    if (!(value > 0.0f))
        return 0.0f;
    return std::min(value, 1.0f);
}

// The limits are applied before the cast, since converting a NaN or an out-of-range float to int
// is undefined. The fraction is cut off, not rounded: 0.5 scales to 127.5 and gives 127.
int PaletteByte(float value)
{
    const float scaled = 255.0f * value;
    if (!(scaled > 0.0f))
        return 0;
    return static_cast<int>(std::min(scaled, 255.0f));
}

// A plain mean, not weighted for the eye: pure red and pure blue both give one third and so tie
// when sorted.
float Brightness(const Tools::Point3D<float>& stop)
{
    return (stop.x + stop.y + stop.z) / 3.0f;
}

}  // namespace

bool Palette::Read(const Tools::FilePath& path)
{
    // Cleared before opening, so a file that can't be opened leaves an empty palette, not the
    // previous colours.
    m_stops.clear();
    Tools::File file;
    if (!file.Open(path, Tools::IFile::kRead))
        return false;
    return ReadFrom(file);
}

// Fails only on a missing count line or a count out of range, and leaves the palette empty then. A
// count of 0 succeeds with no stops. A file that ends early also succeeds, still with count stops.
bool Palette::ReadFrom(Tools::IFile& file)
{
    m_stops.clear();
    std::string line;
    if (!file.ReadLine(line))
        return false;
    const int32_t count = Tools::LeadingInteger(line);
    // Checked before the reserve below: a negative count would turn into a huge size_t, and a
    // damaged file could ask for far too much memory.
    if (count < 0 || count > kMaximumFileStops)
        return false;
    m_stops.reserve(static_cast<size_t>(count));
    // Once a read fails, this stays false and short-circuits the later reads, while the loop goes
    // on to fill up the promised number of stops.
    bool more = true;
    std::string red;
    std::string green;
    std::string blue;
    for (int32_t i = 0; i < count; ++i) {
        // Cleared each round so that a skipped read can't repeat the previous stop's colour.
        red.clear();
        green.clear();
        blue.clear();
        more = more && file.ReadWord(red);
        more = more && file.ReadWord(green);
        // Blue is read as the rest of the line, which takes in any text after the number and
        // leaves the next stop to start on a fresh line.
        more = more && file.ReadLine(blue);
        m_stops.emplace_back(PaletteChannel(red), PaletteChannel(green), PaletteChannel(blue));
    }
    return true;
}

bool Palette::Write(const Tools::FilePath& path) const
{
    return Tools::WritePath(path, -1, [this](Tools::IFile& file) { return WriteTo(file); });
}

// Stops at the first line that fails, so part of the palette may already be written by then. The
// palette's name is not stored, and reading does not set it.
bool Palette::WriteTo(Tools::IFile& file) const
{
    if (!file.WriteLine(std::to_string(m_stops.size()), "Number of palette entries", nullptr, true))
        return false;
    // Ample room: PaletteByte returns at most 255, so the longest text is "255 255 255", 11
    // characters and the terminator.
    char text[48];
    for (const Tools::Point3D<float>& stop : m_stops) {
        std::snprintf(text, sizeof(text), "%d %d %d", PaletteByte(stop.x), PaletteByte(stop.y), PaletteByte(stop.z));
        if (!file.WriteLine(text, "Entry", nullptr, true))
            return false;
    }
    return true;
}

void Palette::SortByBrightness(bool ascending)
{
    // Both directions use a strict comparison, as std::sort requires; negating the ascending test
    // would break that for equal stops. The sort is not stable, so stops of equal brightness may
    // end up in any order.
    std::sort(m_stops.begin(), m_stops.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? Brightness(a) < Brightness(b) : Brightness(a) > Brightness(b);
    });
}

void Palette::Reverse()
{
    std::reverse(m_stops.begin(), m_stops.end());
}

// Replaces the name and stops of the given palette. An unknown index still yields a usable
// palette: -1 loads preset 0, "Black and White", and returns false. Stops keep the table's order,
// which need not run from dark to light; "Fire 1" has black in sixth place.
bool Palette::MakePreset(int index, Palette& palette)
{
    palette.m_stops.clear();
    const bool known = index >= 0 && index < kPresetCount;
    const PalettePreset& preset = kPalettePresets[static_cast<size_t>(known ? index : 0)];
    palette.SetName(preset.name);
    for (int i = 0; i < preset.count; ++i) {
        const auto& stop = preset.stops[static_cast<size_t>(i)];
        palette.AddStop(stop[0] / 255.0f, stop[1] / 255.0f, stop[2] / 255.0f);
    }
    return known;
}

}  // namespace Tessarin::Corlune
