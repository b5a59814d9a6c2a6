/*
 * Translates visit kinds to names and back through one table, so both directions agree, and
 * supplies the run's id, a hash over a document's words and the clock.
 */
#include "store/visit_basics.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "document/document.h"
#include "document/tree_walk.h"
#include "foundation/civil_time.h"
#include "foundation/text.h"
#include "store/store_keys.h"

namespace quorvel {

namespace {

struct KindName {
    VisitKind kind;
    std::string_view name;
};

// A new kind needs a row here. Without one `visit_kind_name` falls back to the first row, and the
// visit would read back as `nav`.
constexpr std::array<KindName, 9> kKinds = {{
    {VisitKind::Nav, "nav"},
    {VisitKind::Link, "link"},
    {VisitKind::Address, "address"},
    {VisitKind::Bookmark, "bookmark"},
    {VisitKind::History, "history"},
    {VisitKind::NewTab, "new-tab"},
    {VisitKind::Restore, "restore"},
    {VisitKind::External, "external"},
    {VisitKind::Reload, "reload"},
}};

constexpr std::size_t kInstanceIdDigits = 16;

}  // namespace

std::string_view visit_kind_name(VisitKind kind)
{
    const auto row = std::ranges::find(kKinds, kind, &KindName::kind);
    return row == kKinds.end() ? kKinds.front().name : row->name;
}

std::optional<VisitKind> parse_visit_kind(std::string_view name)
{
    const auto row = std::ranges::find(kKinds, name, &KindName::name);
    return row == kKinds.end() ? std::nullopt : std::optional(row->kind);
}

bool visit_kind_starts_trail(VisitKind kind)
{
    using enum VisitKind;
    return kind == Address || kind == Bookmark || kind == History || kind == External;
}

const std::string& visit_instance_id()
{
    // Never destroyed: workers may outlive `main`.
    static const std::string& id = *new std::string(random_hex(kInstanceIdDigits));
    return id;
}

std::string document_text_hash(const Document& doc)
{
    std::string words;
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        // Runs of white space are collapsed before hashing, and a node's spans go in before its
        // alternative text, so the order of the walk is part of the id.
        for (const InlineSpan& span : node.spans)
            append_separated(words, " ", collapse_whitespace(span.text));
        append_separated(words, " ", collapse_whitespace(node.alt()));
    }
    // The prefix is hashed along with the words, so changing it changes the ids of unchanged
    // documents.
    return words.empty() ? words : content_id("quorvel-text 1\n" + words);
}

std::int64_t now_epoch_ms()
{
    return unix_now_ms();
}

}  // namespace quorvel
