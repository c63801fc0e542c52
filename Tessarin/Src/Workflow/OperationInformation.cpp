/*
 * Holds the two sides of an undo record, a snapshot and a stream each, and picks one by operation
 * type: a do type gets the first side, other types the second.
 */
#include "Workflow/OperationInformation.h"

namespace Tessarin::Workflow {

namespace {

const char* const kStreamName = "OperationInformation::OperationInformation()";

}  // namespace

OperationInformation::OperationInformation()
{
    OpenStreams();
}

void OperationInformation::OpenStreams()
{
    m_firstStream.Open(std::string(kStreamName), Tools::IFile::kReadWrite);
    m_secondStream.Open(std::string(kStreamName), Tools::IFile::kReadWrite);
}

OperationInformation::Side OperationInformation::GetSide(int type)
{
    if (IsDoType(type))
        return Side{m_firstSnapshot, m_firstStream};
    return Side{m_secondSnapshot, m_secondStream};
}

void OperationInformation::RewindStreams()
{
    m_firstStream.Rewind();
    m_secondStream.Rewind();
}

void OperationInformation::Reset()
{
    // Back to an unset record: flags and command are -1, the streams are opened again and both
    // snapshots are empty.
    m_classID = Type::BaseID("", "", -1);
    m_flags = -1;
    m_commandID = -1;
    OpenStreams();
    m_firstSnapshot = SelectionContextSnapshot();
    m_secondSnapshot = SelectionContextSnapshot();
}

}  // namespace Tessarin::Workflow
