#include "layout/text/code_colors.h"

#include <algorithm>
#include <optional>
#include <string>

#include "code/lexer.h"
#include "document/text_queries.h"
#include "foundation/utf8.h"
#include "layout/engine/caches.h"

namespace quorvel::flow {
namespace {

constexpr std::size_t kMaxCachedBlocks = 4096;
/// How many characters are lexed between two asks whether the layout is to give up: a few milliseconds' work.
constexpr std::size_t kLexedAtOnce = std::size_t{1} << 20;

/// The classes of the block's text; a block of one span keeps them between its edits.
void classify(const NodeView& code, Stamp stamp, CodeClasses& known)
{
    known.stamp = stamp;
    known.text_hash.reset();
    const bool one_span = code.spans.size() == 1;
    if (one_span && known.highlight.lang() == code.src() && known.span_starts.size() == 1)
        known.highlight.update(code.spans.front().text);
    else
        known.highlight =
            KeptHighlight(code.src(), one_span ? code.spans.front().text : SpanText(plain_text(code)));
    known.span_starts.clear();
    std::size_t start = 0;
    for (const InlineSpan& span : code.spans) {
        known.span_starts.push_back(start);
        if (!one_span)
            start += utf8_length(span.text);
    }
}

CodeClasses& classes_of(Pass& pass, const NodeView& code)
{
    auto& cache = pass.caches.code_classes;
    const Stamp stamp = pass.doc.stamp(code.id);
    if (const auto known = cache.find(code.id); known != cache.end() && known->second.stamp == stamp)
        return known->second;
    if (cache.size() > kMaxCachedBlocks)
        cache.clear();
    CodeClasses& known = cache[code.id];
    classify(code, stamp, known);
    return known;
}

/// The classes that a language server gave to this very text.
std::span<const CodeToken> overlay_of(const CodeOverlays* overlays, const NodeView& code, CodeClasses& lexed)
{
    if (!overlays)
        return {};
    const auto overlay = overlays->find(code.id);
    if (overlay == overlays->end())
        return {};
    if (!lexed.text_hash)
        lexed.text_hash = code_text_hash(plain_text(code));
    if (overlay->second.text_hash != *lexed.text_hash)
        return {};
    return overlay->second.classes;
}

std::optional<Rgba> class_color(const DocStyle& style, std::span<const CodeToken> classes, std::size_t index)
{
    if (index >= classes.size() || classes[index] == CodeToken::Plain)
        return std::nullopt;
    const std::optional<Rgba>& color = style.code[static_cast<std::size_t>(classes[index])].color;
    return color && color->a != 0 ? color : std::nullopt;
}

}  // namespace

void highlight_code_glyphs(Pass& pass, const NodeView& code, std::span<PositionedGlyph> glyphs)
{
    if (glyphs.empty() || pass.scope.measuring)
        return;
    CodeClasses& lexed = classes_of(pass, code);
    // The block is lexed only as far as its glyphs laid out here reach.
    std::size_t reach = 0;
    for (const PositionedGlyph& glyph : glyphs)
        if (glyph.node == code.id && glyph.span < lexed.span_starts.size())
            reach = std::max(reach, lexed.span_starts[glyph.span] + glyph.offset + 1);
    // A far reach, as at the end of a long file, is lexed a stretch at a time, each as long a work as many
    // blocks, so that a request to end the program meanwhile does not wait for the rest.
    std::span<const CodeToken> classes;
    for (std::size_t asked = std::min(reach, kLexedAtOnce);; asked = std::min(reach, asked + kLexedAtOnce)) {
        classes = lexed.highlight.classes_through(asked);
        if (asked >= reach || classes.size() < asked)
            break;
        pass.caches.stop.give_up_if_asked(flow::StopCheck::kBlocksBetweenAsks);
    }
    if (classes.empty())
        return;
    const auto overlay = overlay_of(pass.request.code_overlays, code, lexed);
    for (PositionedGlyph& glyph : glyphs) {
        if (glyph.node != code.id || glyph.kind == InlineKind::Link || glyph.span >= lexed.span_starts.size())
            continue;
        const std::size_t index = lexed.span_starts[glyph.span] + glyph.offset;
        const Rgba own = class_color(pass.style(), classes, index).value_or(glyph.color);
        glyph.color = class_color(pass.style(), overlay, index).value_or(own);
    }
}

}  // namespace quorvel::flow
