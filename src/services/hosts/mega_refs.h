#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// A shared file or folder: "mega:file/HANDLE!KEY" or "mega:folder/HANDLE!KEY[/file/NODE]".
struct MegaRef {
    bool folder = false;
    std::string handle;
    std::string key;
    std::string node;  ///< Something inside the folder; empty for the folder itself.
    bool node_is_file = false;
    bool download = false;  ///< Its content is wanted, rather than its page.
};

std::optional<MegaRef> parse_mega_ref(std::string_view text);
bool is_mega_ref(std::string_view text);
std::string mega_ref_string(const MegaRef& ref);
std::string mega_web_url(const MegaRef& ref);

/// The ref text of a link in the current or the older form; empty for any other text.
std::string mega_ref_from_web_url(std::string_view url);

/// The address of a file or folder inside the folder of `ref`; of that folder itself, for an empty node.
std::string node_ref(const MegaRef& ref, std::string_view node, bool is_file);

/// Base64 in its URL-safe alphabet, without padding.
std::string mega_b64_encode(std::string_view bytes);

/// Reads either alphabet, and ignores padding at the end; none for any other byte.
std::optional<std::string> mega_b64_decode(std::string_view text);

/// Whether the text can be the handle of a file or folder.
bool is_mega_handle(std::string_view text);

}  // namespace quorvel
