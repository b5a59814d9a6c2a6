#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "layout/text/periodic_lines.h"

namespace quorvel {
namespace {

using flow::end_of_period;
using flow::repeats_from;
using flow::start_of_period;

/// The period of the bytes from `from` on and how far they repeat it, as the search finds it, or 0 and 0.
std::pair<std::size_t, std::size_t> repeats_of(const SpanText& text, std::size_t from)
{
    const std::optional<flow::LineTable::Repeats> found = repeats_from(text, from);
    return found ? std::pair{found->period, found->end} : std::pair<std::size_t, std::size_t>{};
}

/// Where the text from `from` on first reads otherwise than `period` bytes before, read byte by byte.
std::size_t end_by_bytes(const std::string& text, std::size_t from, std::size_t period, std::size_t limit)
{
    std::size_t at = from + period;
    while (at < limit && text[at] == text[at - period])
        ++at;
    return std::max(std::min(at, limit), std::min(from + period, limit));
}

std::size_t start_by_bytes(const std::string& text, std::size_t from, std::size_t period, std::size_t floor)
{
    while (from > floor && text[from - 1] == text[from - 1 + period])
        --from;
    return from;
}

// Texts of a period again and again, of one or more bytes a letter, with a letter that breaks it here and
// there, held in one block or, past the size where a text is, in pieces that an edit cut it into: where the
// text stops repeating is found across the pieces as reading it byte by byte finds it.
TEST(PeriodicText, EndsWhereItsBytesFirstReadOtherwise)
{
    // A text of random letters repeats no period, which the search must tell as it tells those that do.
    for (const std::string period : {"a", "abc", "some words ", "\u00e9t\u00e9s", "word\u200b", ""}) {
        for (const std::size_t bytes : {std::size_t{3000}, SpanText::kInPieces * 3}) {
            std::mt19937 random(static_cast<unsigned>(bytes + period.size()));
            std::string flat;
            while (flat.size() < bytes)
                flat += period.empty() ? std::string(1, static_cast<char>('a' + random() % 26)) : period;
            SpanText text(flat);
            // Letters typed here and there, which hold the text in pieces where it is long.
            for (int letter = 0; letter < 4; ++letter) {
                const std::size_t at = text.character_start(random() % text.size());
                text.insert(at, "q");
                flat.insert(at, "q");
            }
            ASSERT_EQ(text.in_pieces(), bytes >= SpanText::kInPieces);
            const SpanText as_read(flat);
            for (int probe = 0; probe < 200; ++probe) {
                const std::size_t from = random() % flat.size();
                const std::size_t limit = from + random() % (flat.size() - from + 1);
                SCOPED_TRACE(period + " from " + std::to_string(from));
                // Read across the pieces an edit made, the bytes tell the period that they tell as read.
                EXPECT_EQ(repeats_of(text, from), repeats_of(as_read, from));
                if (period.empty())
                    continue;
                EXPECT_EQ(end_of_period(text, from, period.size(), limit),
                          end_by_bytes(flat, from, period.size(), limit));
                if (from + period.size() < flat.size()) {
                    const std::size_t floor = from - std::min<std::size_t>(from, random() % 500);
                    EXPECT_EQ(start_of_period(text, from, period.size(), floor),
                              start_by_bytes(flat, from, period.size(), floor));
                }
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
