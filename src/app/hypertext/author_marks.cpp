/*
 * Finds the authors of the passage under a context menu and carries out the menu's commands on
 * them. collect_context_authors() fills app.author_menu, and context_author_action() takes its
 * agent from there by index, so the menu has to be collected first. A highlight is kept in the
 * pane as an author's key and a buffer; author_ranges() turns it into ranges when asked and keeps
 * them until the document's stamp changes.
 */
#include "app/hypertext/author_marks.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "app/hypertext/quote_marks.h"
#include "app/identity/nostr_compose.h"
#include "app/navigation/open_in_tab.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "hypertext/attribution.h"
#include "layout/included_documents.h"
#include "services/fediverse/matrix_address.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kMostMenuAuthors = 4;

const std::string& label_of(const Agent& agent)
{
    return agent.name.empty() ? agent.ref : agent.name;
}

void mark_author(Pane& pane, std::string key)
{
    // Emptied ranges and a stamp of 0 have author_ranges() collect anew. The generation goes on
    // counting instead of starting over, so that a change from one author to another shows: 4
    // becomes 5, then 6.
    pane.author_cache = {std::move(key), 0, pane.author_cache.generation + 1, {}};
    pane.author_buf = pane.buffer;
}

void toggle_highlight(App& app, Pane& pane, const Agent& agent)
{
    const std::string key = agent_key(agent);
    // The same author is switched off only in the buffer where the highlight is; chosen in
    // another, it moves there.
    if (pane.author_cache.key == key && pane.author_buf == pane.buffer) {
        mark_author(pane, {});
        return flash_status(app, "Author highlight off");
    }
    mark_author(pane, key);
    const auto passages = static_cast<std::ptrdiff_t>(pane.agent_passages.count(doc_of(app, pane), key));
    flash_status(app, "Highlighting " + label_of(agent) + ": " + counted(passages, "passage"));
}

void step_to_passage(App& app, Pane& pane, const Agent& agent, bool back)
{
    const Document& doc = doc_of(app, pane);
    const std::vector<NodeId> passages = nodes_by_agent(doc, agent_key(agent));
    const auto count = std::ssize(passages);
    if (count == 0)
        return;
    // Steps wrap around. Of 5 passages, next from index 4 gives 0 and previous from 0 gives 4. A
    // node that is not in the list gives 5, from which next leads to the first and previous to the
    // last.
    const auto here = std::ranges::find(passages, app.author_menu.node) - passages.begin();
    const auto target = back ? (here + count - 1) % count : here + 1 < count ? here + 1 : 0;

    std::vector<NodeId> texts;
    collect_text_nodes(doc, passages[target], texts);
    // A passage without text has no place for the caret, so the selection stays.
    if (texts.empty())
        return;
    const Caret start{texts.front()};
    pane.sel = {start, start};
    scroll_caret_to_center(app, pane, start);
    flash_status(app, fmt::format("{}: {} of {}", label_of(agent), target + 1, count));
}

void message_author(App& app, const Agent& agent)
{
    // A Nostr key is preferred; an agent with neither key nor message address gets nothing.
    if (!agent_nostr_dm_key(agent).empty())
        open_direct_message(app, agent);
    else if (const std::string address = agent_message_url(agent); !address.empty())
        open_link_externally(app, address);
}

}  // namespace

void collect_context_authors(App& app, Pane& pane, std::optional<Caret> caret, NodeId fallback)
{
    // Cleared first, so that a place without authors leaves no agents for a command to pick.
    app.author_menu = {};
    const Document& doc = doc_of(app, pane);
    const std::filesystem::path folder = parent_dir(content_file(buf(app, pane.buffer)));
    const auto included = [&](const std::string& reference) {
        // A relative reference starts from the folder of the page's file; an absolute one replaces
        // that folder.
        const IncludedDocument found = included_document((folder / reference).string());
        return LoadedDocument{found.doc, found.anchors};
    };

    Attribution found;
    // The caret gives the finer answer, but its node may be gone from the document; then the
    // fallback node is asked.
    if (caret && doc.has(caret->node))
        found = attribution_at(doc, *caret, view_quote_links(app, pane), included, &pane.anchors);
    else if (doc.has(fallback))
        found = attribution_of(doc, fallback, included, &pane.anchors);
    if (found.agents.empty())
        return;

    // Trimmed before the counting, so that passage_counts has one number for each agent kept, in
    // the same order.
    found.agents.resize(std::min(found.agents.size(), kMostMenuAuthors));
    app.author_menu = {found.agents, {}, pane.buffer, found.agents_node};
    for (const Agent& agent : found.agents)
        app.author_menu.passage_counts.push_back(pane.agent_passages.count(doc, agent_key(agent)));
}

void context_author_action(App& app, std::string_view command)
{
    const std::size_t colon = command.find(':');
    // "2:next" is action "next" on agent 2, and ":open" means agent 0. A command without a colon
    // is refused below, even if it is a number.
    const std::optional<std::size_t> index =
        colon == 0 ? 0 : parse_digits<std::size_t>(command.substr(0, colon));
    if (colon == std::string_view::npos || !index || *index >= app.author_menu.agents.size())
        return;
    // A copy, so that the agent outlasts a change of the menu during the action.
    const Agent agent = app.author_menu.agents[*index];
    const std::string_view action = command.substr(colon + 1);
    Pane& pane = focused_pane(app);

    if (action == "open") {
        if (!agent.ref.empty())
            open_address(app, agent.ref);
    } else if (action == "message") {
        // The menu's node belongs to its buffer, so highlighting and stepping need the focused
        // pane to show that buffer still. Any action but "highlight" and "prev" steps forward.
        message_author(app, agent);
    } else if (pane.buffer == app.author_menu.buffer && find_buf(app, pane.buffer)) {
        if (action == "highlight")
            toggle_highlight(app, pane, agent);
        else
            step_to_passage(app, pane, agent, action == "prev");
    }
}

const std::vector<Selection>& author_ranges(App& app, Pane& pane)
{
    RangeCache& marks = pane.author_cache;
    // A highlight does not follow the pane to another buffer; it is dropped on the first call
    // there.
    if (!marks.key.empty() && (pane.author_buf != pane.buffer || !find_buf(app, pane.buffer)))
        mark_author(pane, {});
    if (marks.key.empty())
        return marks.ranges;

    if (const Document& doc = doc_of(app, pane); marks.stamp != doc.stamp()) {
        marks.stamp = doc.stamp();
        marks.ranges.clear();
        // Each range covers a whole text node: one with 3 spans runs from its start to span 3, and
        // one without spans gives none.
        for (const NodeId id : text_nodes_by_agent(doc, marks.key))
            if (const auto spans = static_cast<std::uint32_t>(doc.get(id).spans.size()); spans > 0)
                marks.ranges.push_back({{id}, {id, spans}});
        ++marks.generation;
    }
    return marks.ranges;
}

std::string agent_message_url(const Agent& agent)
{
    // An empty result means that the agent cannot be written to this way: a mail address without
    // "@", or a Matrix reference to something other than a user.
    if (starts_with_ci(agent.ref, "mailto:"))
        return contains(agent.ref, '@') ? agent.ref : std::string();
    const std::optional<MatrixRef> matrix = parse_matrix_ref(agent.ref);
    return matrix && matrix->kind == MatrixRefKind::User ? matrix_to_url(agent.ref) : std::string();
}

}  // namespace quorvel::app
