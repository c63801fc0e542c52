#pragma once

#include "Tools/MemoryFile.h"
#include "Type/BaseID.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <cstdint>
#include <string>

namespace Tessarin::Workflow {

// One recorded change of one context, as the undo history keeps it. The recording context names itself by its
// class id, tells the steps of its change apart by the command id and keeps what it needs to go back or forward
// in two sides, each a selection snapshot and a memory stream.
class OperationInformation {
public:
    static constexpr int32_t kRecorderFlags = 256;

    struct Side {
        SelectionContextSnapshot& snapshot;
        Tools::MemoryFile& stream;
    };

    OperationInformation();
    OperationInformation(const OperationInformation& other) = default;
    OperationInformation& operator=(const OperationInformation& other) = default;
    ~OperationInformation() = default;

    // Operation types: 1 to 4 redo, 0 and 5 undo.
    static bool IsDoType(int type) { return type >= 1 && type <= 4; }
    static bool IsUndoType(int type) { return type == 0 || type == 5; }

    // The first side for the do types, the second for everything else.
    Side GetSide(int type);
    void RewindStreams();
    // Back to the defaults, all but the description.
    void Reset();

    const Type::BaseID& GetClassID() const { return m_classID; }
    void SetClassID(const Type::BaseID& id) { m_classID = id; }
    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t flags) { m_flags = flags; }
    int32_t GetCommandID() const { return m_commandID; }
    void SetCommandID(int32_t id) { m_commandID = id; }
    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const std::string& text) { m_description = text; }

    SelectionContextSnapshot& GetFirstSnapshot() { return m_firstSnapshot; }
    SelectionContextSnapshot& GetSecondSnapshot() { return m_secondSnapshot; }
    Tools::MemoryFile& GetFirstStream() { return m_firstStream; }
    Tools::MemoryFile& GetSecondStream() { return m_secondStream; }

private:
    void OpenStreams();

    Type::BaseID m_classID{"", "", -1};
    int32_t m_flags = -1;
    int32_t m_commandID = -1;
    std::string m_description;
    SelectionContextSnapshot m_firstSnapshot;
    Tools::MemoryFile m_firstStream;
    SelectionContextSnapshot m_secondSnapshot;
    Tools::MemoryFile m_secondStream;
};

}  // namespace Tessarin::Workflow
