#include "store/cache_files.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "foundation/files.h"
#include "foundation/text.h"

namespace quorvel {

void create_parent_dirs(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
}

bool write_temp_file(std::string_view store, const std::string& temp, std::string_view bytes)
{
    FileHandle file = open_file(temp, "wb");
    if (file && write_bytes(file, bytes) && close_file(std::move(file)))
        return true;
    std::cerr << concat({store, ": cannot write ", temp, "\n"});
    remove_file(temp);
    return false;
}

bool move_into_place(const std::string& temp, const std::string& target)
{
    const bool moved = std::rename(temp.c_str(), target.c_str()) == 0;
    // Even a success leaves the name behind when both were links to one file.
    remove_file(temp);
    return moved;
}

}  // namespace quorvel
