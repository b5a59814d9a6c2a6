#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_fixture.h"
#include "app/drawing/pane_scrollbar.h"
#include "app/drawing/status_line.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "support/system_call_filters.h"

namespace quorvel::app {
namespace {

/// Chapters enough for a track with marks of both colours close together.
std::string chapters()
{
    std::string text;
    for (int chapter = 1; chapter <= 40; ++chapter) {
        text += "# Chapter " + std::to_string(chapter) + "\n\n";
        for (int part = 1; part <= 3; ++part)
            text += "## Part " + std::to_string(part) + "\n\nA short paragraph of prose.\n\n";
    }
    return text;
}

class ScrollbarMarks : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    /// The track's pixels, with the caret at the start so that its mark and the thumb are where a fresh
    /// start puts them.
    std::string track_at_start()
    {
        press(SDLK_HOME, SDL_KMOD_CTRL);
        run_frames(2);
        const std::string window = view_pixels();
        const Rect track = pane_scrollbar_track(pane());
        const std::size_t pitch = window.size() / static_cast<std::size_t>(app().window_h);
        std::string rows;
        for (int y = track.y; y < track.bottom(); ++y)
            rows += window.substr(static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(track.x) * 4,
                                  static_cast<std::size_t>(track.w) * 4);
        return rows;
    }

    Caret in_text(int index, std::uint32_t offset)
    {
        return {text_nodes(buffer().doc, buffer().doc.root)[static_cast<std::size_t>(index)], 0, offset};
    }
};

// A long document is first shown before its kinds of block and its outline are counted, which a thread
// of their own does; once they are, its views know its headings and its track shows their marks.
TEST_F(ScrollbarMarks, OfALongDocumentFollowTheFirstCountMadeApart)
{
    std::string text = chapters();
    for (int paragraph = 0; paragraph < 200'000; ++paragraph)
        text += "p\n\n";
    start_with(text);
    run_frames();
    ASSERT_FALSE(pane().layout.glyphs.empty());
    // Until a frame takes the count over from its thread, which a quick thread may finish before the first
    // frame ends, the views go without it.
    if (buffer().first_counts) {
        EXPECT_FALSE(buffer().kinds.counted());
        EXPECT_FALSE(pane().facts.has_headings);
        EXPECT_TRUE(pane().section_marks.marks.empty());
    }
    ASSERT_TRUE(run_frames_until([&] { return buffer().first_counts == nullptr; }));
    run_frames();
    EXPECT_TRUE(pane().facts.has_headings);
    EXPECT_EQ(pane().section_marks.marks.size(), 160u);
}

// Where the system starts no more threads, the first count is made at once rather than end the program.
TEST_F(ScrollbarMarks, OfALongDocumentAreCountedAtOnceWhereNoThreadCanStart)
{
    std::string text = chapters();
    for (int paragraph = 0; paragraph < 200'000; ++paragraph)
        text += "p\n\n";
    const std::string path = dirs.write("long.md", text);
    const auto counted_without_threads = [&] {
        if (!test::refuse_new_threads())
            return false;
        start(path);
        run_frames(2);
        return buffer().first_counts == nullptr && pane().facts.has_headings &&
               pane().section_marks.marks.size() == 160u &&
               compute_status(app()).right.starts_with("200920 words");
    };
    EXPECT_EXIT(std::_Exit(counted_without_threads() ? 0 : 1), testing::ExitedWithCode(0), "");
}

// The marks are kept from layout to layout while no block moves; whatever an edit did, the track must
// show what it shows when the program starts afresh on the edited text.
TEST_F(ScrollbarMarks, AfterAnEditAreThoseOfAFreshStartOnTheEditedText)
{
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"typing in a line", [this] { type("xyz"); }},
        {"a new paragraph that moves all below", [this] { press(SDLK_RETURN); }},
        {"a heading joined to the paragraph before it",
         [this] {
             pane().sel = selection_at(in_text(3, 0));
             press(SDLK_BACKSPACE);
         }},
    };
    for (const auto& [name, edit] : edits) {
        start_with(chapters());
        run_frames(2);
        pane().sel = selection_at(in_text(2, 5));
        run_frames(2);
        edit();
        run_frames(2);
        const std::string edited = track_at_start();
        start_with(markup());
        run_frames(2);
        EXPECT_TRUE(edited == track_at_start()) << name;
    }
}

}  // namespace
}  // namespace quorvel::app
