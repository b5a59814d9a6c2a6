/*
 * Builds the page of a Digg feed or search: a title worded from the path, one entry for each story
 * that has a title, and the links to more and to the web page. Each entry is read by `read_story`,
 * then gets its picture, linked title, shortened text and caption in that order. Pictures do not
 * come with the story object but from `images`, looked up by the story's id.
 */
#include <string>

#include "foundation/ascii.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/digg_addresses.h"
#include "services/forums/forum_page.h"
#include "services/social/digg_pages.h"
#include "services/social/digg_stories.h"

namespace quorvel {
namespace {

using namespace forum;
using namespace forum::digg;

// Counted in bytes, not characters, and without the ellipsis that `shortened` adds after the cut.
constexpr std::size_t kSummaryBytes = 230;

std::string list_title(const DiggPath& path, const ForumRef& ref)
{
    if (path.kind == DiggPathKind::Search)
        return "Search Digg: " + ref.query;
    std::string title = concat({"Digg — ", choice_label(path.topic, kTopics)});
    // A trending view and today's range go unsaid, so a list with both has just its topic in the
    // title.
    if (path.view != "trending")
        title += concat({" · ", choice_label(path.view, kViews)});
    if (!path.range.empty() && path.range != "today")
        title += concat({" · ", choice_label(path.range, kRanges)});
    return title;
}

/// One blank for each run of white space; a long text is cut at a word, if one ends late enough.
std::string shortened(std::string_view text)
{
    std::string summary;
    for (const char c : text) {
        // Blanks at the start are dropped because the summary is still empty, and a run adds one
        // blank at most. At the end a single blank can be left, which is removed below.
        if (!is_ascii_space(c))
            summary += c;
        else if (!summary.empty() && summary.back() != ' ')
            summary += ' ';
    }
    if (summary.ends_with(' '))
        summary.pop_back();
    if (summary.size() <= kSummaryBytes)
        return summary;
    // The search begins at byte 230 itself, so a word that ends right at the limit is kept whole.
    const std::size_t blank = summary.rfind(' ', kSummaryBytes);
    // The last blank must lie at byte 115 or later, or too much text would be lost. A blank at 226
    // cuts there; if the last one is at 60, the cut falls at 230, moved back where it would split
    // a character. The test for `npos` is needed because that value is larger than any limit.
    const std::size_t cut =
        blank != summary.npos && blank >= kSummaryBytes / 2 ? blank : utf8_floor(summary, kSummaryBytes);
    summary.resize(cut);
    return summary + "…";
}

void add_story(Document& doc, NodeId thread, const Story& story, std::string_view current_topic,
               const std::unordered_map<std::string, std::string>& images)
{
    const NodeId article = add_entry(doc, thread, story.id);
    // A story without an id cannot be looked up, and is shown without a picture.
    if (const auto image = story.id.empty() ? images.end() : images.find(story.id); image != images.end()) {
        const NodeId picture = doc.create(NodeKind::Image, article);
        doc.edit(picture).set_src(cdn_image(image->second, "width=240,height=160,fit=cover"));
        doc.edit(picture).set_alt(story.title);
        doc.edit(picture).set_float_side("right");
    }
    const NodeId title = doc.create(NodeKind::Paragraph, article);
    // The story's own page is preferred as the target; its web address serves when there is no id
    // to build that page from.
    add_link_or_text(doc, title, story.title, story.ref.empty() ? story.url : story.ref, InlineKind::Strong);
    // Works on the last run of the block, so the title must already be in it.
    embolden_last(doc, title);
    // The description comes first and `tldr` stands in when it is empty; if both are, no paragraph
    // is created.
    if (const std::string summary = shortened(story.description.empty() ? story.tldr : story.description);
        !summary.empty())
        doc.append_text(doc.create(NodeKind::Paragraph, article), summary);
    add_caption(doc, article, story, current_topic, false);
}

}  // namespace

Document digg_list_document(const Json& answer, const ForumRef& ref,
                            const std::unordered_map<std::string, std::string>& images)
{
    const DiggPath path = digg_path(ref.path);
    const bool search = path.kind == DiggPathKind::Search;
    Document doc;
    const NodeId thread = start_document(doc, list_title(path, ref));
    if (search && answer.has("totalMatches"))
        add_meta(doc, doc.create(NodeKind::Caption, thread),
                 count(num(answer, "totalMatches"), "story", "stories") + " found");
    // The stories stand under `clusters` in some answers and under `posts` in others.
    const std::vector<Json>& stories = arr(answer, answer.has("clusters") ? "clusters" : "posts");
    for (const Json& object : stories) {
        // A search passes no current topic, since its results can come from several and each
        // caption should link its own.
        if (const Story story = read_story(object); !story.title.empty())
            add_story(doc, thread, story, search ? std::string_view() : path.topic, images);
    }
    if (stories.empty())
        add_note(doc, thread, search ? "No stories found." : "No stories.");
    add_more(doc, doc.root, answer, ref, "More stories");
    add_web_link(doc, doc.root, ref);
    return doc;
}

}  // namespace quorvel
