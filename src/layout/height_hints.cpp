#include "layout/height_hints.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <limits>
#include <optional>

namespace quorvel {

namespace {

/// The first `count` blocks of `ids`, which follow one another, as a list.
CompactVector<NodeId> listed_from(const RunIds& ids, std::size_t count)
{
    CompactVector<NodeId> listed;
    listed.reserve(count + 1);
    for (std::size_t index = 0; index < count; ++index)
        listed.push_back(ids[index]);
    return listed;
}

/// Two kinds of block take turns in a run once each has come after the other twice. Three or four blocks
/// that follow by two steps are as often a short run of blocks of any kinds: taken as in turns, they had a
/// letter in ordinary prose keep nine runs anew where it keeps one.
constexpr std::uint32_t kFewestInTurns = 5;

}  // namespace

RunIds::RunIds(std::span<const NodeId> ids)
{
    for (const NodeId id : ids)
        push_back(id);
    if (listed_.empty() && step_ != then_step_ && following_ < kFewestInTurns)
        listed_ = listed_from(*this, following_);
}

void RunIds::push_back(NodeId id)
{
    if (listed_.empty()) {
        if (following_ == 0) {
            first_ = id;
            ++following_;
            return;
        }
        if (following_ == 1 && id > first_) {
            step_ = then_step_ = id - first_;
            ++following_;
            return;
        }
        // The third block tells the second step, which may differ from the first.
        if (following_ == 2 && id > back()) {
            then_step_ = id - back();
            ++following_;
            return;
        }
        // Counted in 64 bits, so that a step past the last id reads as no step at all.
        const std::uint64_t pairs = following_ / 2;
        if (std::uint64_t{first_} + (std::uint64_t{step_} + then_step_) * pairs +
                (following_ % 2 == 0 ? 0 : step_) ==
            id) {
            ++following_;
            return;
        }
        listed_ = listed_from(*this, following_);
    }
    listed_.push_back(id);
}

bool RunIds::operator==(std::span<const NodeId> ids) const
{
    if (ids.size() != size())
        return false;
    for (std::size_t index = 0; index < ids.size(); ++index)
        if (ids[index] != (*this)[index])
            return false;
    return true;
}

void HeightHints::clear()
{
    pages_.clear();
    runs_.clear();
    stepped_.clear();
    picture_runs_.clear();
    list_slots_.clear();
    size_ = 0;
    seen_.clear();
    refreshed_from_ = 0;
    changed_.clear();
}

namespace {

/// Whether two records of plain numbers hold the same bits.
template <typename Record>
bool same_bits(const Record& one, const Record& other)
{
    using Bits = std::array<std::byte, sizeof(Record)>;
    return std::bit_cast<Bits>(one) == std::bit_cast<Bits>(other);
}

/// The number of `form` among `forms`, which hold each form once, added at the end where it is new; none
/// where it is new and there are already as many forms as a byte numbers. The form at `likeliest`, where
/// there is one, is tried before the others.
template <typename Forms, typename Form>
std::optional<std::uint8_t> number_of_form(Forms& forms, const Form& form, std::size_t likeliest = 0)
{
    constexpr std::size_t most = std::size_t{std::numeric_limits<std::uint8_t>::max()} + 1;
    static_assert(HeightHints::Run::kMostForms == most);
    if (likeliest < forms.size() && forms[likeliest] == form)
        return static_cast<std::uint8_t>(likeliest);
    const auto found = std::ranges::find(forms, form);
    if (found != forms.end())
        return static_cast<std::uint8_t>(found - forms.begin());
    if (forms.size() == most)
        return std::nullopt;
    forms.push_back(form);
    return static_cast<std::uint8_t>(forms.size() - 1);
}

/// A run's blocks hold as many blocks as this at most for those to be kept as runs of their own: a section
/// holds its heading and its prose, an item its paragraph; more make a flow of their own.
constexpr std::size_t kMostInsideAlike = 4;
/// And there are as many of its blocks as this at least: a run of fewer keeps more than their hints took,
/// and the short runs that a letter in ordinary prose keeps anew would each keep a few more.
constexpr std::size_t kFewestAlike = 16;

/// The blocks inside the blocks of a run, where each of those holds as many, by their place inside.
std::vector<std::vector<NodeId>> insides_alike(const Document& doc, std::span<const NodeId> ids)
{
    const std::size_t held = doc.get(ids.front()).children.size();
    if (held == 0 || held > kMostInsideAlike || ids.size() < kFewestAlike)
        return {};
    std::vector<std::vector<NodeId>> insides(held);
    for (std::vector<NodeId>& inside : insides)
        inside.reserve(ids.size());
    for (const NodeId id : ids) {
        const auto children = doc.get(id).children;
        if (children.size() != held)
            return {};
        for (std::size_t place = 0; place < held; ++place)
            insides[place].push_back(children[place]);
    }
    return insides;
}

/// Whether a run of blocks may stand for their hints, as far as a look at their ids and measurements tells,
/// before one is made: their ids follow one another, and each was measured, one after another by a like
/// step, as the blocks of one layout are.
bool may_stand(const HeightHints& hints, const Document& doc, std::span<const NodeId> ids)
{
    if (!RunIds(ids).follow())
        return false;
    std::uint64_t first = 0;
    std::uint64_t step = 0;
    for (std::size_t place = 0; place < ids.size(); ++place) {
        const std::optional<HeightHints::Hint> hint =
            doc.has(ids[place]) ? hints.known(ids[place]) : std::nullopt;
        if (!hint || !hint->measured())
            return false;
        if (place == 0)
            first = hint->measurement;
        else if (place == 1)
            step = hint->measurement - first;
        else if (hint->measurement != first + step * place)
            return false;
    }
    return true;
}

}  // namespace

bool HeightHints::Run::Member::operator==(const Member& other) const
{
    return same_bits(*this, other);
}

bool HeightHints::Form::operator==(const Form& other) const
{
    return same_bits(*this, other);
}

bool HeightHints::Run::add_member(std::size_t place, const Member& member)
{
    // Blocks of a kind follow one another, so the form of the block before is the likeliest.
    const std::size_t latest = place == 0 ? 0 : form_of.empty() ? 0 : form_of[place - 1];
    const std::optional<std::uint8_t> numbered = number_of_form(forms, member, latest);
    if (!numbered)
        return false;
    const std::uint8_t form = *numbered;
    if (form != 0 && form_of.empty()) {
        form_of.reserve(place + 1);
        for (std::size_t before = 0; before < place; ++before)
            form_of.push_back(0);
    }
    if (!form_of.empty())
        form_of.push_back(form);
    return true;
}

void HeightHints::fit_room(Page& page)
{
    if (page.hints.empty()) {
        std::vector<Kept>().swap(page.hints);
        CompactVector<Form>().swap(page.forms);
    } else if (page.hints.capacity() > page.hints.size() + page.hints.size() / 2 + 1) {
        page.hints.shrink_to_fit();
    }
}

HeightHints::Hint HeightHints::Page::read(const Kept& kept) const
{
    const Form& form = forms[kept.form];
    return {.advance = kept.advance,
            .width = kept.width,
            .box_x = form.box_x,
            .box_y = form.box_y,
            .box_w = form.box_w,
            .box_h = kept.box_h,
            .neighbours = kept.neighbours,
            .measurement = kept.measurement,
            .run = kept.run,
            .inner_y = form.inner_y,
            .placed_y = form.placed_y,
            .rides_row = kept.rides_row};
}

std::uint8_t HeightHints::Page::form_of(const Form& form)
{
    if (const std::optional<std::uint8_t> numbered = number_of_form(forms, form))
        return *numbered;
    // Forms that no hint uses any more are let go of, and the page's, at most one for each of its
    // hints, fit again with room to spare.
    CompactVector<Form> used;
    for (Kept& kept : hints)
        kept.form = *number_of_form(used, forms[kept.form]);
    forms = std::move(used);
    return *number_of_form(forms, form);
}

HeightHints::Kept& HeightHints::kept_for_writing(NodeId id, std::optional<Form> form)
{
    const std::size_t index = id - 1;
    Page& page = pages_[index / kPageSize].write();
    const std::uint64_t bit = std::uint64_t{1} << index % kPageSize;
    const auto place = static_cast<std::ptrdiff_t>(count_bits(page.mask & (bit - 1)));
    if ((page.mask & bit) == 0) {
        page.mask |= bit;
        // A page of a run of small tables or figures holds the hints of a few of its nodes: growing by half
        // leaves less room unused than doubling would, and ends at the page's size.
        if (page.hints.size() == page.hints.capacity())
            page.hints.reserve(std::min(kPageSize, page.hints.size() + page.hints.size() / 2 + 1));
        page.hints.insert(page.hints.begin() + place, Kept{.form = page.form_of(form.value_or(Form{}))});
    }
    return page.hints[static_cast<std::size_t>(place)];
}

void HeightHints::write(NodeId id, const Hint& hint)
{
    if (const NodeId first = held_by(id))
        release(first);
    const Form form{.box_x = hint.box_x,
                    .box_y = hint.box_y,
                    .box_w = hint.box_w,
                    .inner_y = hint.inner_y,
                    .placed_y = hint.placed_y};
    Kept& kept = kept_for_writing(id, form);
    kept = {.advance = hint.advance,
            .measurement = hint.measurement,
            .width = hint.width,
            .box_h = hint.box_h,
            .run = hint.run,
            .neighbours = hint.neighbours,
            .rides_row = hint.rides_row,
            .form = pages_[(id - 1) / kPageSize].write().form_of(form)};
}

std::optional<HeightHints::Hint> HeightHints::known(NodeId id) const
{
    if (const Kept* kept = find(id))
        return pages_[(id - 1) / kPageSize]->read(*kept);
    if (const NodeId first = held_by(id))
        return read_held(id, first);
    return std::nullopt;
}

NodeId HeightHints::held_by(NodeId id) const
{
    const std::size_t index = id - 1;
    if (index >= size_ || !pages_[index / kPageSize])
        return kNoNode;
    const std::uint64_t bit = std::uint64_t{1} << index % kPageSize;
    for (const HeldBy& held : pages_[index / kPageSize]->held)
        if (held.mask & bit)
            return held.first;
    return kNoNode;
}

HeightHints::Hint HeightHints::read_held(NodeId id, NodeId first) const
{
    const Run& run = *runs_.find(first)->run;
    const std::size_t place = *run.ids.place_of(id);
    const Run::Member& member = run.member(place);
    const std::size_t last = run.ids.size() - 1;
    const Run::Shared& shared = run.shared[0];
    return {.advance = member.advance,
            .width = run.width,
            .box_x = member.box_x,
            .box_y = member.box_y,
            .box_w = member.box_w,
            .box_h = member.box_h,
            .neighbours = place == 0      ? run.first_neighbours
                          : place == last ? run.last_neighbours
                                          : shared.middle_neighbours,
            .measurement = run.measurement_at(place),
            .run = first,
            .inner_y = shared.inner_y[place % 2],
            .placed_y = shared.placed_y[place % 2],
            .rides_row = shared.rides_row};
}

void HeightHints::unmark(NodeId id)
{
    const std::size_t index = id - 1;
    Page& page = pages_[index / kPageSize].write();
    const std::uint64_t bit = std::uint64_t{1} << index % kPageSize;
    for (auto held = page.held.begin(); held != page.held.end(); ++held) {
        if ((held->mask & bit) == 0)
            continue;
        held->mask &= ~bit;
        if (held->mask == 0)
            page.held.erase(held);
        if (page.held.empty())
            page.held.shrink_to_fit();
        return;
    }
}

void HeightHints::release(NodeId first)
{
    const KeptRun* kept = runs_.find(first);
    if (!kept || held_by(first) != first)
        return;
    const std::shared_ptr<const Run> run = kept->run;
    for (std::size_t place = 0; place < run->ids.size(); ++place) {
        const NodeId id = run->ids[place];
        const Hint hint = read_held(id, first);
        unmark(id);
        write(id, hint);
    }
}

void HeightHints::stand(NodeId first)
{
    const Run& run = *runs_.find(first)->run;
    if (!run.can_stand())
        return;
    std::size_t last_page = size_;
    for (std::size_t place = 0; place < run.ids.size(); ++place) {
        const std::size_t index = run.ids[place] - 1;
        Page& page = pages_[index / kPageSize].write();
        const std::uint64_t bit = std::uint64_t{1} << index % kPageSize;
        if (page.mask & bit) {
            page.hints.erase(page.hints.begin() +
                             static_cast<std::ptrdiff_t>(count_bits(page.mask & (bit - 1))));
            page.mask &= ~bit;
        }
        if (page.held.empty() || page.held.back().first != first)
            page.held.push_back({.mask = 0, .first = first});
        page.held.back().mask |= bit;
        // Each page is given back the room of the hints it keeps no more once the run has passed it.
        if (index / kPageSize != last_page && last_page < pages_.size() && pages_[last_page])
            fit_room(pages_[last_page].write());
        last_page = index / kPageSize;
    }
    if (last_page < pages_.size() && pages_[last_page])
        fit_room(pages_[last_page].write());
}

void HeightHints::reset(NodeId id)
{
    if (const NodeId first = held_by(id))
        release(first);
    if (const Kept* kept = find(id)) {
        if (kept->run != kNoNode)
            drop_run(kept->run);
        write(id, {});
    }
}

void HeightHints::Run::add_up_span()
{
    span = 0;
    for (std::size_t place = 0; place < ids.size(); ++place)
        span = static_cast<double>(
            span + (estimated.empty() ? member(place).advance : static_cast<double>(estimate(place))));
}

void HeightHints::Run::fit_holders()
{
    // A run of sections keeps none, where a list of every place would cost a word for each.
    if (!all_hold && !holders.empty() && holders.size() == ids.size()) {
        all_hold = true;
        holders = {};
    }
    holders.shrink_to_fit();
}

void HeightHints::keep_run(const Document& doc, std::span<const NodeId> ids, double width, bool plain_lines)
{
    // The blocks' hints are read as their own, and each is kept by one run at most.
    for (const NodeId id : ids)
        if (const NodeId first = held_by(id))
            release(first);
    Run run{.width = static_cast<float>(width),
            .plain_lines = plain_lines,
            .first_neighbours = kept_for_writing(ids.front()).neighbours,
            .last_neighbours = kept_for_writing(ids.back()).neighbours,
            .ids = RunIds(ids)};
    const auto same = [](float one, float other) {
        return std::bit_cast<std::uint32_t>(one) == std::bit_cast<std::uint32_t>(other);
    };
    bool follow = true;
    Run::Shared shared{.stands = run.ids.follow()};
    for (std::size_t place = 0; place < ids.size(); ++place) {
        kept_for_writing(ids[place]);
        const Hint hint = *known(ids[place]);
        if (!run.add_member(place, {hint.advance, hint.box_x, hint.box_y, hint.box_w, hint.box_h}))
            return;
        if (!doc.get(ids[place]).children.empty()) {
            run.holders.push_back(static_cast<std::uint32_t>(place));
            run.holder_measurements.push_back(hint.measurement);
        }
        if (place < 2) {
            shared.inner_y[place] = hint.inner_y;
            shared.placed_y[place] = hint.placed_y;
        }
        if (place == 0) {
            shared.first_measurement = hint.measurement;
            shared.rides_row = hint.rides_row;
        } else if (place == 1) {
            shared.measurement_step = hint.measurement - shared.first_measurement;
            shared.middle_neighbours = hint.neighbours;
        }
        follow = follow && hint.measurement == shared.first_measurement + shared.measurement_step * place;
        const bool middle = place > 0 && place + 1 < ids.size();
        shared.stands =
            shared.stands && same(hint.width, run.width) && same(hint.inner_y, shared.inner_y[place % 2]) &&
            same(hint.placed_y, shared.placed_y[place % 2]) && hint.rides_row == shared.rides_row &&
            (!middle || hint.neighbours == shared.middle_neighbours);
    }
    if (follow) {
        run.holder_measurements.clear();
        // Made whole rather than pushed, which GCC 12 reads as a write past the room it cannot see grown.
        run.shared = CompactVector<Run::Shared>(std::span(&shared, 1));
    }
    run.add_up_span();
    // Kept for long, and built once, so their room is no larger than they are.
    run.forms.shrink_to_fit();
    run.form_of.shrink_to_fit();
    run.fit_holders();
    run.holder_measurements.shrink_to_fit();
    for (const NodeId id : ids) {
        Kept& kept = kept_for_writing(id);
        // A block belongs to one run at most, so that writing its hint has one run to drop.
        if (kept.run != ids.front() && kept.run != kNoNode)
            drop_run(kept.run);
        kept.run = ids.front();
    }
    drop_run(ids.front());
    runs_.insert(ids.front()) = KeptRun(std::make_shared<const Run>(std::move(run)));
    stand(ids.front());
    // The blocks inside them, each in a flow too short for runs of its own, are kept as runs that hold their
    // hints, one for the blocks at each place inside: where such a run stands, the heading of each of many
    // sections keeps no hint of its own. A layout never steps over such a run, whose blocks are no flow's
    // neighbours; it reads their hints from it, and laying out one of them drops it, as in any run.
    for (const std::vector<NodeId>& inside : insides_alike(doc, ids)) {
        // A run of them that stands is as they are: a change to any of their hints would have dropped it.
        if (const Run* kept = HeightHints::run(inside.front());
            kept && kept->can_stand() && kept->ids == inside)
            continue;
        if (!may_stand(*this, doc, inside))
            continue;
        const std::optional<Hint> first = known(inside.front());
        keep_run(doc, inside, first->width, plain_lines);
        // One that cannot stand would only hold copies; its blocks are no run's again.
        if (const KeptRun* kept = runs_.find(inside.front()); kept && !kept->run->can_stand()) {
            drop_run(inside.front());
            for (const NodeId id : inside)
                kept_for_writing(id).run = kNoNode;
        }
    }
}

void HeightHints::drop_run(NodeId first)
{
    release(first);
    if (const KeptRun* kept = runs_.find(first)) {
        forget_parts_at(*kept);
        runs_.erase(first);
    }
}

namespace {

using Seam = HeightHints::SteppedPart::Seam;

/// The stretch of `part` from the seam `from` to the seam `to`, as a part of its own.
HeightHints::SteppedPart piece_of(const HeightHints::SteppedPart& part, const Seam& from, const Seam& to)
{
    HeightHints::SteppedPart piece = part;
    piece.fitted.begin = from.begin;
    piece.first = from.begin < part.flow.size() ? part.flow[from.begin] : kNoNode;
    piece.end = to.begin;
    piece.top = from.top;
    piece.bottom = to.top;
    piece.boxes.first = from.box;
    piece.boxes.end = to.box;
    piece.boxes.first_run = from.run;
    piece.boxes.runs = to.run - from.run;
    piece.holders.first = from.holder;
    piece.holders.end = to.holder;
    std::erase_if(piece.seams,
                  [&](const Seam& seam) { return seam.begin <= from.begin || seam.begin >= to.begin; });
    return piece;
}

/// Where the run that a part begins with ends, as a seam of the part: the boxes of a run are one a block,
/// and the next run begins where stepping over it from the part's top ends.
Seam after_first_run(const HeightHints::SteppedPart& part, const HeightHints::KeptRun& first)
{
    return {.begin = part.fitted.begin + first.blocks,
            .box = part.boxes.first + first.blocks,
            .run = part.boxes.first_run + 1,
            .holder = part.holders.first + static_cast<std::uint32_t>(first.run->holder_count()),
            .top = part.top + first.span};
}

/// Adds to `pieces` the stretches of `part` between its seams that lie wholly above the blocks from `begin`
/// to `end` or wholly below them; the run `dropped` holds those blocks. Where it is the part's first run,
/// the rest of the part stands as a piece, so that a letter in the first blocks of a long part, as at the
/// top of a document that another view steps over down to its band, leaves the rest to be taken over at
/// once.
void split_around(const HeightHints::SteppedPart& part, const HeightHints::KeptRun& dropped,
                  std::size_t begin, std::size_t end, std::vector<HeightHints::SteppedPart>& pieces)
{
    const Seam start{.begin = part.fitted.begin,
                     .box = part.boxes.first,
                     .run = part.boxes.first_run,
                     .holder = part.holders.first,
                     .top = part.top};
    const Seam finish{.begin = part.end,
                      .box = part.boxes.end,
                      .run = part.boxes.first_run + part.boxes.runs,
                      .holder = part.holders.end,
                      .top = part.bottom};
    // The last seam at or above the blocks dropped, and the first at or below them.
    const Seam* above = nullptr;
    const Seam* below = nullptr;
    for (const Seam& seam : part.seams) {
        if (seam.begin <= begin)
            above = &seam;
        if (seam.begin >= end && !below)
            below = &seam;
    }
    if (above)
        pieces.push_back(piece_of(part, start, *above));
    const bool first_of_many = begin == part.fitted.begin && end < part.end && part.boxes.runs > 1;
    if (first_of_many && (!below || below->begin > end))
        pieces.push_back(piece_of(part, after_first_run(part, dropped), finish));
    else if (below)
        pieces.push_back(piece_of(part, *below, finish));
}

}  // namespace

void HeightHints::forget_parts_at(const KeptRun& kept)
{
    // A run that never fitted was never stepped over, and so is in no part. The blocks beside a part are
    // looked at as it is taken over, as a run's neighbours are.
    const Fit& fit = kept.fitted;
    if (fit.document == 0)
        return;
    const std::size_t end = fit.begin + kept.run->ids.size();
    std::vector<SteppedPart> pieces;
    std::erase_if(stepped_, [&](const SteppedPart& part) {
        const bool dropped =
            fit.flow_size == part.fitted.flow_size && fit.begin < part.end && end > part.fitted.begin;
        if (dropped)
            split_around(part, kept, fit.begin, end, pieces);
        return dropped;
    });
    stepped_.insert(stepped_.end(), pieces.begin(), pieces.end());
}

void HeightHints::keep_stepped_parts(NodeId parent, std::span<const SteppedPart> parts)
{
    constexpr std::size_t kMostParts = 8;
    std::erase_if(stepped_, [&](const SteppedPart& part) { return part.parent == parent; });
    for (const SteppedPart& part : parts) {
        if (stepped_.size() == kMostParts)
            stepped_.erase(stepped_.begin());
        stepped_.push_back(part);
    }
}

void HeightHints::forget(const Document& doc, NodeId id)
{
    picture_runs_.note_change(doc, id);
    for (; doc.has(id); id = doc.get(id).parent)
        reset(id);
}

std::uint64_t HeightHints::next_measurement()
{
    static std::atomic<std::uint64_t> latest{0};
    return latest.fetch_add(1, std::memory_order_relaxed) + 1;
}

double HeightHints::height(NodeId id) const
{
    if (const Kept* kept = find(id))
        return kept->advance;
    const std::optional<Hint> held = known(id);
    return held ? held->advance : 0;
}

void HeightHints::refresh(const Document& doc, const Conditions& conditions)
{
    if (conditions != conditions_)
        clear();
    conditions_ = conditions;
    if (!empty() && doc.stamp() == document_stamp_)
        return;
    // An edit changes a node or a few; more are not worth listing.
    constexpr std::size_t kMostListed = 16;
    refreshed_from_ = empty() ? 0 : document_stamp_;
    document_stamp_ = doc.stamp();
    changed_.clear();

    const std::size_t known = size_;
    resize(doc.nodes.size());
    // Hints that held no node have none to forget, and tell no node unchanged since an earlier stamp: they
    // take the table's stamps without reading each node's, which in a long document is millions of them.
    if (known == 0) {
        list_slots_.clear();
        seen_.table = doc.nodes;
        return;
    }
    doc.nodes.catch_up(seen_, [&](std::size_t index) {
        if (changed_.size() < kMostListed)
            changed_.push_back(static_cast<NodeId>(index + 1));
        else
            refreshed_from_ = 0;
        // A new item can raise its list's number, so every node changed or made is told to the lists.
        list_slots_.note_change(doc, static_cast<NodeId>(index + 1));
        // A new node needs no notice of its own: linking it changed its parent.
        if (index < known)
            forget_changed(doc, static_cast<NodeId>(index + 1));
    });
    forget_items_of_changed_lists(doc);
}

void HeightHints::resize(std::size_t size)
{
    // A node that is made again under the number of one that went is another block: what is kept of the nodes
    // that went goes with them, as after an undo of the edit that made them, and the rest stays.
    if (size < size_)
        forget_nodes_from(static_cast<NodeId>(size + 1));
    pages_.resize((size + kPageSize - 1) / kPageSize);
    // The nodes that a longer table brings later are new, and start without hints.
    if (size < size_ && size % kPageSize != 0 && pages_.back()) {
        Page& last = pages_.back().write();
        const std::uint64_t kept = (std::uint64_t{1} << size % kPageSize) - 1;
        last.hints.resize(count_bits(last.mask & kept));
        last.mask &= kept;
    }
    size_ = size;
}

void HeightHints::forget_nodes_from(NodeId first_gone)
{
    // The runs that hold a node that went, and with them the parts they lie in; the hints that runs stand for
    // are the blocks' own once the runs go.
    for (auto gone = static_cast<std::size_t>(first_gone); gone <= size_; ++gone)
        if (const std::optional<Hint> hint = known(static_cast<NodeId>(gone)))
            drop_run_of(*hint);
    std::erase_if(stepped_, [&](const SteppedPart& part) { return part.parent >= first_gone; });
    list_slots_.forget_from(first_gone);
}

void HeightHints::forget_changed(const Document& doc, NodeId id)
{
    forget(doc, id);
    // The items of a list share the width of their markers. Where the view keeps the list's slot, as it does
    // for a long list in view, that slot tells, once every change is noted, whether an item added or removed
    // changed them; any other list is read afresh.
    const NodeView node = doc.get(id);
    if (node.kind != NodeKind::List)
        return;
    if (list_slots_.keeps(id)) {
        changed_lists_.push_back(id);
        return;
    }
    for (NodeId item : node.children) {
        if (doc.has(item))
            reset(item);
    }
}

void HeightHints::forget_items_of_changed_lists(const Document& doc)
{
    // An item whose number, task or nested list changed may change the markers of all the others, as a
    // number of more digits widens those of every numbered item.
    list_slots_.bring_up_to_date(doc, changed_lists_, [&](NodeId list) {
        for (NodeId item : doc.get(list).children)
            if (doc.has(item))
                reset(item);
    });
}

}  // namespace quorvel
