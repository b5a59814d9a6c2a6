#include "layout/text/inline_objects.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/huge_pages.h"
#include "layout/engine/caches.h"
#include "typeset/images/image_cache.h"
#include "typeset/images/remote_images.h"
#include "typeset/math/math_font.h"
#include "typeset/math/math_layout.h"

namespace quorvel::flow {
namespace {

/// By how much a picture may be distorted or enlarged unnoticed.
constexpr double kTolerance = 0.05;

/// Pictures with a shorter side than this are icons, and may be enlarged.
constexpr double kIconSize = 64;

bool would_spoil(Size asked, Size own)
{
    const bool distorts = std::abs(asked.w * own.h / (own.w * asked.h) - 1) > kTolerance;
    const bool enlarges = std::min(own.w, own.h) >= kIconSize && asked.w > own.w * (1 + kTolerance);
    return distorts || enlarges;
}

/// The size before scaling; nothing if neither the span nor the picture gives one.
std::optional<Size> reconcile(Size asked, std::optional<Size> own)
{
    if (asked.w > 0 && asked.h > 0) {
        if (!own || !would_spoil(asked, *own))
            return asked;
        const double fit = std::min({asked.w / own->w, asked.h / own->h, 1.0});
        return Size{own->w * fit, own->h * fit};
    }
    const double ratio = own ? own->h / own->w : 1;
    if (asked.w > 0)
        return Size{asked.w, asked.w * ratio};
    if (asked.h > 0)
        return Size{asked.h / ratio, asked.h};
    return own;
}

SetFormula set_anew(Pass& pass, const InlineSpan& span, const MathFont& font)
{
    // Setting a formula is work of its own, of which a paragraph may hold thousands, and one formula may be
    // megabytes long.
    pass.caches.stop.give_up_if_asked();
    const MathWorkCheck check = [&] { pass.caches.stop.give_up_now_if_asked(); };
    // A box is kept as long as its formula is in use, so it keeps no room that its items grew into.
    ReadFormula read = read_and_set_math(span.src(), font, span.display, check);
    if (!read.box)
        return {.notice = std::move(read.notice)};
    // The tree of a long formula was a great many small blocks.
    constexpr std::size_t kLongSource = 64 * 1024;
    if (span.src().size() >= kLongSource)
        return_free_pages();
    return {.box = std::make_shared<MathBox>(std::move(*read.box))};
}

/// The size a picture's run asks for, 0 for a side it leaves open.
Size asked_size(const InlineSpan& span)
{
    return {static_cast<double>(span.width), static_cast<double>(span.height)};
}

FormulaKey formula_key(const InlineSpan& span)
{
    return {.source = span.src(), .display = span.display};
}

}  // namespace

Size inline_image_box(Size asked, std::optional<Size> own, InlineImageRoom room)
{
    Size size{room.fallback, room.fallback};
    if (const auto known = reconcile(asked, own))
        size = {known->w * room.scale, known->h * room.scale};
    if (size.w > room.max_width && size.w > 0)
        size = {room.max_width, size.h * room.max_width / size.w};
    return {std::max(size.w, 1.0), std::max(size.h, 1.0)};
}

Size inline_image_size(Pass& pass, const InlineSpan& span, double max_width)
{
    const auto own = is_remote_image(span.src()) ? thumbnail_size(pass, span.src(), kInlineThumbSize)
                                                 : local_picture_size(pass, span.src());
    return inline_image_box(asked_size(span), own, {pass.settings.ui_scale, pass.em(), max_width});
}

std::optional<Size> answered_inline_image_size(Pass& pass, const InlineSpan& span, double max_width)
{
    if (is_remote_image(span.src()))
        return std::nullopt;
    const std::optional<AnsweredSize> answered = answered_picture_size(pass, span.src());
    if (!answered)
        return std::nullopt;
    return inline_image_box(asked_size(span), answered->own, {pass.settings.ui_scale, pass.em(), max_width});
}

std::size_t read_picture_headers_ahead(Pass& pass, InlineSpansView spans, std::size_t first)
{
    // Each read is a thread started and waited for, which on a busy machine may take longer than reading a
    // thousand headers.
    constexpr std::size_t kRunsReadAhead = 2048;
    const std::size_t end = std::min(spans.size(), first + kRunsReadAhead);
    const std::string& base = pass.request.base_path;
    if (!pass.images || first >= end || is_remote_image(spans[first].src()) ||
        pass.images->has_read(spans[first].src(), base))
        return first + 1;
    std::vector<std::string> sources;
    for (std::size_t run = first; run < end; ++run)
        if (spans[run].kind == InlineKind::Image && !spans[run].src().empty())
            sources.push_back(spans[run].src());
    pass.images->read_headers(sources, base);
    return end;
}

SetFormula set_formula(Pass& pass, const InlineSpan& span)
{
    const MathFont* font = pass.fonts.math_font();
    if (!font)
        return {};
    return pass.caches.formulas.find_or_set(formula_key(span), [&] { return set_anew(pass, span, *font); });
}

std::optional<FormulaSize> formula_size(Pass& pass, const InlineSpan& span)
{
    const MathFont* font = pass.fonts.math_font();
    if (!font)
        return std::nullopt;
    return pass.caches.formulas.size_of(formula_key(span), [&] { return set_anew(pass, span, *font); });
}

}  // namespace quorvel::flow
