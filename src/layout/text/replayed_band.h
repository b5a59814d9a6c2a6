#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "document/node.h"
#include "layout/layout_result.h"
#include "layout/text/line_table_cache.h"
#include "style/doc_style.h"

namespace quorvel::flow {

/// The lines of a long paragraph that its last replay set in the band, with what each put out, so that the
/// next replay sets again only the lines whose text an edit changed: a line of the same runs, from the same
/// place in its first and as long, puts out what it did, moved down to its new baseline and on to the
/// numbers its runs now have. Only lines of glyphs on their baselines or raised from them, as note marks'
/// are, of formulas and of pictures are kept: a link takes what is not the line's own, and is set again. A
/// kept glyph holds how far it is raised where the layout holds its place down the page. What a line put
/// out is held once, by every band that put the line out again as it was.
struct ReplayedBand {
    /// Everything of the pass, beyond the runs of each line and the look that every kept line is given up
    /// with, that decides how a line's glyphs and formulas stand.
    struct Key {
        LineTable::Key breaks;  ///< With no stamp: the runs themselves are compared.
        double x = 0;
        BlockAlign line_align = BlockAlign::Start;
        std::optional<BlockRole> container;
        int table_depth = 0;
        std::uint32_t view = 0;
        bool of_pages = false;
        const void* math_font = nullptr;

        bool operator==(const Key&) const = default;
    };

    /// What a line put out, as it was set: glyphs, each with its raise above the line's baseline as its
    /// `y`, formulas, and pictures without their sources and bases, which their runs and the request give.
    /// Each stands for the run it was set from then; a line put out again as it was shares it, on from
    /// band to band, and only tells how far its runs have moved on since.
    struct Puts {
        std::vector<PositionedGlyph> glyphs;
        std::vector<PositionedMath> math;
        std::vector<PositionedImage> images;
    };

    struct Line {
        std::uint32_t span = 0;    ///< Of the line's first character.
        std::uint32_t offset = 0;  ///< In that run.
        LineBreak extent{};
        double baseline = 0;
        /// Among the band's runs (`source` where it keeps that, else `runs`): the run before the line's
        /// first, where there is one, as a note mark reads it, through its last.
        std::uint32_t runs_begin = 0;
        std::uint32_t runs_end = 0;
        std::shared_ptr<const Puts> puts;
        /// How many places the runs have moved on since `puts` was set: each thing put out is of the run
        /// its `span` and this number make.
        std::ptrdiff_t moved = 0;

        /// The run that `put`, one of `puts`, now stands for.
        template <typename Put>
        std::size_t run_of(const Put& put) const
        {
            return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(put.span) + moved);
        }
    };

    /// Runs of the paragraph that read as those `distance` on from them do, but for the sources of their
    /// pictures and formulas: each run from `first` to `end`, in the numbers of `source`. A letter that
    /// pushes a picture onto the next line has every line after it read the runs a picture before those of
    /// the line at its depth, which then reads as that one did; where the runs lie in the chunks they were
    /// read from, the next such letter need not compare them again.
    struct AlikeRuns {
        std::uint32_t first = 0;
        std::uint32_t end = 0;
        std::int32_t distance = 0;

        bool operator==(const AlikeRuns&) const = default;
    };

    Key key;
    std::vector<Line> lines;  ///< In the order of the paragraph, and so of their baselines.
    /// The runs of each line, copied, where the band keeps no `source`, whose runs are every line's.
    std::vector<InlineSpan> runs;
    std::size_t pictures = 0;        ///< How many its lines put out.
    std::size_t paragraph_runs = 0;  ///< How many runs the paragraph had.
    /// The paragraph's runs, where they are its node's own, their chunks shared: a later state's runs that
    /// lie in the very same chunks are those, and the lines that read them read as they did, unread. Each
    /// line's runs are those of its place here, so that a line kept or put again copies none.
    InlineSpans source;
    /// In the order of their distances, and of their first runs among those of one distance, apart.
    std::vector<AlikeRuns> alike;
    std::uint64_t used = 0;  ///< When it was last replayed, among the bands kept.

    /// Run `at` among the band's runs.
    const InlineSpan& run(std::size_t at) const { return source.empty() ? runs[at] : source[at]; }
};

/// The bands of the few long paragraphs replayed last, one for each paragraph of each view as it was set:
/// views side by side, or two long paragraphs in one band, each take their lines again from their own.
class ReplayedBands {
public:
    /// The band kept under `key`, if any.
    const ReplayedBand* find(const ReplayedBand::Key& key) const
    {
        const auto found = std::ranges::find(bands_, key, &ReplayedBand::key);
        return found == bands_.end() ? nullptr : &*found;
    }

    /// Keeps `band` in place of the one under its key, or of the one replayed longest ago.
    void keep(ReplayedBand band)
    {
        band.used = ++uses_;
        auto slot = std::ranges::find_if(bands_, [&](const ReplayedBand& kept) {
            return kept.key.view == band.key.view && kept.key.breaks.node == band.key.breaks.node;
        });
        if (slot == bands_.end() && bands_.size() < kBandsKept)
            slot = bands_.insert(bands_.end(), ReplayedBand{});
        else if (slot == bands_.end())
            slot = std::ranges::min_element(bands_, {}, &ReplayedBand::used);
        *slot = std::move(band);
    }

    /// Forgets the bands of `view`, whose look changed.
    void forget_view(std::uint32_t view)
    {
        std::erase_if(bands_, [&](const ReplayedBand& band) { return band.key.view == view; });
    }

    void clear() { bands_.clear(); }
    std::size_t size() const { return bands_.size(); }

private:
    /// As many views as `SetParagraphs` keeps, and a second long paragraph in each.
    static constexpr std::size_t kBandsKept = 8;

    std::vector<ReplayedBand> bands_;
    std::uint64_t uses_ = 0;
};

}  // namespace quorvel::flow
