/*
 * Builds the page of one Digg story, with the story and its sources from `answer` and the lead
 * image, credit and body HTML from `post.web`. The first page has the body, the earlier story and,
 * if they were asked for, the comments; later pages repeat the title, the caption and the newer
 * story above their share of the sources. Comments are placed by `add_comments`, for which this
 * code makes the list of ids. The pager comes last and leads through the pages of sources.
 */
#include <string>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "import/html/fragment_import.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/forums/digg_addresses.h"
#include "services/forums/forum_page.h"
#include "services/social/digg_pages.h"
#include "services/social/digg_stories.h"

namespace quorvel {
namespace {

using namespace forum;
using namespace forum::digg;

// The last page that the pager leads to: page 24 can still link to 25, but page 25 links no
// further, even if the answer names another offset.
constexpr int kLastSourcePage = 25;

/// The neighbouring story of the same news thread under `key`, if the answer has one.
void add_related(Document& doc, NodeId node, const Json& answer, std::string_view key, std::string_view label)
{
    // Covers both a missing and a null neighbour, so `read_story` is given objects alone.
    if (!answer[key].is_object())
        return;
    const Story story = read_story(answer[key]);
    if (story.title.empty())
        return;
    const NodeId line = doc.create(NodeKind::Paragraph, node);
    add_text(doc, line, concat({label, ": "}), InlineKind::Strong);
    add_link(doc, line, story.title, story.ref.empty() ? story.url : story.ref);
}

/// The host of a web address as a name, without "www.".
std::string site_of(std::string_view url)
{
    const auto scheme = split_once(url, "://");
    if (!scheme)
        return {};
    std::string_view host = before_any(scheme->after, "#/:?");
    if (host.size() > 3)
        consume_prefix(host, "www.");
    return std::string(host);
}

/// "@HANDLE" of a post's address on X; empty for any other address.
std::string x_handle_of(std::string_view url)
{
    for (const std::string_view host : {hosts::kX, hosts::kXFormer}) {
        if (const auto rest = strip_prefix(url, concat({"https://", host, "/"})))
            return concat({"@", before_any(*rest, "/?#")});
    }
    return {};
}

void add_source(Document& doc, NodeId section, const Json& source)
{
    const bool on_x = str(source, "kind") == "x";
    // An address that is not a web address counts as missing: the label gets no link, and neither
    // a site nor a handle is derived.
    const std::string url = is_web_url(str(source, "url")) ? str(source, "url") : std::string();
    const std::string& author = str(source, "author");
    const std::string site = site_of(url);
    const std::string handle = on_x ? x_handle_of(url) : std::string();
    // The label falls back step by step. A post on X uses its author, then its handle; a web page
    // uses its title, then its author, then its site. "Source" is left for an entry with none of
    // these.
    const std::string label(
        first_nonempty({on_x ? author : str(source, "title"), handle, author, site, "Source"}));

    const NodeId article = add_entry(doc, section, str(source, "id"));
    const NodeId title = doc.create(NodeKind::Paragraph, article);
    add_link_or_text(doc, title, label, url, InlineKind::Strong);
    embolden_last(doc, title);

    // Nothing is said twice: a value that is already the label is left out.
    const NodeId fields = doc.create(NodeKind::Metadata, article);
    // An untitled web page labelled with its author has that author left out here and shows its
    // site. A post on X without an author is labelled with its handle, which is then not repeated,
    // and keeps the site "X".
    const auto add_value = [&](std::string_view value, std::string_view rel) {
        if (value.empty() || value == label)
            return;
        if (rel == "author")
            add_author(doc, fields, value, {});
        else
            add_field(doc, fields, value, rel);
    };
    add_value(on_x ? handle : author, "author");
    add_value(on_x ? std::string_view("X") : std::string_view(site), "site");
    add_date(doc, fields, str(source, "publishedAt"), {}, "published");
    // Must follow the date, which may be the one value in the line. A page labelled with its site,
    // without author or date, would otherwise have no metadata at all.
    if (doc.get(fields).spans.empty())
        add_field(doc, fields, "Web page", "site");
    append_plain(doc, article, str(source, "text"));
}

void add_lead_image(Document& doc, NodeId article, const Story& story, const DiggWebStory& web)
{
    // Without an image the credit is left out too, since it would refer to nothing.
    if (web.image.empty())
        return;
    const NodeId image = doc.create(NodeKind::Image, article);
    doc.edit(image).set_src(cdn_image(web.image, "width=1080"));
    doc.edit(image).set_alt(story.title);
    // The page shows the picture at a width of 1080, and the link leads to the file without that
    // resizing.
    add_link(doc, image, {}, concat({"https://", hosts::kDiggImages, "/", kImageFolder, web.image}));
    if (!web.image_credit.empty())
        add_meta(doc, doc.create(NodeKind::Caption, article), "Image: " + web.image_credit);
}

void add_body(Document& doc, NodeId article, const Story& story, const DiggWebStory& web)
{
    add_lead_image(doc, article, story, web);
    append_plain(doc, article, story.description);
    // Where the short version is the same text as the description it would be read twice. Without
    // a description it is still shown under its own lead-in.
    if (!story.tldr.empty() && story.tldr != story.description) {
        const NodeId brief = doc.create(NodeKind::Paragraph, article);
        add_text(doc, brief, "In brief: ", InlineKind::Strong);
        add_text(doc, brief, story.tldr);
    }
    // The base address lets relative links in the fragment lead to Digg's site.
    if (!web.body_html.empty())
        html_append_blocks(doc, article, web.body_html,
                           {.base_url = concat({"https://", hosts::kDigg, "/"}), .keep_structure = true});
}

void add_comment_section(Document& doc, NodeId thread, const Story& story, const DiggPost& post)
{
    // The caller must have checked that the comments are present, as `digg_post_document` does;
    // reading an empty optional is undefined.
    const Json& comments = *post.comments;
    // This is the count that the answer reports, which can be higher than the number of comments
    // placed below.
    const std::int64_t total = num(comments, "commentCount");
    const NodeId section = doc.create(NodeKind::Section, thread);
    doc.edit(section).set_label("comments");
    add_text_block(doc, section, NodeKind::Heading,
                   total > 0 ? concat({"Comments (", std::to_string(total), ")"}) : std::string("Comments"));
    CommentList list{.story_id = story.id};
    add_comments(doc, section, comments, post.replies, list);
    if (list.seen.empty())
        add_note(doc, section, "No comments.");
    if (comments["locked"].boolean)
        add_note(doc, section, "The discussion is closed.");
    // Goes on at the page of comments alone, not at page 2 of the story, whose later pages hold no
    // comments.
    add_more(doc, section, comments,
             {.site = ForumSite::Digg, .path = concat({"post/", story.id, "/comments"})}, "More comments");
}

void add_sources(Document& doc, NodeId thread, const Json& answer, int page)
{
    const NodeId section = doc.create(NodeKind::Section, thread);
    doc.edit(section).set_label("sources");
    add_text_block(doc, section, NodeKind::Heading,
                   page == 1 ? std::string("Sources") : "Sources, page " + std::to_string(page));
    const std::vector<Json>& sources = arr(answer, "sources");
    for (const Json& source : sources)
        add_source(doc, section, source);
    if (sources.empty())
        add_note(doc, section, "No sources.");
}

}  // namespace

Document digg_post_document(const Json& answer, const ForumRef& ref, const DiggPost& post)
{
    const Story story = read_story(answer["story"]);
    Document doc;
    const NodeId thread = start_document(doc, story.title.empty() ? std::string("Digg story") : story.title);
    const NodeId article = add_entry(doc, thread, story.id);
    add_caption(doc, article, story, {}, true);
    add_related(doc, article, answer, "newer", "Newer story");
    if (ref.page == 1) {
        add_body(doc, article, story, post.web);
        add_related(doc, article, answer, "follows", "Earlier story");
        // Comments not asked for leave out the whole section, whereas an answer without comments
        // still gives the heading and a note.
        if (post.comments)
            add_comment_section(doc, thread, story, post);
    }
    add_sources(doc, thread, answer, ref.page);

    // A story reached by its web path goes on by its UUID.
    ForumRef pages = ref;
    // A fragment names a place on this page, so it is not carried over to the others.
    pages.fragment.clear();
    // Without an id the path stays as it was asked for.
    if (!story.id.empty())
        pages.path = "post/" + story.id;
    // Both conditions must hold: the answer has to name a next offset above zero, and the page has
    // to lie below the limit.
    add_pager(doc, pages, num(answer, "nextSourceOffset") > 0 && ref.page < kLastSourcePage, "More sources");
    return doc;
}

}  // namespace quorvel
