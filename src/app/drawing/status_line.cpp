#include "app/drawing/status_line.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "app/clipboard/selection_text_job.h"
#include "app/fetch/load_indicator.h"
#include "app/hypertext/split_history.h"
#include "app/input/tool_window_keys.h"
#include "app/media/media_panel_input.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/timestamps.h"
#include "foundation/utf8.h"
#include "services/link_kinds.h"
#include "services/remote_addresses.h"
#include "services/smallnet/smallnet_address.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

using enum StatusTone;
using Message = std::optional<StatusLine>;

/// The minibuffer with its cursor, and a secret answer masked.
std::string minibuffer_line(const App& app)
{
    if (!app.prompt.secret)
        return app.minibuf.display_with_cursor();
    return app.minibuf.display_with_cursor(secret_answer_start(app.minibuf.text()));
}

/// What follows an address prompt: the server's request when it answers one.
std::string address_hints(const App& app)
{
    const PromptState& prompt = app.prompt;
    if (prompt.secret)
        return "    " + prompt.asked + " · Enter · Esc";
    std::string hints = "    ";
    if (!prompt.asked.empty())
        hints += prompt.asked + " · ";
    return hints + "↑↓ history · Enter · Esc · gemini:// or path" + app.minibuf.status_hint();
}

/// What the prompt asks. The prompts that edit a text in place have no label of their own.
std::string_view prompt_question(PromptKind kind)
{
    switch (kind) {
    case PromptKind::LinkHref: return "Link: ";
    case PromptKind::CitationKey: return "Citation key: ";
    case PromptKind::StretchSummary: return "Stretch summary: ";
    case PromptKind::HistoryFilter: return "Filter history: ";
    default: return prompt_label(kind);
    }
}

/// The keys that the prompt takes.
std::string prompt_hints(const App& app)
{
    const std::string confirm = "    Enter confirm · Esc cancel";
    switch (app.prompt.kind) {
    case PromptKind::LinkHref: return "    (optional: href rel=glossary)" + confirm;
    case PromptKind::CitationKey:
    case PromptKind::StretchSummary: return confirm;
    case PromptKind::HistoryFilter: return "    Enter keep · Esc cancel";
    case PromptKind::Include: return "    Tab · ↑↓ · Enter · Esc  (#H · file.md · file.md#H) · Esc";
    case PromptKind::Url: return address_hints(app);
    default:
        return concat({app.prompt.instead_of_dialog ? "    no file dialog · " : "    ",
                       "Tab complete · ↑↓ history · Enter · Esc", app.minibuf.status_hint()});
    }
}

bool flash_showing(const StatusState& status)
{
    return !status.status_text.empty() && static_cast<std::int32_t>(status.status_until - now_ticks()) > 0;
}

/// A message flashed since the prompt opened, such as why an answer was refused, which would be lost behind
/// the prompt that stays open for a better answer.
bool flash_answers_prompt(const App& app)
{
    return flash_showing(app) && static_cast<std::int32_t>(app.status_since - app.prompt.opened) >= 0;
}

StatusLine prompt_line(const App& app)
{
    std::string hints = prompt_hints(app);
    if (flash_answers_prompt(app) && !contains(hints, app.status_text))
        hints = "    " + app.status_text;
    const std::string_view question = prompt_question(app.prompt.kind);
    StatusLine line{Prompt, concat({question, minibuffer_line(app), hints})};
    // Selected whole, the text stands before the cursor.
    if (app.minibuf.all_selected())
        line.selected = {question.size(), question.size() + app.minibuf.text().size()};
    return line;
}

std::string loading_text(const App& app, const FetchJob& job)
{
    std::string text =
        fmt::format("Loading {} …  {:.1f} s", job.address, (now_ticks() - job.started_ticks) / 1000.0);
    append_separated(text, "  ·  ", fetch_transfer_label(job));
    if (app.split)
        text += job.view == kSplitView ? "  (right pane)" : "  (left pane)";
    return text + "  ·  Esc stops";
}

bool shows_new_tab(const App& app)
{
    const DocBuffer* buffer = find_buf(app, focused_pane(app).buffer);
    return buffer && buffer->new_tab;
}

Message activity_message(App& app)
{
    if (std::string hint =
            media_panel_hover(app, static_cast<int>(app.pointer_x), static_cast<int>(app.pointer_y));
        !hint.empty())
        return {{Info, std::move(hint)}};
    if (const auto job = std::ranges::find(app.fetches, FetchPurpose::Navigate, &FetchJob::purpose);
        job != app.fetches.end())
        return {{Info, loading_text(app, *job)}};
    if (flash_showing(app))
        return {{Flash, app.status_text}};
    if (app.preview_active)
        return {{Info, "Preview: " + path_of(app, app.panes[kSplitView]) +
                           "  ·  click the link to keep it · move away to drop it"}};
    if (app.block_drag)
        return {{Info, "Moving block — drop before/after any block (columns & lists OK)"}};
    if (app.column_drag)
        return {{Info, "Resizing columns — drag to adjust relative widths"}};
    return std::nullopt;
}

std::string browsing_text(App& app, const std::string& address)
{
    // F2 unlocks a locked document; foreign content it only refuses.
    const std::string_view unlock = unlocking_allows_edits(app, focused_pane(app)) ? " · F2 edit" : "";
    if (is_gemini_url(address))
        return concat({address, nav_position(app), "  ·  browse", unlock});
    return concat({"Browse (read-only) · arrows / gamepad · A/Space open", unlock});
}

Message mode_message(App& app)
{
    const std::string& address = path_of(app, focused_pane(app));
    if (shows_new_tab(app))
        return {{Hint, "Enter an address or search"}};
    if (app.tile_compare)
        return {{Compare, "Diff marks on — orange bars mark passages that differ · Ctrl+Shift+D toggles"}};
    if (browsing(app))
        return {{Browsing, browsing_text(app, address.empty() ? app.link_base : address)}};
    if (is_gemini_url(address))
        return {{Browsing, address + nav_position(app)}};
    if (app.structure_highlight)
        return {{Info, "Structure highlight — nested boxes + small kind tags · Ctrl+Shift+L toggles"}};
    if (focused_pane(app).focus_section)
        return {{Info, "Focus section — body shows one section · outline picks target · Ctrl+Alt+F off"}};
    if (app.key_focus == KeyFocus::Outline && app.tool(WindowKind::Outline).open)
        return {{Info, "Outline — " + key_hint_line(outline_key_hints())}};
    return std::nullopt;
}

Pane& hovered_pane(App& app, int view)
{
    return is_view_slot(view) ? app.panes[view] : focused_pane(app);
}

const char* task_text(App& app, const HoverState& hover)
{
    const std::string_view state =
        doc_of(app, hovered_pane(app, hover.task_view)).get(hover.task_node).label();
    if (state == kDoneTask)
        return "Task — click to mark unchecked";
    return state == kOpenTask ? "Task — click to mark done"
                              : "List marker — click to convert to task checkbox";
}

const char* image_text(const HoverState& hover)
{
    if (hover.image_thumb)
        return "Collection — click to view fullscreen · right-click for layout / size / sort";
    return hover.image_handle ? "Image resize handle — drag corner to scale"
                              : "Image — drag corner handle to resize · scale saved in markup";
}

const char* fold_text(App& app, Pane& pane, NodeId node)
{
    const Document& doc = doc_of(app, pane);
    const bool folded = node_folded(doc, node, &buf(app, pane.buffer).folds);
    if (doc.get(node).kind != NodeKind::Stretch)
        return folded ? "List — click ▸ to expand" : "List — click ▾ to fold";
    if (stretch_summary(doc, node) != kNoNode)
        return folded ? "Summary — click for the full text" : "Full text — click to go back to the summary";
    return folded ? "Stretchtext — click ▸ to expand" : "Stretchtext — click ▾ to collapse";
}

/// The status line clips its text, so more of an address than the widest window shows is never drawn.
constexpr std::size_t kShownAddressBytes = 4096;

const LinkKindMemo& link_kind(LinkKindMemo& memo, const std::string& target)
{
    if (memo.href != target || memo.label.empty())
        memo = {.href = target,
                .label = link_kind_label(target),
                .opens_outside = !is_in_app_remote_url(target) &&
                                 starts_with_any(target, {"external:", "http://", "https://", "mailto:"})};
    return memo;
}

std::string link_text(const HoverState& hover, LinkKindMemo& memo)
{
    const std::string& target = hover.link_href;
    const LinkKindMemo& kind = link_kind(memo, target);
    const std::string_view shown = utf8_cut(target, kShownAddressBytes);
    std::string text = concat({hover.link_cite ? "Cite" : kind.label, ": ", shown});
    // What would follow an address cut here lies beyond the clip.
    if (shown.size() < target.size())
        return text;
    append_separated(text, "  rel=", hover.link_rel);
    // A press on a link to a place that the document does not have only places the caret.
    if (target.starts_with('#'))
        return text + (hover.link_names_nothing ? "    not found in this page" : "    click to jump");
    return text + (kind.opens_outside ? "    click to open externally" : "    click to open");
}

/// Made when a frame first shows the hovered link, and kept with the hover, which a new one replaces.
const std::string& hovered_link_text(App& app)
{
    HoverState& hover = app.hover;
    if (hover.link_status.empty())
        hover.link_status = link_text(hover, app.link_kind);
    return hover.link_status;
}

Message hover_message(App& app)
{
    const HoverState& hover = app.hover;
    if (hover.column_border)
        return {{Info, "Column gutter — drag to adjust relative widths"}};
    if (hover.task_node != kNoNode)
        return {{Browsing, task_text(app, hover)}};
    if (hover.handle_block != kNoNode)
        return {{Info, "Drag block — drop before/after another block (columns & lists OK)"}};
    if (hover.include_node != kNoNode)
        return {{Info, concat({"Include: ", first_nonempty({hover.include_src, "(empty)"}),
                               "    click to jump to source"})}};
    if (hover.image != kNoNode)
        return {{Info, image_text(hover)}};
    if (hover.stretch_node != kNoNode)
        return {{Info, fold_text(app, hovered_pane(app, hover.stretch_view), hover.stretch_node)}};
    if (hover.fold_node != kNoNode)
        return {{Info, fold_text(app, hovered_pane(app, hover.fold_view), hover.fold_node)}};
    if (!hover.link_href.empty())
        return {{Info, hovered_link_text(app)}};
    return std::nullopt;
}

StatusLine main_message(App& app)
{
    for (auto source : {activity_message, mode_message, hover_message})
        if (Message message = source(app))
            return *std::move(message);
    const bool saves_itself = is_stored_document_address(path_of(app, focused_pane(app)));
    return {Hint,
            concat({"F1 help · ", saves_itself ? "Autosave" : "Ctrl+Shift+S export",
                    " · Ctrl+A block · Ctrl+Shift+A all · Ctrl+F find · Ctrl+B/I style · drag to select"})};
}

/// One pass over the text, which may be the whole of a long document, and no list of its words.
std::string selection_counts(std::string_view text)
{
    std::int64_t words = 0;
    std::int64_t chars = 0;
    bool after_space = true;
    for (const char c : text) {
        const bool space = is_xml_space(c);
        words += !space && after_space ? 1 : 0;
        chars += !space && !is_utf8_continuation(c) ? 1 : 0;
        after_space = space;
    }
    return concat({counted(words, "sel word"), " · ", counted(chars, "sel char")});
}

std::string document_counts(const DocumentStats& stats)
{
    std::string text = concat({counted(stats.words, "word"), " · ", counted(stats.chars, "char")});
    if (stats.headings > 0)
        text += concat({" · ", counted(stats.headings, "heading")});
    return text;
}

/// Whether the counts of the whole document wait for a first count made apart, which this starts where
/// the document is long and new to the view, and takes over once it is done.
bool awaits_first_count(Pane& pane, const Document& doc)
{
    StatusCounts& counts = pane.status_counts;
    if (counts.counting && counts.counting->buffer != pane.buffer)
        counts.counting.reset();
    if (!counts.counting && counts.buffer != pane.buffer && counts_apart(doc))
        counts.counting = start_count<TextTally>(pane.buffer, doc);
    if (!counts.counting)
        return false;
    if (!counts.counting->finished())
        return true;
    counts.document = std::move(counts.counting->tally);
    counts.buffer = pane.buffer;
    counts.counting.reset();
    counts.text.clear();
    return false;
}

/// A block of this many runs or more is counted again apart after an edit, as a recount reads every run.
constexpr std::size_t kRunsRecountedApart = 4096;

/// Takes up a recount made apart once it is done, whatever is shown meanwhile: a selection, or counts that
/// an undo made current again, would otherwise leave it waiting, and frames coming for it, until the end.
void take_up_recount(Pane& pane)
{
    StatusCounts& counts = pane.status_counts;
    if (!counts.recounting)
        return;
    if (counts.recounting->buffer != pane.buffer) {
        counts.recounting.reset();
        counts.document = {};
    } else if (counts.recounting->finished()) {
        counts.document = std::move(counts.recounting->tally);
        counts.recounting.reset();
    }
}

/// Whether the counts of the whole document are being made again apart, the counts from before standing
/// until then: after an edit in the block of very many runs that the caret is in, or while one is made.
/// A finished recount hands its tally back, which a later count takes up from.
bool awaits_recount(Pane& pane, const Document& doc)
{
    StatusCounts& counts = pane.status_counts;
    if (counts.recounting)
        return true;
    const NodeId block = pane.sel.active.node;
    if (counts.text.empty() || counts.buffer != pane.buffer || !doc.has(block) ||
        doc.get(block).spans.size() < kRunsRecountedApart)
        return false;
    const Stamp stamp = doc.stamp(block);
    const bool edited = block != counts.counted_block || stamp != counts.counted_block_stamp;
    counts.counted_block = block;
    counts.counted_block_stamp = stamp;
    if (!edited)
        return false;
    counts.recounting = start_count<TextTally>(pane.buffer, doc, std::exchange(counts.document, {}));
    // A recount that is done already, as where no thread could start or the edit left little to read, is
    // taken up now: the frame counts on from its tally, not from the empty one it left in its place.
    take_up_recount(pane);
    return counts.recounting != nullptr;
}

/// How long a frame waits for the counts of a long selection: time enough for one of a few blocks, which
/// then shows at once; a longer one shows in the frame in which its counts are ready, the earlier counts
/// standing until then.
constexpr std::chrono::microseconds kSelectionCountsPatience{2000};

/// Notes whether the counts just made took longer than a frame waits for them, from where their selection
/// began.
void note_how_long(StatusCounts& counts)
{
    counts.slow_anchor = counts.selecting->made_within(kSelectionCountsPatience)
                             ? Caret{}
                             : counts.selecting_key.selection.anchor;
}

/// Counts the selection, or has it counted on a thread of its own where its text is long to make; the
/// text is made and counted there. One count runs at a time: the selection it was started for may have
/// changed by the time it is done, and the next one starts then.
void count_selection(App& app, Pane& pane, const CountsKey& key)
{
    StatusCounts& counts = pane.status_counts;
    const Document& doc = doc_of(app, pane);
    const DocBuffer* buffer = find_buf(app, pane.buffer);
    if (!buffer || !copied_apart(doc, key.selection)) {
        counts.selecting.reset();
        counts.text = selection_counts(copied_text(app, pane));
        counts.key = key;
        return;
    }
    // A selection from where a long one began, as Shift and an arrow narrow it, is about as long to count.
    const bool waited_for = counts.selecting && counts.selecting_key == key;
    const auto patience = waited_for || counts.slow_anchor == key.selection.anchor
                              ? std::chrono::microseconds{}
                              : kSelectionCountsPatience;
    if (counts.selecting && counts.selecting->wait_for({})) {
        note_how_long(counts);
        counts.text = counts.selecting->take_text();
        counts.key = counts.selecting_key;
        counts.selecting.reset();
        if (counts.key == key)
            return;
    }
    if (!counts.selecting) {
        counts.selecting = SelectionTextJob::start(doc, key.selection, view_folds(app, pane),
                                                   [](std::string text) { return selection_counts(text); });
        counts.selecting_key = key;
    }
    if (counts.selecting_key == key && counts.selecting->wait_for(patience)) {
        note_how_long(counts);
        counts.text = counts.selecting->take_text();
        counts.key = key;
        counts.selecting.reset();
    } else if (patience > std::chrono::microseconds{}) {
        counts.slow_anchor = key.selection.anchor;
    }
}

std::string counts_text(App& app, Pane& pane)
{
    const Document& doc = doc_of(app, pane);
    const bool whole = pane.sel.empty();
    const CountsKey key{.stamp = doc.stamp(),
                        .layout = whole ? 0 : pane.layout.generation,
                        .selection = whole ? Selection{} : pane.sel};
    StatusCounts& counts = pane.status_counts;
    take_up_recount(pane);
    // A count under way is of another selection than the one whose counts stand, as when the selection
    // went elsewhere and came back: nothing will take it, and frames would come for it until the end.
    const bool shown = !counts.text.empty() && counts.key == key;
    if (whole || shown)
        counts.selecting.reset();
    if (whole && awaits_first_count(pane, doc))
        return freshness_label(buf(app, pane.buffer).observation);
    if (counts.text.empty() || counts.key != key) {
        if (whole && awaits_recount(pane, doc)) {
            // The counts from before the edit stand while the new ones are made.
        } else if (whole) {
            counts.text = document_counts(counts.document.count(doc));
            counts.buffer = pane.buffer;
            counts.key = key;
        } else {
            count_selection(app, pane, key);
        }
    }

    std::string text = whole ? freshness_label(buf(app, pane.buffer).observation) : std::string();
    append_separated(text, " · ", counts.text);
    return text;
}

}  // namespace

StatusLine compute_status(App& app)
{
    if (app.prompt.kind != PromptKind::None && !is_find_prompt(app.prompt.kind))
        return prompt_line(app);
    StatusLine line = main_message(app);
    if (!app.tool(WindowKind::Help).open && !app.tool(WindowKind::Outline).open && !shows_new_tab(app))
        line.right = counts_text(app, focused_pane(app));
    return line;
}

std::string nav_position(App& app)
{
    const NavHistory& history = view_nav(app, app.focus);
    int position = 0;
    int count = 0;
    if (!split_browsing(app) || !is_tile_slot(app.focus) || !split_history_position(app, position, count)) {
        position = history.current + 1;
        count = static_cast<int>(history.entries.size());
    }
    return position > 0 && count > 0 ? fmt::format("  ·  {}/{}", position, count) : std::string();
}

std::string freshness_label(const PageObservation& observation)
{
    const auto age = [](std::int64_t ms) { return short_age(ms / 1000, unix_now()); };
    if (observation.previous_ms <= 0)
        return {};
    if (!observation.new_items.empty())
        return fmt::format("{} new since {}", observation.new_items.size(), age(observation.previous_ms));
    if (observation.changed_ms > 0 && observation.changed_ms < observation.seen_ms)
        return "unchanged since " + age(observation.changed_ms);
    return "changed since " + age(observation.previous_ms);
}

}  // namespace quorvel::app
