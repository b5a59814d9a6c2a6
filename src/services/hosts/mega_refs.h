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

/// Whether the text can be the handle of a file or folder.
bool is_mega_handle(std::string_view text);

}  // namespace quorvel
