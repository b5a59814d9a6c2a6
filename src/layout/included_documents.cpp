#include "layout/included_documents.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "foundation/files.h"
#include "foundation/string_map.h"
#include "foundation/work_apart.h"
#include "import/format_choice.h"

namespace quorvel {
namespace {

constexpr std::size_t kMaxIncludedBytes = std::size_t{16} << 20;

/// What the thread apart made of a file: nothing at all where it could not be read.
using IncludeRead = std::optional<std::optional<Document>>;

/// By the cache's key.
StringMap<WorkApart<IncludeRead>>& include_reads()
{
    static StringMap<WorkApart<IncludeRead>> reads;
    return reads;
}

/// A file's document, and the index of its anchors, which nothing fills until a fragment is looked up.
struct Included {
    std::optional<Document> doc;
    AnchorIndex anchors;

    IncludedDocument answer() { return doc ? IncludedDocument{&*doc, &anchors} : IncludedDocument{}; }
};

/// Holds nothing for a file that does not parse, so that it is not parsed again for every layout.
StringMap<Included>& external_doc_cache()
{
    static StringMap<Included> cache;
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

/// Keeps what a file gave. One that cannot be read is not remembered, so that it is read once it can be.
IncludedDocument take_in(const std::string& key, IncludeRead read)
{
    if (!read)
        return {};
    return external_doc_cache().try_emplace(key, Included{.doc = std::move(*read)}).first->second.answer();
}

}  // namespace

IncludeSource split_include_src(std::string_view src)
{
    const std::size_t hash = std::min(src.find('#'), src.size());
    return {src.substr(0, hash), src.substr(hash)};
}

IncludedDocument included_document(const std::string& path)
{
    if (path.empty())
        return {};
    auto& cache = external_doc_cache();
    const std::string key = cache_key(path);
    if (const auto entry = cache.find(key); entry != cache.end())
        return entry->second.answer();

    auto& reads = include_reads();
    auto read = reads.find(key);
    if (read == reads.end()) {
        WorkApart<IncludeRead> work([path]() -> IncludeRead {
            const FileContents file = read_file(path, kMaxIncludedBytes);
            if (!file)
                return std::nullopt;
            return try_parse(file.bytes, path);
        });
        read = reads.emplace(key, std::move(work)).first;
        window_wait().wait(read->second);
    }
    if (!read->second.ready())
        return {.pending = true};
    IncludeRead answer = read->second.take();
    reads.erase(read);
    return take_in(key, std::move(answer));
}

bool poll_included_documents()
{
    auto& reads = include_reads();
    bool answered = false;
    for (auto read = reads.begin(); read != reads.end();) {
        if (!read->second.ready()) {
            ++read;
            continue;
        }
        take_in(read->first, read->second.take());
        read = reads.erase(read);
        answered = true;
    }
    return answered;
}

void clear_external_doc_cache()
{
    external_doc_cache().clear();
    include_reads().clear();
}

}  // namespace quorvel
