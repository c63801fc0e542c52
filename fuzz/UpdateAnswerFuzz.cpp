// Arbitrary bytes as an answer of the account service's update pages: every reader must take them without a
// crash, keep only fitting builds, and give release notes that come from inside the answer.
#include "Kelvora/UpdateAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Tessarin::Kelvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::vector<UpdateRecord> list;
    ParseUpdateList(answer, list);
    const size_t blocks = list.size();
    FilterUpdates(list, "2", "2012-07-12");
    if (list.size() > blocks)
        std::abort();
    for (const UpdateRecord& record : list) {
        if (record.version <= "2012-07-12" || ReadLeadingInteger(record.appID) != 2)
            std::abort();
    }
    const std::string notes = ExtractReleaseNotes(answer);
    if (notes.size() > answer.size())
        std::abort();
    const std::string value = GetTaggedValue("VER:", answer);
    const std::string text = GetTaggedText("VER:", answer);
    if (value.size() > text.size() || text.compare(0, value.size(), value) != 0)
        std::abort();
    return 0;
}
