/*
 * Holds the hover-help texts for working on a document: undo and the clipboard, find and replace,
 * text styles, blocks, lists, stretchtext, sections and notes. They form one constant table, each
 * row a key string, a title and a text with Markdown-like marks, and a single function hands the
 * table out as a read-only view. Matching a key to an element is left to the caller that walks the
 * view, since nothing is searched or copied here. The table is fixed at compile time, so it can be
 * read at any moment, even while other globals are still being initialised.
 */
#include "ui/core/help/topic_tables.h"

namespace quorvel::help {
namespace {

// A bar in the first string parts several spellings that share one title and text: "bold|eb_bold"
// stands for "bold" and "eb_bold". Titles may repeat, as "find" and "find_text" are both shown as
// "Find", so a title does not identify a row. Backslashes are doubled because C++ takes one away:
// the text for "code" keeps a single backslash before the backtick, which Markdown then reads as a
// plain character. Long texts are split into adjacent literals that the compiler joins with
// nothing between them, so each piece but the last ends in a space; a lost comma would likewise
// glue two fields together.
constexpr UiHelpTopic kTopics[] = {
    {"undo|eb_undo", "Undo", "Takes back the last edit. **Ctrl+Z**."},
    {"redo|eb_redo", "Redo", "Makes the edit that was undone again. **Ctrl+Y** or **Ctrl+Shift+Z**."},
    {"cut|eb_cut", "Cut", "Moves the selection to the clipboard. **Ctrl+X**."},
    {"copy|eb_copy", "Copy", "Copies the selection to the clipboard. **Ctrl+C**."},
    {"paste|eb_paste", "Paste", "Inserts the clipboard at the caret, in place of any selection. **Ctrl+V**."},
    {"paste and go", "Paste and go", "Opens the address that is on the clipboard."},
    {"copy page url|copy address", "Copy address",
     "Copies the address to the clipboard. On a locked page **Ctrl+Shift+U** copies the page's."},
    {"copy link address", "Copy link address", "Copies the address that the link leads to."},
    {"copy handle", "Copy handle", "Copies the name of the account that the link leads to."},
    {"copy hashtag", "Copy hashtag", "Copies the tag that the link leads to."},
    {"copy web permalink", "Copy web permalink",
     "Copies the comment's address on the web, for use in a web browser."},
    {"copy link to comment", "Copy link to comment",
     "Copies an address that opens the thread at this comment."},
    {"select block", "Select block", "Selects the whole block that holds the caret."},
    {"select all", "Select all",
     "Selects everything. In a document **Ctrl+Shift+A**; **Ctrl+A** widens the selection a step at a time."},
    {"select passage", "Select passage", "Selects the text that the bookmark marks."},
    {"duplicate block", "Duplicate block", "Puts a copy of the block at the caret below it. **Ctrl+D**."},
    {"move block up", "Move block up",
     "Swaps the block at the caret with the one above; in a table, the row. **Alt+Up**."},
    {"move block down", "Move block down",
     "Swaps the block at the caret with the one below; in a table, the row. **Alt+Down**."},
    {"find", "Find", "Opens the find bar to look for text in the page. **Ctrl+F**."},
    {"find_text", "Find",
     "The text to find; upper and lower case are the same. **Enter** goes to the next match, **Shift+Enter** "
     "to the previous one."},
    {"find_prev", "Previous match", "Selects the match before this one. **Shift+Enter** or **Shift+F3**."},
    {"find_next", "Next match", "Selects the next match. **Enter** or **F3**."},
    {"find_close", "Close the find bar", "Returns the keyboard to the page. **Esc**."},
    {"find_replacement", "Replacement",
     "The text that takes the place of a match. **Enter** replaces one, **Ctrl+Shift+Enter** all of them."},
    {"replace|find_replace", "Replace",
     "In a menu, opens the find bar with a row for the replacement (**Ctrl+H**). In that bar, replaces the "
     "selected match and goes to the next."},
    {"replace all|find_replace_all", "Replace all",
     "Replaces every match in the document. **Ctrl+Shift+Enter**."},
    {"preferences", "Preferences",
     "Settings for the whole program, among them the UI scale, the search engines and the preferred "
     "languages."},
    {"credentials", "Credentials", "The optional keys that some catalogues and services ask for."},
    {"bold|eb_bold", "Bold", "Makes the selection bold, or plain again. **Ctrl+B**."},
    {"italic|eb_italic", "Italic", "Makes the selection italic, or plain again. **Ctrl+I**."},
    {"strikethrough", "Strikethrough", "Draws a line through the selection. **Ctrl+Shift+X**."},
    {"code", "Code", "Sets the selection as inline code. **Ctrl+\\`**."},
    {"link|eb_link", "Link", "Asks for an address and makes the selection a link to it. **Ctrl+Shift+K**."},
    {"citation", "Citation",
     "Asks for the key of a bibliography entry and makes the selection a citation of it. **Ctrl+Shift+C**."},
    {"heading", "Heading",
     "Turns the block into a heading whose depth follows the sections around it. **Ctrl+1**."},
    {"heading (depth 2)|heading (depth 3)", "Heading of a fixed depth",
     "Turns the block into a heading of this depth, wherever it stands. **Ctrl+2** to **Ctrl+6**."},
    {"paragraph|paragraph (demote)", "Paragraph",
     "Under *Structure*, turns a heading or a quote back into a paragraph (**Ctrl+0**). Under *Insert*, adds "
     "a paragraph below (**Ctrl+Enter**)."},
    {"block quote", "Block quote", "Sets the block off as a quotation. **Ctrl+Shift+Q**."},
    {"code block", "Code block", "Adds a block of code, whose lines and spaces stay as typed."},
    {"unordered list", "Unordered list", "Makes the block an item of a bulleted list. **Ctrl+Shift+8**."},
    {"ordered list", "Ordered list", "Makes the block an item of a numbered list. **Ctrl+Shift+7**."},
    {"task item", "Task item", "Makes the block a list item with a check box. **Ctrl+Alt+T**."},
    {"definition list", "Definition list", "Adds a list of terms, each with its definition."},
    {"indent|indent list item", "Indent", "Nests the list item under the one before it. **Tab**."},
    {"outdent|outdent list item", "Outdent", "Moves the list item out by one level. **Shift+Tab**."},
    {"horizontal rule", "Horizontal rule", "Adds a dividing line. **Ctrl+Shift+Minus**."},
    {"table", "Table", "Adds a table. **Tab** and **Shift+Tab** move between its cells."},
    {"image", "Image", "Chooses a picture file and puts it into the document. **Ctrl+Shift+I**."},
    {"figure", "Figure", "Chooses a picture file and adds it as a figure with a caption."},
    {"note", "Note", "Adds a block that stands apart from the running text."},
    {"bibliography entry", "Bibliography entry", "Adds a source that citations can point to by its key."},
    {"include / transclude|transclude", "Transclude",
     "Shows another document at this place, without copying it."},
    {"wrap in section|wrap section", "Wrap in section",
     "Puts the block into a new section. **Ctrl+Shift+1**."},
    {"wrap in article|wrap article", "Wrap in article",
     "Puts the block into a new article, a part that stands on its own. **Ctrl+Shift+2**."},
    {"wrap in stretch|wrap stretch", "Wrap in stretchtext",
     "Folds the block behind a one-line summary that the reader can expand. **Ctrl+E**."},
    {"unwrap stretch", "Unwrap stretchtext",
     "Removes the stretchtext around the caret and keeps its full text. **Ctrl+Shift+U**."},
    {"edit stretch summary", "Edit the summary",
     "Changes the line that shows while the stretchtext is folded. **Ctrl+Shift+E**."},
    {"fold list item|expand list item", "Fold list item",
     "Hides or shows what is nested under the item. **Ctrl+Shift+F**."},
    {"fold all|expand all", "Fold or expand all",
     "Hides or shows what is nested under all the items at once."},
    {"unwrap section/article", "Unwrap section or article",
     "Removes the nearest section or article around the caret and keeps its contents."},
    {"promote section", "Promote section", "Moves the section out by one level. **Ctrl+Alt+\\]**."},
    {"demote section", "Demote section", "Nests the section under the one before it. **Ctrl+Alt+\\[**."},
    {"move section up|move section down", "Move section",
     "Swaps the section, with all it holds, with its neighbour. **Alt+Shift+Up** moves it up, "
     "**Alt+Shift+Down** down."},
    {"highlight selection", "Highlight selection",
     "Marks the selected passage in an annotation layer; the document itself is not changed. Layers need a "
     "database, which this build lacks."},
    {"annotate selection", "Annotate selection",
     "Attaches a note to the selected passage; the document itself is not changed. Notes need a database, "
     "which this build lacks."},
    {"reply", "Reply", "Opens the reply editor for the post or comment."},
};

}  // namespace

// Stands outside the unnamed namespace because topic_tables.h declares it in quorvel::help;
// inside, it would be a different function, local to this file, and callers of the declared one
// would not link. The table stays inside, so the other topic files can each name theirs kTopics.
// The shortcuts in it are plain text and bind no key, so a changed shortcut has to be changed in
// each row that names it: Ctrl+F stands at "find" here and at "tb_find" in navigation_topics.cpp.
std::span<const UiHelpTopic> editing_topics()
{
    // The array converts to a span of its address and its length, and the compiler counts the
    // length from the rows, so a new row is served without any number to update. The array has
    // static storage: the span stays valid until the program ends, and the caller has nothing to
    // free. Rows come in the order in which they are written. At least one must remain, because
    // C++ has no arrays of length zero, so the span is not empty.
    return kTopics;
}

}  // namespace quorvel::help
