#include "layout/text/text_images.h"

#include <algorithm>
#include <utility>

#include "document/text_scanning.h"
#include "foundation/paths.h"
#include "foundation/string_map.h"
#include "foundation/text.h"
#include "layout/engine/caches.h"
#include "layout/engine/pictures.h"
#include "layout/text/paragraph_text.h"

namespace quorvel::flow {
namespace {

constexpr double kGap = 6;
constexpr double kMaxHeight = 360;
/// The bytes from which a text counts as long, as one whose table of lines is kept.
constexpr std::size_t kLongText = 1024;

bool may_hold_address(const InlineSpan& span)
{
    // The colon is the rarest character of an address, and so the quickest to search for; a long text is
    // searched a piece at a time, not joined into a copy of it.
    return is_running_text(span.kind) && holds_scheme_mark(span.text) &&
           (contains(span.text, "http") || contains(span.text, "HTTP"));
}

/// Whether a link's text begins with "http" after its blanks, read a piece at a time, so that a long one is
/// not joined into a copy of it.
bool link_text_names_web_address(const SpanText& text)
{
    constexpr std::string_view kScheme = "http";
    if (!text.in_pieces())
        return starts_with_ci(trimmed_left(text.view()), kScheme);
    std::string head;
    for (std::size_t piece = 0; piece < text.piece_count() && head.size() < kScheme.size(); ++piece) {
        std::string_view bytes = text.piece(piece);
        if (head.empty())
            bytes = trimmed_left(bytes);
        head += bytes.substr(0, kScheme.size() - head.size());
    }
    return starts_with_ci(head, kScheme);
}

/// The addresses that the run `index`, `span`, writes, added to `found`. Set in the loop over the runs: a
/// call for each costs a table of one-word cells more than the search.
[[gnu::always_inline]] inline void add_written_addresses(const InlineSpan& span, std::uint32_t index,
                                                         std::vector<TextImageUrl>& found)
{
    if (span.kind == InlineKind::Link && link_text_names_web_address(span.text)) {
        found.push_back({span.href(), index, true});
    } else if (may_hold_address(span)) {
        const std::u32string text = utf8_code_points(span.text);
        for (const auto [start, end] : find_urls(text))
            found.push_back({utf8_encode(text.substr(start, end - start)), index, false});
    }
}

/// The pictures that the runs that `each_run` visits name but do not show, each once: `each_run(visit)`
/// calls `visit(span, index)` for each run in order.
template <typename EachRun>
std::vector<TextImageUrl> pictures_named(const EachRun& each_run)
{
    std::vector<TextImageUrl> written;
    each_run([&written](const InlineSpan& span, std::uint32_t index) {
        add_written_addresses(span, index, written);
    });
    if (written.empty())
        return written;
    StringSet shown;
    each_run([&shown](const InlineSpan& span, std::uint32_t) {
        if (span.kind == InlineKind::Image)
            shown.insert({span.src().str(), span.href().str()});
    });
    std::vector<TextImageUrl> pictures;
    for (TextImageUrl& address : written) {
        if (is_image_url(address.url) && shown.insert(address.url).second)
            pictures.push_back(std::move(address));
    }
    return pictures;
}

}  // namespace

bool reads_for_written_addresses(const InlineSpan& span, BareMarks marks)
{
    return span.kind == InlineKind::Image ||
           (span.kind == InlineKind::Link && link_text_names_web_address(span.text)) ||
           (marks == BareMarks::MayHold && may_hold_address(span));
}

std::vector<std::uint32_t> runs_read_for_written_addresses(InlineSpansView spans)
{
    std::vector<std::uint32_t> read;
    std::uint32_t index = 0;
    for (const InlineSpan& span : spans) {
        if (reads_for_written_addresses(span))
            read.push_back(index);
        ++index;
    }
    return read;
}

namespace {

/// The pictures that the runs `read` of `spans` name, or all of its runs where `read` is null, adding to
/// `bytes_read` the bytes of the runs that it then reads.
std::vector<TextImageUrl> pictures_in_runs(InlineSpansView spans, const std::vector<std::uint32_t>* read,
                                           std::size_t& bytes_read)
{
    if (read)
        return pictures_named([&](const auto& visit) {
            for (const std::uint32_t index : *read)
                visit(spans[index], index);
        });
    // Read in order, so that each chunk of runs is found once and not again for each run in it.
    bool first_reading = true;
    return pictures_named([&](const auto& visit) {
        std::uint32_t index = 0;
        for (const InlineSpan& span : spans) {
            if (first_reading)
                bytes_read += span.text.size();
            visit(span, index++);
        }
        first_reading = false;
    });
}

}  // namespace

std::vector<TextImageUrl> text_image_urls(InlineSpansView spans, const std::vector<std::uint32_t>* read)
{
    std::size_t bytes_read = 0;
    return pictures_in_runs(spans, read, bytes_read);
}

double layout_text_images(Pass& pass, const Paragraph& paragraph, Column column, double y,
                          const std::vector<std::uint32_t>* read)
{
    const double gap = pass.scaled(kGap);
    double x = column.x;
    double row_top = y + gap;
    std::size_t bytes_read = 0;
    const std::vector<TextImageUrl> pictures = pictures_in_runs(paragraph.spans, read, bytes_read);
    if (bytes_read >= kLongText)
        ++pass.caches.work.long_texts_searched_for_addresses;
    for (const TextImageUrl& address : pictures) {
        const auto size =
            fit_remote_picture(pass, address.url, kInlineThumbSize, {column.width, pass.scaled(kMaxHeight)});
        if (!size)
            continue;
        if (x > column.x && x + size->w > column.right()) {
            x = column.x;
            row_top = y;
        }
        PositionedImage& image =
            add_picture(pass, {paragraph.node, x, row_top, size->w, size->h}, address.url);
        image.thumb = kInlineThumbSize;
        image.in_link = true;
        image.span = address.span;
        if (!address.from_link) {
            pass.out->links.push_back(address.url);
            image.link = static_cast<std::uint32_t>(pass.out->links.size());
        }
        x += size->w + gap;
        y = std::max(y, row_top + size->h + gap);
    }
    return y;
}

}  // namespace quorvel::flow
