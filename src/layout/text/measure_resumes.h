#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "document/span_text.h"
#include "layout/engine/pass.h"
#include "layout/layout_settings.h"
#include "layout/text/line_breaking.h"
#include "layout/text/line_table_cache.h"
#include "layout/text/paragraph_text.h"

namespace quorvel::flow {

/// Where a measure of a long text stood as it went to read its next window of characters: all that it had
/// found from the text before the place it read up to. A measure of the same text, or of one that an edit
/// changed only after that place, goes on from there as it would have, and finds all that it would have.
struct MeasureCheckpoint {
    std::vector<TextChar> chars;  ///< Read and not yet set in lines, from the start of the next line on.
    std::size_t window_start = 0;
    TextPlace unread{};
    double depth = 0;
    BreakRooms rooms{};
    GlyphReach reach{};
    TextSize size{};
    std::optional<NarrowestScan> whole{};
    std::optional<NarrowestScan> cut{};
};

/// The last places of the measures of the few long texts measured last, as a column's cell of one long word
/// is measured with each letter typed at its end: at the table's width and in its column's room.
class MeasureResumes {
public:
    /// Everything that decides what a measure of a text finds, but its characters.
    struct Key {
        LineTable::Key lines;  ///< Its stamp aside: the text is told from the one kept.
        LayoutSettings settings;
        const DocStyle* style = nullptr;
        std::uint32_t style_number = 0;
        double x = 0;
        double top = 0;
        double uncut = 0;
        BlockAlign align = BlockAlign::Start;
        /// Of the one run, which with its font decide how its characters are set.
        InlineKind kind = InlineKind::Text;
        Marks marks{};
        bool rooms = false;
        bool reach = false;
        bool size = false;
        /// The narrowest forms read beside the lines: how wide a word stands whole, and within what width.
        std::optional<std::pair<double, double>> whole{};
        std::optional<std::pair<double, double>> cut{};

        bool operator==(const Key&) const = default;
    };

    /// The place from which a measure of `text` may go on, or null; valid until the next call.
    const MeasureCheckpoint* find(const Key& key, const SpanText& text);

    /// Keeps the last places of a measure of `text`, the latest last, in place of those used longest ago.
    void store(const Key& key, const SpanText& text, std::vector<MeasureCheckpoint> checkpoints);

    /// The most places kept of one text: typing at its end goes on from the last but one read.
    static constexpr std::size_t kPlacesKept = 2;

private:
    struct Kept {
        Key key;
        SpanText text;
        std::vector<MeasureCheckpoint> checkpoints;
    };

    /// The texts of a few cells, each at a few widths.
    static constexpr std::size_t kTextsKept = 8;

    std::vector<Kept> kept_;  ///< The one used last is at the end.
};

}  // namespace quorvel::flow
