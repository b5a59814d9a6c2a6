/*
 * Finds user names written as "u/NAME" in the text of a document and turns them into links, and
 * marks existing links to user pages with the same relation. reddit_mark_users walks the tree,
 * link_users rebuilds the runs of one node, and split_mentions cuts a plain run wherever
 * mention_at recognizes a name. Runs keep their order, and the joined text of a node stays the
 * same.
 */
#include "services/social/reddit_mentions.h"

#include <optional>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/text.h"
#include "services/social/reddit_addresses.h"

namespace quorvel {
namespace {

constexpr std::string_view kMention = "mention";
constexpr std::size_t kShortestName = 3;
constexpr std::size_t kLongestName = 20;

bool is_name_char(char c)
{
    return is_ascii_alnum(c) || c == '_' || c == '-';
}

/// Whether a link leads to the page of a user, and to nothing below it.
bool is_user_page(std::string_view target)
{
    if (!consume_prefix_ci(target, "https://") && !consume_prefix_ci(target, "http://"))
        return false;
    const auto host = split_once(target, '/');
    if (!host || !reddit::host_is_reddit(host->before))
        return false;
    std::string_view path = host->after;
    consume_suffix(path, "/");
    if (!consume_prefix(path, "user/") && !consume_prefix(path, "u/"))
        return false;
    // A slash is no name character, so "user/abc/comments" is refused while "user/abc" passes.
    return !path.empty() && consists_of(path, is_name_char);
}

struct Mention {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string_view name;
};

/// The mention whose prefix begins at `at`, if one does.
std::optional<Mention> mention_at(std::string_view text, std::size_t at)
{
    // A prefix inside a word or path doesn't count: "menu/abc" has a letter before its "u/", and
    // "a/u/abc" has one before the "/u/" and a slash before the "u/".
    if (at > 0 && (is_name_char(text[at - 1]) || text[at - 1] == '/'))
        return std::nullopt;
    std::string_view rest = text.substr(at);
    if (!consume_prefix(rest, "u/") && !consume_prefix(rest, "/u/"))
        return std::nullopt;
    const std::string_view name = leading_run(rest, is_name_char);
    // The run is measured whole, so a name of 21 characters gives no mention rather than one cut
    // at 20.
    if (name.size() < kShortestName || name.size() > kLongestName)
        return std::nullopt;
    // `rest` is now the text after the prefix. In "hi u/abc" that is 8 - 3 + 3 = 8, the position
    // after the name.
    const std::size_t end = text.size() - rest.size() + name.size();
    return Mention{at, end, name};
}

/// The runs that a plain run becomes: its text, cut around each mention, which becomes a link.
void split_mentions(const InlineSpan& span, std::vector<InlineSpan>& out)
{
    const std::string_view text = span.text;
    // Copying the whole span lets each piece keep the other properties of the run it was cut from.
    const auto piece = [&](std::string_view part) {
        InlineSpan copy = span;
        copy.text = part;
        return copy;
    };
    std::size_t done = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto mention = mention_at(text, at);
        if (!mention)
            continue;
        if (mention->start > done)
            out.push_back(piece(text.substr(done, mention->start - done)));
        InlineSpan link = piece(text.substr(mention->start, mention->end - mention->start));
        link.kind = InlineKind::Link;
        link.set_href(reddit::user_page(mention->name));
        link.set_rel(kMention);
        out.push_back(std::move(link));
        done = mention->end;
        // The loop's increment then lands on the first character after the mention.
        at = done - 1;
    }
    // A mention ends above 0, so 0 here means that none was found and the run goes out whole.
    if (done == 0)
        out.push_back(span);
    else if (done < text.size())
        out.push_back(piece(text.substr(done)));
}

void link_users(Node& node)
{
    std::vector<InlineSpan> spans;
    spans.reserve(node.spans.size());
    for (InlineSpan& span : node.spans) {
        // A link that already has a relation keeps it.
        if (span.kind == InlineKind::Link && span.rel().empty() && is_user_page(span.href().str()))
            span.set_rel(kMention);
        // Mentions are looked for only in normal text, so links and runs of another role are
        // passed on uncut.
        if (span.kind == InlineKind::Text && span.role == InlineRole::Normal)
            split_mentions(span, spans);
        else
            spans.push_back(std::move(span));
    }
    node.spans = std::move(spans);
}

}  // namespace

void reddit_mark_users(Document& doc, NodeId node)
{
    // Without recursion: the depth of a tree from outside is not bounded here.
    std::vector<NodeId> stack;
    if (node != kNoNode)
        stack.push_back(node);
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        if (doc.get(id).id == kNoNode)
            continue;
        // Only the code block's own runs are skipped; its children are still visited.
        if (doc.get(id).kind != NodeKind::CodeBlock)
            link_users(doc.edit(id));
        const NodeIdsView children = doc.get(id).children;
        // Pushed in reverse, the first child is popped first and nodes are visited in document
        // order.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

}  // namespace quorvel
