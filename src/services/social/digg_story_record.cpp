/*
 * Reads a Digg story's JSON into a Story and writes the parts that story pages have in common: the
 * caption, dated fields, image addresses and the link to the next page. read_story checks the id,
 * address and topic as it reads and clears what fails. add_caption relies on that, since it takes
 * an empty or zero member as a sign to leave that field out.
 */
#include <algorithm>
#include <string>

#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/forums/digg_addresses.h"
#include "services/social/digg_stories.h"
#include "services/social/digg_web_scrape.h"

namespace quorvel::forum::digg {
namespace {

constexpr std::string_view kKnownTopics[] = {"ai",     "all",     "tech",          "gaming",
                                             "sports", "science", "entertainment", "world-business"};

// The closing slash ends the host name, so the prefix test in read_address does not match a longer
// host that begins with the same letters.
std::string web_root()
{
    return concat({"https://", hosts::kDigg, "/"});
}

/// A path on the web site gives the topic, if the story has none, and becomes an address there.
void read_address(Story& story)
{
    if (story.url.starts_with('/')) {
        // The topic has to be taken while the url is still a bare path: "/tech/abc" gives "tech",
        // and only then is the host put in front.
        if (story.topic.empty())
            story.topic = before_any(std::string_view(story.url).substr(1), "/");
        story.url = concat({"https://", hosts::kDigg, story.url});
    }
    // This holds for both cases above, so a url that is kept always starts with the web root.
    if (!story.url.starts_with(web_root()))
        story.url.clear();
}

}  // namespace

// An unknown key serves as its own label. The result may view the caller's key, so it must not
// outlive it.
std::string_view choice_label(std::string_view key, std::span<const Choice> choices)
{
    const auto choice = std::ranges::find(choices, key, &Choice::key);
    return choice == choices.end() ? key : choice->label;
}

Story read_story(const Json& object)
{
    Story story{.id = str(object, "id"),
                .url = str(object, "url"),
                .topic = str(object, "topic"),
                .title = str(object, "title"),
                .description = str(object, "description"),
                .tldr = str(object, "tldr"),
                .published =
                    std::string(first_nonempty({str(object, "publishedAt"), str(object, "first_post_at")})),
                .updated = str(object, "updatedAt"),
                .score = num(object, "diggScore"),
                .sources = num(object, object.has("story_count") ? "story_count" : "sourceCount"),
                .authors = num(object, "uniqueAuthors")};
    // Without a UUID the story gets no ref, and its id is emptied so that later code does not use
    // it.
    if (is_uuid(story.id))
        story.ref = digg_ref("post/" + story.id);
    else
        story.id.clear();
    // The address comes before the topic check, because it may supply the topic: a path "/about/x"
    // gives "about", which the list of known topics then rejects.
    read_address(story);
    if (!is_one_of(story.topic, kKnownTopics))
        story.topic.clear();
    return story;
}

void add_caption(Document& doc, NodeId parent, const Story& story, std::string_view current_topic,
                 bool show_updated)
{
    const NodeId caption = doc.create(NodeKind::Metadata, parent);
    // A topic equal to the page's own would tell the reader nothing. "all" has no path of its own
    // here and links to the empty one.
    if (!story.topic.empty() && story.topic != current_topic)
        add_link(doc, caption, choice_label(story.topic, kTopics),
                 digg_ref(story.topic == "all" ? "" : story.topic), InlineRole::Metadata);
    if (story.score > 0)
        add_field(doc, caption, "score " + std::to_string(story.score), "score");
    if (story.sources > 0)
        add_field(doc, caption, count(story.sources, "source", "sources"), "sources");
    if (story.authors > 0)
        add_field(doc, caption, count(story.authors, "author", "authors"), "cited");
    add_date(doc, caption, story.published, {}, "published");
    // Compares the times as they are shown, so two stamps that differ only in what short_time
    // drops do not print twice. An empty update time is dropped by add_date.
    if (show_updated && short_time(story.updated) != short_time(story.published))
        add_date(doc, caption, story.updated, "updated ", "updated");
    if (!story.url.empty())
        add_external_link(doc, caption, "View on Digg", story.url);
    // Keeps the caption from standing empty when the story gave nothing to show.
    if (doc.get(caption).spans.empty())
        add_field(doc, caption, "Digg", "site");
}

void add_date(Document& doc, NodeId node, std::string_view timestamp, std::string_view prefix,
              std::string_view rel)
{
    if (timestamp.empty())
        return;
    add_sep(doc, node);
    // The reader sees the short time, while the field also receives the whole timestamp.
    add_field(doc, node, concat({prefix, short_time(timestamp)}), rel, timestamp);
}

std::string cdn_image(std::string_view path, std::string_view params)
{
    return concat({"https://", hosts::kDiggImages, "/cdn-cgi/image/", params, ",quality=85,format=jpeg/",
                   kImageFolder, path});
}

void add_more(Document& doc, NodeId parent, const Json& answer, ForumRef ref, std::string_view label)
{
    const std::string& cursor = str(answer, "nextCursor");
    if (cursor.empty())
        return;
    // The cursor is encoded here because Arguments::cursor decodes it when the next request is
    // written. The ref is a copy, so the caller's stays as it was.
    ref.cursor = url_encode(cursor);
    ref.page = 1;
    ref.fragment.clear();
    add_link_block(doc, parent, NodeKind::Paragraph, concat({label, " →"}), forum_ref_string(ref));
}

// Plain text turns into a Strong span. A span of another kind, such as a link, must keep its kind
// to go on working, so it gets the strong mark instead.
void embolden_last(Document& doc, NodeId block)
{
    InlineSpans& spans = doc.edit(block).spans;
    if (spans.empty())
        return;
    InlineSpan& last = spans.back();
    if (last.kind == InlineKind::Text)
        last.kind = InlineKind::Strong;
    else if (last.kind != InlineKind::Strong)
        last.marks |= kMarkStrong;
}

}  // namespace quorvel::forum::digg
