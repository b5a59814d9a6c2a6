/*
 * Translates MEGA links between the "mega:" ref, the current web address and the older one that
 * stands wholly after "#". The readers cut their text from the front into a MegaRef, and is_valid
 * then decides whether the result counts. Both writers go through link_text, so a ref and a web
 * address share the same order of parts and differ in the mark before the key. The Base64
 * functions work on their own, without a MegaRef.
 */
#include "services/hosts/mega_refs.h"

#include "foundation/byte_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/common/hosts.h"
#include "services/hosts/host_text.h"

namespace quorvel {
namespace {

// The key length depends on the kind: 22 characters decode to 16 bytes for a folder, 43 to 32
// bytes for a file. A node is accepted only inside a folder, so a file ref that carries one fails
// here.
bool is_valid(const MegaRef& ref)
{
    const std::size_t key_length = ref.folder ? 22 : 43;
    return is_mega_handle(ref.handle) && b64_word(ref.key, key_length, key_length) &&
           (ref.node.empty() || (ref.folder && is_mega_handle(ref.node)));
}

/// Reads "file/NODE" or "folder/NODE".
bool read_node(MegaRef& ref, std::string_view text)
{
    const std::string_view kind = take_until(text, '/');
    if (!is_one_of(kind, {"file", "folder"}) || text.empty())
        return false;
    ref.node = text;
    ref.node_is_file = kind == "file";
    return true;
}

std::string link_text(const MegaRef& ref, std::string_view before_key)
{
    std::string text = concat({ref.folder ? "folder/" : "file/", ref.handle, before_key, ref.key});
    if (ref.folder)
        append_separated(text, ref.node_is_file ? "/file/" : "/folder/", ref.node);
    return text;
}

MegaRef current_link(std::string_view path, std::string_view fragment)
{
    const std::string_view kind = take_until(path, '/');
    if (!is_one_of(kind, {"file", "embed", "folder"}))
        return {};
    MegaRef ref{kind == "folder", std::string(trimmed_right(path, "/")),
                std::string(take_until(fragment, '/'))};
    // If the rest names no node, ref.node stays empty and the link stands for the folder itself.
    if (ref.folder)
        read_node(ref, fragment);
    return ref;
}

/// "!HANDLE!KEY", or "F!HANDLE!KEY[!NODE]" for a folder.
MegaRef legacy_link(std::string_view fragment)
{
    const std::string_view kind = take_until(fragment, '!');
    if (!is_one_of(kind, {"", "F"}))
        return {};
    MegaRef ref{.folder = kind == "F"};
    ref.handle = take_until(fragment, '!');
    ref.key = take_until(fragment, '!');
    // For a file this must be empty, or is_valid refuses the ref. The older form does not say what
    // kind the node is, so node_is_file stays false.
    ref.node = fragment;
    return ref;
}

/// Both alphabets of Base64 may be mixed; -1 for any other byte.
int sextet_of(char c)
{
    if (is_ascii_upper(c))
        return c - 'A';
    if (is_ascii_lower(c))
        return c - 'a' + 26;
    if (is_ascii_digit(c))
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

}  // namespace

std::optional<MegaRef> parse_mega_ref(std::string_view text)
{
    trim_ascii(text);
    if (!consume_prefix_ci(text, "mega:"))
        return std::nullopt;
    // The suffix is cut off here, before the key and node are read, so that "?download" cannot
    // become part of either.
    MegaRef ref{.folder = consume_prefix(text, "folder/"), .download = consume_suffix(text, "?download")};
    if (!ref.folder && !consume_prefix(text, "file/"))
        return std::nullopt;
    ref.handle = take_until(text, '!');
    // Looked up before the key is cut, because "KEY" and "KEY/" both leave an empty rest. The
    // second is refused for its missing node.
    const bool has_node = contains(text, '/');
    ref.key = take_until(text, '/');
    if ((has_node && !read_node(ref, text)) || (ref.folder && ref.download && !has_node))
        return std::nullopt;
    return is_valid(ref) ? std::optional(ref) : std::nullopt;
}

bool is_mega_ref(std::string_view text)
{
    return parse_mega_ref(text).has_value();
}

std::string mega_ref_string(const MegaRef& ref)
{
    return concat({"mega:", link_text(ref, "!"), ref.download ? "?download" : ""});
}

std::string mega_web_url(const MegaRef& ref)
{
    return concat({"https://", hosts::kMega, "/", link_text(ref, "#")});
}

std::string mega_ref_from_web_url(std::string_view url)
{
    const auto web = web_url_parts(trimmed(url));
    if (!web || !is_one_of_ci(without_www(web->authority), {hosts::kMega, hosts::kMegaFormer}))
        return {};
    const std::string_view path = strip_prefix(web->target, "/").value_or(web->target);
    const MegaRef ref = path.empty() ? legacy_link(web->fragment) : current_link(path, web->fragment);
    return is_valid(ref) ? mega_ref_string(ref) : std::string();
}

std::string node_ref(const MegaRef& ref, std::string_view node, bool is_file)
{
    return mega_ref_string({.folder = true,
                            .handle = ref.handle,
                            .key = ref.key,
                            .node = std::string(node),
                            .node_is_file = is_file});
}

std::string mega_b64_encode(std::string_view bytes)
{
    return base64url_encode(bytes);
}

std::optional<std::string> mega_b64_decode(std::string_view text)
{
    while (consume_suffix(text, "="))
        ;
    // One character left over holds only 6 bits, too few for a byte.
    if (text.size() % 4 == 1)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const int value = sextet_of(c);
        if (value < 0)
            return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        // At most 12 bits are waiting, so older bits may shift out of `bits` without harm. "TQ"
        // gives 19 and 16, so 19 * 64 + 16 = 1232, and 1232 >> 4 = 77, which is "M"; the 4 bits
        // left at the end are dropped.
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return bytes;
}

bool is_mega_handle(std::string_view text)
{
    return b64_word(text, 6, 16);
}

}  // namespace quorvel
