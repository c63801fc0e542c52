// The layout of texture fonts: runs, lines and their breaking. It reads the atlas metrics only.

#include "Corlune/Text/GlyphAtlas.h"
#include "Corlune/Text/TextureFont.h"
#include "Tools/MemoryFile.h"
#include "Tools/Tolerance.h"

#include <algorithm>

namespace Tessarin::Corlune {

std::string TextureFont::TextLine::GetText() const
{
    std::string text;
    for (const TextRun& run : runs)
        text += run.text;
    return text;
}

// Casting to signed char makes bytes from 0x80 up negative whether or not the platform's char is
// signed, so the range check turns them away: 0xE9 becomes -23, and -22 as unsigned is far above
// 255.
bool TextureFont::IsSpace(char c)
{
    const int value = static_cast<signed char>(c);
    if (unsigned(value + 1) >= 256u)
        return false;
    return value == ' ' || value == '\t' || value == '\n' || value == '\v' || value == '\f' || value == '\r';
}

// Runs alternate between spaces and other characters and together hold every character of the
// line, so "ab  c" gives "ab", two spaces and "c". An empty line gives no runs.
std::vector<TextureFont::TextRun> TextureFont::SplitIntoRuns(const std::string& line, float scale,
                                                             const GlyphAtlas& atlas, float pointSize)
{
    std::vector<TextRun> runs;
    size_t start = 0;
    while (start < line.size()) {
        const bool space = IsSpace(line[start]);
        size_t end = start + 1;
        while (end < line.size() && IsSpace(line[end]) == space)
            ++end;
        TextRun run;
        run.isSpace = space;
        run.text = line.substr(start, end - start);
        run.extent = Tools::Point3D<double>(atlas.GetExtent(run.text, pointSize, scale));
        runs.push_back(std::move(run));
        start = end;
    }
    return runs;
}

// Runs are placed greedily and never split: one that does not fit opens a new line, even when it
// is wider than maximumWidth by itself. A source line with no characters has no runs and so adds
// no line.
void TextureFont::BreakIntoLines(const std::string& text, std::vector<TextLine>& lines, float scale,
                                 const GlyphAtlas& atlas, float pointSize, double maximumWidth)
{
    lines.clear();
    if (text.empty())
        return;
    if (Math::IsZero(maximumWidth, Math::ToleranceScale<double>()))
        maximumWidth = kNoWrap;
    Tools::MemoryFile file;
    file.OpenForReadWrite("BreakIntoLines");
    file.WriteBytes(text.data(), text.size());
    file.Rewind();
    while (!file.IsEOF()) {
        std::string source;
        if (!file.ReadLine(source) && source.empty())
            break;
        TextLine current;
        double width = 0;
        for (TextRun& run : SplitIntoRuns(source, scale, atlas, pointSize)) {
            // The comparison is strict, so a run that would just fill the line moves on: with a
            // maximum of 100, runs of 40 and 10 stay together and a following 50 wraps.
            if (maximumWidth > width + run.extent.x) {
                width += run.extent.x;
                current.height = std::max(current.height, run.extent.y);
                current.runs.push_back(std::move(run));
                continue;
            }
            if (!current.runs.empty())
                lines.push_back(std::move(current));
            current = TextLine();
            width = run.extent.x;
            current.height = run.extent.y;
            current.runs.push_back(std::move(run));
        }
        if (!current.runs.empty())
            lines.push_back(std::move(current));
    }
}

}  // namespace Tessarin::Corlune
