#include "layout/included_documents.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "foundation/files.h"
#include "foundation/string_map.h"
#include "import/format_choice.h"

namespace quorvel {
namespace {

constexpr std::size_t kMaxIncludedBytes = std::size_t{16} << 20;

/// Holds nothing for a file that does not parse, so that it is not parsed again for every layout.
StringMap<std::optional<Document>>& external_doc_cache()
{
    static StringMap<std::optional<Document>> cache;
    return cache;
}

std::string cache_key(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::optional<Document> try_parse(const std::string& text, const std::string& path)
{
    try {
        return parse_document(text, path);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

}  // namespace

IncludeSource split_include_src(std::string_view src)
{
    const std::size_t hash = std::min(src.find('#'), src.size());
    return {src.substr(0, hash), src.substr(hash)};
}

const Document* include_document(const std::string& path)
{
    if (path.empty())
        return nullptr;
    auto& cache = external_doc_cache();
    const std::string key = cache_key(path);
    auto entry = cache.find(key);
    if (entry == cache.end()) {
        const FileContents file = read_file(path, kMaxIncludedBytes);
        if (!file)
            return nullptr;
        entry = cache.emplace(key, try_parse(file.bytes, path)).first;
    }
    return entry->second ? &*entry->second : nullptr;
}

void clear_external_doc_cache()
{
    external_doc_cache().clear();
}

}  // namespace quorvel
