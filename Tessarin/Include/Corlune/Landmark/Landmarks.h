#pragma once

#include "Corlune/Landmark/LandmarkMap.h"
#include "Type/BaseID.h"

#include <atomic>
#include <deque>
#include <memory>

namespace Tessarin::Tools {
class IFile;
}

namespace Tessarin::Corlune {

// The set that owns its landmarks: it gives out identifiers (never reused), keeps deleted landmarks as spares for
// reuse, holds the length units, tracks unsaved changes (modified) and changes within an edit (changed), and reads
// and writes itself. The owner supplies the factory of landmark kinds.
class Landmarks : public LandmarkMap, public Landmark::IListener {
public:
    static constexpr int32_t kVersion = 257;
    // Class identifier names longer than this are not believed.
    static constexpr int32_t kMaximumClassNameLength = 4096;

    Landmarks() = default;
    // Clones of the other's landmarks, no spares.
    Landmarks(const Landmarks& other);
    Landmarks& operator=(const Landmarks& other);
    ~Landmarks() override;

    // Destroys every landmark and spare; the next identifier and the length units stay.
    void Clear() override;
    virtual std::unique_ptr<Landmark> CreateLandmark(const Type::ClassID& classId) = 0;
    // A copy of landmark joins the set under the next identifier; -1 when none could be made.
    virtual int32_t AddLandmark(const Landmark& landmark);
    virtual bool DeleteLandmark(int32_t identifier);
    virtual size_t GetNumberOfLandmarks() const { return m_landmarks.size(); }
    virtual bool Read(Tools::IFile& file);
    virtual bool Write(Tools::IFile& file, bool leaveOutTemporary);
    virtual void SetLengthUnits(int32_t units);
    virtual int32_t GetLengthUnits() const { return m_lengthUnits; }
    virtual void SetModified(bool modified);
    // The set's own changes, or any landmark that is not temporary.
    virtual bool IsModified() const;

    void SetChanged() { m_changed = true; }
    bool IsChanged() const { return m_changed; }
    void ResetChanged() { m_changed = false; }
    int32_t GetNextIdentifier() const { return m_nextIdentifier; }
    // The next identifier given out is next again, when no landmark holds it or one above it.
    void GiveBackIdentifiers(int32_t next);
    size_t GetNumberOfSpares() const { return m_spares.size(); }

protected:
    // The set's own flag alone; the landmarks keep theirs.
    void SetOwnModified(bool modified) { m_modified = modified; }
    void EnterClone(int32_t identifier, const Landmark& landmark) override;

private:
    void Enter(int32_t identifier, std::unique_ptr<Landmark> landmark);
    // Takes the front spare for a copy of landmark, or a clone when the spare is of another kind.
    std::unique_ptr<Landmark> MakeMember(const Landmark& landmark);
    bool ReadEntry(Tools::IFile& file, int32_t version, Type::ClassID& classId);

    std::map<int32_t, std::unique_ptr<Landmark>> m_owned;
    int32_t m_nextIdentifier = 1;
    bool m_modified = false;
    std::deque<std::unique_ptr<Landmark>> m_spares;
    // Primitives report changes from the deferred update and from drawing threads, beside each other.
    std::atomic<bool> m_changed{false};
};

}  // namespace Tessarin::Corlune
