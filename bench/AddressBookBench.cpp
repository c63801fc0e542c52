// The transfer screen's contact list of a large address book: 20,000 accepted and 2,000 pending contacts (about a
// third with an institution, the rest with an e-mail), 550 of them recipients, listed as the list control asks for
// it on every refresh: display texts built, recipients left out, filtered by a search text or not, equal texts
// folded and the rest sorted. Sorted in byte order and in the collation of the environment's locale. Peer: Python
// building the same texts from the same records into a dict and sorting them (sorted(), and sorted() keyed by
// locale.strxfrm), timed inside the interpreter, median of 7. Also the contact refresh that fills an empty source
// from the same 22,000 records (each accepted one merged and its invitation dropped, each invitation merged), against
// Python merging the same records into dicts indexed by both names. Both sides are timed in processor time.
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Tellarion/UserSessionSource.h"
#include "Workflow/SelectionContext.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <locale>
#include <sstream>

using Tessarin::Tellarion::ContactEntry;
using Tessarin::Tellarion::UserSessionSource;

namespace {

constexpr int kAccepted = 20000;
constexpr int kPending = 2000;
constexpr int kRecipientEvery = 40;
const char* const kSearch = "an";

std::string BookBenchName(uint32_t& seed, int parts)
{
    static const char* const syllables[] = {"an", "ber", "ca", "dor", "el", "fi", "gan", "ho", "is", "jul",
                                            "ka", "lin", "mo", "nor", "os", "pe", "qui", "ra", "sten", "tu"};
    std::string name;
    for (int i = 0; i < parts; ++i) {
        seed = seed * 1664525u + 1013904223u;
        name += syllables[(seed >> 16) % 20];
    }
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

struct BookFixture {
    BookFixture()
    {
        source.ConnectData(&source);
        source.ConnectSelections(&screen, Tessarin::Type::BaseID());
        uint32_t seed = 7;
        std::ostringstream records;
        for (int i = 0; i < kAccepted + kPending; ++i) {
            ContactEntry entry;
            // The index keeps every text its own, so no fold depends on which id came first.
            entry.SetName(BookBenchName(seed, 2), BookBenchName(seed, 3) + std::to_string(i));
            if (i % 3 == 0)
                entry.SetInstitution(BookBenchName(seed, 2) + " Lab");
            else
                entry.SetEmail(BookBenchName(seed, 2) + "@example.org");
            bool pending = i >= kAccepted;
            if (pending)
                source.SetPendingContact(entry);
            else
                source.AddContact(entry);
            entries.emplace_back(entry, pending);
            // Ids are handed out from 1 in this process, one per contact added.
            records << (i + 1) << '\t' << pending << '\t' << entry.GetFirstName() << '\t' << entry.GetLastName()
                    << '\t' << entry.GetEmail() << '\t' << entry.GetInstitution() << '\n';
        }
        std::ostringstream recipients;
        for (int id = kRecipientEvery; id <= kAccepted + kPending; id += kRecipientEvery) {
            screen.Select(SelectionSet_AddressBook::Contact(), id, false).IsTrue();
            source.AddRecipient(screen);
            recipients << id << '\n';
        }
        folder.Write("contacts.tsv", records.str().data(), records.str().size());
        folder.Write("recipients.txt", recipients.str().data(), recipients.str().size());
        const char* script =
            "import locale, statistics, time\n"
            "locale.setlocale(locale.LC_ALL, '')\n"
            "recs = [l.rstrip('\\n').split('\\t') for l in open('contacts.tsv', encoding='utf-8')]\n"
            "recs = [(int(r[0]), r[1] == '1', r[2], r[3], r[4], r[5]) for r in recs]\n"
            "recipients = set(int(x) for x in open('recipients.txt').read().split())\n"
            "def listing(search, key):\n"
            "    by = {}\n"
            "    for cid, pending, first, last, email, inst in recs:\n"
            "        if cid in recipients: continue\n"
            "        t = first + ' ' + last\n"
            "        t = t + ', ' + inst if inst else (t + ' (' + email + ')' if email else t)\n"
            "        if pending: t = '(Pending) ' + t\n"
            "        if search and search not in t: continue\n"
            "        by.setdefault(t, cid)\n"
            "    return sorted(by.items(), key=key)\n"
            "def refresh():\n"
            "    books = ({}, {}); index = ({}, {}); last = 0\n"
            "    def same(book, idx, first, lastname, email):\n"
            "        for cid in idx.get((first, lastname), ()):\n"
            "            e = book[cid][2]\n"
            "            if not e or not email or e.lower() == email.lower(): return cid\n"
            "        return None\n"
            "    for cid, pending, first, lastname, email, inst in recs:\n"
            "        k = 1 if pending else 0\n"
            "        found = same(books[k], index[k], first, lastname, email)\n"
            "        if found is None:\n"
            "            last += 1; books[k][last] = [first, lastname, email, inst]\n"
            "            index[k].setdefault((first, lastname), []).append(last)\n"
            "        else:\n"
            "            books[k][found][2:4] = [email, inst]\n"
            "        if not pending:\n"
            "            gone = same(books[1], index[1], first, lastname, email)\n"
            "            if gone is not None:\n"
            "                del books[1][gone]; index[1][(first, lastname)].remove(gone)\n"
            "    return len(books[0]) + len(books[1])\n"
            "plain = lambda kv: kv[0]\n"
            "coll = lambda kv: locale.strxfrm(kv[0])\n"
            "out = []\n"
            "for search, key in (('', plain), ('an', plain), ('', coll)):\n"
            "    times = []\n"
            "    for _ in range(7):\n"
            "        t = time.process_time(); n = len(listing(search, key)); times.append(time.process_time() - t)\n"
            "    out.append('%r %d' % (statistics.median(times), n))\n"
            "times = []\n"
            "for _ in range(7):\n"
            "    t = time.process_time(); n = refresh(); times.append(time.process_time() - t)\n"
            "out.append('%r %d' % (statistics.median(times), n))\n"
            "open('peer.txt', 'w').write('\\n'.join(out))\n";
        folder.Write("peer.py", script, std::strlen(script));
        if (LumivaneBench::RunPeer(folder, "/usr/bin/python3 peer.py")) {
            std::ifstream in(folder.File("peer.txt"));
            for (auto& [seconds, count] : peer)
                in >> seconds >> count;
        }
    }

    // Lists the contacts as the screen would; the count must be the peer's.
    size_t List(const std::locale& collation, const std::string& search)
    {
        source.SetCollation(collation);
        source.Set(screen, Datum_UserSessionSource::Search(), search);
        UserSessionSource::Items items;
        source.GetSelectionItems(screen, SelectionSet_AddressBook::Contact(), items);
        return items.size();
    }

    LumivaneBench::ScratchFolder folder;
    Tessarin::Workflow::SelectionContext screen;
    UserSessionSource source;
    std::vector<std::pair<ContactEntry, bool>> entries;
    // Plain sort, plain sort with the search, sort by the locale's keys, the refresh: seconds and contacts.
    std::pair<double, size_t> peer[4] = {};
};

BookFixture& BookBench()
{
    static BookFixture* fixture = new BookFixture;
    return *fixture;
}

// The processor time of this thread: on a loaded machine the wall clock mostly measures the other processes, and
// the peer's figure is its processor time too.
double BookBenchCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void RunOurs(benchmark::State& state, const std::locale& collation, const std::string& search, int peerIndex)
{
    BookFixture& f = BookBench();
    size_t listed = 0;
    for (auto _ : state) {
        double start = BookBenchCpuSeconds();
        listed = f.List(collation, search);
        state.SetIterationTime(BookBenchCpuSeconds() - start);
    }
    if (listed != f.peer[peerIndex].second)
        state.SkipWithError(("listed " + std::to_string(listed) + ", the peer " +
                             std::to_string(f.peer[peerIndex].second)).c_str());
}

void RunPeer(benchmark::State& state, int peerIndex)
{
    const double seconds = BookBench().peer[peerIndex].first;
    for (auto _ : state)
        state.SetIterationTime(std::max(seconds, 1e-9));
    if (seconds <= 0)
        state.SkipWithError("python3 did not run");
}

void BM_OursByteOrder(benchmark::State& state) { RunOurs(state, std::locale::classic(), "", 0); }
void BM_OursByteOrderSearch(benchmark::State& state) { RunOurs(state, std::locale::classic(), kSearch, 1); }
void BM_OursUserCollation(benchmark::State& state) { RunOurs(state, std::locale(""), "", 2); }
void BM_OursRefresh(benchmark::State& state)
{
    BookFixture& f = BookBench();
    size_t filled = 0;
    for (auto _ : state) {
        double start = BookBenchCpuSeconds();
        // Connected as the transfer screen connects it, so that its announcements have somewhere to go.
        UserSessionSource fresh;
        fresh.ConnectData(&fresh);
        for (const auto& [entry, pending] : f.entries) {
            if (pending) {
                fresh.SetPendingContact(entry);
                continue;
            }
            fresh.SetContact(entry);
            fresh.RemovePendingContact(entry);
        }
        state.SetIterationTime(BookBenchCpuSeconds() - start);
        UserSessionSource::Items listed;
        fresh.GetSelectionItems(f.screen, SelectionSet_AddressBook::Contact(), listed);
        filled = listed.size();
    }
    if (filled != f.peer[3].second)
        state.SkipWithError(("filled " + std::to_string(filled) + ", the peer " + std::to_string(f.peer[3].second))
                                .c_str());
}

void BM_PeerPythonSorted(benchmark::State& state) { RunPeer(state, 0); }
void BM_PeerPythonSortedSearch(benchmark::State& state) { RunPeer(state, 1); }
void BM_PeerPythonStrxfrm(benchmark::State& state) { RunPeer(state, 2); }
void BM_PeerPythonRefresh(benchmark::State& state) { RunPeer(state, 3); }

}  // namespace

BENCHMARK(BM_OursByteOrder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_OursByteOrderSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_OursUserCollation)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_OursRefresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_PeerPythonSorted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeerPythonSortedSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeerPythonStrxfrm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeerPythonRefresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    const char* peer = "Python sorted() (median of 7)";
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"Contact list of 22,000 contacts less 550 recipients, byte order", "BM_OursByteOrder/iterations:7/manual_time",
          "BM_PeerPythonSorted/iterations:1/manual_time", peer},
         {"The same list searched for \"an\"", "BM_OursByteOrderSearch/iterations:7/manual_time",
          "BM_PeerPythonSortedSearch/iterations:1/manual_time", peer},
         {"The same list in the environment's collation", "BM_OursUserCollation/iterations:7/manual_time",
          "BM_PeerPythonStrxfrm/iterations:1/manual_time", "Python sorted() keyed by locale.strxfrm (median of 7)"},
         {"Contact refresh of the 22,000 records into an empty source",
          "BM_OursRefresh/iterations:7/manual_time", "BM_PeerPythonRefresh/iterations:1/manual_time",
          "Python dicts indexed by both names (median of 7)"}});
}
