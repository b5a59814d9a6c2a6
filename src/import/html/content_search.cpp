#include "import/html/content_search.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <vector>

#include "foundation/text.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_walk.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool names_main(const TagRef& tag)
{
    if (tag.is_end_tag)
        return false;
    // Most elements carry no attributes, and so no role.
    return tag.name == "main" || (!is_blank(tag.attrs) && html_keyword_attr(tag.attrs, "role") == "main");
}

/// The tags that the search looks at: all others pass it by.
bool bears_on_content(const TagRef& tag)
{
    return tag.name == "body" || tag.name == "article" || names_main(tag);
}

/// Follows the walk of a page's tags to the end of its body, as `body_content` finds it alone.
class BodyWatch {
public:
    explicit BodyWatch(std::string_view html) : html_(html) {}

    void see(const TagRef& tag)
    {
        if (tag.name != "body" || (start_ != npos && open_ == 0))
            return;
        if (start_ == npos && !tag.is_end_tag) {
            start_ = tag.end;
            open_ = 1;
        } else if (start_ != npos && tag.is_end_tag && --open_ == 0) {
            end_ = tag.end;
        } else if (start_ != npos && !tag.is_end_tag && !tag.self_closed()) {
            ++open_;
        }
    }

    /// The body's content once the walk has seen every tag of the page.
    std::string_view content() const { return start_ == npos ? html_ : html_.substr(start_, end_ - start_); }

private:
    std::string_view html_;
    std::size_t start_ = npos;
    std::size_t end_ = html_.size();
    std::size_t open_ = 0;  ///< Body elements, the first one and those within it, until it ends.
};

/// Takes the tags of the walk in order, up to a main element. The walk that looks for it also finds where
/// the first article ends and where the body does, which would otherwise take a walk each through all that
/// they hold.
class ContentFinder {
public:
    explicit ContentFinder(std::string_view html) : html_(html), body_(html) {}

    /// Answers true at a main element, after which no tag matters.
    bool see(const TagRef& tag)
    {
        if (names_main(tag)) {
            main_ = tag;
            return true;
        }
        body_.see(tag);
        if (tag.name != "article")
            return false;
        if (!tag.is_end_tag && ++article_count_ == 1) {
            article_ = tag;
            open_articles_ = 1;
        } else if (open_articles_ > 0 && tag.is_end_tag && --open_articles_ == 0) {
            article_end_ = tag.end;
        } else if (open_articles_ > 0 && !tag.is_end_tag && !tag.self_closed()) {
            ++open_articles_;
        }
        return false;
    }

    ContentSearch found() const
    {
        if (main_)
            return {.main = element_content(html_, *main_)};
        if (article_count_ != 1)
            return {.body = body_.content()};
        return {.main = html_.substr(article_->end, article_end_ - article_->end), .body = body_.content()};
    }

private:
    std::string_view html_;
    std::optional<TagRef> main_;
    BodyWatch body_;
    std::optional<TagRef> article_;
    std::size_t article_end_ = html_.size();
    std::size_t open_articles_ = 0;  ///< The first one and those within it, until it ends.
    int article_count_ = 0;
};

/// What a walk from one tag saw of the tags that bear on the content, up to the first tag at or past a
/// limit, or to a main element.
struct Stretch {
    std::vector<TagRef> tags;
    /// Where the tag at which the walk stopped begins; npos where the walk came to the end of the page or
    /// to a main element.
    std::size_t stop = npos;
};

Stretch walk_stretch(std::string_view html, std::size_t from, std::size_t limit)
{
    Stretch stretch;
    for (auto tag = next_tag(html, from); tag; tag = next_tag(html, resume_after(html, *tag))) {
        if (tag->start >= limit) {
            stretch.stop = tag->start;
            break;
        }
        if (!bears_on_content(*tag))
            continue;
        stretch.tags.push_back(std::move(*tag));
        if (names_main(stretch.tags.back()))
            break;
    }
    return stretch;
}

/// The first place at or after `from` where a tag begins, as a walk would meet it unless it lies within a
/// comment, a script or a tag; the end of the page if there is none.
std::size_t tag_start_after(std::string_view html, std::size_t from)
{
    for (std::size_t at = html.find('<', from); at != npos; at = html.find('<', at + 1))
        if (tag_begins_at(html, at))
            return at;
    return html.size();
}

std::future<Stretch> walk_apart(std::string_view html, std::size_t from, std::size_t limit)
{
    try {
        return std::async(std::launch::async, walk_stretch, html, from, limit);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, walk_stretch, html, from, limit);
    }
}

}  // namespace

ContentSearch search_content(std::string_view html, std::size_t stretches)
{
    // Each stretch after the first begins at a tag, and the walk through the one before it goes on as a walk
    // from there would if it meets that tag. It may not, where the tag lies within a comment or a script:
    // then the walk goes on alone from where it is.
    std::vector<std::size_t> starts = {0};
    for (std::size_t part = 1; part < stretches; ++part)
        starts.push_back(std::max(starts.back(), tag_start_after(html, html.size() / stretches * part)));
    starts.push_back(html.size());

    std::vector<std::future<Stretch>> later;
    for (std::size_t part = 1; part + 1 < starts.size(); ++part)
        later.push_back(walk_apart(html, starts[part], starts[part + 1]));

    ContentFinder finder(html);
    Stretch stretch = walk_stretch(html, 0, starts[1]);
    for (std::size_t next = 1;; ++next) {
        for (const TagRef& tag : stretch.tags)
            if (finder.see(tag))
                return finder.found();
        if (stretch.stop == npos)
            return finder.found();
        const bool met = next <= later.size() && stretch.stop == starts[next];
        stretch = met ? later[next - 1].get() : walk_stretch(html, stretch.stop, npos);
    }
}

}  // namespace quorvel
