/*
 * Keeps a sorted list of key and message pairs and two small sorted lists of changes to it, so
 * that a change to one message need not rebuild the large list. A pair is held if it was added, or
 * if it is in the base and not marked as removed. Until `sort` has run after `add_unsorted`, the
 * binary searches over the base have no order to rely on.
 */
#include "hypertext/quote_postings.h"

#include <iterator>

namespace quorvel::quoting {
namespace {

using Entries = std::vector<KeptPostings::Entry>;

bool sorted_holds(const Entries& entries, const KeptPostings::Entry& entry)
{
    return std::ranges::binary_search(entries, entry);
}

void sorted_insert(Entries& entries, const KeptPostings::Entry& entry)
{
    entries.insert(std::ranges::lower_bound(entries, entry), entry);
}

bool sorted_erase(Entries& entries, const KeptPostings::Entry& entry)
{
    const auto at = std::ranges::lower_bound(entries, entry);
    if (at == entries.end() || *at != entry)
        return false;
    entries.erase(at);
    return true;
}

/// How many entries of `entries` have the key.
std::size_t run_of(const Entries& entries, Key key)
{
    const auto [first, last] = std::ranges::equal_range(entries, key, {}, &KeptPostings::Entry::key);
    return static_cast<std::size_t>(last - first);
}

}  // namespace

void KeptPostings::add(std::span<const Key> keys, NodeId message)
{
    for (const Key key : keys) {
        const Entry entry{key, message};
        // A pair marked as removed is still in the base, so taking the mark away brings it back,
        // and the added list stays apart from the base.
        if (!sorted_erase(removed_, entry) && !sorted_holds(base_, entry))
            sorted_insert(added_, entry);
    }
    fold_in_when_grown();
}

void KeptPostings::remove(std::span<const Key> keys, NodeId message)
{
    fold_in_when_grown();
    for (const Key key : keys) {
        const Entry entry{key, message};
        if (!sorted_erase(added_, entry) && sorted_holds(base_, entry))
            sorted_insert(removed_, entry);
    }
}

void KeptPostings::clear()
{
    base_.clear();
    added_.clear();
    removed_.clear();
}

void KeptPostings::add_unsorted(std::span<const Key> keys, NodeId message)
{
    for (const Key key : keys)
        base_.push_back({key, message});
}

void KeptPostings::sort()
{
    std::ranges::sort(base_);
    // A key given twice for one message is left once, so `count` counts messages and not
    // occurrences.
    base_.erase(std::unique(base_.begin(), base_.end()), base_.end());
}

std::size_t KeptPostings::count(Key key) const
{
    return run_of(base_, key) - run_of(removed_, key) + run_of(added_, key);
}

bool KeptPostings::holds(Key key, NodeId message) const
{
    const Entry entry{key, message};
    return sorted_holds(added_, entry) || (sorted_holds(base_, entry) && !sorted_holds(removed_, entry));
}

void KeptPostings::fold_in_when_grown()
{
    // With 16000 entries in the base, the changes are folded in once they pass 1024 + 1000 = 2024,
    // which bounds what each insertion has to shift.
    if (added_.size() + removed_.size() <= 1024 + base_.size() / 16)
        return;
    Entries kept;
    kept.reserve(base_.size() - removed_.size() + added_.size());
    std::ranges::set_difference(base_, removed_, std::back_inserter(kept));
    Entries merged;
    merged.reserve(kept.size() + added_.size());
    // The two share no pair, so the result is sorted and needs no search for repeats.
    std::ranges::merge(kept, added_, std::back_inserter(merged));
    base_ = std::move(merged);
    added_.clear();
    removed_.clear();
    added_.shrink_to_fit();
    removed_.shrink_to_fit();
}

}  // namespace quorvel::quoting
