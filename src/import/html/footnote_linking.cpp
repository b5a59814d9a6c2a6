/*
 * Finds lists that serve as a document's notes and rebuilds them as footnotes. FootnoteLinker
 * first records the labelled list items and the footnote labels in use, then replaces bracketed
 * links to those items with references, which marks their lists. Only then are the items of the
 * marked lists turned into footnotes, the lists dissolved into their parents, and the remaining
 * links to the notes pointed at the new labels. The steps share the linker's maps, so their order
 * in run() matters: each reads what an earlier one filled in.
 */
#include "import/html/footnote_linking.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/tree_walk.h"
#include "foundation/string_map.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

// Counted in characters, not bytes, and after the brackets and outer blanks are gone.
constexpr std::size_t kLongestKey = 16;
constexpr std::size_t kLongestBackLinkLetters = 3;
/// More runs than a key, its brackets and the blanks around them could be split into.
constexpr std::size_t kMostRunsOfReference = 32;

constexpr std::string_view kWordSpaces = " \t\n";
constexpr std::string_view kBackMarks[] = {" ", "^", "\t", "\n", "\u00A0", "↑", "↩", "\u200B"};

/// The anchor that a run links to within the document.
std::optional<std::string_view> linked_anchor(const InlineSpan& span)
{
    return span.kind == InlineKind::Link ? strip_prefix(span.href(), "#") : std::nullopt;
}

/// The runs at the front that are one link.
InlineSpansView leading_link(InlineSpansView spans)
{
    // The caller moves on by a single run when a link is no reference and then asks again. Without
    // this limit, a link split into thousands of runs would be scanned to its end from each of
    // them.
    spans = spans.first(std::min(spans.size(), kMostRunsOfReference));
    const auto is_same_link = [&](const InlineSpan& span) {
        return span.kind == InlineKind::Link && span.href() == spans.front().href();
    };
    // Empty if the first run is no link, as the test then fails at once.
    return {spans.begin(), std::ranges::find_if_not(spans, is_same_link)};
}

/// "1-a" for a link that reads "[1 a]"; empty for one that is no reference.
std::string reference_key(InlineSpansView link)
{
    std::string text;
    for (const InlineSpan& span : link)
        text += span.text;

    std::string_view inner = trimmed(text);
    // Both brackets must belong to the same link. "[1][2]" within one link gets past this line but
    // is turned down below, because its inner text "1][2" still holds brackets.
    if (!consume_prefix(inner, "[") || !consume_suffix(inner, "]"))
        return {};
    inner = trimmed(inner);
    if (utf8_length(inner) > kLongestKey || contains(inner, '[') || contains(inner, ']'))
        return {};

    std::string key;
    // A row of blanks becomes one hyphen: "1", two spaces and "a" give "1-a", as the second space
    // finds the hyphen already there. "[]" leaves the key empty and so is no reference.
    for (const char c : inner) {
        if (!is_one_of(c, kWordSpaces))
            key += c;
        else if (!key.empty() && key.back() != '-')
            key += '-';
    }
    return key;
}

bool is_back_link(const InlineSpan& span, std::string_view own_anchor)
{
    const std::optional<std::string_view> anchor = linked_anchor(span);
    const std::string_view text = trimmed(span.text);
    // Short labels count because notes with several references number or letter their links back:
    // "a" or "12" passes, "abcd" does not. This is asked only about runs at the front of a note,
    // so a short link further on is kept.
    return anchor && (anchor == own_anchor || text.empty() || starts_with_any(text, kBackMarks) ||
                      (text.size() <= kLongestBackLinkLetters && consists_of(text, is_ascii_alnum)));
}

void remove_back_links(InlineSpans& spans, std::string_view own_anchor)
{
    const auto points_back = [&](const InlineSpan& span) {
        return span.kind == InlineKind::Text ? skip_back_marks(span.text).empty()
                                             : is_back_link(span, own_anchor);
    };
    // For the runs "^ ", link "a", " ", link "b", " Title" the first four are erased, and the last
    // is then cut to "Title".
    spans.erase(spans.begin(), std::ranges::find_if_not(spans, points_back));
    if (!spans.empty() && spans.front().kind == InlineKind::Text)
        spans.front().text = std::string(skip_back_marks(spans.front().text));
}

bool is_bare_address(const InlineSpan& span)
{
    // The search for a dot comes before front(), which needs text that is not empty.
    return span.kind == InlineKind::Text && contains(span.text, '.') && is_ascii_alnum(span.text.front()) &&
           span.text.find_first_of(kWordSpaces) == std::string::npos;
}

/// Notes show a link's site right after its title, and rely on their style sheet to part the two.
void separate_bare_addresses(InlineSpans& spans)
{
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i - 1].kind == InlineKind::Link && is_bare_address(spans[i]))
            spans[i].text.insert(0, " · ");
}

class FootnoteLinker {
public:
    explicit FootnoteLinker(Document& doc) : doc_(doc) {}

    int run()
    {
        collect_labels();
        // Without a labelled list item nothing can be a note, and the document is left as it is.
        if (items_.empty())
            return 0;
        // References go first, so that a note takes its label from the text of its reference;
        // items nobody refers to are numbered afterwards from what is left.
        for (const NodeView node : doc_.nodes)
            replace_references(node);

        int count = 0;
        for (const NodeId list : lists_)
            count += turn_items_into_footnotes(list);
        dissolve_lists();
        for (const NodeView node : doc_.nodes)
            retarget_links(node.id);
        return count;
    }

private:
    void collect_labels()
    {
        for (const NodeView node : doc_.nodes) {
            // Labels of footnotes that exist already are reserved, so that new notes do not clash
            // with them.
            if (node.kind == NodeKind::Footnote)
                last_suffixes_.try_emplace(node.label(), 1);
            else if (node.kind == NodeKind::ListItem && !node.label().empty() &&
                     doc_.get(node.parent).kind == NodeKind::List)
                items_.try_emplace(node.label(), node.id);
        }
    }

    /// The label itself if it is free, else the first free one of "label-2", "label-3" and so on.
    std::string claim_label(const std::string& wanted)
    {
        std::string label = wanted;
        // With "1" in use, the first clash raises its counter to 2 and tries "1-2"; the next clash
        // goes straight on to "1-3". Each label tried successfully is entered as well, so it is
        // taken from then on.
        while (!last_suffixes_.try_emplace(label, 1).second)
            label = wanted + '-' + std::to_string(++last_suffixes_[wanted]);
        return label;
    }

    const std::string& label_for(NodeId item, const std::string& wanted)
    {
        // An empty string means that no label was given yet. The first caller decides, and later
        // references to the same item reuse that label whatever their own text says.
        std::string& label = assigned_[item];
        if (label.empty())
            label = claim_label(wanted);
        return label;
    }

    NodeId linked_item(const InlineSpan& span) const
    {
        const std::optional<std::string_view> anchor = linked_anchor(span);
        const auto found = anchor ? items_.find(*anchor) : items_.end();
        return found == items_.end() ? kNoNode : found->second;
    }

    void replace_references(NodeView node)
    {
        // Spares nodes without a link to an item the copying of their runs.
        if (std::ranges::all_of(node.spans,
                                [this](const InlineSpan& span) { return linked_item(span) == kNoNode; }))
            return;

        std::vector<InlineSpan> replaced;
        for (InlineSpansView rest = node.spans; !rest.empty();) {
            const NodeId item = linked_item(rest.front());
            const InlineSpansView link = leading_link(rest);
            const std::string key = item == kNoNode ? std::string() : reference_key(link);
            // A link to an item whose text is not in brackets stays a link here; retarget_links
            // gives it its new address later.
            if (key.empty()) {
                replaced.push_back(rest.front());
                rest = rest.subspan(1);
                continue;
            }
            const std::string& label = label_for(item, key);
            // One reference stands for all the runs that the link was split into.
            replaced.push_back({.kind = InlineKind::FootnoteRef,
                                .text = label,
                                .attributes = SpanAttributes{.href = label}});
            // One reference is enough to mark the whole list, and unmarked lists stay lists.
            lists_.insert(doc_.get(item).parent);
            rest = rest.subspan(link.size());
        }
        if (replaced != node.spans)
            doc_.edit(node.id).spans = std::move(replaced);
    }

    int turn_items_into_footnotes(NodeId list)
    {
        int number = 0;
        for (const NodeId child : doc_.get(list).children)
            if (doc_.get(child).kind == NodeKind::ListItem)
                turn_into_footnote(child, label_for(child, std::to_string(++number)));
        return number;
    }

    void turn_into_footnote(NodeId item, const std::string& label)
    {
        Node& note = doc_.edit(item);
        // Text held directly by the item moves into a paragraph in front of its other children, as
        // the clean-up below works on the note's first paragraph.
        if (!note.spans.empty()) {
            const NodeId paragraph = doc_.create(NodeKind::Paragraph);
            doc_.edit(paragraph).spans = std::exchange(note.spans, {});
            doc_.insert_child(item, 0, paragraph);
        }
        InlineSpans& spans = doc_.edit(first_child_of_kind(doc_, item, NodeKind::Paragraph)).spans;
        remove_back_links(spans, note.label());
        separate_bare_addresses(spans);

        // The anchor has to be saved before set_label replaces it, since retarget_links looks
        // links up by the old name.
        if (!note.label().empty())
            anchors_[note.label()] = label;
        note.kind = NodeKind::Footnote;
        note.level = 0;
        note.set_label(label);
    }

    /// Each parent gets its new children at one go, since it may hold many lists.
    void dissolve_lists()
    {
        std::set<NodeId> parents;
        // A marked list directly inside another marked list is left out here, because adopt
        // reaches it through the outer one.
        for (const NodeId list : lists_)
            if (const NodeId parent = doc_.get(list).parent; !lists_.contains(parent))
                parents.insert(parent);
        // The children are taken out first, so adopt reads the old list while add_child fills the
        // new one. The notes land where their list stood: paragraph, list of two notes, paragraph
        // becomes four children in that order.
        for (const NodeId parent : parents)
            adopt(parent, std::exchange(doc_.edit(parent).children, {}));
    }

    void adopt(NodeId parent, const NodeIds& children)
    {
        for (const NodeId child : children) {
            if (lists_.contains(child))
                adopt(parent, std::exchange(doc_.edit(child), Node{}).children);
            else
                doc_.add_child(parent, child);
        }
    }

    void retarget_links(NodeId node)
    {
        for (std::size_t i = 0; i < doc_.get(node).spans.size(); ++i) {
            const std::optional<std::string_view> anchor = linked_anchor(doc_.get(node).spans[i]);
            // If the item with anchor "n3" became the note "3", a link to "#n3" now leads to
            // "#fn:3". The new references are not touched, as linked_anchor answers only for
            // links.
            if (const auto found = anchor ? anchors_.find(*anchor) : anchors_.end(); found != anchors_.end())
                doc_.edit(node).spans[i].set_href("#fn:" + found->second);
        }
    }

    Document& doc_;
    /// Every footnote label in use, with the last number that was tried after it.
    StringMap<int> last_suffixes_;
    /// The list item that each anchor names.
    StringMap<NodeId> items_;
    /// The footnote label of each item.
    std::unordered_map<NodeId, std::string> assigned_;
    /// The footnote label that each anchor has become.
    StringMap<std::string> anchors_;
    /// Those with an item that is referred to.
    std::set<NodeId> lists_;
};

}  // namespace

int html_link_footnotes(Document& doc)
{
    return FootnoteLinker(doc).run();
}

std::string_view skip_back_marks(std::string_view text)
{
    // Every mark is a single character, so dropping one decoded character removes the whole mark,
    // whatever its length in bytes. The loop ends on empty text, which starts with no mark.
    while (starts_with_any(text, kBackMarks))
        text.remove_prefix(utf8_decode(text).size);
    return text;
}

}  // namespace quorvel
