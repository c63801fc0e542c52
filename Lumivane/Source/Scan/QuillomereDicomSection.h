#pragma once

#include "Scan/Scan.h"

// A section of a scan that knows its scan, so that its renderer can draw it as the fused overlay of a fusion view.
class Scan::QuillomereDicomSection : public Tessarin::Medical::DicomSection {
public:
    // The section's renderer: while its scan is the fused one (palette type 3), slices are drawn with an opacity
    // that follows the windowed value, so that the atlas beneath shows where the value is 0.
    class QuillomereSectionInsight : public SectionInsight {
    public:
        explicit QuillomereSectionInsight(Scan* scan);
        ~QuillomereSectionInsight() override;
        Tessarin::Type::Result GetShaderProgram(int type, std::string& text) override;

    private:
        Scan* m_scan;
    };

    // fromDatabase as the scan's IsFromDatabase; the scan outlives the section.
    QuillomereDicomSection(Scan* scan, bool fromDatabase);
    ~QuillomereDicomSection() override;
    std::unique_ptr<SectionInsight> CreateInsight() override;

private:
    Scan* m_scan;
};

// The fused slice program: the section's slice program with alpha = windowed value x opacity multiplier.
extern const char* const kFusedSliceProgram;
