/*
 * Picks a story's id, image, credit and article out of the HTML of its web page by searching for
 * marks, without building a document tree. digg_web_story looks for the cluster id first and
 * returns an empty story if there is none. The id then selects the story's own image among those
 * that digg_web_images collects, and the credit is read only when that image was found. The
 * article does not depend on the image.
 */
#include "services/social/digg_web_scrape.h"

#include "foundation/ascii.h"
#include "foundation/html_entities.h"
#include "foundation/text.h"
#include "services/common/forum_values.h"

namespace quorvel {
namespace {

constexpr std::size_t kLongestImagePath = 160;
// A credit whose closing "<" does not come within this many bytes is dropped, not cut.
constexpr std::size_t kLongestCredit = 200;

bool is_path_char(char c)
{
    return is_ascii_alnum(c) || c == '_' || c == '-' || c == '.' || c == '/';
}

std::string cluster_id_of(std::string_view html)
{
    const std::size_t mark = html.find("data-cluster-detail-url-cluster-id=");
    if (mark == html.npos)
        return {};
    // Widens from the mark to the whole tag around it, since the attribute with the id may stand
    // before or after the mark.
    const std::size_t open = html.rfind('<', mark);
    const std::size_t close = html.find('>', mark);
    if (open == html.npos || close == html.npos)
        return {};
    const std::string_view element = html.substr(open, close - open);
    // The leading blank makes this match a whole attribute name, not the tail of a longer one.
    const auto attribute = split_once(element, " data-cluster-id=\"");
    const auto value = attribute ? split_once(attribute->after, '"') : std::nullopt;
    return value && forum::is_uuid(value->before) ? std::string(value->before) : std::string();
}

std::string credit_of(std::string_view html)
{
    const auto credit = split_once(html, ">Image: ");
    if (!credit)
        return {};
    const std::size_t end = credit->after.substr(0, kLongestCredit).find('<');
    return end == std::string_view::npos ? std::string() : html_decode_entities(credit->after.substr(0, end));
}

/// The text of the section that the mark opens, leaving out the sections inside it; empty if it is not
/// closed.
std::string body_of(std::string_view html)
{
    const auto mark = split_once(html, "data-cluster-article-body=");
    const auto rest = mark ? split_once(mark->after, '>') : std::nullopt;
    if (!rest)
        return {};
    std::string_view text = rest->after;
    std::string body;
    // The marked section is already open, so the count starts at 1 and its own end tag brings it
    // to 0. From "a<section>b</section>c</section>" the body is "ac": the "b" is met at depth 2
    // and left out.
    int depth = 1;
    while (!text.empty()) {
        const std::size_t open = text.find('<');
        if (open == text.npos)
            return {};
        if (depth == 1)
            body += text.substr(0, open);
        const std::size_t close = text.find('>', open);
        if (close == text.npos)
            return {};
        const std::string_view tag = text.substr(open, close + 1 - open);
        text.remove_prefix(close + 1);
        if (tag.size() > 8 && tag.starts_with("</section")) {
            if (--depth == 0)
                return body;
        } else if (tag.size() >= 8 && tag.starts_with("<section")) {
            ++depth;
        } else if (depth == 1) {
            // Tags of the article itself are kept as they are, so the body remains HTML.
            body += tag;
        }
    }
    return {};
}

}  // namespace

std::unordered_map<std::string, std::string> digg_web_images(std::string_view html)
{
    std::unordered_map<std::string, std::string> images;
    for (std::size_t at = html.find(forum::digg::kImageFolder); at != html.npos;
         at = html.find(forum::digg::kImageFolder, at + forum::digg::kImageFolder.size())) {
        // The length is capped before the scan, which ends at the first character that cannot
        // belong to a path, such as a closing quote.
        const std::string_view run =
            leading_run(html.substr(at + forum::digg::kImageFolder.size(), kLongestImagePath), is_path_char);
        // Accepts just a UUID, one slash and a plain name. Anything deeper, a missing name or ".."
        // is skipped, so callers can append the value to the image folder.
        const auto halves = split_once(run, '/');
        if (halves && forum::is_uuid(halves->before) && !halves->after.empty() && halves->after != ".." &&
            !contains(halves->after, '/'))
            images.try_emplace(std::string(halves->before), run);
    }
    return images;
}

DiggWebStory digg_web_story(std::string_view html)
{
    DiggWebStory story{.cluster_id = cluster_id_of(html)};
    if (story.cluster_id.empty())
        return story;
    const auto images = digg_web_images(html);
    if (const auto image = images.find(story.cluster_id); image != images.end()) {
        story.image = image->second;
        story.image_credit = credit_of(html);
    }
    story.body_html = body_of(html);
    return story;
}

}  // namespace quorvel
