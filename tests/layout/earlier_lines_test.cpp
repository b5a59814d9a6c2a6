/*
 * Checks two helpers of the text layout against plain models. The first tests offer line starts to
 * a `MeetingPoint` and expect the index of the earlier start that, moved by an edit, stands at the
 * same place. The last test takes three `ShiftedStretches` lists through random pushes, shared
 * ranges, cuts and copies, does the same to plain vectors, and compares all three lists after each
 * step, so that a change leaking from one list into another shows. The random source is seeded by
 * number, so a failing seed and step can be run again.
 */
#include <cstddef>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "layout/text/earlier_lines.h"
#include "layout/text/shifted_stretches.h"

namespace quorvel {
namespace {

using flow::MeetingPoint;
using flow::SettledText;

/// Starts of earlier lines held plainly.
struct PlainStarts {
    // Both tests fill this in ascending order.
    std::vector<std::size_t> starts;

    std::size_t size() const { return starts.size(); }
    std::size_t start(std::size_t index) const { return starts[index]; }
    // Appends to `into` and keeps what it already holds. The range is half open and unchecked, so
    // `end` may be at most size(): of 0, 10, 20, the range from 1 to 3 appends 10 and 20.
    void read(std::size_t first, std::size_t end, std::vector<std::size_t>& into) const
    {
        into.insert(into.end(), starts.begin() + static_cast<std::ptrdiff_t>(first),
                    starts.begin() + static_cast<std::ptrdiff_t>(end));
    }
};

TEST(MeetingPoint, MeetsOnlyAStartMovedByTheEditAtOrPastWhereTheTextSettled)
{
    const PlainStarts earlier{{0, 10, 20, 30, 40}};
    // Accepts whatever it is asked about, so that position alone decides each case.
    const auto always = [](std::size_t) { return true; };
    struct Case {
        const char* what;
        SettledText edit;
        std::size_t at;
        std::optional<std::size_t> met;
    };
    // An earlier start meets a line at start + added, provided the start itself is not before
    // settled_from. With {25, 3}, start 20 would stand at 23 but lies before 25, so nothing meets
    // there, while start 30 meets at 33 and gives index 3.
    for (const Case& c : {
             Case{"a line that begins where the text settled", {20, 0}, 20, 2},
             Case{"a line before where the text settled", {20, 0}, 10, std::nullopt},
             Case{"an edit that adds as many as it takes", {12, 0}, 30, 3},
             Case{"a start moved before where the text settled", {25, 3}, 23, std::nullopt},
             Case{"the next start, moved past it", {25, 3}, 33, 3},
             Case{"an edit that took characters", {0, -5}, 15, 2},
             Case{"a line between two starts", {0, 2}, 15, std::nullopt},
             Case{"no earlier start left", {0, 0}, 50, std::nullopt},
         }) {
        // Made anew for each case, because a meeting point remembers how far down the starts it
        // has gone.
        MeetingPoint meeting(earlier, c.edit);
        EXPECT_EQ(meeting.meets(c.at, always), c.met) << c.what;
    }
}

TEST(MeetingPoint, GoesDownTheStartsAndSaysWhereTheNextStands)
{
    const PlainStarts earlier{{0, 10, 20, 30, 40}};
    // The last argument is the index of the first start to try: 30, which the edit moves to 33.
    MeetingPoint meeting(earlier, {.settled_from = 25, .added = 3}, 3);
    EXPECT_EQ(meeting.next(), 33u);
    // A start where the line does not stand as the earlier one stood is passed over.
    EXPECT_EQ(meeting.meets(33, [](std::size_t) { return false; }), std::nullopt);
    // The refused start is not offered again; the next is 40 + 3.
    EXPECT_EQ(meeting.next(), 43u);
    // A line short of the next start uses nothing up, so the start at 43 is still there for the
    // line after.
    EXPECT_EQ(meeting.meets(40, [](std::size_t) { return true; }), std::nullopt);
    EXPECT_EQ(meeting.meets(43, [](std::size_t) { return true; }), 4u);
    // With the last start met, the largest value stands for no next start.
    EXPECT_EQ(meeting.next(), std::numeric_limits<std::size_t>::max());

    // Where the first to meet was not given, or was taken from further on, it is found from the line offered.
    MeetingPoint found(earlier, {.settled_from = 0, .added = 1});
    EXPECT_EQ(found.meets(31, [](std::size_t) { return true; }), 3u);
    // Meeting 31 went past the start at 10. Only after this call can the line at 11 find it again,
    // as 10 + 1.
    found.look_again();
    EXPECT_EQ(found.meets(11, [](std::size_t) { return true; }), 1u);
}

/// Entries of a list that a walk shifts, copies and cuts, told apart by their values and summed.
struct Counted {
    long value = 0;
};
struct Total {
    long sum = 0;
    long count = 0;
};

template <bool Joins>
struct CountedMoves {
    static constexpr std::size_t kStretch = 4;
    static constexpr bool kJoinsShortRuns = Joins;
    using Sum = Total;

    static Counted moved(Counted entry, long shift) { return {entry.value + shift}; }
    // Two shifts in a row have to equal one: moving 5 by 2 and then by -3 gives 4, as does moving
    // it once by -1.
    static long then(long earlier, long later) { return earlier + later; }
    static void add(Total& total, const Counted& entry)
    {
        total.sum += entry.value;
        ++total.count;
    }
    // Joins the totals of two separate groups of entries, so an entry must not be in both.
    static void add(Total& total, const Total& more)
    {
        total.sum += more.sum;
        total.count += more.count;
    }
};

/// The sum of the entries as found, as each list keeps them, from `first` to `end`.
template <class List>
Total found_total(const List& list, std::size_t first, std::size_t end)
{
    Total total;
    for (std::size_t at = first; at < end; ++at) {
        total.sum += list.found(at).value;
        ++total.count;
    }
    return total;
}

template <bool Joins>
void walk_shifted_stretches(unsigned seed)
{
    using List = flow::ShiftedStretches<Counted, long, CountedMoves<Joins>>;
    std::mt19937 random(seed);
    // Each list beside the plain one it must read as: the entries moved, and as they were found.
    std::vector<List> lists(3);
    std::vector<std::vector<long>> moved(3);
    std::vector<std::vector<long>> found(3);
    long next_value = 0;
    for (int step = 0; step < 400; ++step) {
        const std::size_t to = random() % lists.size();
        const std::size_t from = random() % lists.size();
        // Pushes take two of the five draws, so the lists tend to have entries for the other steps
        // to work on.
        switch (random() % 5) {
        case 0:
        case 1:
            lists[to].push_back({next_value});
            moved[to].push_back(next_value);
            found[to].push_back(next_value);
            ++next_value;
            break;
        case 2: {
            // An empty source would make the remainder below a division by zero.
            if (from == to || moved[from].empty())
                break;
            const std::size_t first = random() % moved[from].size();
            // Runs from `first` up to and including the size, so empty ranges and ranges to the
            // very end both occur. With 5 entries and `first` 2, `end` is 2 to 5.
            const std::size_t end = first + random() % (moved[from].size() - first + 1);
            const long shift = static_cast<long>(random() % 7) - 3;
            lists[to].append_moved(lists[from], first, end, shift);
            for (std::size_t at = first; at < end; ++at) {
                moved[to].push_back(moved[from][at] + shift);
                // Asked of the source list, not of its plain twin, because a joining list may
                // already have folded a shift into its entries.
                found[to].push_back(lists[from].found(at).value);
            }
            break;
        }
        case 3: {
            // The added one lets a cut keep everything and keeps the remainder defined for an
            // empty list; 0 empties the list.
            const std::size_t end = random() % (moved[to].size() + 1);
            lists[to].keep_first(end);
            moved[to].resize(std::min(end, moved[to].size()));
            found[to].resize(moved[to].size());
            break;
        }
        case 4:
            // A copy shares the other's stretches, and each goes on apart.
            lists[to] = lists[from];
            moved[to] = moved[from];
            found[to] = found[from];
            break;
        }
        // Looks at all the lists, not just the one changed, since the others may share stretches
        // with it.
        for (std::size_t list = 0; list < lists.size(); ++list) {
            const List& kept = lists[list];
            ASSERT_EQ(kept.size(), moved[list].size()) << "seed " << seed << " step " << step;
            std::vector<long> each;
            kept.each([&each](const Counted& entry) { each.push_back(entry.value); });
            ASSERT_EQ(each, moved[list]) << "seed " << seed << " step " << step;
            for (std::size_t at = 0; at < kept.size(); ++at) {
                ASSERT_EQ(kept[at].value, moved[list][at]);
                // A list that joins short runs copies them moved, so only one that keeps them keeps them as
                // found.
                if (!Joins) {
                    ASSERT_EQ(kept.found(at).value, found[list][at]);
                }
                // Holds for both kinds of list: however an entry is stored, its found value and
                // its shift add up to the moved one.
                ASSERT_EQ(kept.found(at).value + kept.shift(at), moved[list][at]);
            }
            if (kept.empty())
                continue;
            const std::size_t index = random() % kept.size();
            // Read on from any entry, one after another, as looked up by number.
            typename List::Reader reader(kept, index);
            for (std::size_t at = index; at < kept.size(); ++at) {
                ASSERT_EQ(reader.at(), at);
                ASSERT_EQ(reader.next().value, moved[list][at]) << "seed " << seed << " step " << step;
            }
            ASSERT_TRUE(reader.done());
            // The entry at `index` belongs to the first sum and not to the second, so the two
            // cover the list once. With 5 entries and index 2 they take 0 to 2 and 3 to 4. Both
            // add values as found, without shifts.
            const Total to_index = kept.sum_to(index);
            const Total after_index = kept.sum_after(index);
            const Total expected_to = found_total(kept, 0, index + 1);
            const Total expected_after = found_total(kept, index + 1, kept.size());
            ASSERT_EQ(to_index.sum, expected_to.sum) << "seed " << seed << " step " << step;
            ASSERT_EQ(to_index.count, expected_to.count);
            ASSERT_EQ(after_index.sum, expected_after.sum) << "seed " << seed << " step " << step;
            ASSERT_EQ(after_index.count, expected_after.count);
        }
    }
}

TEST(ShiftedStretches, ReadAsAPlainListThroughEveryPushShareCopyAndCut)
{
    // A failed assertion leaves only the walk it is in; the walks after it still run.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        walk_shifted_stretches<true>(seed);
        walk_shifted_stretches<false>(seed);
    }
}

}  // namespace
}  // namespace quorvel
