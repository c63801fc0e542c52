/*
 * Hands out command numbers from the range kFirst to kLast in rotation, skipping those that either
 * in-use test reports as taken.
 */
#include "UI/CommandTables.h"

namespace Tessarin::UI {

int CommandNumbers::Take(const InUse& alsoInUse)
{
    const int first = m_next;
    // The bound is inclusive, so each number in the range is tried once, starting at m_next and
    // wrapping from kLast to kFirst.
    for (int tried = 0; tried <= kLast - kFirst; ++tried) {
        const int number = m_next;
        m_next = number >= kLast ? kFirst : number + 1;
        const bool used = (m_inUse && m_inUse(number)) || (alsoInUse && alsoInUse(number));
        if (!used)
            return number;
    }
    // With every number taken, the starting number is handed out again although it is in use, and
    // the next call begins one further on.
    m_next = first >= kLast ? kFirst : first + 1;
    return first;
}

void CommandNumbers::SetNext(int next)
{
    // A start outside the range falls back to kFirst, which keeps Take within its bounds.
    m_next = next < kFirst || next > kLast ? kFirst : next;
}

}  // namespace Tessarin::UI
