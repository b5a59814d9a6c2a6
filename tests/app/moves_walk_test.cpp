// A seeded walk over the ways a reader moves through a document (a link, the outline, find opened and
// closed, Back and Forward, with page keys and clicks in the text between them), in the scrolled and the
// paged view, in a file and in a new document. After each move the place reached is compared with the place
// that a fresh window, put at the same target, shows; Back and Forward must return to the place each page was
// left at.

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/commands/command_steps.h"
#include "app/history/back_forward.h"
#include "app/prompts/find_bar.h"
#include "app/reading/paged_view.h"
#include "app/shell/document_buffers.h"
#include "app/views/scrolling.h"
#include "app/views/side_panels.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "markup/markup.h"

namespace quorvel::app {
namespace {

enum class Reading { Scrolled, Paged };
enum class Source { File, NewDocument };

struct Walk {
    std::uint32_t seed;
    Reading reading;
    Source source;
};

std::string describe(const Walk& walk)
{
    return "seed " + std::to_string(walk.seed) + (walk.reading == Reading::Paged ? ", paged" : ", scrolled") +
           (walk.source == Source::File ? ", a file" : ", a new document");
}

void PrintTo(const Walk& walk, std::ostream* out)
{
    *out << describe(walk);
}

std::string section_name(int section)
{
    std::string digits = std::to_string(section);
    return "t" + std::string(3 - digits.size(), '0') + digits;
}

std::string find_word(int paragraph)
{
    return "w" + std::to_string(paragraph) + "q";
}

/// Sections of a seeded number of paragraphs, each of a seeded length, some far longer than a line; some
/// paragraphs link to other sections, and each holds a word found nowhere else.
struct Generated {
    std::string text;
    int sections = 0;
    int paragraphs = 0;
};

Generated generate(std::mt19937& random)
{
    Generated made;
    made.sections = std::uniform_int_distribution(12, 30)(random);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    made.text = "# A walk\n\nIts first lines come before any section.\n";
    for (int section = 1; section <= made.sections; ++section) {
        made.text += "\n## Part " + section_name(section) + "\n";
        for (int count = pick(1, 6); count > 0; --count) {
            std::string paragraph = "\nA paragraph of part " + std::to_string(section) + " holds " +
                                    find_word(made.paragraphs++) + " among its words";
            for (int word = pick(3, 90); word > 0; --word)
                paragraph += pick(0, 9) == 0 ? " shore," : " sea";
            if (pick(0, 2) == 0) {
                const std::string target = section_name(pick(1, made.sections));
                paragraph += ", and leads to [the part " + target + "](#" + target + ")";
            }
            made.text += paragraph + ".\n";
        }
    }
    return made;
}

/// Where a view stands: the spread shown in pages, else the scroll offset.
struct Place {
    unsigned spread = 0;
    double scroll = 0;
};

/// What a move aimed at, to be shown by a fresh window: a section's heading, or a match found.
struct Target {
    enum class Kind { Heading, Match } kind = Kind::Heading;
    int number = 0;  ///< The section, or the paragraph whose word was found.
    Place reached;
    std::string what;  ///< The move and the step, for the message.
    /// A scrolled view brings a match, and the place a link names in a document without an address, only
    /// into sight from where it stands, which a fresh window does from its top: there the place is not the
    /// same, and being in sight is what counts.
    bool exact = true;
};

class MovesWalk : public AppFixture, public testing::WithParamInterface<Walk> {
protected:
    Pane& pane() { return focused_pane(app()); }
    bool paged() const { return GetParam().reading == Reading::Paged; }

    Place place() { return {nearest_spread(pane()), pane().scroll_y}; }

    void expect_same(const Place& reached, const Place& expected, const std::string& what)
    {
        if (paged())
            EXPECT_EQ(reached.spread, expected.spread) << what;
        else
            EXPECT_NEAR(reached.scroll, expected.scroll, 1.0) << what;
    }

    /// Whether a caret's line is in sight: on the spread shown, or between the view's edges.
    bool in_sight(const Caret& caret)
    {
        const std::optional<double> y = caret_doc_y(app(), pane(), caret);
        if (!y)
            return false;
        if (paged())
            return spread_at(pane(), *y) == nearest_spread(pane());
        return *y >= pane().scroll_y && *y < pane().scroll_y + pane().view_h;
    }

    /// Opens the document as the walk reads it, in the view it reads it in.
    void open(const Generated& made, Source source)
    {
        start_with(made.text, "walk.md");
        if (source == Source::NewDocument) {
            const BufferId id = add_buffer(app(), parse_markup(made.text), {});
            app().tabs.push_back(id);
            show_tab(app(), id);
            run_frames(2);
        }
        if (paged())
            press(SDLK_F8);
        run_frames();
        ASSERT_EQ(pane().paged_live, paged());
    }

    Caret heading_of(int section)
    {
        return {find_anchor_node(doc_of(app(), pane()), "#" + section_name(section))};
    }

    Caret match_of(int paragraph)
    {
        const std::string word = find_word(paragraph);
        const Document& doc = doc_of(app(), pane());
        for (const NodeView block : TreeWalk(doc, doc.root))
            if (const std::size_t at = plain_text(block).find(" " + word + " ");
                !block.spans.empty() && at != std::string::npos)
                return {block.id, 0, static_cast<std::uint32_t>(at + 1)};
        return {};
    }

    /// The place of a fresh window of the same size on the same text, put at the target as the view puts a
    /// place it is sent to: a heading near the top, a match into sight.
    Place fresh_place(const Generated& made, const Target& target)
    {
        start_with(made.text, "fresh.md");
        if (paged())
            press(SDLK_F8);
        run_frames();
        if (target.kind == Target::Kind::Heading) {
            pane().sel = selection_at(heading_of(target.number));
            scroll_caret_to_top(app(), pane());
        } else {
            pane().sel = selection_at(match_of(target.number));
            scroll_caret_into_view(app(), pane());
        }
        run_frames(2);
        return place();
    }

    /// A glyph in sight, clear of the page edges and the scrollbar, for which `wanted` holds.
    template <typename Wanted>
    const PositionedGlyph* glyph_in_sight(std::mt19937& random, Wanted wanted)
    {
        std::vector<const PositionedGlyph*> found;
        const double top = pane().scroll_y;
        const double bottom = top + pane().view_h - 24;
        const double left = pane().view_w * 0.12;
        const double right = pane().view_w * 0.85;
        for (const PositionedGlyph& glyph : pane().layout.glyphs)
            if (glyph.y - 20 > top && glyph.y < bottom && glyph.x > left && glyph.x < right &&
                glyph.node != 0 && wanted(glyph))
                found.push_back(&glyph);
        if (found.empty())
            return nullptr;
        return found[std::uniform_int_distribution<std::size_t>(0, found.size() - 1)(random)];
    }

    void click_glyph(const PositionedGlyph& glyph)
    {
        click(static_cast<float>(pane().view_x + glyph.x + glyph.advance / 2),
              static_cast<float>(pane().view_y + glyph.y - pane().scroll_y - 4));
        run_frames();
    }

    /// The section of the link clicked, or none when no link is in sight.
    std::optional<int> click_link(std::mt19937& random)
    {
        const Document& doc = doc_of(app(), pane());
        const auto href = [&](const PositionedGlyph& glyph) {
            const NodeView node = doc.get(glyph.node);
            return glyph.span < node.spans.size() ? std::string_view(node.spans[glyph.span].href())
                                                  : std::string_view();
        };
        const PositionedGlyph* glyph = glyph_in_sight(random, [&](const PositionedGlyph& each) {
            return each.kind == InlineKind::Link && href(each).starts_with("#t");
        });
        if (!glyph)
            return std::nullopt;
        const int section = std::stoi(std::string(href(*glyph).substr(2)));
        click_glyph(*glyph);
        return section;
    }
};

enum class Move { PageDown, ClickText, Link, Outline, Find, Back, Forward };

TEST_P(MovesWalk, EveryMoveReachesWhatAFreshWindowShowsAndBackReturnsToThePlaceLeft)
{
    const Walk walk = GetParam();
    std::mt19937 random(walk.seed);
    const Generated made = generate(random);
    open(made, walk.source);

    // The places each page of the history was left at, as the reader left them.
    std::vector<Place> left(1);
    int current = 0;
    std::vector<Target> targets;
    int last_found = -1;
    const bool has_history = walk.source == Source::File;

    // Links and Back come often, so that pages of the history are left and returned to after every kind of
    // move.
    std::discrete_distribution<int> moves({2, 2, 3, 1, 2, 3, 1});
    for (int step = 0; step < 20; ++step) {
        const auto move = static_cast<Move>(moves(random));
        const std::string what = describe(walk) + ", step " + std::to_string(step);
        const NavHistory& history = view_nav(app(), app().focus);
        switch (move) {
        case Move::PageDown:
            for (int count = std::uniform_int_distribution(1, 4)(random); count > 0; --count)
                press(SDLK_PAGEDOWN);
            run_frames();
            break;
        case Move::ClickText:
            if (const PositionedGlyph* glyph = glyph_in_sight(
                    random, [](const PositionedGlyph& each) { return each.kind == InlineKind::Text; })) {
                const Place before = place();
                click_glyph(*glyph);
                expect_same(place(), before, what + ": a click in the text");
            }
            break;
        case Move::Link: {
            const Place before = place();
            const int was = history.current;
            const std::optional<int> section = click_link(random);
            if (!section)
                break;
            run_frames();
            ASSERT_TRUE(in_sight(heading_of(*section))) << what << ": the link to " << section_name(*section);
            targets.push_back(
                {Target::Kind::Heading, *section, place(), what + ": a link", paged() || has_history});
            if (has_history && history.current != was) {
                left.resize(static_cast<std::size_t>(current) + 1);
                left[current] = before;
                left.push_back(place());
                current = history.current;
            }
            break;
        }
        case Move::Outline: {
            refresh_outline(app());
            const int section = std::uniform_int_distribution(1, made.sections)(random);
            const NodeId heading = heading_of(section).node;
            for (int row = 0; row < std::ssize(app().outline); ++row)
                if (app().outline[row].node == heading)
                    app().outline_sel = row;
            jump_outline_sel(app());
            run_frames(2);
            ASSERT_TRUE(in_sight(heading_of(section))) << what << ": the outline's " << section_name(section);
            targets.push_back({Target::Kind::Heading, section, place(), what + ": the outline"});
            break;
        }
        case Move::Find: {
            // The bar opens with the words it found last, and the same words typed again are no new search.
            int paragraph = std::uniform_int_distribution(0, made.paragraphs - 1)(random);
            if (paragraph == last_found)
                paragraph = (paragraph + 1) % made.paragraphs;
            last_found = paragraph;
            press(SDLK_F, SDL_KMOD_CTRL);
            type(find_word(paragraph) + " ");
            run_frames();
            ASSERT_EQ(find_status(app()).count, 1u) << what << ": find " << find_word(paragraph);
            ASSERT_EQ(pane().sel.active.node, match_of(paragraph).node)
                << what << ": find " << find_word(paragraph);
            EXPECT_TRUE(in_sight(pane().sel.active)) << what << ": the match, with the find bar open";
            press(SDLK_ESCAPE);
            run_frames(2);
            ASSERT_FALSE(find_bar_shown(app()));
            EXPECT_TRUE(in_sight(pane().sel.active)) << what << ": the match, after the find bar closed";
            targets.push_back({Target::Kind::Match, paragraph, place(), what + ": find closed", paged()});
            break;
        }
        case Move::Back:
        case Move::Forward: {
            const int delta = move == Move::Back ? -1 : 1;
            if (!has_history || !can_nav_step(app(), delta))
                break;
            ASSERT_EQ(history.current, current) << what;
            left[current] = place();
            press(move == Move::Back ? SDLK_LEFT : SDLK_RIGHT, SDL_KMOD_ALT);
            run_frames(2);
            current += delta;
            ASSERT_EQ(history.current, current) << what;
            expect_same(place(), left[current], what + (delta < 0 ? ": Back" : ": Forward"));
            break;
        }
        }
    }

    for (const Target& target : targets)
        if (target.exact)
            expect_same(target.reached, fresh_place(made, target), target.what);
}

std::vector<Walk> walks()
{
    std::vector<Walk> all;
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
        for (const Reading reading : {Reading::Scrolled, Reading::Paged})
            for (const Source source : {Source::File, Source::NewDocument})
                all.push_back({seed, reading, source});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Seeded, MovesWalk, testing::ValuesIn(walks()), [](const auto& info) {
    const Walk& walk = info.param;
    return "Seed" + std::to_string(walk.seed) + (walk.reading == Reading::Paged ? "Paged" : "Scrolled") +
           (walk.source == Source::File ? "File" : "NewDocument");
});

}  // namespace
}  // namespace quorvel::app
