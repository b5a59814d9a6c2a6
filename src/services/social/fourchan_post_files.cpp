/*
 * Works out the name, address and size of the file on a 4chan post and appends its thumbnail and
 * caption. tim_str gives the stamp that file_base builds the address from, and an empty stamp
 * means that add_file adds nothing.
 */
#include "services/social/fourchan_post_files.h"

#include <fmt/format.h>

#include "foundation/html_entities.h"
#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"

namespace quorvel::forum::fourchan {
namespace {

constexpr std::int64_t kMegabyte = 1024 * 1024;

// Kilobytes are rounded up, so 1 byte shows as 1 KB and 1025 bytes as 2 KB. From one megabyte on
// there is one decimal: 1572864 bytes give 1.5 MB.
std::string size_text(std::int64_t bytes)
{
    if (bytes < kMegabyte)
        return fmt::format("{} KB", (bytes + 1023) / 1024);
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / kMegabyte);
}

}  // namespace

std::string tim_str(const Json& post)
{
    const Json& tim = post["tim"];
    if (!tim.is_number())
        return {};
    // Fixed notation without decimals keeps an exponent out of the file name. The cut below bounds
    // the length for absurdly large numbers.
    std::string text = fmt::format("{:.0f}", tim.number);
    text.resize(std::min<std::size_t>(text.size(), 31));
    return text;
}

std::string clean_comment(std::string_view html)
{
    std::string clean;
    clean.reserve(html.size());
    while (!html.empty()) {
        // Only this exact spelling is dropped; all else is copied byte by byte.
        if (!consume_prefix(html, "<wbr>")) {
            clean += html.front();
            html.remove_prefix(1);
        }
    }
    return clean;
}

std::string file_base(std::string_view board, std::string_view tim)
{
    return concat({"https://", hosts::kFourChanImages, "/", board, "/", tim});
}

void add_thumb(Document& doc, NodeId parent, std::string_view base, std::string_view ext)
{
    const NodeId image = doc.create(NodeKind::Image, parent);
    doc.edit(image).set_src(concat({base, "s.jpg"}));
    doc.edit(image).set_float_side("left");
    if (!ext.empty())
        add_link(doc, image, {}, concat({base, ext}));
}

void add_file(Document& doc, NodeId parent, const Json& post, std::string_view board)
{
    const std::string tim = tim_str(post);
    if (tim.empty())
        return;
    const std::string base = file_base(board, tim);
    const std::string& ext = str(post, "ext");
    // A deleted file loses its thumbnail, but the caption below is still written.
    if (num(post, "filedeleted") == 0)
        add_thumb(doc, parent, base, ext);
    const NodeId caption = doc.create(NodeKind::Caption, parent);
    // Shows the name that the post gives the file, while the address uses the stamp.
    add_link(doc, caption, html_decode_entities(str(post, "filename")) + ext, base + ext,
             InlineRole::Metadata);
    add_meta(doc, caption,
             fmt::format(" ({}, {}×{})", size_text(num(post, "fsize")), num(post, "w"), num(post, "h")));
}

}  // namespace quorvel::forum::fourchan
