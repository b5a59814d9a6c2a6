#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/library/drafts.h"
#include "app/library/revision_panel.h"
#include "app/library/stored_documents.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/view_slots.h"
#include "document/held_apart.h"
#include "import/format_choice.h"
#include "store/stored_addresses.h"
#include "support/memory_database.h"

namespace quorvel::app {
namespace {

class Library : public AppFixture {
protected:
    void rewrite(std::string_view text)
    {
        buffer().doc = parse_document(text, "");
        buffer().dirty = true;
    }

    /// Starts on a stored copy of a file, and saves a second revision.
    void start_with_two_revisions()
    {
        start_with("first\n");
        ASSERT_TRUE(make_stored_copy(app(), buffer().id));
        rewrite("second\n");
        ASSERT_TRUE(save_stored_buffer(app(), buffer().id));
        app().tool(WindowKind::Revisions).open = true;
        run_frames();
    }
};

TEST(DraftTitle, IsTheFirstLineWithWords)
{
    EXPECT_EQ(draft_title("", "---\n\n## \n #  Plans \nmore"), "Plans");
    EXPECT_EQ(draft_title("", std::string(59, 'a') + "éé"), std::string(59, 'a') + "…");
    EXPECT_EQ(draft_title("", "\n"), "untitled");
}

// A warning is consent for one thing only: the refused action, for the same buffer, as the very next input.
TEST_F(Library, OnlyTheRefusedActionRepeatedNextDiscardsEdits)
{
    start_with("saved\n");
    rewrite("changed\n");
    const BufferId first = buffer().id;
    const BufferId second = add_buffer(app(), parse_document("other\n", ""), "");
    buf(app(), second).dirty = true;

    using Ask = std::function<bool()>;
    const Ask close_first = [&] { return stash_or_confirm(app(), first, Discarding::Closing); };
    const Ask replace_first = [&] { return stash_or_confirm(app(), first, Discarding::Replacing); };
    const Ask close_second = [&] { return stash_or_confirm(app(), second, Discarding::Closing); };
    const Ask quit = [&] { return stash_all_or_confirm(app(), Discarding::Quitting); };
    const Ask close_all = [&] { return stash_all_or_confirm(app(), Discarding::Closing); };
    const Ask edit = [&] {
        note_edit(app(), buffer());
        return close_first();
    };
    const struct {
        const char* name;
        Ask refused;
        Ask then;
        int inputs_later;  ///< 0 for the same input, as a key held down repeats it.
        bool goes_ahead;
    } cases[] = {
        {"close, close", close_first, close_first, 1, true},
        {"replace, replace", replace_first, replace_first, 1, true},
        {"quit, quit", quit, quit, 1, true},
        {"close, replace", close_first, replace_first, 1, false},
        {"replace, close", replace_first, close_first, 1, false},
        {"close, close another", close_first, close_second, 1, false},
        {"close, quit", close_first, quit, 1, false},
        {"quit, close", quit, close_first, 1, false},
        {"close all, quit", close_all, quit, 1, false},
        {"close, a key, close", close_first, close_first, 2, false},
        {"close, held down", close_first, close_first, 0, false},
        {"close, edit, close", close_first, edit, 1, false},
    };
    for (const auto& c : cases) {
        forget_discard_warnings(app());
        app().status_text.clear();
        count_input(app(), Input::Press);
        EXPECT_FALSE(c.refused()) << c.name;
        EXPECT_EQ(app().status_text, "Could not autosave changes. Export a copy or repeat to discard.")
            << c.name;
        for (int input = 0; input < c.inputs_later; ++input)
            count_input(app(), Input::Press);
        EXPECT_EQ(c.then(), c.goes_ahead) << c.name;
    }
}

// A command that the chrome gives for a key of the same frame is that key's input; one that a click gave,
// as through a menu, is an input of its own, so that a command chosen again from the menu is repeated next.
TEST_F(Library, ACommandOfTheChromeIsAnInputUnlessAKeyOfItsFrameGaveIt)
{
    start_with("saved\n");
    rewrite("changed\n");
    const BufferId id = buffer().id;
    const auto close_in_frame = [&](Input input) {
        begin_frame_inputs(app());
        count_input(app(), input);
        return stash_or_confirm(app(), id, Discarding::Closing);
    };
    EXPECT_FALSE(close_in_frame(Input::Command));
    EXPECT_TRUE(close_in_frame(Input::Command));

    EXPECT_FALSE(close_in_frame(Input::Key));
    count_input(app(), Input::Command);
    EXPECT_FALSE(stash_or_confirm(app(), id, Discarding::Closing)) << "the key's own command";
    EXPECT_TRUE(close_in_frame(Input::Key));
}

TEST_F(Library, ADraftIsWrittenWhenDueRestoredAndDroppedOnceUndone)
{
    const test::ScopedDatabase<> db;
    start_with("saved\n");
    const std::string path = buffer().path;
    rewrite("changed\n");
    buffer().autosave_due = now_ticks() + 60'000;
    autosave_drafts(app());
    EXPECT_TRUE(db->list_drafts().empty());
    buffer().autosave_due = std::max<Ticks>(now_ticks(), 1);
    run_frames();
    EXPECT_EQ(db->list_drafts().size(), 1u);

    start(path);
    EXPECT_EQ(markup(), "changed\n");
    EXPECT_TRUE(buffer().dirty);

    rewrite("saved\n");
    EXPECT_TRUE(stash_draft(app(), buffer().id));
    EXPECT_FALSE(buffer().dirty);
    EXPECT_TRUE(db->list_drafts().empty());
}

// The page lists the unsaved edits that are open now, not those that were when it was made.
TEST_F(Library, TheDraftsPageFollowsTheTabsWithUnsavedEdits)
{
    start_with("saved\n");
    const BufferId untitled = add_buffer(app(), parse_document("Precious words\n", ""), "");
    buf(app(), untitled).dirty = true;
    app().tabs.push_back(untitled);
    command(UiCommand::Drafts);
    EXPECT_THAT(markup(), testing::HasSubstr("- an untitled document"));

    close_tab(app(), untitled);
    run_frames();
    EXPECT_THAT(markup(), testing::Not(testing::HasSubstr("untitled")));
    EXPECT_THAT(markup(), testing::HasSubstr("No open document has unsaved edits."));
}

// The frame that answers a key, or text that an input method sends without one, shows it first; a draft
// that falls due then is written by the frame after.
TEST_F(Library, ADraftDueAsAKeyComesIsWrittenAfterTheKeyIsShown)
{
    for (const bool text_alone : {false, true}) {
        const test::ScopedDatabase<> db;
        start_with("saved\n");
        rewrite("changed\n");
        buffer().autosave_due = std::max<Ticks>(now_ticks(), 1);
        if (text_alone)
            type("x");
        else
            send(key_event(SDLK_END, true));
        EXPECT_TRUE(db->list_drafts().empty()) << text_alone;
        run_frames();
        EXPECT_EQ(db->list_drafts().size(), 1u) << text_alone;
    }
}

// Without a store nothing is kept for later and Ctrl+S saves nothing, so the page says neither.
TEST_F(Library, TheDraftsPageSaysWhereUnsavedEditsAreKept)
{
    start_with("saved\n");
    const BufferId file = buffer().id;
    const auto drafts_page = [this] {
        command(UiCommand::Drafts);
        return markup();
    };
    command(UiCommand::NewTab);
    EXPECT_THAT(drafts_page(), testing::HasSubstr("No open document has unsaved edits."));

    buf(app(), file).doc = parse_document("changed\n", "");
    buf(app(), file).dirty = true;
    const std::string page = drafts_page();
    EXPECT_THAT(page, testing::HasSubstr("keeps no drafts"));
    EXPECT_THAT(page, testing::HasSubstr("notes.md"));
    EXPECT_THAT(page, testing::Not(testing::HasSubstr("kept here until")));
    EXPECT_THAT(page, testing::Not(testing::HasSubstr("No unsaved drafts")));

    const test::ScopedDatabase<> db;
    EXPECT_THAT(drafts_page(), testing::HasSubstr("kept here until they are saved"));
}

TEST_F(Library, TheLocalDocumentsPageSaysWhetherAnyCanBeKept)
{
    start_with("text\n");
    const auto documents_page = [this] {
        command(UiCommand::LocalDocuments);
        return markup();
    };
    const std::string page = documents_page();
    EXPECT_THAT(page, testing::HasSubstr("keeps no local documents"));
    EXPECT_THAT(page, testing::Not(testing::HasSubstr("saved automatically")));

    const test::ScopedDatabase<> db;
    EXPECT_THAT(documents_page(), testing::HasSubstr("Edits are saved automatically"));
    EXPECT_THAT(documents_page(), testing::HasSubstr("No local documents. Use File → New Document."));
}

TEST_F(Library, WithoutAStoreOnlyTheSavedTextEndsTheEdits)
{
    start_with("saved\n");
    // A text of the saved one's size is told apart by its content.
    for (const char* text : {"changed\n", "sAved\n"}) {
        rewrite(text);
        EXPECT_FALSE(stash_draft(app(), buffer().id)) << text;
        EXPECT_TRUE(buffer().dirty) << text;
    }
    rewrite("saved\n");
    EXPECT_TRUE(stash_draft(app(), buffer().id));
    EXPECT_FALSE(buffer().dirty);
}

TEST_F(Library, TypingBackTheTextAsReadEndsTheEdits)
{
    start_with("saved\n");
    // Only a kept edit needs the text as it was read, so opening a file does not make it.
    EXPECT_TRUE(buffer().saved_content_id.empty());
    press(SDLK_END);
    type("x");
    EXPECT_FALSE(stash_draft(app(), buffer().id));
    EXPECT_TRUE(buffer().dirty);
    press(SDLK_BACKSPACE);
    EXPECT_TRUE(stash_draft(app(), buffer().id));
    EXPECT_FALSE(buffer().dirty);
}

TEST_F(Library, OnlyEditsThatCameToNothingEndTheEditsWithOrWithoutAStore)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool undone;
    };
    const auto three_edits = [this] {
        type("ab");
        press(SDLK_RETURN);
        type("c");
    };
    const auto undo = [this](int times) {
        for (int i = 0; i < times; ++i)
            press(SDLK_Z, SDL_KMOD_CTRL);
    };
    const Case cases[] = {
        {"undone",
         [&] {
             three_edits();
             undo(8);
         },
         true},
        {"typed and deleted",
         [this] {
             type("ab");
             press(SDLK_BACKSPACE);
             press(SDLK_BACKSPACE);
         },
         true},
        {"a new line typed and deleted",
         [this] {
             press(SDLK_RETURN);
             press(SDLK_BACKSPACE);
         },
         true},
        {"kept", [this] { type("ab"); }, false},
        {"partly undone",
         [&] {
             three_edits();
             undo(1);
         },
         false},
    };
    const std::string saved = "# Notes\n\nfirst line\n\nsecond line\n";
    for (const bool with_store : {false, true}) {
        for (const Case& c : cases) {
            std::optional<test::ScopedDatabase<>> db;
            if (with_store)
                db.emplace();
            start_with(saved);
            const std::string path = buffer().path;
            press(SDLK_DOWN);
            press(SDLK_END);
            c.edit();
            // An undo that comes back to the text as read takes the mark off at once.
            ASSERT_TRUE(buffer().dirty || c.undone) << c.name;

            // Without a store only edits that came to nothing are safe; with one, the edits of a file are
            // kept in its stored copy.
            EXPECT_EQ(stash_draft(app(), buffer().id), with_store || c.undone) << c.name << with_store;
            EXPECT_EQ(buffer().dirty, !with_store && !c.undone) << c.name << with_store;
            if (with_store && !c.undone) {
                EXPECT_NE(markup().find("first lineab"), std::string::npos) << c.name;
            }
            EXPECT_EQ(read_file(path).bytes, saved) << c.name << with_store;
            // So that the next case's start stashes no draft of this one.
            revert_buffer(app(), buffer().id);
        }
    }
}

TEST_F(Library, AnEditUndoneInADocumentWithoutTextEndsTheEditsAndItsTopIsHeldOnce)
{
    // The caret's paragraph, which such a document gains, is part of the document as read.
    std::string rules;
    for (int rule = 0; rule < 3000; ++rule)
        rules += rule % 2 ? "---\n\n" : "***\n\n";
    for (const std::string& saved : {std::string(), rules, std::string("![p](missing.png)\n")}) {
        start_with(saved);
        ASSERT_TRUE(buffer().saved_doc);
        EXPECT_EQ(bytes_held_apart(buffer().doc, *buffer().saved_doc), 0u) << saved.substr(0, 12);
        // Nor does the top keep room for as many blocks again, which that paragraph would have doubled.
        const NodeIds& top = buffer().doc.get(buffer().doc.root).children_kept();
        if (top.size() > 1000) {
            EXPECT_LE(top.capacity() - top.size(), top.size() / 8);
        }
        type("ab");
        ASSERT_TRUE(buffer().dirty);
        for (int undo = 0; undo < 4; ++undo)
            press(SDLK_Z, SDL_KMOD_CTRL);
        EXPECT_FALSE(buffer().dirty) << saved.substr(0, 12);
        EXPECT_TRUE(stash_draft(app(), buffer().id)) << saved.substr(0, 12);
        EXPECT_EQ(read_file(buffer().path).bytes, saved);
    }
}

TEST_F(Library, TextThatXmlCannotHoldFailsTheDraft)
{
    const test::ScopedDatabase<> db;
    start_with(serialize_document(parse_document("saved\n", ""), "notes.xml"), "notes.xml");
    rewrite("bell\a\n");
    EXPECT_FALSE(stash_draft(app(), buffer().id));
    EXPECT_TRUE(buffer().dirty);
}

TEST_F(Library, AStoredCopyIsListedAndKeepsItsOriginal)
{
    const test::ScopedDatabase<> db;
    start_with_two_revisions();
    const std::string key = buffer().doc_key;

    open_stored_documents_page(app());
    EXPECT_NE(markup().find(stored_original_address(key)), std::string::npos);
    ASSERT_TRUE(open_stored_original(app(), kMainView, stored_original_address(key)));
    EXPECT_EQ(markup(), "first\n");
    ASSERT_TRUE(make_stored_copy(app(), buffer().id));
    EXPECT_EQ(buffer().path, stored_document_address(key));
    EXPECT_EQ(markup(), "second\n");
}

TEST_F(Library, TheRevisionPanelsKeysMoveTheDocument)
{
    const test::ScopedDatabase<> db;
    start_with_two_revisions();
    EXPECT_TRUE(revision_panel_key(app(), SDLK_END));
    EXPECT_EQ(markup(), "first\n");
    EXPECT_EQ(db->find_stored_document(buffer().doc_key)->revision, buffer().base_revision);
    EXPECT_TRUE(revision_panel_key(app(), SDLK_HOME));
    EXPECT_EQ(markup(), "second\n");
    EXPECT_FALSE(revision_panel_key(app(), SDLK_A));
}

TEST_F(Library, TwoRevisionsAreComparedSideBySide)
{
    const test::ScopedDatabase<> db;
    start_with_two_revisions();
    refresh_revision_panel(app());
    RevisionPanel& panel = app().revision_panel;
    const std::string newest = panel.graph.nodes.front().revision.id;
    panel.menu_target = panel.graph.nodes.back().revision.id;
    revision_compare_action(app(), "select");
    panel.menu_target = newest;
    revision_compare_action(app(), "compare");

    EXPECT_TRUE(app().split && app().tile_compare);
    EXPECT_EQ(markup(), "first\n");
    EXPECT_EQ(displayed_revision(buf(app(), app().panes[kSplitView].buffer)), newest);
    EXPECT_TRUE(panel.compare_base.empty());
}

}  // namespace
}  // namespace quorvel::app
