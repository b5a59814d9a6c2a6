/*
 * Splits a text into blocks at blank lines and each block into plain and linked pieces. Ranges are
 * filtered, widened to whole characters and sorted first; then one position moves forward through
 * the text while the ranges are walked once beside it.
 */
#include "services/forums/linked_text.h"

#include <algorithm>

#include "foundation/html_entities.h"
#include "foundation/utf8.h"
#include "services/common/forum_builders.h"

namespace quorvel::forum {

void add_linked_text(Document& doc, NodeId parent, std::string_view text, std::vector<TextLink> links,
                     NodeKind kind, Entities entities)
{
    std::erase_if(links, [&](const TextLink& link) {
        return link.start >= link.end || link.end > text.size() || (!link.hidden && link.target.empty());
    });
    // A range that cuts a character takes it whole, so that no piece holds half of one.
    for (TextLink& link : links) {
        link.start = static_cast<std::uint32_t>(utf8_floor(text, link.start));
        link.end = static_cast<std::uint32_t>(utf8_ceil(text, link.end));
    }
    // Being stable, the sort lets the range given first win when two start at the same byte.
    std::ranges::stable_sort(links, {}, &TextLink::start);

    std::size_t at = 0;
    // Every piece is taken through here, which moves `at` on, so no byte is added twice. Decoding
    // comes after cutting, because the ranges count bytes of the undecoded text.
    const auto take_to = [&](std::size_t end) {
        const std::string_view piece = text.substr(at, end - at);
        at = end;
        return entities == Entities::Decoded ? html_decode_entities(piece) : std::string(piece);
    };

    auto link = links.begin();
    for (; at < text.size(); at = text.find_first_not_of('\n', at)) {
        const std::size_t block_end = std::min(text.find("\n\n", at), text.size());
        // Made on demand, as a block may hold nothing but a hidden range.
        auto block = [&, id = kNoNode]() mutable {
            return id == kNoNode ? id = doc.create(kind, parent) : id;
        };
        const auto add_plain_to = [&](std::size_t end) {
            if (at < end)
                add_text(doc, block(), take_to(end));
        };

        for (; link != links.end() && link->start < block_end; ++link) {
            if (link->start < at)
                continue;
            add_plain_to(link->start);
            // A range that runs across a blank line is cut at the end of its block.
            const std::string covered = take_to(std::min<std::size_t>(link->end, block_end));
            if (!link->hidden)
                add_link(doc, block(), link->label.empty() ? covered : link->label, link->target)
                    .set_rel(link->rel);
        }
        add_plain_to(block_end);
    }
}

}  // namespace quorvel::forum
