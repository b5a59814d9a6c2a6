/*
 * Parses a Nostr event from its JSON text, derives its id and checks its signature. Members are
 * found by searching for their quoted names, without building a JSON tree: strings and numbers in
 * the result of json_top_level, the tags in the event text itself. nostr_read_event gathers them,
 * and canonical_serialisation then turns them into the text whose SHA-256 is the id.
 * nostr_verify_event builds on that reading and asks the curve backend last. The readers move a
 * shared cursor `at` through the text; nothing is kept between calls.
 */
#include "services/nostr/nostr_event.h"

#include <cstddef>
#include <limits>

#include <fmt/core.h>

#include "foundation/ascii.h"
#include "foundation/byte_coding.h"
#include "foundation/json.h"
#include "foundation/json_scanners.h"
#include "foundation/sha256.h"
#include "foundation/text.h"
#include "services/nostr/curve_backend.h"

namespace quorvel {
namespace {

constexpr int kLargestKind = 65535;
constexpr std::size_t kSignatureDigits = 128;

bool is_json_space(char c)
{
    return is_xml_space(c);
}

void skip_json_spaces(std::string_view text, std::size_t& at)
{
    while (at < text.size() && is_json_space(text[at]))
        ++at;
}

void append_json_string(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // would be escaped like control characters.
        default:
            if (static_cast<unsigned char>(c) < ' ')
                out += fmt::format("\\u{:04x}", static_cast<int>(c));
            else
                out += c;
        }
    }
    out += '"';
}

bool is_escape_letter(char c)
{
    return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't';
}

/// Reads the string literal at `at`, strictly, and moves past it.
std::optional<std::string> json_string(std::string_view text, std::size_t& at)
{
    if (at >= text.size() || text[at] != '"')
        return std::nullopt;
    const std::size_t open = ++at;
    // Each escape is stepped over whole, so an escaped quote does not end the literal. On success
    // `at` is just past the closing quote; after a failure it may already have moved and is no
    // place to go on from.
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            std::string value = json_unescape(text.substr(open, at - open));
            ++at;
            return value;
        }
        if (static_cast<unsigned char>(c) < ' ')
            return std::nullopt;
        if (c == '\\') {
            if (at + 1 >= text.size())
                return std::nullopt;
            const char escaped = text[at + 1];
            if (escaped == 'u') {
                if (at + 6 > text.size() || !consists_of(text.substr(at + 2, 4), is_hex_digit))
                    return std::nullopt;
                at += 6;
                continue;
            }
            if (!is_escape_letter(escaped))
                return std::nullopt;
            at += 2;
            continue;
        }
        ++at;
    }
    return std::nullopt;
}

/// Where the value of the one key `name` begins, past its colon and the white space after it. Keys are
/// quoted names that follow "{" or "," and precede ":"; none, or two, is a fault.
std::optional<std::size_t> value_of_single_key(std::string_view text, std::string_view name)
{
    const std::string quoted = concat({"\"", name, "\""});
    std::optional<std::size_t> value;
    // A match counts as a key only by its neighbours. In {"a":"id","id":"x"} the first "id"
    // follows a colon and is passed over; the second follows a comma and precedes a colon, so the
    // result is the offset of the quote that opens "x". The search goes on after a hit because a
    // second key makes the lookup fail.
    for (std::size_t at = text.find(quoted); at != std::string_view::npos; at = text.find(quoted, at + 1)) {
        std::size_t before = at;
        while (before > 0 && is_ascii_space(text[before - 1]))
            --before;
        if (before == 0 || (text[before - 1] != '{' && text[before - 1] != ','))
            continue;
        std::size_t after = at + quoted.size();
        skip_json_spaces(text, after);
        if (after >= text.size() || text[after] != ':')
            continue;
        if (value)
            return std::nullopt;
        ++after;
        skip_json_spaces(text, after);
        value = after;
    }
    return value;
}

std::optional<std::string> top_string(std::string_view top, std::string_view name)
{
    std::optional<std::size_t> at = value_of_single_key(top, name);
    return at ? json_string(top, *at) : std::nullopt;
}

/// Digits alone, up to the end or a delimiter, read with saturation.
std::optional<std::int64_t> top_number(std::string_view top, std::string_view name)
{
    const std::optional<std::size_t> at = value_of_single_key(top, name);
    if (!at)
        return std::nullopt;
    std::size_t end = *at;
    std::int64_t value = 0;
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    for (; end < top.size() && is_ascii_digit(top[end]); ++end) {
        const int digit = top[end] - '0';
        // The test comes before the multiplication, so nothing overflows. 922337203685477580
        // followed by 7 still fits exactly, followed by 8 it saturates, and further digits keep it
        // at the maximum.
        value = value > (kMost - digit) / 10 ? kMost : value * 10 + digit;
    }
    // A minus sign or a quote leaves no digits, and "1.5" or "1e3" stops at a character that is no
    // delimiter; all of these are refused.
    const bool delimited =
        end == top.size() || top[end] == ',' || top[end] == '}' || is_ascii_space(top[end]);
    if (end == *at || !delimited)
        return std::nullopt;
    return value;
}

/// One tag: "[" then strings separated by commas, then "]".
bool read_tag(std::string_view text, std::size_t& at, NostrTag& tag)
{
    if (at >= text.size() || text[at] != '[')
        return false;
    ++at;
    skip_json_spaces(text, at);
    if (at < text.size() && text[at] == ']') {
        ++at;
        return true;
    }
    // A string must follow each comma, so ["p",] fails when json_string meets the bracket. The
    // separator is consumed as it is read, which leaves `at` just past the closing bracket on
    // success.
    while (true) {
        std::optional<std::string> element = json_string(text, at);
        if (!element)
            return false;
        tag.push_back(std::move(*element));
        skip_json_spaces(text, at);
        if (at >= text.size())
            return false;
        const char separator = text[at++];
        if (separator == ']')
            return true;
        if (separator != ',')
            return false;
        skip_json_spaces(text, at);
    }
}

bool json_tags(std::string_view text, std::vector<NostrTag>& tags)
{
    std::optional<std::size_t> found = value_of_single_key(text, "tags");
    if (!found || *found >= text.size() || text[*found] != '[')
        return false;
    std::size_t at = *found + 1;
    skip_json_spaces(text, at);
    if (at < text.size() && text[at] == ']')
        return true;
    while (true) {
        skip_json_spaces(text, at);
        NostrTag& tag = tags.emplace_back();
        // The slot was added before reading, so a tag that fails halfway is taken out again and
        // the list holds complete tags only.
        if (!read_tag(text, at, tag)) {
            tags.pop_back();
            return false;
        }
        skip_json_spaces(text, at);
        if (at >= text.size())
            return false;
        if (text[at] == ']')
            return true;
        if (text[at] != ',')
            return false;
        ++at;
    }
}

// Writes the NIP-01 array of 0, key, time, kind, tags and content without white space between
// elements, such as [0,"...",5,1,[],"hi"] for kind 1 at time 5. Another order, spacing or escaping
// would give ids that differ from those of other Nostr programs.
std::string canonical_serialisation(const NostrEvent& event)
{
    std::string out = "[0,";
    append_json_string(out, event.pubkey);
    out += fmt::format(",{},{},", event.created_at, event.kind);
    out += nostr_tags_json(event.tags);
    out += ',';
    append_json_string(out, event.content);
    out += ']';
    return out;
}

}  // namespace

std::string nostr_json_string(std::string_view text)
{
    std::string out;
    append_json_string(out, text);
    return out;
}

std::string nostr_tags_json(const std::vector<NostrTag>& tags)
{
    std::string out = "[";
    for (std::size_t t = 0; t < tags.size(); ++t) {
        out += t == 0 ? "[" : ",[";
        for (std::size_t e = 0; e < tags[t].size(); ++e) {
            if (e > 0)
                out += ',';
            append_json_string(out, tags[t][e]);
        }
        out += ']';
    }
    return out + "]";
}

std::optional<NostrEvent> nostr_read_event(std::string_view event)
{
    const std::string top = json_top_level(event);
    NostrEvent read;
    std::optional<std::string> pubkey = top_string(top, "pubkey");
    if (!pubkey || !is_hex64(*pubkey) || !is_lower_hex(*pubkey))
        return std::nullopt;
    std::optional<std::string> content = top_string(top, "content");
    if (!content)
        return std::nullopt;
    const std::optional<std::int64_t> created_at = top_number(top, "created_at");
    // `kind` stays empty when `created_at` could not be read, so the one test of `kind` below
    // covers both. A saturated number fails the upper bound too, which keeps the later cast to int
    // lossless.
    const std::optional<std::int64_t> kind = created_at ? top_number(top, "kind") : std::nullopt;
    if (!kind || *kind > kLargestKind || !json_tags(event, read.tags))
        return std::nullopt;
    read.pubkey = std::move(*pubkey);
    read.content = std::move(*content);
    read.created_at = *created_at;
    read.kind = static_cast<int>(*kind);
    // Has to come last, because the serialisation reads the members moved into `read` just above.
    read.id = sha256_hex(canonical_serialisation(read));
    return read;
}

std::optional<std::string> nostr_event_id(std::string_view event)
{
    std::optional<NostrEvent> read = nostr_read_event(event);
    return read ? std::optional(std::move(read->id)) : std::nullopt;
}

bool nostr_event_tags(std::string_view event, std::vector<NostrTag>& tags)
{
    tags.clear();
    return json_tags(event, tags);
}

std::optional<std::string> nostr_event_string(std::string_view event, std::string_view name)
{
    return top_string(json_top_level(event), name);
}

std::optional<std::int64_t> nostr_event_number(std::string_view event, std::string_view name)
{
    return top_number(json_top_level(event), name);
}

NostrVerifyResult nostr_verify_event(std::string_view event)
{
    const std::optional<NostrEvent> read = nostr_read_event(event);
    if (!read)
        return NostrVerifyResult::Invalid;
    const std::string top = json_top_level(event);
    const std::optional<std::string> id = top_string(top, "id");
    const std::optional<std::string> signature = top_string(top, "sig");
    // The computed id is in lower case, so the event's own id is lowered before the comparison and
    // may use either case. The signature is checked here for its form alone: 128 hexadecimal
    // digits, which are 64 bytes.
    if (!id || !is_hex64(*id) || ascii_lower(*id) != read->id || !signature ||
        signature->size() != kSignatureDigits || !consists_of(*signature, is_hex_digit))
        return NostrVerifyResult::Invalid;
    // The signature is tested against the computed id. HashOnly covers both a missing curve
    // function and one that answered no.
    return nostr_verify_bip340(read->pubkey, read->id, *signature) ? NostrVerifyResult::Signed
                                                                   : NostrVerifyResult::HashOnly;
}

bool nostr_verify_bip340(std::string_view pubkey, std::string_view id, std::string_view signature)
{
    // An unset `verify` is not called and counts as no confirmation.
    const auto& verify = nostr_curve().verify;
    return verify && verify(pubkey, id, signature);
}

}  // namespace quorvel
