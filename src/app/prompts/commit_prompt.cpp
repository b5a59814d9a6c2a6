#include "app/prompts/commit_prompt.h"

#include <optional>
#include <string>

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
#include "foundation/console.h"
#include "foundation/path_completion.h"
#include "foundation/percent_coding.h"

namespace quorvel::app {
namespace {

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
    const std::size_t answer = secret_answer_start(text);
    if (answer != std::string::npos)
        text.replace(answer, std::string::npos,
                     percent_encode_component(std::string_view(text).substr(answer)));
    return text;
}

void commit_address(App& app)
{
    const std::string typed = app.minibuf.text();
    const bool secret = app.prompt.secret;
    minibuf_commit_url_hist(app);
    close_prompt(app);
    app.next_visit = {.kind = VisitKind::Address};
    app.next_fetch_secret = secret;
    if (secret)
        navigate_to_url(app, with_escaped_answer(typed));
    else
        navigate_to_url(app, typed.empty() ? typed : complete_location(app, typed));
    app.next_visit = {};
    app.next_fetch_secret = false;
}

template <typename Insertion>
bool insert_object(App& app, std::string_view name, std::string_view source, Insertion insert)
{
    const bool inserted = edit_focused(
        app, [&](Document& doc, Selection& selection) { return insert(doc, selection.active).has_value(); });
    if (inserted)
        console_line(stdout, "Inserted {}: {}\n", name, source);
    return inserted;
}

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
    case PromptKind::Include:
        return insert_object(app, "include", typed, [&](Document& doc, Caret& caret) {
            return insert_transclude(doc, caret, typed);
        });
    default: return false;
    }
}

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

InlineSpan* span_of(Node& node, const PromptState& prompt)
{
    return prompt.span < node.spans.size() ? &node.spans[prompt.span] : nullptr;
}

bool set_link_target(Node& node, const PromptState& prompt)
{
    InlineSpan* span = span_of(node, prompt);
    if (!span)
        return false;
    const TypedLink link = parse_typed_link(prompt.text);
    span->kind = InlineKind::Link;
    span->href = link.href;
    if (!link.rel.empty())
        span->rel = link.rel;
    console_line(stdout, "Link href: {}{}{}\n", link.href,
                 span->rel.empty() ? "" : " rel=", std::string_view(span->rel));
    return true;
}

bool set_citation_key(Node& node, const PromptState& prompt)
{
    const std::string_view key = parse_typed_citation_key(prompt.text);
    if (node.kind == NodeKind::Ref) {
        node.label = key.empty() ? kDefaultCitationKey : key;
        console_line(stdout, "Bibliography key: {}\n", std::string_view(node.label));
        return true;
    }
    InlineSpan* span = span_of(node, prompt);
    if (!span)
        return false;
    span->kind = InlineKind::Cite;
    span->href = key;
    console_line(stdout, "Citation key: {}\n", key);
    return true;
}

bool set_summary(Node& node, const PromptState& prompt)
{
    node.summary = prompt.text;
    return true;
}

/// Takes no undo step of its own: it finishes the edit that opened the prompt.
void commit_in_place(App& app, bool (*change)(Node&, const PromptState&))
{
    Pane& pane = focused_pane(app);
    Document& doc = doc_of(app, pane);
    // In another buffer the id would name an unrelated node.
    const bool applies =
        pane.buffer == app.prompt.origin_buffer && doc.has(app.prompt.node) && !browsing(app);
    if (applies && change(doc.edit(app.prompt.node), app.prompt)) {
        mark_dirty(app);
        app.relayout = true;
    }
    close_prompt(app);
}

}  // namespace

bool commit_prompt(App& app, Modifiers held)
{
    if (!prompt_has_keys(app))
        return false;
    minibuf_sync_out(app);
    switch (app.prompt.kind) {
    case PromptKind::Find:
    case PromptKind::FindReplace: commit_find(app, held); break;
    case PromptKind::Url: commit_address(app); break;
    case PromptKind::LinkHref: commit_in_place(app, set_link_target); break;
    case PromptKind::CitationKey: commit_in_place(app, set_citation_key); break;
    case PromptKind::StretchSummary: commit_in_place(app, set_summary); break;
    case PromptKind::HistoryFilter:
        app.history_panel.filter = app.prompt.text;
        close_prompt(app);
        break;
    default: commit_path(app); break;
    }
    return true;
}

}  // namespace quorvel::app
