#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/hosts/mega_refs.h"

// The pages of a shared file or folder, as markup, from what a client of the host has learnt of it.

namespace quorvel {

/// One file or folder of a folder link.
struct MegaNode {
    std::string handle;
    std::string parent;  ///< Empty at the top.
    std::string name;    ///< Empty when it could not be decrypted.
    bool folder = false;
    std::int64_t size = 0;
    std::int64_t time = 0;  ///< Seconds since 1970; 0 or less when not known.
};

std::string mega_file_markdown(std::string_view name, std::int64_t size, std::int64_t time,
                               const MegaRef& ref, const std::vector<MegaNode>& nodes);

/// The folder that `ref` names, or the top folder of its link, with its folders and files.
std::string mega_folder_markdown(const std::vector<MegaNode>& nodes, const MegaRef& ref);

/// What an error code of the host's interface means.
std::string mega_error_text(std::int64_t code);

}  // namespace quorvel
