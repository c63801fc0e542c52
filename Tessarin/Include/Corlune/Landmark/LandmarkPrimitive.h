#pragma once

#include "Corlune/DerivedValue.h"
#include "Tools/Ray3D.h"
#include "Type/BaseID.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Tessarin::Tools {
class IFile;
}
namespace Tessarin::Workflow {
class SelectionContextState;
}

namespace Tessarin::Corlune {

class LandmarkManager;
class LandmarkMap;
class LandmarkRenderParams;

// A figure built on landmarks by identifier (a point, a line, an angle, ...), with its own identifier, groups, an
// annotation and one listener, the landmark manager, which it tells of every mark it gains or loses.
class LandmarkPrimitive {
public:
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnMarkAdded(int, int) {}
        virtual void OnMarkRemoved(int, int) {}
        virtual void OnPrimitiveChanged(int) {}
    };

    // Display states.
    static constexpr int kNormal = 0;
    static constexpr int kSelected = 1;
    static constexpr int kInFocus = 2;
    static constexpr int kHovered = 3;
    // Group arguments that mean no group and every group.
    static constexpr int kNoGroup = -1;
    static constexpr int kAllGroups = -2;
    static constexpr int32_t kVersion = 257;

    LandmarkPrimitive() = default;
    LandmarkPrimitive(const LandmarkPrimitive& other);
    LandmarkPrimitive& operator=(const LandmarkPrimitive& other);
    virtual ~LandmarkPrimitive() = default;

    virtual std::unique_ptr<LandmarkPrimitive> Clone() const = 0;
    virtual Type::ClassID GetClassID() const = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsSame(const LandmarkPrimitive& other) const = 0;
    virtual void GetLandmarksInUse(std::set<int32_t>& landmarks) const = 0;
    // A query about one landmark; every kind answers true.
    virtual void QueryLandmark(int landmark, bool& answer) const;
    virtual void OnLandmarkUpdated(int landmark, LandmarkMap& map);
    virtual int GetSelectionState(Workflow::SelectionContextState& snapshot) const;
    virtual void SetModified(bool modified) { m_modified = modified; }
    virtual bool IsModified() const { return m_modified; }
    virtual void SetTemporary(bool temporary);
    virtual bool IsTemporary() const { return m_temporary; }
    virtual void SetLandmarksMissing(bool missing, LandmarkMap& map);
    virtual bool IsAnyLandmarkMissing(const LandmarkMap& map) const;
    virtual void AddToGroup(int group);
    virtual void RemoveFromGroup(int group);
    virtual bool IsInGroup(int group) const;
    virtual void SetAnnotationFormat(const std::string& format);
    virtual const std::string& GetAnnotationFormat() const { return m_annotationFormat; }
    // The annotation is the format with its first "%s" replaced by the text ("%%" gives "%"); the format comes
    // from stored files, so it is never handed to printf. The deferred update and drawing threads both re-apply
    // it, so the string is handed out as a copy.
    virtual void UpdateAnnotation(const std::string& text);
    virtual std::string GetAnnotationString() const { return m_annotationString.Get(); }
    virtual bool IsVisible(Workflow::SelectionContextState& snapshot) const;
    virtual void Render2D(LandmarkManager& manager, const LandmarkRenderParams& params);
    virtual void Render3D(LandmarkManager& manager, const LandmarkRenderParams& params);
    virtual bool RenderOnSlice(LandmarkManager& manager, const LandmarkRenderParams& params,
                               const Tools::Ray3D<float>& plane, float thickness);
    virtual bool Read(Tools::IFile& file);
    virtual bool Write(Tools::IFile& file);
    virtual void Update2D(LandmarkManager& manager, Workflow::SelectionContextState* state);
    virtual void Update3D(LandmarkManager& manager, Workflow::SelectionContextState* state);
    virtual bool SetMark(int index, int landmark) = 0;

    int32_t GetIdentifier() const { return m_identifier; }
    void SetIdentifier(int32_t identifier) { m_identifier = identifier; }
    void SetListener(IListener* listener) { m_listener = listener; }
    IListener* GetListener() const { return m_listener; }
    bool SetLandmark(int index, int landmark) { return SetMark(index, landmark); }
    const std::set<int32_t>& GetGroups() const { return m_groups; }

    static std::string FormatAnnotation(const std::string& format, const std::string& text);

protected:
    // The base's own section, without touching the modified flag.
    bool WritePrimitiveForm(Tools::IFile& file) const;
    bool ReadPrimitiveForm(Tools::IFile& file);
    void NotifyChanged() const;
    void NotifyMarkAdded(int landmark) const;
    void NotifyMarkRemoved(int landmark) const;
    // Puts the landmark into one of a kind's own marks: the listener hears of the landmark lost and the one
    // gained, and the primitive is modified; the landmark it already holds changes nothing. Answers true.
    bool ReplaceMark(int32_t& mark, int landmark);
    // The same for one of a fixed number of marks; false for an index outside them.
    template <size_t N>
    bool ReplaceMarkAt(std::array<int32_t, N>& marks, int index, int landmark)
    {
        return index >= 0 && size_t(index) < N && ReplaceMark(marks[size_t(index)], landmark);
    }

private:
    int32_t m_identifier = -1;
    IListener* m_listener = nullptr;
    bool m_temporary = false;
    std::atomic<bool> m_modified{false};
    std::string m_annotationFormat = "%s";
    DerivedValue<std::string> m_annotationString;
    std::set<int32_t> m_groups;
};

}  // namespace Tessarin::Corlune
