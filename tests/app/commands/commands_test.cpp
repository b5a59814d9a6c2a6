/*
 * Drives the application through its UI commands and checks what is left behind: the markup of the
 * focused document, the status text, the tabs, the prompt, and the settings and notes that are
 * stored. A parameterised sweep sends every command number with empty, fitting and malformed
 * arguments to three kinds of page, and the single tests then pin down the results of particular
 * commands. The tests share one running app through the fixture, so each step builds on the
 * buffer, selection and clipboard that the steps before it left. File addresses point into the
 * fixture's own directories, where the tests write, remove and resize files as they need.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/commands/command_dispatch.h"
#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/prompts/file_prompts.h"
#include "app/prompts/prompt.h"
#include "app/shell/document_buffers.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/edit_permission.h"
#include "app/views/view_slots.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "editing/selecting.h"
#include "foundation/files.h"
#include "import/format_choice.h"
#include "markup/markup.h"
#include "support/memory_database.h"

namespace quorvel::app {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using enum UiCommand;

// Helpers for tests that send one command after another. They act on the focused pane and its
// buffer, so what they touch changes with the tab or tile in front.
class Commands : public AppFixture {
protected:
    // With no dialog of the system to be had, the minibuffer asks for files.
    Commands() { SDL_SetHint(SDL_HINT_FILE_DIALOG_DRIVER, "none"); }

    // The old text is cleared first, so a message left by an earlier command cannot pass for this
    // one's; an empty result means that the command said nothing. The reference is to the live
    // status text, which the next command may overwrite, so compare it at once or copy it.
    const std::string& status_after(UiCommand sent, const std::string& argument = {})
    {
        app().status_text.clear();
        command(sent, argument);
        return app().status_text;
    }

    // Writes the text to a file and puts its buffer in a tab without going through an open
    // command. The new tab goes to the end of the list and becomes the shown one, so the order of
    // calls is the order of the tabs until something sorts them.
    BufferId open_tab(std::string_view name, std::string_view text = "Text\n")
    {
        const std::string path = dirs.write(name, text);
        const BufferId id = add_buffer(app(), parse_document(text, path), path);
        app().tabs.push_back(id);
        show_tab(app(), id);
        return id;
    }

    // Counts in the order of text_nodes, in which a list item or a table cell is a block of its
    // own. An index past the last block throws from at() and fails the test.
    void select_block(std::size_t index)
    {
        const Document& doc = buffer().doc;
        select_node(doc, focused_pane(app()).sel, text_nodes(doc, doc.root).at(index));
    }
};

// Blank is the page that NewTab makes; the other two show the same small file and differ only in
// the lock on the pane.
enum class PageKind { Editable, Locked, Blank };

class EveryCommand : public Commands, public testing::WithParamInterface<PageKind> {
protected:
    /// Leaves a fresh page of the kind under test as the only one, whatever the last command did.
    BufferId show_fresh_page()
    {
        // The last command may have left a prompt open, the focus in another view or the area
        // split. These are put right before the new page is made, so that it opens in the main
        // view and buffer() and focused_pane() mean that page.
        close_prompt(app());
        focus_view(app(), kMainView);
        app().split = false;
        BufferId id = kNoBuffer;
        if (GetParam() == PageKind::Blank) {
            execute_command(app(), NewTab);
            id = buffer().id;
        } else {
            id = open_tab("page.md", "# Title\n\nSome words.\n\n- one\n  - two\n");
            select_block(1);
            set_pane_locked(app(), focused_pane(app()), GetParam() == PageKind::Locked);
        }
        // The loop walks a copy of the list, because dropping a buffer may take its tab out of
        // app().tabs. The fresh page exists before the others go, so the app is not left without a
        // tab in between.
        for (const BufferId other : std::vector(app().tabs))
            if (other != id)
                drop_buffer(app(), other);
        return id;
    }

    // Gives an argument in the form that the command reads, so that the sweep gets past the
    // parsing and into the work itself. Some answers hold the id of the focused buffer, so the
    // page under test must be shown before this is called. A new command that needs more than a
    // number wants a case here, or it is only tried with "0".
    std::string valid_argument(UiCommand sent)
    {
        switch (sent) {
        case GoToAddress:
        case Navigate:
        case OpenAddress:
        case OpenLinkInTab:
        case OpenLinkInNewTab:
        case OpenInNewTab:
        case OpenInCurrentTab:
        case OpenLinkInTrail:
        case Subscribe: return dirs.write("other.md", "# Other\n");
        case ReplaceAll:
        case ReplaceOne:
        case FindSetTexts:
        case FindNext:
        case FindPrevious: return "words\nletters";
        case MoveBookmark:
        case RetitleBookmark:
        case MoveBookmarkFolder:
        case CreateStyle: return "mine\ndefault";
        case PinStyleTarget: return "domain:example.org\ndefault";
        case ApplyStyle: return "default";
        // The id of the tab and then a position, as in "7,300,300" for buffer 7.
        case TearTab: return std::to_string(buffer().id) + ",300,300";
        case ReorderTabs: return std::to_string(buffer().id);
        case OpenExample: return "welcome.md";
        case ToggleFold:
        case AllFullTexts:
        case SpeechControl: return "toggle";
        case SetUiScale:
        case HistoryGoTo: return "1";
        default: return "0";
        }
    }
};

TEST_P(EveryCommand, TakesAnyArgumentAndChangesOnlyWhatTakesEdits)
{
    start_with("First\n");
    SDL_SetClipboardText("pasted");
    // The count begins at 0 and ends one past kLastUiCommand, so numbers outside the range that
    // has commands are sent as well and must be borne like the others.
    for (int number = 0; number <= static_cast<int>(kLastUiCommand) + 1; ++number) {
        SCOPED_TRACE(number);
        const auto sent = static_cast<UiCommand>(number);
        for (int form = 0; form < 3; ++form) {
            // Each form gets its own page, and the text is taken down before the command is sent.
            // The array of arguments is built after the page is shown, since valid_argument reads
            // the id of the focused buffer.
            const BufferId id = show_fresh_page();
            const std::string before = serialize_markup(buffer().doc);
            // The last form joins several troubles: a number too large for 64 bits, a byte that is
            // never valid in UTF-8, a line break, a format specifier, and the slashes and hash of
            // an address.
            const std::string arguments[] = {"", valid_argument(sent), "-99999999999999999999,\xFF\n%s//#"};
            execute_command(app(), sent, arguments[form]);

            // The command may have closed the page, so it is looked up again by its id and a
            // missing one is passed over.
            const DocBuffer* page = find_buf(app(), id);
            if (GetParam() != PageKind::Editable && page) {
                EXPECT_FALSE(page->dirty);
                // A command may also have led the tab to another document, whose text rightly
                // differs. The markup is compared only while the buffer still holds the new-tab
                // page or page.md; that it is not dirty must hold in either case.
                if (page->new_tab || page->path.ends_with("page.md")) {
                    EXPECT_EQ(serialize_markup(page->doc), before);
                }
            }
        }
        // Drawing happens after all three forms, so windows that the command opened are drawn at
        // least once. They are then closed, or they would pile up over the rest of the sweep.
        run_frames();
        for (FloatWindow& window : app().tool_windows)
            window.open = false;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryCommand,
                         testing::Values(PageKind::Editable, PageKind::Locked, PageKind::Blank));

// run_command returns false for a number that has no handler. A command added to the enum without
// one turns up in the list and fails the comparison, and so does a reserved number that gains a
// handler.
TEST_F(Commands, OnlyTheReservedNumbersLackAHandler)
{
    start_with("Text\n");
    std::vector<int> unhandled;
    for (int number = 1; number <= static_cast<int>(kLastUiCommand); ++number)
        if (!run_command(app(), static_cast<UiCommand>(number), {}))
            unhandled.push_back(number);
    EXPECT_THAT(unhandled, ElementsAre(52, 53, 54, 55, 56, 57));
}

// LockDocument is a toggle: the first one locks, the second unlocks. The pasted "Words" was copied
// between the two, which shows that copying works under the lock.
TEST_F(Commands, ALockedPageSaysWhyItRefusesAnEditButCanBeCopied)
{
    start_with("Words\n");
    EXPECT_THAT(status_after(LockDocument), StartsWith("Locked"));
    EXPECT_EQ(status_after(Undo), "Locked — F2 or the lock on the edit strip allows editing");
    command(SelectAll);
    command(Copy);
    command(LockDocument);
    command(InsertParagraph);
    command(Paste);
    EXPECT_EQ(markup(), "Words\n\nWords\n");
}

TEST_F(Commands, UndoAndRedoLeaveTheBufferUnsaved)
{
    start_with("Words\n");
    // Two letters are typed so that one Undo still leaves "A" in front of the text as read. With a
    // single letter the Undo would lead back to the saved text, and the buffer would rightly count
    // as unchanged.
    command(TypeText, "A");
    command(TypeText, "B");
    for (const UiCommand step : {Undo, Redo}) {
        // Both marks are cleared by hand before each step; otherwise those left by the typing
        // would satisfy the checks.
        buffer().dirty = false;
        buffer().autosave_due = 0;
        command(step);
        EXPECT_TRUE(buffer().dirty);
        EXPECT_NE(buffer().autosave_due, 0u);
    }
    EXPECT_EQ(markup(), "ABWords\n");
}

// The dirty mark follows from the text and not from the number of edits: Undo to the text as read
// takes away the mark, the pending autosave and the star on the tab, and Redo brings the mark
// back.
TEST_F(Commands, AnUndoBackToTheTextAsReadShowsItSavedInTheSameFrame)
{
    start_with("Words\n");
    command(TypeText, "A");
    ASSERT_TRUE(buffer().dirty);
    command(Undo);
    EXPECT_FALSE(buffer().dirty);
    EXPECT_EQ(buffer().autosave_due, 0u);
    EXPECT_THAT(buffer_tab_label(app(), buffer().id), testing::Not(StartsWith("*")));
    command(Redo);
    EXPECT_TRUE(buffer().dirty);
}

TEST_F(Commands, CutDeletesNothingThatTheClipboardRefuses)
{
    start_with("Words\n");
    command(SelectAll);
    // The clipboard needs the video subsystem, and so does the program's end.
    const auto cut_without_clipboard = [this] {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        execute_command(app(), Cut);
        std::_Exit(markup() == "Words\n" && app().status_text.starts_with("Could not copy") ? 0 : 1);
    };
    // The statement runs in a child process, so the tests that follow keep their video subsystem.
    // Only the exit code comes back, and 0 stands for both conditions together: the text is whole
    // and the status says that copying failed.
    EXPECT_EXIT(cut_without_clipboard(), testing::ExitedWithCode(0), "");
}

TEST_F(Commands, QuotingAListItemKeepsItsNestedItems)
{
    start_with("- outer\n  - inner\n- last\n");
    select_block(0);
    command(BlockQuote);
    EXPECT_THAT(markup(), testing::AllOf(HasSubstr("> outer"), HasSubstr("- inner"), HasSubstr("- last")));
}

// After DuplicateBlock the caret is in the first of two tables, but in the second of two
// paragraphs. The letter typed next shows where it went.
TEST_F(Commands, ADuplicatedTableKeepsTheCaretInItsCellAndACopiedParagraphTakesIt)
{
    const std::string table = ":::table\n| a | b |\n| --- | --- |\n| 1 | 2 |\n:::\n";
    start_with("# Title\n\n" + table + "\nwords\n");
    const std::vector<NodeId> blocks = text_nodes(buffer().doc, buffer().doc.root);
    Pane& pane = focused_pane(app());
    // The title is block 0 and the four cells are blocks 1 to 4, so 4 is the cell with "2" and 5,
    // used further down, is the paragraph "words". The ids were taken before the first duplication
    // and must still name the same nodes after it.
    pane.sel = selection_at(caret_at_end(buffer().doc.get(blocks.at(4))));
    command(DuplicateBlock);
    command(TypeText, "x");
    EXPECT_EQ(markup(),
              "# Title\n\n:::table\n| a | b |\n| --- | --- |\n| 1 | 2x |\n:::\n\n" + table + "\nwords\n");

    pane.sel = selection_at({.node = blocks.at(5)});
    command(DuplicateBlock);
    command(TypeText, "y");
    EXPECT_THAT(markup(), testing::EndsWith("\nwords\n\nywords\n"));
}

// No database is open here, so Save fails and the edit lives only in memory. Reload then refuses,
// since reading the file again would lose the edit, while RevertToSaved is the command that drops
// it on purpose.
TEST_F(Commands, ReloadKeepsEditsAndSaysWhereTheyAre)
{
    start_with("Words\n");
    command(TypeText, "A");
    EXPECT_EQ(status_after(Save),
              "Could not save to local database; original was not changed — Ctrl+Shift+S exports a copy");
    EXPECT_THAT(status_after(Reload), StartsWith("Unsaved changes are only in memory; nothing was reloaded"));
    EXPECT_EQ(markup(), "AWords\n");

    EXPECT_EQ(status_after(RevertToSaved), "Reverted to " + buffer().path);
    EXPECT_EQ(markup(), "Words\n");
    EXPECT_FALSE(buffer().dirty);
}

// A local file gets a suggestion beside it, with "-export" in the name so that it differs from the
// document's own name. A bundled document keeps its name but not its folder, and an address that
// gives no file of the kind gets "untitled".
TEST_F(Commands, ExportSuggestsAFileThatCanBeWritten)
{
    start_with("Words\n");
    const std::string beside = parent_dir(buffer().path) + "/notes-export.xml";
    for (const auto& [address, suggestion] : std::vector<std::pair<std::string, std::string>>{
             {buffer().path, beside},
             {"datadir:examples/welcome.md", "welcome-export.xml"},
             {"about:", "untitled.xml"},
             {"gemini://example.org/a.gmi", "untitled.xml"},
         }) {
        buffer().path = address;
        command(ExportAsXML);
        run_frames();
        EXPECT_EQ(app().prompt.text, suggestion);
        command(ClosePrompt);
    }
}

// What the program says of a file is shown with it, but no export, count or edit takes it for the file's
// text.
TEST_F(Commands, NoExportCountOrEditTakesTheNoticesOfAFile)
{
    // The first line has 19 bytes and each further one 18, so the loop stops at 10009 bytes after
    // 555 rounds. The real text thus fills the start of the large file, and what follows after
    // resizing is zeros.
    std::string log = "First words of it.\n";
    while (log.size() < 10'000)
        log += "More of the same.\n";
    const struct {
        std::string text;
        std::uintmax_t size;  ///< Of the file, whose rest reads as zeros.
        const char* notice;
        const char* exported;
    } files[] = {
        {"First words of it.\n\nCaf\xC3\xA9 \x96 cr\xC3\xA8me\n", 0, "UTF-8 but for 1 byte", "Exported "},
        {log, std::uintmax_t{300} << 20, "Only the first ",
         "only the part that is shown, not the whole file"},
    };
    for (const auto& [text, size, notice, exported] : files) {
        SCOPED_TRACE(notice);
        start_with(text);
        // A size of 0 leaves the file as written. The growth to 300 MiB happens after the document
        // was first read, so only the Reload below meets the large file.
        if (size > 0)
            std::filesystem::resize_file(buffer().path, size);
        command(Reload);
        ASSERT_THAT(buffer().doc.notices,
                    testing::Contains(testing::Field(&SourceNotice::text, HasSubstr(notice))));
        const std::string read = markup();
        EXPECT_THAT(read, testing::Not(HasSubstr(notice)));
        // Of a file shown in part, the part read is all the count may take.
        EXPECT_EQ(document_stats(buffer().doc).words, document_stats(parse_document(read, "notes.md")).words);

        const std::string copy = dirs.path("copy.md");
        // Without this the second round could pass on the copy that the first one wrote.
        std::filesystem::remove(copy);
        ASSERT_TRUE(export_document(app(), copy));
        EXPECT_THAT(app().status_text, HasSubstr(exported));
        const std::string written = read_file(copy).bytes;
        EXPECT_TRUE(written.starts_with("First words of it.")) << written.substr(0, 100);
        EXPECT_EQ(written.find(notice), std::string::npos);

        // The caret goes to the very start of the document, where a notice shown above the text
        // would be hit first if it took edits.
        press(SDLK_HOME, SDL_KMOD_CTRL);
        command(TypeText, "X");
        EXPECT_THAT(markup(), StartsWith("XFirst words"));
        EXPECT_EQ(buffer().doc.notices.size(), 1u) << "the notice stays as it was";
    }
}

// A copy in another folder names what the document names beside itself where it is, as the pictures of an
// imported book lie in the folder that it was converted into; one in the same folder keeps the addresses.
TEST_F(Commands, AnExportToAnotherFolderNamesTheFilesBesideTheDocumentWhereTheyAre)
{
    const std::string picture = dirs.write("book/media/1.bmp", "BM");
    dirs.write("book/part.md", "# Part\n");
    start(dirs.write("book/chapter.md", "![a](media/1.bmp) [next](part.md) [web](https://example.org/) "
                                        "[top](#top) ![b](/elsewhere/b.bmp)\n\n:::include part.md#x\n"));
    // Exported addresses carry the resolved path, so a symbolic link in the temporary directory
    // would make the plain path differ from them.
    const std::string folder = std::filesystem::canonical(dirs.path("book")).string();
    const std::string copy = dirs.path("copy.md");
    ASSERT_TRUE(export_document(app(), copy));
    const std::string written = read_file(copy).bytes;
    // Only the addresses relative to the document are rewritten, and the fragment of the include
    // stays on: part.md#x becomes the folder's path followed by /part.md#x. Web addresses,
    // fragments alone and absolute paths stay as they are.
    for (const std::string& address : std::vector<std::string>{
             "(" + folder + "/media/1.bmp)", "(" + folder + "/part.md)", "(https://example.org/)", "(#top)",
             "(/elsewhere/b.bmp)", folder + "/part.md#x"})
        EXPECT_THAT(written, HasSubstr(address)) << written;
    EXPECT_TRUE(std::filesystem::exists(picture));

    const std::string beside = dirs.path("book/copy.md");
    ASSERT_TRUE(export_document(app(), beside));
    const std::string kept = read_file(beside).bytes;
    for (const std::string_view address : {"(media/1.bmp)", "(part.md)", ":::include part.md#x"})
        EXPECT_THAT(kept, HasSubstr(address)) << kept;
}

// Where a document keeps no text that it was read from, the raw source says what the document is.
TEST_F(Commands, TheRawSourceOfADocumentWithoutOneSaysWhatItIs)
{
    start_with("Words\n");
    const std::string file = buffer().path;
    command(RawSource);
    EXPECT_THAT(markup(), HasSubstr("Words"));
    command(RenderedDocument);

    // The source was shown from this file a moment ago, so the message below also shows that the
    // text is not kept from that first look.
    std::filesystem::remove(file);
    command(RawSource);
    EXPECT_THAT(markup(), HasSubstr("Its file cannot be read: "));
    command(RenderedDocument);

    command(NewDocument);
    command(RawSource);
    EXPECT_THAT(markup(), HasSubstr("It is a local document, begun here"));
    EXPECT_THAT(markup(), testing::Not(HasSubstr("importer")));
}

// The tabs open as gamma, beta, alpha, omega, and only beta gets an edit. The last one opened,
// omega, is in front when the moves begin.
TEST_F(Commands, TabsAreSortedReorderedAndClosedUpToUnsavedEdits)
{
    const BufferId gamma = start_with("Text\n", "Gamma.md").tabs.front();
    const BufferId beta = open_tab("beta.md");
    command(TypeText, "x");
    const BufferId alpha = open_tab("alpha.md");
    const BufferId omega = open_tab("omega.md");

    command(SortTabsByTitle);
    // This order names two of the four tabs and puts beta first, yet alpha still leads afterwards.
    // The capital in Gamma.md does not bring that tab to the front either.
    command(ReorderTabs, std::to_string(beta) + "," + std::to_string(alpha));
    EXPECT_THAT(app().tabs, ElementsAre(alpha, beta, gamma, omega));
    // Omega is last, so the next tab is the first one; stepping back from there wraps round to
    // omega.
    command(NextTab);
    EXPECT_EQ(buffer().id, alpha);
    command(PreviousTab);
    EXPECT_EQ(buffer().id, omega);

    // After both commands only alpha is gone. Beta holds the unsaved "x" and stays, and so does
    // gamma behind it, though nothing was typed there.
    command(CloseTab, "first");
    command(CloseOtherTabs, "3");
    EXPECT_THAT(app().tabs, ElementsAre(beta, gamma, omega));
}

// The swap moves "Left" to the right tile, so keeping the right one leaves "Left". Without the
// swap the same command would keep "Right".
TEST_F(Commands, JoiningKeepsTheChosenTile)
{
    start(dirs.write("a.md", "Left\n"), dirs.write("b.md", "Right\n"));
    EXPECT_EQ(status_after(SwapPanes), "Swapped panes");
    EXPECT_EQ(status_after(JoinKeepRight), "Joined panes");
    EXPECT_FALSE(app().split);
    EXPECT_EQ(markup(), "Left\n");

    command(IndependentTiles);
    EXPECT_EQ(status_after(CompareTwoDocuments), "Compare requires two different documents");
}

// Values out of range are moved to the nearest limit and the message names the result: 10 becomes
// 20, 75 becomes 40, 150 becomes 100. A text width of 0 is no such case but means full width. A
// word in place of a number says nothing and leaves the stored 100 alone.
TEST_F(Commands, SettingsReportTheValueThatWasStored)
{
    start_with("Text\n");
    EXPECT_EQ(status_after(SetTextWidth, "10"), "Text width: 20 characters");
    EXPECT_EQ(status_after(SetTextWidth, "0"), "Text width: full");
    EXPECT_EQ(status_after(SetMargins, "75"), "Margins: 40%");
    EXPECT_EQ(status_after(SetImageWidth, "150"), "Image width: 100%");
    EXPECT_EQ(status_after(SetImageWidth, "wide"), "");

    ViewSettings stored;
    ASSERT_TRUE(load_view_settings(stored));
    EXPECT_EQ(stored.image_width_pct, 100);
}

// A style can be in use in two ways, as the applied one and through a pin on a target, and
// deleting it must clear both. The pin is stored in lower case, so Domain:EXAMPLE.org is found as
// domain:example.org.
TEST_F(Commands, DeletingAStyleUndoesEveryChoiceOfIt)
{
    start_with("Text\n");
    EXPECT_EQ(status_after(CreateStyle, "mine\ndefault"), "Created style mine");
    command(ApplyStyle, "mine");
    command(PinStyleTarget, "Domain:EXAMPLE.org\nmine");
    EXPECT_EQ(load_style_pins(), (StylePins{{"domain:example.org", "mine"}}));

    EXPECT_EQ(status_after(DeleteStyle, "mine"), "Deleted style mine");
    EXPECT_EQ(app().view_settings.style, "default");
    EXPECT_TRUE(load_style_pins().empty());
}

TEST_F(Commands, AReplyQuotesTheMessageWithoutItsAnswers)
{
    start_with("Text\n");
    // The message is built by hand with an answer between its two paragraphs, so the excerpt has
    // to skip a nested message and go on after it.
    Document& doc = buffer().doc;
    const NodeId message = doc.create(NodeKind::Message, doc.root);
    doc.append_text(doc.create(NodeKind::Paragraph, message), " first\n line ");
    doc.append_text(doc.create(NodeKind::Message, message), "an answer");
    doc.append_text(doc.create(NodeKind::Paragraph, message), std::string(148, 'a') + "ää");
    app().context_target.message_buffer = buffer().id;
    app().context_target.message_node = message;

    command(Reply);
    EXPECT_TRUE(app().tool(WindowKind::Reply).open);
    // Runs of white space become one space, which makes "first line " 11 bytes long. With the 148
    // letters that is 159, and the next letter, ä, takes two bytes in UTF-8; the excerpt ends
    // before it rather than inside it.
    EXPECT_EQ(app().reply_excerpt, "first line " + std::string(148, 'a') + "…");
}

TEST_F(Commands, NotesAreKeptInALayerWhoseRevisionsCanBeRestored)
{
    start_with("Some words\n");
    select_block(0);
    EXPECT_EQ(status_after(AttachNote, "first"), "Cannot save annotations (revision store unavailable)");

    // Opens a store for the rest of the test; the same command that was refused above now succeeds
    // with the selection still in place.
    const test::ScopedDatabase<> store;
    ASSERT_EQ(status_after(AttachNote, "first"), "Attached note to document passage");
    const AnnotationLayer& layer = app().annotation_layers.at(0);
    // The id of the layer and its revision, on two lines, are what RestoreLayerRevision reads.
    // They must be copied here, because layer refers to the live object and saving the second text
    // moves its revision on.
    const std::string with_first_note = layer.id + "\n" + layer.revision;
    command(SaveNote, "second");
    EXPECT_EQ(layer.annotations.at(0).body, "second");
    command(RemoveAnnotation, app().selected_annotation);
    EXPECT_TRUE(layer.annotations.empty());

    command(RestoreLayerRevision, with_first_note);
    EXPECT_EQ(layer.annotations.at(0).body, "first");
}

}  // namespace
}  // namespace quorvel::app
