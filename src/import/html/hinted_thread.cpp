/*
 * Turns one container of a page into a thread node with a message node for each message that has
 * something to show. `find_messages` first shares out the container's elements among the messages;
 * `build_thread` then goes through these in page order, settling labels and reply targets, while
 * `ThreadBuilder` reads the fields and writes the nodes. Messages become siblings under the
 * thread, so the nesting of replies survives only as links to what they answer.
 */
#include <cstddef>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include "document/node_building.h"
#include "foundation/resolve_url.h"
#include "foundation/text.h"
#include "import/html/fragment_import.h"
#include "import/html/page_hints.h"
#include "import/html/tag_helpers.h"

namespace quorvel {
namespace {

/// A message of the page, and the elements in it that belong to no reply, itself first.
struct MessageElements {
    // Never empty once `find_messages` returns, so callers may use `front()` unchecked.
    std::vector<ElemIndex> own;
    /// The place, among all messages, of the one that it lies in.
    std::optional<std::size_t> enclosing;
};

struct FieldValue {
    std::string text;
    std::string href;
};

// `current` is the innermost message still open, and the `enclosing` places lead outwards from it
// like a stack. If message 0 holds message 1, the elements of 1 go to 1 alone, and the next
// element after its end goes to 0 again. Places are kept rather than pointers because `push_back`
// may move the messages.
std::vector<MessageElements> find_messages(HtmlElems elems, ElemIndex container, const HintSelector& selector)
{
    std::vector<MessageElements> messages;
    std::optional<std::size_t> current;
    for (const ElemIndex element : descendants(elems, container)) {
        // Several messages can end before the same element, hence the loop; it must run before the
        // match below, or a following sibling would be recorded as a reply.
        while (current && elems[messages[*current].own.front()].end <= elems[element].start)
            current = messages[*current].enclosing;
        if (hint_matches(selector, elems, element)) {
            messages.push_back({.enclosing = current});
            current = messages.size() - 1;
        }
        if (current)
            messages[*current].own.push_back(element);
    }
    return messages;
}

/// The first address at or within an element that leads anywhere.
std::string elem_href(HtmlElems elems, ElemIndex element)
{
    // An element's descendants directly follow it in the list, so a range of indices covers the
    // whole subtree.
    for (const ElemIndex within : std::views::iota(element, subtree_end(elems, element))) {
        std::string href = elems[within].tag == "a" ? html_attr(elems[within].attrs, "href") : std::string();
        if (!href.empty() && href != "#")
            return href;
    }
    return {};
}

InlineSpan head_span(std::string_view text, const std::string& href)
{
    return href.empty() ? InlineSpan{.kind = InlineKind::Strong, .text = std::string(text)}
                        : inline_link(text, href);
}

// Holds references only, so the hints, rule, document and options must outlive it.
class ThreadBuilder {
public:
    ThreadBuilder(const PageHints& hints, const HintRule& rule, Document& doc, const HtmlOptions& options)
        : hints_(hints), rule_(rule), doc_(doc), options_(options)
    {
    }

    /// Appends a message unless it has nothing to show, and tells whether it did.
    bool append(NodeId thread, const MessageElements& message, const std::string& label,
                const std::string& answers) const
    {
        const FieldValue author = read(rule_.author, message);
        const FieldValue title = read(rule_.title, message);
        const ElemIndex body = find(rule_.body, message);
        // A date or a score alone does not make a message; this is settled before any node is
        // created, so a message left out leaves no trace in the document.
        if (author.text.empty() && title.text.empty() && body == kNoElem)
            return false;

        const FieldValue date = read(rule_.date, message);
        Node& node = doc_.edit(doc_.create(NodeKind::Message, thread));
        node.set_label(label);
        node.set_src(author.text.empty() ? "[unknown]" : author.text);
        node.set_summary(date.text);
        node.set_alt(answers);
        // The date span goes in even when its text is empty, so author and date keep the first two
        // places. A date without a link of its own borrows the title's.
        node.spans = {head_span(node.src(), author.href),
                      head_span(date.text, date.href.empty() ? title.href : date.href)};
        if (!answers.empty())
            node.spans.push_back(inline_link("", "#id:" + answers));
        if (std::string score = read(rule_.score, message).text; !score.empty())
            node.spans.push_back({.role = InlineRole::Metadata,
                                  .text = std::move(score),
                                  .attributes = SpanAttributes{.rel = "score"}});

        if (!title.text.empty())
            doc_.append_text(doc_.create(NodeKind::Paragraph, node.id), title.text, InlineKind::Strong);
        if (body != kNoElem)
            html_append_blocks(doc_, node.id, hints_.elems[body].content(hints_.html), options_);
        return true;
    }

private:
    ElemIndex find(const HintSelector& selector, const MessageElements& message) const
    {
        // The first match in page order wins, and the message's own element is tried first.
        // Ancestors named in the selector may lie outside the message, since `hint_matches` climbs
        // the full list.
        for (const ElemIndex element : message.own)
            if (hint_matches(selector, hints_.elems, element))
                return element;
        return kNoElem;
    }

    FieldValue read(const HintField& field, const MessageElements& message) const
    {
        const ElemIndex element = find(field.selector, message);
        if (element == kNoElem)
            return {};
        const std::string text = html_to_plain(hints_.elems[element].content(hints_.html));
        // `pick` gives a view into the local `text`, so the result must be copied before
        // returning. The pattern narrows the text only, not the address.
        return {std::string(trimmed(field.pattern.pick(text))),
                resolve_url(options_.base_url, elem_href(hints_.elems, element))};
    }

    const PageHints& hints_;
    const HintRule& rule_;
    Document& doc_;
    const HtmlOptions& options_;
};

}  // namespace

void build_thread(const PageHints& hints, ElemIndex container, Document& doc, NodeId parent,
                  const HtmlOptions& options)
{
    // The container must have a rule: the pointer is followed without a test.
    const HintRule& rule = *hints.rule_of[container];
    const NodeId thread = doc.create(NodeKind::Thread, parent);
    set_thread_title(doc, thread, rule.heading);

    const ThreadBuilder builder(hints, rule, doc, options);
    // For each message, what its replies answer: itself, or what it answers if it was left out.
    std::vector<std::string> reply_targets;
    for (const MessageElements& message : find_messages(hints.elems, container, rule.message)) {
        std::string label = html_attr(hints.elems[message.own.front()].attrs, "id");
        // Messages left out are counted too, so a third message without an id is "msg-3" even when
        // the second was not appended.
        if (label.empty())
            label = "msg-" + std::to_string(reply_targets.size() + 1);
        // An enclosing message comes earlier in the list, so its entry is already there.
        const std::string answers = message.enclosing ? reply_targets[*message.enclosing] : std::string();
        // One entry per message keeps the places in step with `enclosing`. If A holds B, B holds C
        // and B is left out, B's entry is A's label, and C answers A.
        reply_targets.push_back(builder.append(thread, message, label, answers) ? label : answers);
    }
}

}  // namespace quorvel
