/*
 * Builds the catalog page of one board, with an entry for each thread in the order of the answer.
 * add_thread makes the entry and its thumbnail, settles which text serves as title and which as
 * excerpt, then leaves the heading and the counts to its helpers. The order of these calls is the
 * order on the page.
 */
#include <string>

#include "foundation/html_entities.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "import/html/tag_helpers.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/forum_page.h"
#include "services/forums/fourchan_addresses.h"
#include "services/social/fourchan_pages.h"
#include "services/social/fourchan_post_files.h"

namespace quorvel {
namespace {

using namespace forum;
using namespace forum::fourchan;

// Both limits count bytes, not characters, so text outside ASCII is cut after fewer letters.
constexpr std::size_t kHeadingBytes = 80;
constexpr std::size_t kExcerptBytes = 300;

// Looks inside the pages, because an answer may hold pages whose thread lists are all empty.
bool has_threads(const Json& pages)
{
    for (const Json& page : pages.items) {
        if (!arr(page, "threads").empty())
            return true;
    }
    return false;
}

void add_heading(Document& doc, NodeId article, const Json& thread, std::string_view board,
                 std::string_view title)
{
    const NodeId heading = doc.create(NodeKind::Heading, article);
    // The thread's number is read back from the article's label, so the article must carry it
    // before this is called.
    add_link(doc, heading, title, chan_ref(concat({board, "/thread/", doc.get(article).label().str()})));
    if (num(thread, "sticky") != 0)
        add_meta(doc, heading, " (sticky)");
    if (num(thread, "closed") != 0)
        add_meta(doc, heading, " (closed)");
}

void add_counts(Document& doc, NodeId article, const Json& thread)
{
    const NodeId caption = doc.create(NodeKind::Caption, article);
    add_meta(doc, caption, count(num(thread, "replies"), "reply", "replies"));
    add_sep(doc, caption);
    add_meta(doc, caption, count(num(thread, "images"), "image", "images"));
    add_sep(doc, caption);
    const std::string time = iso_from_unix(num(thread, "time"));
    // The reader sees the short form; the whole time is kept in the span's datetime.
    InlineSpan& when = doc.append_text(caption, short_time(time));
    when.role = InlineRole::Metadata;
    when.set_datetime(time);
}

void add_thread(Document& doc, NodeId parent, const Json& thread, std::string_view board)
{
    const std::string number = std::to_string(num(thread, "no"));
    const NodeId article = add_entry(doc, parent, number);
    // A post can still carry the stamp of a file that was deleted, so both are checked before a
    // thumbnail is linked.
    if (const std::string tim = tim_str(thread); !tim.empty() && num(thread, "filedeleted") == 0)
        add_thumb(doc, article, file_base(board, tim), str(thread, "ext"));

    std::string excerpt = html_to_plain(clean_comment(str(thread, "com")));
    std::string title = html_decode_entities(str(thread, "sub"));
    // Without a subject the comment becomes the title, cut at 80 bytes. The exchange empties the
    // excerpt at the same time, so the same words do not appear twice.
    if (title.empty())
        title = elide_bytes(std::exchange(excerpt, {}), kHeadingBytes, "…");
    // Reached when the thread has neither a subject nor any text, as with a picture alone.
    if (title.empty())
        title = "No. " + number;
    add_heading(doc, article, thread, board, title);
    if (!excerpt.empty())
        append_plain(doc, article, elide_bytes(excerpt, kExcerptBytes, "…"));
    add_counts(doc, article, thread);
}

}  // namespace

Document fourchan_catalog_document(const Json& pages, const ForumRef& ref)
{
    const std::string_view board = board_of(ref);
    Document doc;
    const NodeId list = start_document(doc, concat({"/", board, "/ — Catalog"}));
    if (!has_threads(pages))
        add_note(doc, doc.root, "No threads.");
    for (const Json& page : pages.items) {
        for (const Json& thread : arr(page, "threads"))
            add_thread(doc, list, thread, board);
    }
    add_web_link(doc, doc.root, ref);
    return doc;
}

}  // namespace quorvel
