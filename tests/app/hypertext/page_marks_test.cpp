#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/held_clock.h"
#include "app/hypertext/margin_marks.h"
#include "app/hypertext/page_marks.h"
#include "app/hypertext/pane_locator.h"
#include "app/input/navigation_keys.h"
#include "app/library/bookmark_commands.h"
#include "app/track_shot.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "hypertext/locator.h"
#include "hypertext/page_address.h"
#include "layout/caret_geometry.h"

namespace quorvel::app {
namespace {

class PageMarksTest : public AppFixture {
protected:
    PageMarksTest()
    {
        start_with("# Marks\n\nFirst line.\n\nSecond line.\n\nThird line.\n");
        app().view_settings.bookmark_marks = true;
        run_frames();
    }

    Pane& pane() { return focused_pane(app()); }
    std::string at(const std::string& point) { return buffer().path + "#" + point; }

    void annotate(std::string id, std::string motivation, const std::string& point)
    {
        AnnotationLayer layer{.id = "layer:01"};
        layer.annotations.push_back({.id = std::move(id),
                                     .motivation = std::move(motivation),
                                     .body = "A note.",
                                     .targets = {{buffer().path, "", at(point)}}});
        app().annotation_layers.push_back(std::move(layer));
        ++app().annotation_generation;
    }

    std::mt19937 random;  ///< The walks' own seeds.

    /// Starts with `count` paragraphs of a numbered word and a few others each, from "w1000", marks shown.
    void start_with_paragraphs(int count)
    {
        std::string text = "# Marks\n\n";
        for (int number = 0; number < count; ++number)
            text += numbered_word(number) + " abc de\n\n";
        start_with(text);
        app().view_settings.bookmark_marks = true;
        run_frames(2);
    }

    /// The word that `start_with_paragraphs` puts first in its paragraph `number`.
    static std::string numbered_word(int number) { return "w" + std::to_string(1000 + number); }

    /// One of the numbered words of the first `count` paragraphs, as `random` falls.
    std::string word(int count) { return numbered_word(static_cast<int>(random() % count)); }

    /// Marks the passage at `point` in `layer` as a highlight or a note, as `random` falls.
    void highlight_or_note(const std::string& layer, const std::string& point)
    {
        annotate_in(layer, point, random() % 2 ? "highlight" : "note");
    }

    /// Adds an annotation of the passage at `point` to the layer `layer`, which is made where there is none.
    void annotate_in(const std::string& layer, const std::string& point, std::string motivation)
    {
        const auto kept = std::ranges::find(app().annotation_layers, layer, &AnnotationLayer::id);
        AnnotationLayer& into =
            kept != app().annotation_layers.end() ? *kept : app().annotation_layers.emplace_back();
        into.id = layer;
        into.annotations.push_back({.id = "anno:" + std::to_string(into.annotations.size()) + layer,
                                    .motivation = std::move(motivation),
                                    .body = "A note.",
                                    .targets = {{buffer().path, "", at(point)}}});
        ++app().annotation_generation;
    }
};

TEST_F(PageMarksTest, MarksBookmarksThatPointIntoThePage)
{
    add_bookmark(app(), {.address = buffer().path, .title = "Whole page"});
    add_bookmark(app(), {.address = at("line:5"), .title = "Second"});
    EXPECT_EQ(bookmarks_in_page(app(), pane()), 1);

    run_frames();
    ASSERT_TRUE(bookmark_marks_fresh(pane()));
    ASSERT_EQ(pane().bookmark_marks.marks.size(), 1u);
    EXPECT_EQ(plain_text(buffer().doc, pane().bookmark_marks.marks[0].passage.anchor.node), "Second line.");
    const std::vector<MarginIcon> icons = bookmark_icons(app(), pane());
    ASSERT_EQ(icons.size(), 1u);
    const MarginIcon& icon = icons[0];
    EXPECT_NE(bookmark_icon_at(app(), pane(), icon.x + 1, icon.y + 1), nullptr);
    EXPECT_EQ(bookmark_icon_at(app(), pane(), icon.x + 1, icon.y - 1), nullptr);

    app().view_settings.bookmark_marks = false;
    run_frames();
    EXPECT_TRUE(pane().bookmark_marks.marks.empty());
}

TEST_F(PageMarksTest, AChangeToThePageReadsOnlyTheBookmarksIntoIt)
{
    // Bookmarks of other pages, of the page as a whole and of its lines, mixed as a seed mixes them.
    std::vector<std::size_t> into;
    std::vector<Bookmark>& bookmarks = app().bookmarks;
    std::uint32_t seed = 87;
    for (std::size_t index = 0; index < 600; ++index) {
        seed = seed * 1664525u + 1013904223u;
        switch (seed >> 30) {
        case 0:
            bookmarks.push_back({.address = at("line:" + std::to_string(3 + 2 * (index % 3)))});
            into.push_back(index);
            break;
        case 1: bookmarks.push_back({.address = buffer().path}); break;
        default: bookmarks.push_back({.address = "/elsewhere/" + std::to_string(index) + ".md#line:3"});
        }
    }
    ++app().bookmark_generation;
    ASSERT_FALSE(into.empty());
    EXPECT_EQ(bookmarks_into(app(), pane_page(app(), pane())), into);
    EXPECT_EQ(bookmarks_in_page(app(), pane()), static_cast<int>(into.size()));
    run_frames();
    ASSERT_TRUE(bookmark_marks_fresh(pane()));
    EXPECT_EQ(pane().bookmark_marks.marks.size(), into.size());

    // The list asked for once stands for every later change to the page; a changed list is asked again.
    type("More. ");
    app().relayout = true;
    run_frames();
    EXPECT_EQ(pane().bookmark_marks.marks.size(), into.size());
    remove_bookmark(app(), bookmarks[into.front()].address);
    std::vector<std::size_t> left;
    for (std::size_t index = 0; index < bookmarks.size(); ++index)
        if (bookmarks[index].address.starts_with(buffer().path + "#"))
            left.push_back(index);
    EXPECT_EQ(bookmarks_into(app(), pane_page(app(), pane())), left);
}

// A bookmark is found by its address as written or once made canonical, the first in the list where several
// match; the look-up by hashes answers as the definition does for every form of the same places.
TEST_F(PageMarksTest, ABookmarkIsFoundByItsAddressAsWrittenOrMadeCanonical)
{
    const std::string page = buffer().path;
    const std::string folder = page.substr(0, page.rfind('/'));
    const std::string name = page.substr(page.rfind('/') + 1);
    const std::vector<std::string> forms = {page,
                                            page + "#line:3",
                                            "file://" + page,
                                            "file://" + page + "#line:3",
                                            folder + "/./" + name,
                                            folder + "/../" + folder.substr(folder.rfind('/') + 1) + "/" +
                                                name + "#line:5",
                                            "https://example.org/a",
                                            "https://example.org/a#line:3",
                                            "gemini://example.org/",
                                            "about:",
                                            "/elsewhere/1.md",
                                            "/elsewhere/../elsewhere/1.md#line:3"};
    std::uint32_t seed = 88;
    std::vector<Bookmark>& bookmarks = app().bookmarks;
    for (int round = 0; round < 4; ++round) {
        bookmarks.clear();
        for (std::size_t index = 0; index < 40; ++index) {
            seed = seed * 1664525u + 1013904223u;
            if (seed % 3 != 0)
                bookmarks.push_back(
                    {.address = forms[(seed >> 8) % forms.size()], .title = std::to_string(index)});
        }
        ++app().bookmark_generation;
        for (const std::string& asked : forms) {
            const auto defined = std::ranges::find_if(bookmarks, [&](const Bookmark& bookmark) {
                return bookmark.address == asked ||
                       canonical_address(bookmark.address) == canonical_address(asked);
            });
            const Bookmark* found = find_bookmark(app(), asked);
            EXPECT_EQ(found, defined == bookmarks.end() ? nullptr : &*defined) << asked;
            EXPECT_EQ(is_bookmarked(app(), asked), defined != bookmarks.end()) << asked;
        }
    }
}

TEST_F(PageMarksTest, SelectsAnAnnotationEvenRightAfterARelayout)
{
    annotate("anno:01", "note", "line:7");
    annotate("anno:02", "note", "text:Nowhere");
    run_frames();
    EXPECT_EQ(pane().annotation_marks.marks.size(), 1u);
    EXPECT_EQ(pane().unplaced_annotations, 1);
    EXPECT_EQ(annotation_icons(app(), pane()).size(), 1u);

    // The marks were found a moment ago, so a relayout alone leaves them stale for a while.
    app().relayout = true;
    run_frames();
    ASSERT_FALSE(annotation_marks_fresh(pane()));
    select_annotation(app(), app().focus, "anno:01");
    EXPECT_EQ(plain_text(buffer().doc, pane().sel.anchor.node), "Third line.");

    select_annotation(app(), app().focus, "anno:02");
    EXPECT_EQ(app().status_text, "Annotation anchor could not be resolved");
}

/// What a view's marks hold, to be compared with the marks found afresh.
template <typename Mark>
std::vector<std::string> described(const PageMarks<Mark>& marks, const Document& doc)
{
    std::vector<std::string> rows;
    for (const Mark& mark : marks.marks) {
        const auto place = [&](const Caret& caret) {
            return std::to_string(caret.node) + ":" + std::to_string(caret.span) + ":" +
                   std::to_string(caret.offset);
        };
        std::string row = place(mark.passage.anchor) + "-" + place(mark.passage.active) + " " +
                          plain_text(doc, mark.passage.anchor.node);
        if constexpr (std::is_same_v<Mark, AnnotationMark>)
            row += " " + mark.annotation + " " + mark.layer + " " + mark.motivation;
        else
            row += " " + mark.address;
        rows.push_back(std::move(row));
    }
    return rows;
}

// The marks kept while the page and its annotations and bookmarks change, each found again from what the
// marks looked for before, are the marks found afresh from every annotation and bookmark.
TEST_F(PageMarksTest, MarksKeptThroughEditsAreThoseFoundAfresh)
{
    test::HeldClock clock;
    start_with_paragraphs(40);
    random.seed(86);
    for (int each = 0; each < 30; ++each)
        highlight_or_note(each % 3 ? "layer:a" : "layer:b",
                          each % 4 ? "text:" + word(44) : "line:" + std::to_string(3 + 2 * (random() % 44)));
    for (int each = 0; each < 20; ++each)
        add_bookmark(app(), {.address = at(each % 3 ? "text:" + word(44)
                                                    : "line:" + std::to_string(3 + 2 * (random() % 44)))});

    for (int step = 0; step < 60; ++step) {
        std::vector<NodeId> blocks;
        const std::function<void(NodeId)> gather = [&](NodeId node) {
            if (is_text_node_kind(buffer().doc.get(node).kind))
                blocks.push_back(node);
            for (const NodeId child : buffer().doc.get(node).children)
                gather(child);
        };
        gather(buffer().doc.root);
        const NodeId block = blocks[random() % blocks.size()];
        const std::uint32_t offset = static_cast<std::uint32_t>(random() % 4);
        pane().sel = {{block, 0, offset}, {block, 0, offset}};
        switch (random() % 9) {
        case 0: type(" " + word(44) + " "); break;
        case 8:
            // One word for another: a quote can lose its passage as another finds one.
            pane().sel = {{block, 0, 0}, {block, 0, 5}};
            type(word(44));
            break;
        case 1: press(SDLK_BACKSPACE); break;
        case 2: press(SDLK_RETURN); break;
        case 3: type("x"); break;
        case 4:
            if (!app().hidden_annotation_layers.erase("layer:b"))
                app().hidden_annotation_layers.insert("layer:b");
            ++app().annotation_generation;
            break;
        case 5: highlight_or_note("layer:a", "text:" + word(44)); break;
        case 6: add_bookmark(app(), {.address = at("text:" + word(44))}); break;
        default: press(SDLK_DELETE); break;
        }
        clock.advance(500);
        run_frames(2);
        ASSERT_TRUE(annotation_marks_fresh(pane())) << step;
        ASSERT_TRUE(bookmark_marks_fresh(pane())) << step;
        const Document& doc = buffer().doc;
        const std::vector<std::string> annotations = described(pane().annotation_marks, doc);
        const int unplaced = pane().unplaced_annotations;
        const std::vector<std::string> bookmarks = described(pane().bookmark_marks, doc);
        pane().annotation_marks = {};
        pane().bookmark_marks = {};
        update_annotation_marks(app(), pane());
        update_bookmark_marks(app(), pane());
        EXPECT_EQ(annotations, described(pane().annotation_marks, doc)) << "step " << step;
        EXPECT_EQ(unplaced, pane().unplaced_annotations) << "step " << step;
        EXPECT_EQ(bookmarks, described(pane().bookmark_marks, doc)) << "step " << step;
        if (HasFailure())
            return;
    }
}

/// The rows of a view's track that show a mark in the colour of bookmarks and annotations, as 'B'.
std::string passage_rows(App& app, int view)
{
    const Rgba mark = app.style.bookmark;
    return test::track_shot(app, view, [&](Uint8 r, Uint8 g, Uint8 b) {
        return r == mark.r && g == mark.g && b == mark.b ? 'B' : '.';
    });
}

/// The icons of a view's bookmarks and notes, a line each.
std::string margin_icons(App& app, Pane& pane)
{
    std::string icons;
    for (const auto& [kind, each] :
         {std::pair{'B', bookmark_icons(app, pane)}, std::pair{'N', annotation_icons(app, pane)}})
        for (const MarginIcon& icon : each)
            icons += std::string(1, kind) + std::to_string(icon.index) + " " + std::to_string(icon.x) + " " +
                     std::to_string(icon.y) + " " + std::to_string(icon.w) + " " + std::to_string(icon.h) +
                     "\n";
    return icons;
}

// The track keeps the marks of the passages from frame to frame; after edits, new marks, a hidden layer,
// a window of another height and a view paged down, it shows what a frame that finds them all again shows.
TEST_F(PageMarksTest, OnTheTrackKeptFromFrameToFrameAreThoseFoundAgain)
{
    test::HeldClock clock;
    start_with_paragraphs(600);
    random.seed(110);
    // The marks stand in the order of their passages, as in the layer of a reader who marks a book from its
    // start, so that those near the view are found by halving.
    const auto annotate_at = [&](const std::string& layer, int number) {
        highlight_or_note(layer, "text:" + numbered_word(number));
    };
    for (int each = 0; each < 80; ++each)
        annotate_at("layer:a", 4 * each + static_cast<int>(random() % 4));
    for (int each = 0; each < 40; ++each)
        annotate_at("layer:b", 400 + 5 * each + static_cast<int>(random() % 5));
    for (int each = 0; each < 40; ++each)
        add_bookmark(app(), {.address = at("text:" + numbered_word(15 * each))});
    int next_in_a = 320;
    const CliOptions window;
    int shown = 0;
    int icons_shown = 0;
    int rising = 0;
    for (int step = 0; step < 60; ++step) {
        const std::vector<NodeId> blocks = text_nodes(buffer().doc, buffer().doc.root);
        const NodeId block = blocks[random() % blocks.size()];
        pane().sel = selection_at({block, 0, static_cast<std::uint32_t>(random() % 4)});
        switch (random() % 9) {
        case 0: type(" " + word(610) + " "); break;
        case 7:
            // Just past a mark, which then stands across the view's top edge.
            if (const std::vector<CaretScreenPos>& starts = pane().annotation_marks.on_track.starts;
                !starts.empty())
                scroll_view_to(app(), pane(),
                               starts[random() % starts.size()].y + static_cast<double>(1 + random() % 12));
            break;
        case 8: scroll_view_to(app(), pane(), static_cast<double>(random() % 4000)); break;
        case 1: press(SDLK_RETURN); break;
        case 2: press(SDLK_BACKSPACE); break;
        case 3: annotate_at("layer:a", next_in_a++); break;
        case 4:
            if (!app().hidden_annotation_layers.erase("layer:b"))
                app().hidden_annotation_layers.insert("layer:b");
            ++app().annotation_generation;
            break;
        case 5:
            SDL_SetWindowSize(app().window, window.width,
                              window.height - 40 * static_cast<int>(random() % 5));
            break;
        case 6: press(SDLK_PAGEDOWN); break;
        default: type("x"); break;
        }
        clock.advance(500);
        run_frames(2);
        ASSERT_TRUE(annotation_marks_fresh(pane())) << step;
        const std::string kept = passage_rows(app(), app().focus);
        pane().section_marks.bookmarks = {};
        pane().section_marks.annotations = {};
        const std::string found = passage_rows(app(), app().focus);
        shown += static_cast<int>(std::ranges::count(found, 'B'));
        EXPECT_EQ(kept, found) << "step " << step;
        // The icons beside the view are those of a look at every mark.
        const std::string icons = margin_icons(app(), pane());
        rising += pane().annotation_marks.on_track.rising ? 1 : 0;
        pane().annotation_marks.on_track.rising = false;
        pane().bookmark_marks.on_track.rising = false;
        EXPECT_EQ(icons, margin_icons(app(), pane())) << "step " << step;
        icons_shown += static_cast<int>(std::ranges::count(icons, '\n'));
        if (HasFailure())
            return;
    }
    EXPECT_GT(shown, 40 * 40);
    EXPECT_GT(icons_shown, 40);
    EXPECT_GT(rising, 20);
}

// Where the marks' passages begin is kept from one layout to the next for the marks whose boxes the new
// layout took over as they were; after letters, lines made and joined, long words that wrap, scrolls, new
// marks, another window height and the paged view, the starts are those found afresh in the layout.
TEST_F(PageMarksTest, StartsKeptThroughLayoutsAreThoseFoundAfresh)
{
    test::HeldClock clock;
    start_with_paragraphs(4000);
    random.seed(111);
    for (int each = 0; each < 120; ++each)
        highlight_or_note(each % 2 ? "layer:a" : "layer:b", "text:" + numbered_word(33 * each + 1));
    const CliOptions window;
    int kept = 0;
    // After each frame, the starts as kept against those found in its layout with nothing kept.
    const auto compare = [&](int step) {
        const LayoutBoxes::Standing before = pane().annotation_marks.on_track.standing;
        run_frames();
        margin_icons(app(), pane());
        const PassageStarts& on_track = pane().annotation_marks.on_track;
        ASSERT_TRUE(annotation_marks_fresh(pane())) << step;
        ASSERT_EQ(on_track.layout, pane().layout.generation) << step;
        std::vector<Caret> anchors;
        for (const AnnotationMark& mark : pane().annotation_marks.marks)
            anchors.push_back(mark.passage.anchor);
        std::vector<std::size_t> boxes(anchors.size(), SIZE_MAX);
        const std::vector<CaretScreenPos> found =
            caret_screen_positions(pane().layout, anchors, 0, 1, &boxes);
        ASSERT_EQ(on_track.starts.size(), found.size()) << step;
        const bool written_after = pane().layout.boxes.written_after() == before;
        for (std::size_t index = 0; index < found.size(); ++index) {
            const CaretScreenPos& one = on_track.starts[index];
            const CaretScreenPos& other = found[index];
            EXPECT_TRUE(one.valid == other.valid && one.x == other.x && one.y == other.y &&
                        one.height == other.height)
                << "step " << step << ", mark " << index << " at " << one.x << "," << one.y << " against "
                << other.x << "," << other.y;
            EXPECT_EQ(on_track.boxes[index], boxes[index]) << "step " << step << ", mark " << index;
            if (written_after && boxes[index] != SIZE_MAX && pane().layout.boxes.unmoved(boxes[index]))
                ++kept;
        }
    };
    for (int step = 0; step < 80; ++step) {
        const std::vector<NodeId> blocks = text_nodes(buffer().doc, buffer().doc.root);
        const NodeId block = blocks[random() % blocks.size()];
        pane().sel = selection_at({block, 0, static_cast<std::uint32_t>(random() % 4)});
        switch (random() % 12) {
        case 0: type(" " + word(4000) + " "); break;
        case 1:
            // A word long enough to wrap its line, which moves every block below it.
            type(" " + std::string(40 + random() % 80, 'q') + " ");
            break;
        case 2: press(SDLK_RETURN); break;
        case 3: press(SDLK_BACKSPACE); break;
        case 4: press(SDLK_DELETE); break;
        case 5: scroll_view_to(app(), pane(), static_cast<double>(random() % 60000)); break;
        case 6: press(SDLK_PAGEDOWN); break;
        case 7:
            // A mark more with a letter, so that the marks after it stand at other numbers in a new layout.
            type("x");
            highlight_or_note("layer:a", "text:" + word(4000));
            break;
        case 8:
            SDL_SetWindowSize(app().window, window.width - 60 * static_cast<int>(random() % 3),
                              window.height - 40 * static_cast<int>(random() % 5));
            break;
        case 9: command(random() % 2 ? UiCommand::Undo : UiCommand::Redo); break;
        case 10: command(UiCommand::PagedReading); break;
        default: type("x"); break;
        }
        clock.advance(500);
        for (int frame = 0; frame < 2 && !HasFailure(); ++frame)
            compare(step);
        if (HasFailure())
            return;
    }
    // Layouts written after the one before kept the starts of marks whose boxes they took over.
    EXPECT_GT(kept, 2 * 120);
}

}  // namespace
}  // namespace quorvel::app
