/*
 * Rewrites the relative file addresses in a document so that they start from a given folder. Every
 * id is visited, and a node is first tested through a read-only view; only one that names such a
 * file is opened for writing. Addresses of images, pages and runs are taken whole, while an
 * include's is split at its "#" first.
 */
#include "document/moved_sources.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <utility>

#include "foundation/ascii.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

std::string from_folder(std::string_view address, const std::string& folder)
{
    // The path is normalised as text, without asking the file system: "../pics/a.png" from
    // "/home/notes" becomes "/home/pics/a.png". The result is absolute only if `folder` is.
    return (std::filesystem::path(folder) / std::string(address)).lexically_normal().string();
}

/// A transclusion's path, before its fragment, is a file address; the fragment stays.
std::string anchored_include(std::string_view source, const std::string& folder)
{
    // Without a "#" the path is the whole source and the fragment is empty. "part.xml#intro" from
    // "/docs" gives "/docs/part.xml#intro"; "#intro" has an empty path and stays as it is.
    const std::size_t hash = std::min(source.find('#'), source.size());
    const std::string_view path = source.substr(0, hash);
    return is_relative_file_address(path) ? concat({from_folder(path, folder), source.substr(hash)})
                                          : std::string(source);
}

}  // namespace

bool is_relative_file_address(std::string_view address)
{
    // A letter and a colon count as a drive on every platform, so "C:notes" is not taken as
    // relative.
    const bool drive = address.size() > 1 && is_ascii_alpha(address[0]) && address[1] == ':';
    return !address.empty() && !drive && !starts_with_any_ci(address, {"#", "/", "\\", "~"}) &&
           looks_like_local_path(address) && !std::filesystem::path(std::string(address)).is_absolute();
}

void anchor_relative_sources(Document& doc, const std::string& folder)
{
    const auto anchored = [&](std::string_view address) {
        return is_relative_file_address(address) ? from_folder(address, folder) : std::string(address);
    };
    for (NodeId id = 1; id < doc.next_id(); ++id) {
        const NodeView node = doc.get(id);
        const bool own_source = node.kind == NodeKind::Image || node.kind == NodeKind::Page;
        const bool included = node.kind == NodeKind::Include;
        const bool spans_name_files = std::ranges::any_of(node.spans, [](const InlineSpan& span) {
            return (span.kind == InlineKind::Image && is_relative_file_address(span.src())) ||
                   ((span.kind == InlineKind::Image || span.kind == InlineKind::Link) &&
                    is_relative_file_address(span.href()));
        });
        // An include is tested by its rewritten form, since its fragment must be set aside before
        // the path can be judged.
        const bool names_file = (own_source && is_relative_file_address(node.src())) ||
                                (included && anchored_include(node.src(), folder) != node.src().str());
        if (!names_file && !spans_name_files)
            continue;
        // The write ends the life of `node`, so from here on everything is read from `edited`. The
        // flags computed above are plain values and remain usable.
        Node& edited = doc.edit(id);
        if (own_source)
            edited.set_src(anchored(edited.src()));
        if (included)
            edited.set_src(anchored_include(edited.src(), folder));
        // The runs are read through the constant node and only those that name a file are written, so that
        // the chunks of the rest stay shared with the document's copies.
        const InlineSpans& spans = std::as_const(edited).spans;
        for (std::size_t at = 0; at < spans.size(); ++at) {
            const bool image = spans[at].kind == InlineKind::Image;
            // Both tests are made before either write, and an image that is also a link may need
            // both. `spans` refers to the vector and not to a run, so each read finds the run anew
            // after a write.
            const bool src_moves = image && is_relative_file_address(spans[at].src());
            const bool href_moves =
                (image || spans[at].kind == InlineKind::Link) && is_relative_file_address(spans[at].href());
            if (src_moves)
                edited.spans[at].set_src(anchored(spans[at].src()));
            if (href_moves)
                edited.spans[at].set_href(anchored(spans[at].href()));
        }
    }
}

}  // namespace quorvel
