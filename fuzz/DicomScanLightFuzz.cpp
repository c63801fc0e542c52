// Arbitrary bytes as a scan's light part in a block store, beside a group of two numbered section children that
// hold the same bytes as their light parts: the light read answers without a crash, an over-read or an allocation
// beyond the bytes, the heavy read refuses the empty heavy part the store gives a scan that has none, and what
// they made saves back into the store. The sections get no heavy parts: the scan's heavy read stops at its own
// empty part, before any section's (the section target reads those).
#include "Medical/Dicom/DicomScan.h"
#include "Tools/Kestrow.h"
#include "Tools/MemoryFile.h"
#include "Tools/NullProgressManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

using Tessarin::Medical::DicomScan;
using Tessarin::Tools::Kestrow;
using Tessarin::Tools::MemoryFile;
using Tessarin::Tools::NullProgressManager;

namespace {

bool AddItem(Kestrow& store, Kestrow::Handle parent, const std::string& label, const uint8_t* data, size_t size,
             Kestrow::Handle& handle)
{
    MemoryFile content;
    return content.OpenForReadWrite("item") && (size == 0 || content.WriteRaw(data, size)) && content.Rewind() &&
           store.WriteNewFileData(parent, label, content, handle, &NullProgressManager::GetInstance()) ==
               Kestrow::Success;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string identification = "Quorvalen Tessarin Kestrow(TM)";
    MemoryFile stream;
    if (!stream.OpenForReadWrite("store") || !Kestrow::InitializeFile(stream, "fuzz", 0, identification))
        return 0;
    Kestrow store(identification);
    if (!store.Connect(&stream, &NullProgressManager::GetInstance(), 0))
        return 0;
    Kestrow::Handle scanItem = 0, group = 0;
    if (!AddItem(store, 0, "scan", data, size, scanItem) ||
        store.CreateGroup(scanItem, DicomScan::kSectionsGroup, group, &NullProgressManager::GetInstance()) !=
            Kestrow::Success)
        return 0;
    for (const char* label : {"0_SECTIONS_DicomScan", "1_SECTIONS_DicomScan"}) {
        Kestrow::Handle child = 0;
        if (!AddItem(store, group, label, data, size, child))
            return 0;
    }
    DicomScan scan;
    scan.SetID(scanItem);
    scan.LoadLight(store, &NullProgressManager::GetInstance());
    scan.LoadHeavy(store, &NullProgressManager::GetInstance());
    scan.SetDirty();
    scan.AssignHandles(store);
    scan.SaveLight(store, &NullProgressManager::GetInstance());
    scan.SaveHeavy(store, &NullProgressManager::GetInstance());
    return 0;
}
