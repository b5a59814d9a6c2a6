/*
 * Estimates what a tab's buffer holds in memory and words it as a tooltip. The first figure adds
 * up the document's metadata, its nodes with their spans and attributes, and the raw source; the
 * second, for image textures, comes from the image store and is not part of the first. Each call
 * walks the whole document again.
 */
#include <cstdint>

#include "app/chrome_state/state_areas.h"
#include "app/views/view_slots.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel::app {
namespace {

constexpr std::uint64_t kDocumentOverhead = 160;

std::uint64_t text_bytes(const auto&... texts)
{
    // The fold has no starting value, so a call without texts does not compile.
    return (texts.size() + ...);
}

/// The attributes kept apart: their record, where more than one text is set, and their texts.
std::uint64_t attribute_bytes(const auto& fields, const auto&... texts)
{
    return fields.allocated_bytes() + text_bytes(texts...);
}

std::uint64_t node_bytes(NodeView node)
{
    std::uint64_t bytes = node.record_bytes();
    bytes += attribute_bytes(node.attributes, node.alt(), node.src(), node.summary(), node.float_side(),
                             node.align(), node.valign(), node.cols(), node.frame(), node.rules(),
                             node.label(), node.tags(), node.style());
    for (const InlineSpan& span : node.spans)
        bytes += span.text.size() + attribute_bytes(span.attributes, span.href(), span.rel(), span.datetime(),
                                                    span.src(), span.alt());
    return bytes;
}

// An empty document with 20 bytes of metadata and 1000 of source counts 160 + 20 + 1000 = 1180; a
// buffer without raw source adds 0 for it.
std::uint64_t buffer_bytes(const DocBuffer& buffer)
{
    const DocumentMeta& meta = buffer.doc.meta;
    std::uint64_t bytes = kDocumentOverhead +
                          text_bytes(meta.title, meta.lang, meta.author, meta.front_matter, meta.native_url);
    for (const NodeView node : buffer.doc.nodes)
        bytes += node_bytes(node);
    return bytes + (buffer.raw_source ? buffer.raw_source->size() : 0);
}

}  // namespace

std::string tab_memory_tooltip(const App& app, BufferId id)
{
    const DocBuffer* const buffer = find_buf(app, id);
    if (!buffer)
        return {};
    return concat({"Document and source (estimated): ", format_byte_size(buffer_bytes(*buffer)),
                   "\nResident image textures (estimated): ",
                   format_byte_size(app.images.texture_bytes(id, buffer->edits))});
}

}  // namespace quorvel::app
