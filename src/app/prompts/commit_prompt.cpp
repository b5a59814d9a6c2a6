/*
 * Carries out what an open prompt asked for once the user confirms its text. commit_prompt first
 * brings the minibuffer's text out, then picks a handler by the prompt's kind; kinds without a
 * case of their own are taken as paths. The handlers share app.prompt and app.minibuf, and copy or
 * move out what they need before close_prompt runs. Changes to the document go through
 * edit_focused, except for naming a bibliography entry, which edits the node directly.
 */
#include "app/prompts/commit_prompt.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "app/input/focused_edit.h"
#include "app/navigation/address_completion.h"
#include "app/navigation/open_address.h"
#include "app/prompts/file_prompts.h"
#include "app/prompts/find_bar.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/edit_permission.h"
#include "app/views/view_slots.h"
#include "editing/object_insertion.h"
#include "editing/span_targets.h"
#include "editing/text_editing.h"
#include "foundation/console.h"
#include "foundation/path_completion.h"
#include "foundation/percent_coding.h"

namespace quorvel::app {
namespace {

// Ctrl+Shift replaces all only while the replace field is there. In the plain find bar the same
// keys fall through to a backward step, because Shift alone decides the direction. Nothing here
// closes the prompt.
void commit_find(App& app, Modifiers held)
{
    if (app.prompt.kind == PromptKind::FindReplace && held.ctrl && held.shift)
        find_replace_all(app);
    else
        find_step(app, held.shift);
}

/// The answer goes out as typed, neither trimmed nor completed, and escaped so that no "#" or "//" in it
/// is read as part of the address.
std::string with_escaped_answer(std::string text)
{
    // Only the part from the answer's start to the end is escaped, and the address before it stays
    // as it is: an answer "a#b" goes out as "a%23b". Text in which no answer is found is returned
    // unchanged.
    const std::size_t answer = secret_answer_start(text);
    if (answer != std::string::npos)
        text.replace(answer, std::string::npos,
                     percent_encode_component(std::string_view(text).substr(answer)));
    return text;
}

void commit_address(App& app)
{
    // Text and secrecy are copied before the prompt closes, since both are still needed for the
    // navigation after it.
    const std::string typed = app.minibuf.text();
    const bool secret = app.prompt.secret;
    minibuf_commit_url_hist(app);
    close_prompt(app);
    // These two fields tell the navigation below how it was asked for. They are reset right after
    // it, so that a later visit does not count as a typed address or a secret fetch.
    app.next_visit = {.kind = VisitKind::Address};
    app.next_fetch_secret = secret;
    if (secret)
        navigate_to_url(app, with_escaped_answer(typed));
    else
        navigate_to_url(app, typed.empty() ? typed : complete_location(app, typed));
    app.next_visit = {};
    app.next_fetch_secret = false;
}

// `insert` gets the active caret by reference and returns an optional; having a value counts as
// success. The console line is printed only when edit_focused reports that the edit was made.
template <typename Insertion>
bool insert_object(App& app, std::string_view name, std::string_view source, Insertion insert)
{
    const bool inserted = edit_focused(
        app, [&](Document& doc, Selection& selection) { return insert(doc, selection.active).has_value(); });
    if (inserted)
        console_line(stdout, "Inserted {}: {}\n", name, source);
    return inserted;
}

// True means that the action succeeded, which commit_path takes as leave to store the path in the
// history and close the prompt. OpenInWindow counts as done whatever comes of it, and a kind that
// has no action here counts as failed.
bool act_on_path(App& app, const std::string& typed)
{
    const std::string path = expand_user_path(typed);
    switch (app.prompt.kind) {
    case PromptKind::ExportAs: return export_document(app, path);
    case PromptKind::SavePdfAs: return save_pdf_copy(app, path);
    case PromptKind::OpenFile: return open_in_focused_view(app, path_or_installed_file(path));
    case PromptKind::OpenInWindow: open_browse(app, path_or_installed_file(path), {}); return true;
    case PromptKind::ImagePath:
        return insert_object(app, "image", path,
                             [&](Document& doc, Caret& caret) { return insert_image(doc, caret, {path}); });
    case PromptKind::FigureImagePath:
        return insert_object(app, "figure", path, [&](Document& doc, Caret& caret) {
            return insert_figure(doc, caret, {path}, "Caption");
        });
    // An include is given the text as typed, not the expanded path, so the document keeps what the
    // user wrote.
    case PromptKind::Include:
        return insert_object(app, "include", typed, [&](Document& doc, Caret& caret) {
            return insert_transclude(doc, caret, typed);
        });
    default: return false;
    }
}

// Exporting to a name that is taken, for example, makes act_on_path return false, and the prompt
// stays open with its text. A failed image path closes the prompt without entering the history,
// and an empty answer closes it without acting.
void commit_path(App& app)
{
    const std::string typed = app.minibuf.text();
    const bool can_be_corrected =
        app.prompt.kind == PromptKind::ExportAs || app.prompt.kind == PromptKind::OpenFile;
    if (!typed.empty()) {
        if (act_on_path(app, typed))
            minibuf_commit_path_hist(app);
        else if (can_be_corrected)
            return;
    }
    close_prompt(app);
}

/// The span that styling began with, when it has `kind`; null when the selection held nothing to style.
InlineSpan* styled_span(Document& doc, Caret start, InlineKind kind)
{
    // The caret's span index may lie past the last span, so it is checked before use. The node is
    // opened for editing only once the kind is known to match.
    const InlineSpansView spans = doc.get(start.node).spans;
    if (start.span >= spans.size() || spans[start.span].kind != kind)
        return nullptr;
    return &doc.edit(start.node).spans[start.span];
}

// Returns true even when no link is found at the caret afterwards, as the styling itself has been
// applied by then.
bool link_selection(Document& doc, Selection& selection, std::string_view typed)
{
    const TypedLink link = parse_typed_link(typed);
    apply_style_to_selection(doc, selection, InlineKind::Link, link.href);
    // A link that was selected whole is kept as it was, and gets the new target here.
    if (InlineSpan* span = styled_span(doc, selection.active, InlineKind::Link)) {
        span->set_href(link.href);
        // An answer that names no rel leaves the one that the link already has.
        if (!link.rel.empty())
            span->set_rel(link.rel);
        console_line(stdout, "Link href: {}{}{}\n", link.href,
                     span->rel().empty() ? "" : " rel=", std::string_view(span->rel()));
    }
    return true;
}

// Works like link_selection: the key is set once more on the span found, so that a citation
// already there takes the new key.
bool cite_selection(Document& doc, Selection& selection, std::string_view typed)
{
    const std::string_view key = parse_typed_citation_key(typed);
    apply_style_to_selection(doc, selection, InlineKind::Cite, key);
    if (InlineSpan* span = styled_span(doc, selection.active, InlineKind::Cite)) {
        span->set_href(key);
        console_line(stdout, "Citation key: {}\n", key);
    }
    return true;
}

/// Closes the prompt, and tells whether its answer is for the document in front of the user: in another
/// buffer, its node would name an unrelated one.
bool close_for_answer(App& app)
{
    // Compared before closing, so that the result does not depend on what close_prompt leaves in
    // app.prompt.
    const bool same_buffer = focused_pane(app).buffer == app.prompt.origin_buffer;
    close_prompt(app);
    return same_buffer;
}

/// Styles the view's selection, as one undo step.
void style_selection(App& app, bool (*style)(Document&, Selection&, std::string_view))
{
    // `style` receives a view of this string, which therefore has to outlive the edit.
    // close_for_answer stands first in the condition so that the prompt closes even when nothing
    // is selected.
    const std::string typed = std::move(app.prompt.text);
    if (close_for_answer(app) && !focused_pane(app).sel.empty())
        edit_focused(app, [&](Document& doc, Selection& selection) { return style(doc, selection, typed); });
}

/// Takes no undo step of its own: it names the entry that the command which opened the prompt inserted.
void name_reference(App& app)
{
    // `key` may point into the prompt's text, so the label is copied out before the prompt closes.
    // An empty key becomes the default one.
    const std::string_view key = parse_typed_citation_key(app.prompt.text);
    const std::string label(key.empty() ? kDefaultCitationKey : key);
    const NodeId entry = app.prompt.node;
    Document& doc = doc_of(app, focused_pane(app));
    // The buffer is compared before the node is looked up, because the id means something only in
    // the document it came from.
    if (close_for_answer(app) && doc.get(entry).kind == NodeKind::Ref && !browsing(app)) {
        doc.edit(entry).set_label(label);
        console_line(stdout, "Bibliography key: {}\n", label);
        // Without edit_focused, the buffer has to be marked as changed and the layout requested by
        // hand.
        mark_dirty(app);
        app.relayout = true;
    }
}

// A prompt without a node cites the selection; one with a node names that bibliography entry.
void commit_citation(App& app)
{
    if (app.prompt.node == kNoNode)
        style_selection(app, cite_selection);
    else
        name_reference(app);
}

void commit_summary(App& app)
{
    const std::string typed = std::move(app.prompt.text);
    const NodeId stretch = app.prompt.node;
    const NodeView node = doc_of(app, focused_pane(app)).get(stretch);
    // A summary that was confirmed unchanged ends here, so that it makes no edit.
    if (!close_for_answer(app) || node.kind != NodeKind::Stretch || node.summary() == typed)
        return;
    const auto set_summary = [&](Document& doc, Selection&) {
        doc.edit(stretch).set_summary(typed);
        return true;
    };
    edit_focused(app, set_summary, AfterEdit::KeepSelection);
}

}  // namespace

bool commit_prompt(App& app, Modifiers held)
{
    if (!prompt_has_keys(app))
        return false;
    // Has to come before the switch, since several handlers read app.prompt.text rather than the
    // minibuffer.
    minibuf_sync_out(app);
    switch (app.prompt.kind) {
    case PromptKind::Find:
    case PromptKind::FindReplace: commit_find(app, held); break;
    case PromptKind::Url: commit_address(app); break;
    case PromptKind::LinkHref: style_selection(app, link_selection); break;
    case PromptKind::CitationKey: commit_citation(app); break;
    case PromptKind::StretchSummary: commit_summary(app); break;
    case PromptKind::HistoryFilter:
        app.history_panel.filter = app.prompt.text;
        close_prompt(app);
        break;
    default: commit_path(app); break;
    }
    // True says that the prompt took the key, not that its action succeeded.
    return true;
}

}  // namespace quorvel::app
