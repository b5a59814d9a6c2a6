/*
 * Finds tags in HTML text and steps over what is not markup. `next_tag` looks for a "<" that
 * begins a tag, jumping over comments, and `read_tag` splits what it finds into name and
 * attributes. Walks then continue from `resume_after`, which leaps over the content of scripts and
 * styles. Names and attributes are mostly views, so the text must outlive the tags read from it.
 */
#include "import/html/tag_walk.h"

#include <algorithm>

#include "foundation/text.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_names.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kCommentOpener = "<!--";
constexpr std::string_view kCommentCloser = "-->";

// The zero byte past the end is neither a letter nor a markup sign, so callers can look ahead
// without checking the size.
char byte_at(std::string_view html, std::size_t at)
{
    return at < html.size() ? html[at] : '\0';
}

std::size_t position_past(std::string_view html, std::string_view closer, std::size_t from)
{
    const std::size_t found = html.find(closer, from);
    return found == npos ? html.size() : found + closer.size();
}

bool is_name_byte(char c)
{
    return is_ascii_alnum(c) || c == '-' || c == ':';
}

std::size_t name_length(std::string_view text)
{
    std::size_t length = 0;
    while (length < text.size() && is_name_byte(text[length]))
        ++length;
    return length;
}

}  // namespace

TagRef::TagRef(const TagRef& other)
    : start(other.start), end(other.end), name(other.name), attrs(other.attrs), is_end_tag(other.is_end_tag)
{
    // The name must be pointed at this tag's own copy; a view into the other tag's string would
    // dangle once that tag is gone. A name that views the page text needs no such care.
    if (other.lowered_) {
        lowered_ = std::make_unique<std::string>(*other.lowered_);
        name = *lowered_;
    }
}

TagRef& TagRef::operator=(const TagRef& other)
{
    // The temporary is an rvalue, so this calls the move assignment and does not recurse. Its
    // string stays at the same heap address, which keeps `name` valid.
    return *this = TagRef(other);
}

void TagRef::set_name(std::string_view written)
{
    // Every scan reads each tag's name, and pages mostly write them in lower case: those are not copied.
    name = written;
    if (std::ranges::none_of(written, is_ascii_upper))
        return;
    lowered_ = std::make_unique<std::string>(ascii_lower(written));
    name = *lowered_;
}

bool TagRef::self_closed() const
{
    const std::optional<std::string_view> rest = strip_suffix(attrs, "/");
    if (!rest)
        return false;
    // Attributes of just "/" leave nothing before the slash and no "=", so the tag is self-closed
    // and `back` is not reached. In " href=x/" the slash follows an unquoted value and belongs to
    // it, whereas after a closing quote or white space it ends the tag.
    return !contains(*rest, '=') || is_html_space(rest->back()) || is_one_of(rest->back(), "\"'");
}

std::string lower_name(std::string_view text)
{
    return ascii_lower(text.substr(0, name_length(text)));
}

bool tag_begins_at(std::string_view html, std::size_t at)
{
    // A letter must follow "<" or "</", so "a < b" and "<3" begin no tag.
    return is_ascii_alpha(byte_at(html, byte_at(html, at + 1) == '/' ? at + 2 : at + 1));
}

bool comment_begins_at(std::string_view html, std::size_t at)
{
    return html.substr(at).starts_with(kCommentOpener);
}

bool declaration_begins_at(std::string_view html, std::size_t at)
{
    const char next = byte_at(html, at + 1);
    return next == '!' || next == '?';
}

std::size_t comment_end(std::string_view html, std::size_t at)
{
    // The search starts after the opener, so its own dashes cannot serve as part of the closer.
    return position_past(html, kCommentCloser, at + kCommentOpener.size());
}

std::optional<TagRef> read_tag(std::string_view html, std::size_t at)
{
    // Made where it is returned, with no copy on the way: every scan reads each tag of the page this way.
    std::optional<TagRef> tag;
    const std::size_t close = html_tag_end(html, at);
    if (close == npos)
        return tag;

    tag.emplace();
    tag->start = at;
    tag->end = close + 1;
    // The closing ">" lies beyond `at`, so there is a byte here to read.
    tag->is_end_tag = html[at + 1] == '/';
    // Cutting at `close` first keeps the ">" out of the attributes. A tag written as IMG with
    // src="a" gets the name "img" and the attributes ' src="a"'.
    const std::string_view inside = html.substr(0, close).substr(at + (tag->is_end_tag ? 2 : 1));
    const std::size_t length = name_length(inside);
    tag->set_name(inside.substr(0, length));
    tag->attrs = inside.substr(length);
    return tag;
}

std::optional<TagRef> next_tag(std::string_view html, std::size_t from, Declarations declarations)
{
    for (std::size_t at = html.find('<', from); at != npos; at = html.find('<', at)) {
        // A tag that never ends finishes the whole search, since `read_tag` then returns nothing.
        if (tag_begins_at(html, at))
            return read_tag(html, at);
        // Comments must be tested before declarations: they begin with "<!" too, and would
        // otherwise end at the first ">" inside them.
        if (comment_begins_at(html, at))
            at = comment_end(html, at);
        else if (declarations == Declarations::Skipped && declaration_begins_at(html, at))
            at = position_past(html, ">", at);
        else
            ++at;
    }
    return std::nullopt;
}

ElementEnd raw_text_end(std::string_view html, std::size_t from, std::string_view name)
{
    for (std::size_t at = html.find("</", from); at != npos; at = html.find("</", at + 1)) {
        if (starts_with_ci(html.substr(at + 2), name)) {
            // `inner` is the "<" of the end tag and `outer` lies past its ">". If that ">" is
            // missing, `outer` is the end of the text.
            const std::size_t close = html_tag_end(html, at);
            return {at, close == npos ? html.size() : close + 1};
        }
    }
    return {html.size(), html.size()};
}

std::size_t resume_after(std::string_view html, const TagRef& tag)
{
    // An end tag or a self-closed script has no raw content after it, so the walk goes on directly
    // behind it.
    if (tag.is_end_tag || !is_script_or_style(tag.name) || tag.self_closed())
        return tag.end;
    return raw_text_end(html, tag.end, tag.name).outer;
}

std::optional<TagRef> find_start_tag(std::string_view html, std::string_view name)
{
    // Tag names are held in lower case and compared exactly, so `name` must be in lower case too.
    return scan_tags(html, [name](const TagRef& tag) { return tag.name == name; });
}

std::string_view element_content(std::string_view html, const TagRef& tag)
{
    return html.substr(tag.end, html_element_end(html, tag.end, tag.name) - tag.end);
}

std::string_view without_end_tag(std::string_view content)
{
    // Cuts at the last "</", so the end tags of inner elements stay. Without one, `rfind` gives
    // npos and the content comes back whole.
    return content.substr(0, content.rfind("</"));
}

std::string_view body_content(std::string_view html)
{
    const std::optional<TagRef> body = find_start_tag(html, "body");
    return body ? element_content(html, *body) : html;
}

}  // namespace quorvel
