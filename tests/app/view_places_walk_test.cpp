// Seeded walks over the views of one document and of two: the tiles of a split with their tabs, a window of
// its own. Whatever one view does, the others keep their own caret, selection and the text at their top.
// After each step every view is compared with a view that never took part, laid out now in its place and
// put at the text that it is to show.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/app_fixture.h"
#include "app/navigation/open_address.h"
#include "app/reading/paged_view.h"
#include "app/shell/document_buffers.h"
#include "app/view_walks.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "app/windows/document_windows.h"
#include "document/text_queries.h"
#include "editing/caret_motion.h"
#include "editing/text_editing.h"
#include "hypertext/selector_resolution.h"
#include "support/build_tree.h"

namespace quorvel::app {
namespace {

using walks::kWalkWords;
using walks::walk_words;

/// Every kind of block that can stand at the top of a view or a page: text, a heading, a picture, a formula
/// shown as a block, a rule, a table, code and a folded stretch; the empty paragraphs follow once it is read.
std::string mixed_document(std::mt19937& rng)
{
    std::string text = "# " + walk_words(rng, 3) + "\n";
    const int blocks = 70 + static_cast<int>(rng() % 40);
    for (int block = 0; block < blocks; ++block) {
        const std::string number = std::to_string(block);
        switch (rng() % 12) {
        case 0: text += "\n## Part " + number + " " + walk_words(rng, 2) + "\n"; break;
        case 1: text += "\n![picture " + number + "](picture.png)\n"; break;
        case 2: text += "\n$$\\sum_{i=0}^{" + number + "} x_i^2 = \\frac{a}{b}$$\n"; break;
        case 3: text += "\n---\n"; break;
        case 4:
            text += "\n| " + walk_words(rng, 1) + " | " + walk_words(rng, 2) + " |\n|---|---|\n";
            for (int row = 0; row < 4; ++row)
                text += "| " + walk_words(rng, 2) + " | " + walk_words(rng, 6) + " |\n";
            break;
        case 5: text += "\n```\nline " + number + "\n" + walk_words(rng, 4) + "\n```\n"; break;
        case 6:
            text += "\n:::stretch summary=\"More " + number + "\"\n" + walk_words(rng, 30) + "\n:::\n";
            break;
        default:
            text += "\nPara " + number + " " + walk_words(rng, 15 + static_cast<int>(rng() % 90)) + "\n";
            break;
        }
    }
    return text;
}

/// The paragraphs of the document, in its order.
std::vector<NodeId> paragraphs(const Document& doc)
{
    std::vector<NodeId> found;
    Caret caret;
    move_to_document_start(doc, caret);
    do {
        if (doc.get(caret.node).kind == NodeKind::Paragraph && (found.empty() || found.back() != caret.node))
            found.push_back(caret.node);
    } while (move_to_next_node(doc, caret));
    return found;
}

/// How a view shows a place: how far below its top the place's line stands, and in pages the spread shown.
/// A place at the top of the document is none, and then it is the view's own offset that counts.
struct Shown {
    double below = 0;
    unsigned spread = 0;
};

class ViewPlacesWalk : public AppFixture {
protected:
    Pane& pane(int view) { return app().panes[static_cast<std::size_t>(view)]; }

    /// Puts a picture beside the documents and opens the first of them.
    void open_document(const std::string& text, const std::string& name)
    {
        std::ifstream picture(test::staged_data_dir() / "examples" / "pictures" / "noon.png",
                              std::ios::binary);
        dirs.write("picture.png", std::string(std::istreambuf_iterator<char>(picture), {}));
        start_with(text, name);
    }

    /// Adds empty paragraphs after a few of the document's paragraphs.
    void add_empty_paragraphs(std::mt19937& rng)
    {
        Document& doc = buffer().doc;
        const std::vector<NodeId> found = paragraphs(doc);
        for (std::size_t index = rng() % 7; index < found.size(); index += 7 + rng() % 9) {
            Caret caret = node_range(doc, found[index]).active;
            split_block(doc, caret);
        }
        drop_height_hints_for_buf(app(), buffer().id);
        app().relayout = true;
    }

    /// Scrolls a view to a place of the seed's choosing and puts its caret on a paragraph elsewhere.
    void place_view(std::mt19937& rng, int view)
    {
        focus_view(app(), view);
        Pane& shown = pane(view);
        const std::vector<NodeId> found = paragraphs(doc_of(app(), shown));
        const Caret caret{found[rng() % found.size()], 0, static_cast<std::uint32_t>(rng() % 4)};
        shown.sel = {caret, caret};
        shown.scroll_y = static_cast<double>(rng() % 100) / 100 * 0.7 * shown.layout.height;
        ensure_virtual_layout(app(), shown);
        run_frames(2);
    }

    Shown shown(Pane& view, const ViewAnchor& place)
    {
        const double y = place.valid ? caret_doc_y(app(), view, place.caret).value_or(-1e9) : 0;
        return {y - view.scroll_y, view.paged_live ? nearest_spread(view) : 0};
    }

    /// How a view that never showed anything stands in this slot, put at the place.
    Shown fresh_view_at(int view, const ViewAnchor& place)
    {
        const Shown seen =
            walks::measure_fresh_view(app(), view, place, [&](Pane& fresh) { return shown(fresh, place); });
        layout_panes(app());
        return seen;
    }

    /// Whether the view stands as a fresh view put at the place stands; says where not.
    bool stands_at(int view, const ViewAnchor& place, const std::string& walk)
    {
        const Shown now = shown(pane(view), place);
        const Shown fresh = fresh_view_at(view, place);
        EXPECT_NEAR(now.below, fresh.below, 1) << walk << "; view " << view;
        EXPECT_EQ(now.spread, fresh.spread) << walk << "; view " << view;
        return std::abs(now.below - fresh.below) <= 1 && now.spread == fresh.spread;
    }
};

constexpr int kTileWalks = 40;

std::string step_name(int step)
{
    constexpr const char* kNames[] = {
        "switch tab", "new tab", "close tab", "focus by click", "focus by key", "swap", "split again",
        "resize",     "zoom in", "zoom out",  "outline",        "pages",        "find"};
    return kNames[step];
}

class TilePlacesWalk : public ViewPlacesWalk {
protected:
    enum class Step {
        SwitchTab,
        NewTab,
        CloseTab,
        FocusByClick,
        FocusByKey,
        Swap,
        SplitAgain,
        Resize,
        ZoomIn,
        ZoomOut,
        Outline,
        Pages,
        Find,
    };
    static constexpr int kStepKinds = 13;

    /// What a tile is to show of a document whenever it shows it.
    struct Held {
        Selection sel;
        ViewAnchor place;
    };

    void hold(int view)
    {
        Pane& tile = pane(view);
        held_[{view, tile.buffer}] = {tile.sel, place_to_keep(app(), tile)};
    }

    void forget(int view)
    {
        std::erase_if(held_, [&](const auto& entry) { return entry.first.first == view; });
    }

    bool is_reader(BufferId id) const { return std::ranges::find(readers_, id) != readers_.end(); }

    /// Opens the documents: one in both tiles or one in each, and a tab of another beside them.
    void open(std::mt19937& rng, bool one_document)
    {
        open_document(mixed_document(rng), "first.md");
        add_empty_paragraphs(rng);
        command(UiCommand::ResetZoom);
        run_frames(2);
        readers_ = {buffer().id};
        command(UiCommand::NewTab);
        run_frames();
        ASSERT_TRUE(navigate_to_url(app(), dirs.write("second.md", mixed_document(rng))));
        run_frames(2);
        readers_.push_back(buffer().id);
        command(UiCommand::PreviousTab);
        run_frames();
        // Tiles of unequal widths break their lines elsewhere once swapped.
        app().split_ratio = 0.35F + 0.1F * static_cast<float>(rng() % 4);
        command(UiCommand::IndependentTiles);
        run_frames(2);
        ASSERT_TRUE(app().split);
        if (!one_document) {
            focus_view(app(), kSplitView);
            command(UiCommand::NextTab);
            run_frames();
        }
        for (const int view : {kMainView, kSplitView})
            place_view(rng, view);
        for (const int view : {kMainView, kSplitView})
            hold(view);
        zoom_ = 0;
        size_ = 0;
    }

    int other_tile() { return app().focus == kMainView ? kSplitView : kMainView; }

    void click_into(int view)
    {
        const Pane& tile = pane(view);
        click(static_cast<float>(tile.view_x + tile.view_w / 2),
              static_cast<float>(tile.view_y + tile.view_h / 2));
    }

    /// Takes a step; answers the views that it may move, which are held where it leaves them.
    std::vector<int> take(std::mt19937& rng, Step step)
    {
        const int focused = app().focus;
        const bool on_new_tab = buf(app(), pane(focused).buffer).new_tab;
        switch (step) {
        case Step::SwitchTab: press(rng() % 2 ? SDLK_PAGEDOWN : SDLK_PAGEUP, SDL_KMOD_CTRL); break;
        case Step::NewTab:
            // The address bar takes the keys of a new tab; Escape gives them back to the page.
            press(SDLK_T, SDL_KMOD_CTRL);
            press(SDLK_ESCAPE);
            break;
        case Step::CloseTab:
            if (!on_new_tab)
                return take(rng, Step::SwitchTab);
            press(SDLK_W, SDL_KMOD_CTRL);
            break;
        case Step::FocusByClick: click_into(other_tile()); return {app().focus};
        case Step::FocusByKey: {
            const Pane& tile = pane(focused);
            if (doc_of(app(), tile).get(tile.sel.active.node).kind != NodeKind::Paragraph)
                return take(rng, Step::FocusByClick);
            press(SDLK_TAB);
            break;
        }
        case Step::Swap: {
            command(UiCommand::SwapPanes);
            std::map<std::pair<int, BufferId>, Held> swapped;
            for (const auto& [key, held] : held_)
                swapped[{key.first == kMainView ? kSplitView : kMainView, key.second}] = held;
            held_ = std::move(swapped);
            break;
        }
        case Step::SplitAgain:
            // A new split shows the main tile's page in both, each at the caret's line while it is in sight.
            command(UiCommand::IndependentTiles);
            run_frames(2);
            command(UiCommand::IndependentTiles);
            run_frames(2);
            forget(kSplitView);
            return {kMainView, kSplitView};
        case Step::Resize: {
            constexpr std::pair<int, int> kSizes[] = {{1024, 768}, {860, 640}, {1200, 700}};
            size_ = (size_ + 1) % std::size(kSizes);
            SDL_SetWindowSize(app().window, kSizes[size_].first, kSizes[size_].second);
            break;
        }
        case Step::ZoomIn:
            if (zoom_ >= 2)
                return take(rng, Step::ZoomOut);
            ++zoom_;
            press(SDLK_EQUALS, SDL_KMOD_CTRL);
            break;
        case Step::ZoomOut:
            if (zoom_ <= -2)
                return take(rng, Step::ZoomIn);
            --zoom_;
            press(SDLK_MINUS, SDL_KMOD_CTRL);
            break;
        case Step::Outline: command(UiCommand::ToggleOutline); break;
        case Step::Pages:
            // Pages begin at the first line wholly in sight, and a view leaving them keeps the text at the
            // top of its page: either way the view reads from a place of its own choosing.
            press(SDLK_F8);
            run_frames(2);
            if (const auto held = held_.find({focused, pane(focused).buffer}); held != held_.end())
                held->second.place = place_to_keep(app(), pane(focused));
            return {};
        case Step::Find:
            // Opened, typed, stepped and closed: each match found moves the focused view.
            // Enter would end the prompt, and a second one break the paragraph at the match.
            press(SDLK_F, SDL_KMOD_CTRL);
            type(std::string(kWalkWords[rng() % std::size(kWalkWords)]));
            for (std::uint32_t steps = rng() % 3; steps > 0; --steps)
                press(SDLK_F3);
            press(SDLK_ESCAPE);
            run_frames();
            return {focused};
        }
        run_frames(2);
        return {};
    }

    /// Compares each tile that shows one of the documents with what it is to show; a tile that shows a
    /// document for the first time shows the tab's place, which it holds from then on.
    bool check(const std::string& walk)
    {
        bool sound = true;
        for (const int view : {kMainView, kSplitView}) {
            Pane& tile = pane(view);
            if (!view_live(app(), view) || !is_reader(tile.buffer))
                continue;
            const auto held = held_.find({view, tile.buffer});
            if (held == held_.end()) {
                hold(view);
                continue;
            }
            EXPECT_EQ(tile.sel, held->second.sel) << walk << "; view " << view;
            sound = tile.sel == held->second.sel && sound;
            sound = stands_at(view, held->second.place, walk) && sound;
        }
        return sound;
    }

    /// How many of the seeded walks from `first` to `last` lost a tile's place.
    int failed_walks(int first, int last)
    {
        constexpr int kSteps = 16;
        int failed = 0;
        for (int seed = first; seed <= last; ++seed) {
            std::mt19937 rng(static_cast<std::uint32_t>(seed) * 7919);
            const bool one_document = seed % 3 != 0;
            held_.clear();
            open(rng, one_document);
            if (HasFatalFailure())
                return failed;
            std::string walk = "seed " + std::to_string(seed) + (one_document ? ", one document:" : ", two:");
            bool sound = true;
            for (int taken = 0; taken < kSteps; ++taken) {
                const auto step = static_cast<Step>(rng() % kStepKinds);
                walk += " " + step_name(static_cast<int>(step)) + " (" + std::to_string(app().focus) + ")";
                for (const int moved : take(rng, step)) {
                    // What moved the view is the reader's own doing; the other tile is checked all the same.
                    if (view_live(app(), moved) && is_reader(pane(moved).buffer))
                        hold(moved);
                }
                sound = check(walk) && sound;
            }
            failed += sound ? 0 : 1;
        }
        return failed;
    }

    std::map<std::pair<int, BufferId>, Held> held_;
    std::vector<BufferId> readers_;
    int zoom_ = 0;
    std::size_t size_ = 0;
};

// The walks are taken in two halves, so that each half ends within a test's time under the sanitizers.
TEST_F(TilePlacesWalk, EachTileKeepsItsOwnCaretAndPlaceWhateverTheOtherShows)
{
    const int failed = failed_walks(1, kTileWalks / 2);
    RecordProperty("failed_walks", failed);
    EXPECT_EQ(failed, 0) << failed << " of " << kTileWalks / 2 << " walks lost a tile's place";
}

TEST_F(TilePlacesWalk, EachTileKeepsItsOwnCaretAndPlaceWhateverTheOtherShowsInMoreWalks)
{
    const int failed = failed_walks(kTileWalks / 2 + 1, kTileWalks);
    RecordProperty("failed_walks", failed);
    EXPECT_EQ(failed, 0) << failed << " of " << kTileWalks / 2 << " walks lost a tile's place";
}

/// The issue's own steps: the right tile at the end of the document, away to a new tab and back, and a
/// letter typed lands where it left its caret.
TEST_F(TilePlacesWalk, ALetterAfterATabSwitchLandsWhereTheTileLeftItsCaret)
{
    std::string text;
    for (int line = 1; line <= 60; ++line)
        text += "## Section " + std::to_string(line) + "\n\nThe text of section " + std::to_string(line) +
                ".\n\n";
    start_with(text, "long.md");
    press(SDLK_BACKSLASH, SDL_KMOD_CTRL);
    ASSERT_TRUE(app().split);
    click_into(kMainView);
    press(SDLK_HOME, SDL_KMOD_CTRL);
    click_into(kSplitView);
    press(SDLK_END, SDL_KMOD_CTRL);
    type("Q");
    run_frames(2);
    const double scroll = pane(kSplitView).scroll_y;
    ASSERT_GT(scroll, 0);
    for (const SDL_Keycode away : {SDLK_T, SDLK_PAGEDOWN}) {
        if (away == SDLK_PAGEDOWN)
            press(SDLK_PAGEDOWN, SDL_KMOD_CTRL);
        else
            press(SDLK_T, SDL_KMOD_CTRL);
        press(SDLK_PAGEUP, SDL_KMOD_CTRL);
        run_frames(2);
        ASSERT_EQ(app().focus, kSplitView);
        EXPECT_NEAR(pane(kSplitView).scroll_y, scroll, 1);
        EXPECT_EQ(pane(kMainView).scroll_y, 0);
    }
    type("Z");
    EXPECT_TRUE(markup().ends_with("section 60.QZ\n")) << markup();
    EXPECT_TRUE(markup().starts_with("## Section 1\n")) << markup();
}

class EditPlacesWalk : public ViewPlacesWalk {
protected:
    enum class Edit { Enter, Words, Backspace, DeleteBlocks, Paste, Undo, Redo, Fold };
    static constexpr int kEditKinds = 8;
    enum class Where { Above, Inside, Below };

    /// The views of one document: both tiles of a split, a window of its own beside them, or one tile and
    /// a window.
    void open(std::mt19937& rng, int arrangement)
    {
        open_document(mixed_document(rng), "edited.md");
        add_empty_paragraphs(rng);
        run_frames(2);
        views_ = {kMainView};
        if (arrangement != 2) {
            command(UiCommand::IndependentTiles);
            run_frames(2);
            views_.push_back(kSplitView);
        }
        if (arrangement != 0) {
            const FloatWindow* const window = new_doc_window(app(), pane(kMainView).buffer);
            ASSERT_NE(window, nullptr);
            views_.push_back(window->view);
            run_frames(2);
        }
        for (const int view : views_)
            place_view(rng, view);
    }

    /// The paragraph at the top of a view, by its place among the paragraphs.
    std::size_t top_paragraph(int view, const std::vector<NodeId>& found)
    {
        Pane& shown = pane(view);
        for (std::size_t index = 0; index < found.size(); ++index)
            if (const std::optional<double> y = caret_doc_y(app(), shown, {found[index], 0, 0});
                y && *y >= shown.scroll_y)
                return index;
        return found.size() - 1;
    }

    /// A paragraph above what the view shows, among it or below it.
    NodeId paragraph_at(std::mt19937& rng, int view, Where where)
    {
        const std::vector<NodeId> found = paragraphs(buffer().doc);
        const std::size_t top = top_paragraph(view, found);
        std::size_t index = top;
        switch (where) {
        case Where::Above: index = top > 2 ? rng() % (top - 1) : 0; break;
        case Where::Inside: index = top + 1 + rng() % 3; break;
        case Where::Below: index = top + 12 + rng() % 20; break;
        }
        return found[std::min(index, found.size() - 1)];
    }

    void put_caret(NodeId node, bool at_end)
    {
        const Selection whole = node_range(buffer().doc, node);
        const Caret caret = at_end ? whole.active : whole.anchor;
        focused_pane(app()).sel = {caret, caret};
    }

    void make(std::mt19937& rng, Edit edit, NodeId node)
    {
        switch (edit) {
        case Edit::Enter:
            put_caret(node, true);
            for (std::uint32_t count = 1 + rng() % 6; count > 0; --count)
                press(SDLK_RETURN);
            break;
        case Edit::Words:
            put_caret(node, rng() % 2 == 0);
            type(" " + walk_words(rng, 1 + static_cast<int>(rng() % 40)));
            break;
        case Edit::Backspace:
            put_caret(node, false);
            for (std::uint32_t count = 1 + rng() % 3; count > 0; --count)
                press(SDLK_BACKSPACE);
            break;
        case Edit::DeleteBlocks: {
            const std::vector<NodeId> found = paragraphs(buffer().doc);
            const auto first = std::ranges::find(found, node) - found.begin();
            const NodeId last =
                found[std::min(found.size() - 1, static_cast<std::size_t>(first) + 1 + rng() % 8)];
            focused_pane(app()).sel = {node_range(buffer().doc, node).anchor,
                                       node_range(buffer().doc, last).active};
            press(SDLK_DELETE);
            break;
        }
        case Edit::Paste: {
            put_caret(node, true);
            std::string text;
            for (std::uint32_t count = 1 + rng() % 5; count > 0; --count)
                text += "\n\n" + walk_words(rng, 12);
            SDL_SetClipboardText(text.c_str());
            press(SDLK_V, SDL_KMOD_CTRL);
            break;
        }
        case Edit::Undo: press(SDLK_Z, SDL_KMOD_CTRL); break;
        case Edit::Redo: press(SDLK_Z, static_cast<SDL_Keymod>(SDL_KMOD_CTRL | SDL_KMOD_SHIFT)); break;
        case Edit::Fold:
            // The section around the caret, or what else holds it, folds or unfolds in every view.
            put_caret(node, false);
            press(SDLK_F, static_cast<SDL_Keymod>(SDL_KMOD_CTRL | SDL_KMOD_SHIFT));
            break;
        }
        run_frames(2);
    }

    std::vector<int> views_;
};

/// The text of a block, to tell whether an edit changed it.
std::string text_of(const Document& doc, NodeId id)
{
    std::string text;
    if (doc.has(id))
        for (const InlineSpan& span : doc.get(id).spans)
            text += std::string_view(span.text);
    return text;
}

std::string edit_name(int edit)
{
    constexpr const char* kNames[] = {"enter", "words", "backspace", "delete blocks",
                                      "paste", "undo",  "redo",      "fold"};
    return kNames[edit];
}

TEST_F(EditPlacesWalk, AnEditInOneViewLeavesEveryOtherViewAtTheTextAtItsTop)
{
    constexpr int kWalks = 18;
    constexpr int kSteps = 12;
    constexpr const char* kWheres[] = {"above", "inside", "below"};
    int failed = 0;
    for (int seed = 1; seed <= kWalks; ++seed) {
        std::mt19937 rng(static_cast<std::uint32_t>(seed) * 104729);
        const int arrangement = seed % 3;
        open(rng, arrangement);
        if (HasFatalFailure())
            return;
        std::string walk = "seed " + std::to_string(seed) + ", views";
        for (const int view : views_)
            walk += " " + std::to_string(view);
        walk += ":";
        bool sound = true;
        for (int taken = 0; taken < kSteps; ++taken) {
            const int editor = views_[rng() % views_.size()];
            const int watched =
                views_[(std::ranges::find(views_, editor) - views_.begin() + 1) % views_.size()];
            const auto edit = static_cast<Edit>(rng() % kEditKinds);
            const auto where = static_cast<Where>(rng() % 3);
            walk += " " + edit_name(static_cast<int>(edit)) + " " + kWheres[static_cast<int>(where)] +
                    " in " + std::to_string(editor);
            focus_view(app(), editor);
            const NodeId node = paragraph_at(rng, watched, where);
            std::vector<std::pair<int, ViewAnchor>> tops;
            std::vector<std::string> texts;
            for (const int view : views_)
                if (view != editor) {
                    tops.emplace_back(view, text_at_top(app(), pane(view)));
                    texts.push_back(text_of(buffer().doc, tops.back().second.caret.node));
                }
            make(rng, edit, node);
            for (std::size_t index = 0; index < tops.size(); ++index) {
                const auto& [view, top] = tops[index];
                // Where the edit changed the text at the top itself, the view has only to stay near it.
                if (top.valid && (!is_caret_in_tree(buffer().doc, top.caret) ||
                                  text_of(buffer().doc, top.caret.node) != texts[index]))
                    continue;
                // A line below the bottom of a short view, under a picture, stays there; a fresh view would
                // bring it into sight.
                if (top.valid && std::abs(shown(pane(view), top).below - top.offset) <= 1)
                    continue;
                sound = stands_at(view, top, walk) && sound;
            }
        }
        failed += sound ? 0 : 1;
    }
    RecordProperty("failed_walks", failed);
    EXPECT_EQ(failed, 0) << failed << " of " << kWalks << " walks moved a view that did not make the edit";
}

/// The issue's own steps: the left tile three pages down, six lines added near the top in the right one.
TEST_F(EditPlacesWalk, LinesAddedAboveAnotherViewLeaveItsTopLineWhereItWas)
{
    std::string text;
    for (int number = 1; number <= 120; ++number)
        text += "Apara " + std::to_string(1000 + number).substr(1) +
                " words that fill a line or two of the pane.\n\n";
    start_with(text, "paras.md");
    command(UiCommand::IndependentTiles);
    run_frames(2);
    focus_view(app(), kMainView);
    for (int page = 0; page < 3; ++page)
        press(SDLK_PAGEDOWN);
    run_frames(2);
    const ViewAnchor top = text_at_top(app(), pane(kMainView));
    ASSERT_TRUE(top.valid);
    const Shown before = shown(pane(kMainView), top);

    focus_view(app(), kSplitView);
    put_caret(paragraphs(buffer().doc)[1], true);
    for (int line = 0; line < 6; ++line)
        press(SDLK_RETURN);
    run_frames(2);
    EXPECT_NEAR(shown(pane(kMainView), top).below, before.below, 1);
    press(SDLK_Z, SDL_KMOD_CTRL);
    run_frames(2);
    EXPECT_NEAR(shown(pane(kMainView), top).below, before.below, 1) << "after undo";
    press(SDLK_Z, static_cast<SDL_Keymod>(SDL_KMOD_CTRL | SDL_KMOD_SHIFT));
    run_frames(2);
    EXPECT_NEAR(shown(pane(kMainView), top).below, before.below, 1) << "after redo";
}

}  // namespace
}  // namespace quorvel::app
