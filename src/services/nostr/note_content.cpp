/*
 * Turns the plain text of a note into paragraphs, links and image blocks of a Document. NoteLinker
 * first collects media types and descriptions from the "imeta" tags, then walks the text once,
 * trying at each position a web address or "nostr:" reference, a paragraph break and a "#[n]"
 * reference. Text that matches none of them waits behind `pending_` until the next link or the end
 * of the paragraph, and pictures wait until their paragraph is finished. A separate scan lists the
 * keys that a text mentions without touching a document.
 */
#include "services/nostr/note_content.h"

#include <cstddef>
#include <optional>

#include "foundation/ascii.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

constexpr std::size_t kShortestAddress = 9;
// Lengths in bytes, without the scheme. A label of 48 is shown whole; one of 49 is cut to at most
// 44 and gets the ellipsis.
constexpr std::size_t kLongestAddressLabel = 48;
constexpr std::size_t kCutAddressLabel = 44;
constexpr std::string_view kEllipsis = "\u2026";

// Link also stands for "not known to be media", which lets media_kind fall back from the type to
// the extension.
enum class MediaKind : std::uint8_t { Link, Image, Video, Audio };

using TextMap = std::map<std::string, std::string, std::less<>>;

MediaKind kind_of_type(std::string_view type)
{
    if (type.starts_with("image/"))
        return MediaKind::Image;
    if (type.starts_with("video/"))
        return MediaKind::Video;
    if (type.starts_with("audio/"))
        return MediaKind::Audio;
    return MediaKind::Link;
}

// Query and fragment are cut off first, so "a.png?v=1.2" is still a picture. A dot with a slash
// after it belongs to the host or a directory: "v1.2/photo" has no extension and stays a Link.
MediaKind kind_of_extension(std::string_view address)
{
    const std::string_view path = address.substr(0, address.find_first_of("#?"));
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
        return MediaKind::Link;
    const std::string extension = ascii_lower(path.substr(dot + 1));
    if (is_one_of(extension, {"jpg", "jpeg", "png", "gif", "webp", "avif", "bmp", "svg"}))
        return MediaKind::Image;
    if (is_one_of(extension, {"mp4", "webm", "mov", "m4v", "ogv", "m3u8"}))
        return MediaKind::Video;
    if (is_one_of(extension, {"mp3", "ogg", "oga", "m4a", "wav", "flac", "opus"}))
        return MediaKind::Audio;
    return MediaKind::Link;
}

/// Where a web address that starts at `at` ends: before white space, quotes, angle brackets and a closing
/// parenthesis it did not open, and before trailing punctuation.
std::size_t address_end(std::string_view text, std::size_t at)
{
    // Counts the parentheses opened inside the address. In "x/a_(b))" the first ")" closes the
    // inner one and is kept; the second finds the depth at 0 and ends the address.
    int depth = 0;
    std::size_t end = at;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (is_ascii_space(c) || c == '"' || c == '<' || c == '>')
            break;
        if (c == '(')
            ++depth;
        if (c == ')' && depth-- == 0)
            break;
    }
    // Punctuation that ends the sentence is given back to the text: "x/a.png?!" ends after "png".
    while (end > at && contains(".,;:!?'", text[end - 1]))
        --end;
    return end;
}

std::string address_label(std::string_view address)
{
    if (!consume_prefix(address, "https://"))
        consume_prefix(address, "http://");
    if (address.size() <= kLongestAddressLabel)
        return std::string(address);
    return concat({address.substr(0, utf8_floor(address, kCutAddressLabel)), kEllipsis});
}

std::string_view alnum_run(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && is_ascii_alnum(text[end]))
        ++end;
    return text.substr(at, end - at);
}

/// Builds the paragraphs of one note.
class NoteLinker {
public:
    // The document, tags and names are held by reference and the text as a view, so they must
    // outlive the object. The "imeta" tags are read here because web_address needs their types and
    // descriptions during run().
    NoteLinker(Document& doc, NodeId parent, std::string_view text, const std::vector<NostrTag>& tags,
               const NostrNames& names)
        : doc_(doc), parent_(parent), text_(text), tags_(tags), names_(names)
    {
        read_media_descriptions();
    }

    void run()
    {
        std::size_t i = 0;
        while (i < text_.size()) {
            if (std::optional<std::size_t> next = token_at(i)) {
                i = *next;
            } else if (text_.substr(i).starts_with("\n\n")) {
                // The waiting text must be written before flush() closes the paragraph. All white
                // space after the break is then skipped and `pending_` moved past it, so "a\n\n\n
                // b" gives the paragraphs "a" and "b". A single line break stays inside the text.
                append_pending(i);
                flush();
                while (i < text_.size() && is_ascii_space(text_[i]))
                    ++i;
                pending_ = i;
            } else if (std::optional<std::size_t> after = index_reference(i)) {
                i = *after;
            } else {
                ++i;
            }
        }
        append_pending(text_.size());
        flush();
    }

private:
    void read_media_descriptions()
    {
        // Each element is a key and a value parted by the first space: "alt a red door" gives "a
        // red door". A tag without a url is ignored, and where two tags name the same address, the
        // later non-empty value wins.
        for (const NostrTag& tag : tags_) {
            if (tag.empty() || tag[0] != "imeta")
                continue;
            std::string address, type, description;
            for (std::size_t e = 1; e < tag.size(); ++e) {
                const auto pair = split_once(tag[e], ' ');
                if (!pair)
                    continue;
                std::string* slot = pair->before == "url"   ? &address
                                    : pair->before == "m"   ? &type
                                    : pair->before == "alt" ? &description
                                                            : nullptr;
                if (slot)
                    *slot = pair->after;
            }
            if (address.empty())
                continue;
            if (!type.empty())
                media_types_[address] = type;
            if (!description.empty())
                descriptions_[address] = description;
        }
    }

    /// A web address or a "nostr:" reference at a token's start; where to go on when one was taken.
    std::optional<std::size_t> token_at(std::size_t i)
    {
        // A token may not continue a word, so an address glued to a preceding letter or digit
        // stays plain text.
        if (i > 0 && is_ascii_alnum(text_[i - 1]))
            return std::nullopt;
        const std::string_view rest = text_.substr(i);
        if (starts_with_any_ci(rest, {"https://", "http://"})) {
            if (std::optional<std::size_t> end = web_address(i))
                return end;
        }
        if (starts_with_ci(rest, "nostr:"))
            return nostr_reference(i);
        return std::nullopt;
    }

    std::optional<std::size_t> web_address(std::size_t i)
    {
        const std::size_t end = address_end(text_, i);
        if (end - i < kShortestAddress)
            return std::nullopt;
        append_pending(i);
        const std::string_view address = text_.substr(i, end - i);
        const std::string href(address);
        const std::string_view description = find_text(descriptions_, address);
        switch (media_kind(address)) {
        case MediaKind::Image:
            link("[image]", href, "");
            // Kept for flush(), which places the picture after the paragraph; the paragraph itself
            // gets only the placeholder link.
            images_.push_back({href, std::string(description)});
            break;
        case MediaKind::Video: link(media_label("video", description), href, ""); break;
        case MediaKind::Audio: link(media_label("audio", description), href, ""); break;
        case MediaKind::Link: link(address_label(address), href, ""); break;
        }
        pending_ = end;
        return end;
    }

    MediaKind media_kind(std::string_view address) const
    {
        // A declared type decides only if it names an image, video or audio. With
        // "application/octet-stream", an address ending in ".mp4" still counts as a video.
        const std::string_view type = find_text(media_types_, address);
        const MediaKind by_type = type.size() >= 6 ? kind_of_type(type) : MediaKind::Link;
        return by_type != MediaKind::Link ? by_type : kind_of_extension(address);
    }

    static std::string media_label(std::string_view kind, std::string_view description)
    {
        return description.empty() ? concat({"[", kind, "]"}) : concat({"[", kind, ": ", description, "]"});
    }

    static std::string_view find_text(const TextMap& map, std::string_view key)
    {
        const auto found = map.find(key);
        return found == map.end() ? std::string_view() : std::string_view(found->second);
    }

    std::optional<std::size_t> nostr_reference(std::size_t i)
    {
        constexpr std::size_t kScheme = 6;
        const std::string_view identifier = alnum_run(text_, i + kScheme);
        const std::size_t end = i + kScheme + identifier.size();
        // Writing the earlier text before decoding does no harm if the identifier is bad:
        // `pending_` stays at `i`, "nostr:" remains plain text, and append_pending later joins it
        // to the span just written.
        append_pending(i);
        pending_ = i;
        if (const std::optional<std::string> key = nostr_decode_pubkey(identifier)) {
            // An nprofile is linked as written because it can carry relay hints, which the npub
            // that mention() builds from the key alone lacks.
            mention(*key, starts_with_ci(identifier, "nprofile1") ? concat({"nostr:", identifier}) : "");
        } else if (const std::optional<std::string> id = nostr_decode_event_id(identifier)) {
            note(*id);
        } else {
            return std::nullopt;
        }
        pending_ = end;
        return end;
    }

    /// "#[n]" naming a "p" or "e" tag with a key or an id.
    std::optional<std::size_t> index_reference(std::size_t i)
    {
        if (!text_.substr(i).starts_with("#["))
            return std::nullopt;
        const std::string_view digits = take_while_digits(i + 2);
        const std::size_t close = i + 2 + digits.size();
        if (digits.empty() || close >= text_.size() || text_[close] != ']')
            return std::nullopt;
        // The number counts from zero over the whole tag list, whatever the tags are called: with
        // an "e" tag first and a "p" tag second, "#[1]" is the person. An index out of range
        // leaves the text as it stands.
        const std::optional<std::size_t> index = parse_index(digits);
        if (!index || *index >= tags_.size())
            return std::nullopt;
        const NostrTag& tag = tags_[*index];
        if (tag.size() < 2 || !is_hex64(tag[1]) || (tag[0] != "p" && tag[0] != "e"))
            return std::nullopt;
        append_pending(i);
        // Tags may hold upper-case digits, while the names are keyed by lower-case keys, so the
        // value is lowered before the lookup in mention().
        if (tag[0] == "p")
            mention(ascii_lower(tag[1]), "");
        else
            note(ascii_lower(tag[1]));
        pending_ = close + 1;
        return pending_;
    }

    std::string_view take_while_digits(std::size_t at) const
    {
        std::size_t end = at;
        while (end < text_.size() && is_ascii_digit(text_[end]))
            ++end;
        return text_.substr(at, end - at);
    }

    static std::optional<std::size_t> parse_index(std::string_view digits)
    {
        std::size_t value = 0;
        for (const char digit : digits) {
            // Refuses before multiplying, so that value * 10 + 9 cannot wrap round to a small
            // index that looks valid.
            if (value > (SIZE_MAX - 9) / 10)
                return std::nullopt;
            value = value * 10 + static_cast<std::size_t>(digit - '0');
        }
        return value;
    }

    void note(const std::string& id)
    {
        const std::string bech = nostr_bech32("note", id);
        link(concat({std::string_view(bech).substr(0, 14), kEllipsis}), "nostr:" + bech, "");
    }

    // An empty `href` asks for a link to the npub. The label is the known name, else the npub, cut
    // to 12 characters and an ellipsis if it is longer than 16, or the key itself when there is no
    // npub.
    void mention(const std::string& key, std::string href)
    {
        const std::string npub = nostr_bech32("npub", key);
        if (href.empty())
            href = "nostr:" + npub;
        std::string name;
        if (const auto known = names_.find(key); known != names_.end())
            name = known->second;
        else if (npub.empty())
            name = key;
        else if (npub.size() <= 16)
            name = npub;
        else
            name = concat({std::string_view(npub).substr(0, 12), kEllipsis});
        link("@" + name, href, "mention");
    }

    // Created on first use, so a blank line at the start of a note leaves no empty paragraph.
    // After flush() the next call opens a new one.
    NodeId paragraph()
    {
        if (paragraph_ == kNoNode)
            paragraph_ = doc_.create(NodeKind::Paragraph, parent_);
        return paragraph_;
    }

    void link(const std::string& label, const std::string& href, std::string_view rel)
    {
        InlineSpan& span = doc_.append_text(paragraph(), label, InlineKind::Link);
        span.set_href(href);
        span.set_rel(std::string(rel));
    }

    void append_pending(std::size_t end)
    {
        if (end <= pending_)
            return;
        const std::string_view text = text_.substr(pending_, end - pending_);
        pending_ = end;
        const NodeId p = paragraph();
        InlineSpans& spans = doc_.edit(p).spans;
        // Neighbouring stretches of plain text share one span, and a new span is begun only at the
        // start or after a link.
        if (!spans.empty() && spans.back().kind == InlineKind::Text)
            spans.back().text.append(text);
        else
            doc_.append_text(p, text);
    }

    void flush()
    {
        if (paragraph_ != kNoNode) {
            InlineSpans& spans = doc_.edit(paragraph_).spans;
            if (!spans.empty() && spans.back().kind == InlineKind::Text) {
                SpanText& text = spans.back().text;
                while (!text.empty() && is_ascii_space(text.back()))
                    text.resize(text.size() - 1);
            }
        }
        // The paragraph already exists here, since web_address adds a link for each picture it
        // queues, so the image blocks follow it. Clearing the list keeps them from appearing again
        // after the next paragraph.
        for (const auto& [address, description] : images_) {
            const NodeId image = doc_.create(NodeKind::Image, parent_);
            Node& node = doc_.edit(image);
            node.set_src(address);
            node.set_alt(description);
        }
        images_.clear();
        paragraph_ = kNoNode;
    }

    struct PendingImage {
        std::string address;
        std::string description;
    };

    Document& doc_;
    NodeId parent_;
    std::string_view text_;
    const std::vector<NostrTag>& tags_;
    const NostrNames& names_;
    TextMap media_types_;
    TextMap descriptions_;
    NodeId paragraph_ = kNoNode;
    std::vector<PendingImage> images_;
    // Start of the text not yet written. It must be moved past each token taken, or the token
    // would appear again as plain text.
    std::size_t pending_ = 0;
};

}  // namespace

void nostr_append_content(Document& doc, NodeId parent, std::string_view content,
                          const std::vector<NostrTag>& tags, const NostrNames& names)
{
    NoteLinker(doc, parent, content, tags, names).run();
}

std::vector<std::string> nostr_mentioned_pubkeys(std::string_view text)
{
    std::vector<std::string> keys;
    // The cursor moves past the identifier whether or not it decodes to a key, so the loop always
    // advances, and references to events or broken ones are passed over.
    for (std::size_t at = text.find("nostr:"); at != std::string_view::npos; at = text.find("nostr:", at)) {
        const std::string_view identifier = alnum_run(text, at + 6);
        if (std::optional<std::string> key = nostr_decode_pubkey(identifier))
            keys.push_back(std::move(*key));
        at += 6 + identifier.size();
    }
    return keys;
}

}  // namespace quorvel
