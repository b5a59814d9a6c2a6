#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// What every scan of HTML text is built from. Positions are byte offsets into that text.

namespace quorvel {

/// How deep elements nest. Deeper ones give only their text.
inline constexpr std::size_t kMaxHtmlNesting = 200;

/// One start or end tag. Like its attributes, its name is mostly a view of the text it was read from.
struct TagRef {
    TagRef() = default;
    TagRef(const TagRef& other);
    TagRef(TagRef&&) noexcept = default;
    TagRef& operator=(const TagRef& other);
    TagRef& operator=(TagRef&&) noexcept = default;
    ~TagRef() = default;

    std::size_t start = 0;   ///< Of its "<".
    std::size_t end = 0;     ///< Just past its ">".
    std::string_view name;   ///< In lower case.
    std::string_view attrs;  ///< All between the name and the ">".
    bool is_end_tag = false;

    /// Whether it ends in a "/" that is not part of an unquoted value.
    bool self_closed() const;

    /// Takes the name as written, and keeps a copy of it in lower case if it is not in lower case already.
    void set_name(std::string_view written);

private:
    /// A name not written in lower case, in lower case. It stays where it is when the tag moves.
    std::unique_ptr<std::string> lowered_;
};

/// The element name that the text begins with, in lower case.
std::string lower_name(std::string_view text);

/// Whether the "<" at `at` begins a start or end tag.
bool tag_begins_at(std::string_view html, std::size_t at);

/// Whether the "<" at `at` begins a comment.
bool comment_begins_at(std::string_view html, std::size_t at);

/// Whether the "<" at `at` begins a doctype, a processing instruction or the like.
bool declaration_begins_at(std::string_view html, std::size_t at);

/// The position just past the comment that begins at `at`; the size of the text when it never ends.
std::size_t comment_end(std::string_view html, std::size_t at);

/// Reads the tag that begins at `at`; nothing when it never ends.
std::optional<TagRef> read_tag(std::string_view html, std::size_t at);

/// Whether a search for tags looks inside declarations.
enum class Declarations { Searched, Skipped };

/// The first tag at or after `from` that is outside comments; nothing when there is none or it never ends.
std::optional<TagRef> next_tag(std::string_view html, std::size_t from,
                               Declarations declarations = Declarations::Searched);

/// Where an element ends: before and after its end tag.
struct ElementEnd {
    std::size_t inner = 0;
    std::size_t outer = 0;
};

/// The first end tag of this name at or after `from`, for content that holds no tags; failing that, the
/// end of the text.
ElementEnd raw_text_end(std::string_view html, std::size_t from, std::string_view name);

/// Where a walk goes on after a tag: past the whole element if it starts a script or a style.
std::size_t resume_after(std::string_view html, const TagRef& tag);

/// The first start tag that the predicate accepts, leaving out comments, scripts and styles.
template <typename Predicate>
std::optional<TagRef> scan_tags(std::string_view html, Predicate accepts)
{
    for (auto tag = next_tag(html, 0); tag; tag = next_tag(html, resume_after(html, *tag)))
        if (!tag->is_end_tag && accepts(std::as_const(*tag)))
            return tag;
    return std::nullopt;
}

/// The first start tag of this name.
std::optional<TagRef> find_start_tag(std::string_view html, std::string_view name);

/// All that follows a start tag, up to and including its end tag.
std::string_view element_content(std::string_view html, const TagRef& tag);

/// The content of the body element, or all of the text when it has none.
std::string_view body_content(std::string_view html);

/// An element's content without the end tag that `element_content` leaves on it.
std::string_view without_end_tag(std::string_view content);

}  // namespace quorvel
