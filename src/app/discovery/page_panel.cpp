/*
 * Turns the focused page's navigation into the rows of the page panel. rebuild_page_rows brings
 * the page information up to date, compares a fingerprint with the one of the last build, and
 * fills app.page_rows only when they differ. The regions come from a walk of the document, which
 * page_nav_regions also uses for its count.
 */
#include "app/discovery/page_panel.h"

#include "app/discovery/page_info.h"
#include "app/discovery/page_panel_internal.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "layout/page_chrome.h"
#include "services/discovery/page_rows.h"

namespace quorvel::app {
namespace {

/// Moves whenever the focused pane shows another buffer, its document gains or loses nodes, or the page
/// information was found anew.
std::uint64_t rows_fingerprint(const Pane& pane, const Document& doc, const PageInfo& info)
{
    const std::uint64_t nodes = doc.nodes.size();
    const std::uint64_t buffer = pane.buffer;
    // Shifting the buffer id by 32 bits keeps it clear of the node count: buffer 3 with 500 nodes
    // contributes to the upper and lower halves separately. The unsigned arithmetic wraps on
    // overflow, which does no harm to a fingerprint.
    return ((doc.next_id() * 0x9E3779B1ULL) ^ (buffer << 32) ^ nodes) +
           info.generation * 0x9E3779B97F4A7C15ULL;
}

void append_service_rows(const std::vector<ServiceRow>& navigation, std::vector<PageRow>& rows)
{
    for (const ServiceRow& row : navigation) {
        rows.push_back({PageRowKind::Header, 0, row.label, {}});
        for (const ServiceLink& link : row.links) {
            // A link without a target becomes a Text row, which the panel shows dimmed and does
            // not follow.
            if (link.target.empty())
                rows.push_back({PageRowKind::Text, 0, link.label, {}});
            else
                rows.push_back({PageRowKind::Link, 0, link.label, link.target});
        }
    }
}

}  // namespace

std::vector<NodeId> panel_regions(const Document& doc)
{
    std::vector<NodeId> regions;
    std::vector<NodeId> pending{doc.root};
    while (!pending.empty()) {
        const NodeId id = pending.back();
        pending.pop_back();
        if (!doc.has(id))
            continue;
        const NodeView node = doc.get(id);
        if (margin_chrome(doc, node)) {
            // The walk does not go below a region it has taken, which is what keeps the result to
            // the outermost ones.
            regions.push_back(id);
            continue;
        }
        // Pushed in reverse because the last one in is taken first: children A, B, C go in as C,
        // B, A, so A and all below it are visited before B.
        pending.insert(pending.end(), node.children.rbegin(), node.children.rend());
    }
    return regions;
}

void rebuild_page_rows(App& app)
{
    // Has to come before the fingerprint, as this call may raise the generation that goes into it.
    const PageInfo& info = focused_page_info(app);
    Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    const std::uint64_t key = rows_fingerprint(pane, doc, info);
    if (app.page_rows_built && app.page_rows_key == key)
        return;
    app.page_rows_key = key;
    app.page_rows_built = true;
    std::vector<PageRow>& rows = app.page_rows;
    rows.clear();
    append_service_rows(info.navigation, rows);
    append_page_link_rows(info.links, info.address, rows);
    append_region_rows(doc, panel_regions(doc), rows);
    // The list may have become shorter. A selection of 9 among 4 new rows moves to 3, and an empty
    // list sets it to 0.
    app.page_sel = rows.empty() ? 0 : std::clamp(app.page_sel, 0, static_cast<int>(rows.size()) - 1);
}

int page_nav_regions(const Document& doc)
{
    return static_cast<int>(panel_regions(doc).size());
}

bool page_has_navigation(App& app)
{
    const PageInfo& info = focused_page_info(app);
    const Pane& pane = focused_pane(app);
    // A canonical address equal to the page's own would offer nowhere to go, so it does not count.
    const bool canonical_due = !info.links.canonical.empty() && info.links.canonical != info.address;
    return pane.facts.nav_region_count != 0 || !info.navigation.empty() || !info.links.relations.empty() ||
           canonical_due;
}

}  // namespace quorvel::app
