#include "layout/text/line_replay.h"

#include <algorithm>
#include <memory>

#include "layout/text/paragraph_lines.h"

namespace quorvel::flow {

double replay_lines(Pass& pass, const Paragraph& paragraph, LineStack& stack, const LineTable& table)
{
    // The lines stand in order down the page, so those in the band are found by halving. Each reaches as
    // far above and below as its formulas do, to the last bit as breaking it finds, so that the lines set
    // are those a breaking of the whole paragraph sets.
    const LineTable::Lines& lines = table.lines;
    const LayoutViewport& band = pass.scope.viewport;
    const std::size_t first_in = lines.partition_point([&](const LineTable::Entry& entry) {
        const double baseline = baseline_at(stack.top(), entry.top + entry.above, stack.font());
        return baseline + entry.below + stack.pitch() >= band.band_top();
    });
    const std::size_t first_below =
        std::max(first_in, lines.partition_point([&](const LineTable::Entry& entry) {
            return stack.top() + (entry.top + entry.above) - entry.above > band.band_bottom();
        }));
    const auto lent = std::make_shared<const LineTable::Lines>(lines);
    stack.keep_line_starts(lent, 0, first_in);
    LentText text(pass);
    LineSetter setter(pass, paragraph, text.objects, table.links);
    lines.each(first_in, first_below, [&](const LineTable::Entry& entry) {
        stack.move_to(0, entry.top + entry.above);
        text.chars.clear();
        read_text(pass, paragraph, stack.column().width, text, entry.place, entry.extent.length);
        setter.set({text.chars, entry.first, entry.extent.ending, stack.column(), stack.baseline()});
    });
    stack.keep_line_starts(lent, first_below, lines.size());
    stack.move_to(0, table.end);
    return stack.finish();
}

}  // namespace quorvel::flow
