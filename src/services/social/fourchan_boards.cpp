/*
 * Builds the page that lists 4chan's boards in two groups, with those marked as work safe ahead of
 * the rest. Both lists exist before the boards are read, so each board goes straight to its group
 * and keeps the order of the answer within it.
 */
#include "foundation/html_entities.h"
#include "foundation/text.h"
#include "import/html/tag_helpers.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/forum_page.h"
#include "services/forums/fourchan_addresses.h"
#include "services/social/fourchan_pages.h"

namespace quorvel {
namespace {

using namespace forum;
using namespace forum::fourchan;

void add_board(Document& doc, NodeId list, const Json& board)
{
    const std::string& name = str(board, "board");
    const NodeId item = doc.create(NodeKind::ListItem, list);
    add_link(doc, item, concat({"/", name, "/ – ", html_decode_entities(str(board, "title"))}),
             chan_ref(name));
    // The description is turned from HTML into plain text, and the dash is added only if some text
    // is left.
    if (const std::string about = html_to_plain(str(board, "meta_description")); !about.empty())
        add_meta(doc, item, " — " + about);
}

}  // namespace

Document fourchan_boards_document(const Json& answer)
{
    Document doc;
    const NodeId thread = start_listing(doc, "4chan — Boards");
    const NodeId safe = doc.create(NodeKind::List, doc.create(NodeKind::Article, thread));
    const NodeId rest = doc.create(NodeKind::Article, thread);
    add_text_block(doc, rest, NodeKind::Heading, "Not work safe", InlineKind::Strong);
    const NodeId unsafe = doc.create(NodeKind::List, rest);
    for (const Json& board : arr(answer, "boards"))
        add_board(doc, num(board, "ws_board") != 0 ? safe : unsafe, board);
    // This page belongs to no board, so the ref names the site alone.
    add_web_link(doc, doc.root, {.site = ForumSite::FourChan});
    return doc;
}

}  // namespace quorvel
