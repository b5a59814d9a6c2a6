/*
 * Makes the keys of stored things and resolves the folder of the text files. The paths given to
 * the two setters stay in one global struct without a lock, so set them before other threads ask
 * for a path.
 */
#include "store/store_keys.h"

#include <filesystem>
#include <random>
#include <utility>

#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/sha256.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kKeyDigits = 64;

struct StorePaths {
    std::string revision_database;
    std::string state_database;
    std::string text_dir;
};

StorePaths g_paths;

}  // namespace

std::string content_id(std::string_view bytes)
{
    return concat({kContentIdPrefix, sha256_hex(bytes)});
}

std::string random_hex(std::size_t digits)
{
    std::random_device source;
    std::string hex;
    // Each draw gives eight digits, padded with zeros so that a small number is not shorter. For
    // 10 digits it draws twice and cuts 16 down to 10.
    while (hex.size() < digits)
        hex += fmt::format("{:08x}", source());
    hex.resize(digits);
    return hex;
}

std::string new_key(std::string_view prefix)
{
    return concat({prefix, random_hex(kKeyDigits)});
}

std::string new_doc_key()
{
    return new_key(kDocKeyPrefix);
}

std::string file_doc_key(std::string_view path)
{
    // `lexically_normal` works on the text alone: "a/./b/../c" becomes "a/c" even if no such file
    // exists.
    return concat({kFileKeyPrefix, fs::path(canonical_or_same(path)).lexically_normal().string()});
}

void revstore_use_path(std::string path)
{
    g_paths.revision_database = std::move(path);
}

void statedb_use_path(std::string db_path, std::string text_dir)
{
    g_paths.state_database = std::move(db_path);
    g_paths.text_dir = std::move(text_dir);
}

std::string text_dir()
{
    return g_paths.text_dir.empty() ? state_dir() : g_paths.text_dir;
}

std::string text_file_path(std::string_view name)
{
    const std::string dir = text_dir();
    // The name has to be relative, because `/` lets an absolute one replace the folder.
    return dir.empty() ? dir : (fs::path(dir) / name).string();
}

std::string sidestore_path()
{
    return user_path(DirKind::State, "sidestore.sqlite");
}

}  // namespace quorvel
