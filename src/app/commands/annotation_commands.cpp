/*
 * Carries out the commands on annotation layers: making, choosing, hiding and restoring them, and
 * adding, rewriting or removing the annotations they hold. Commands that change a layer's content
 * look it up among those of local scope, let the store function change it, and only after success
 * raise the generation counter and show a message. The App keeps the active layer, the hidden
 * layers and the selected annotation as ids, so a pointer to a layer is used within a single
 * command and then dropped.
 */
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "app/commands/command_families.h"
#include "app/hypertext/page_marks.h"
#include "app/hypertext/view_address.h"
#include "app/library/library_internal.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "foundation/text.h"
#include "import/format_choice.h"
#include "store/annotation_layers.h"
#include "store/database.h"
#include "store/store_keys.h"

namespace quorvel::app {
namespace {

constexpr std::string_view kLayerTitle = "My annotations";

// Layers of any other scope are passed over before `test` sees them, which is what keeps the
// commands here from editing those. The result points into `marks.annotation_layers`, so don't
// hold it while layers are added or removed.
template <typename Test>
AnnotationLayer* find_local_layer(MarksState& marks, Test test)
{
    const auto found = std::ranges::find_if(marks.annotation_layers, [&](const AnnotationLayer& layer) {
        return layer.scope == kLocalScope && test(layer);
    });
    return found == marks.annotation_layers.end() ? nullptr : &*found;
}

// Null both for an unknown id and for the id of a layer outside the local scope.
AnnotationLayer* local_layer(MarksState& marks, std::string_view id)
{
    return find_local_layer(marks, [&](const AnnotationLayer& layer) { return layer.id == id; });
}

bool holds_annotation(const AnnotationLayer& layer, std::string_view id)
{
    return std::ranges::find(layer.annotations, id, &Annotation::id) != layer.annotations.end();
}

/// Null when the store cannot keep one.
AnnotationLayer* add_active_layer(MarksState& marks, std::string_view title)
{
    // Created before anything in `marks` changes, so a failure leaves the active layer and the
    // list as they were.
    auto layer = create_annotation_layer(kLocalScope, title);
    if (!layer)
        return nullptr;
    // The id is read here because the next statement moves the layer into the list.
    marks.active_annotation_layer = layer->id;
    return &marks.annotation_layers.emplace_back(std::move(*layer));
}

// Failures call flash_status directly instead, so that the counter stands still when nothing
// changed.
void report_change(App& app, std::string_view message)
{
    ++app.annotation_generation;
    flash_status(app, message);
}

void create_layer(App& app)
{
    // The number counts the layers of every scope: with two layers present the new one is called
    // "My annotations 3". It is only a label, as lookups go by id.
    if (add_active_layer(app, concat({kLayerTitle, " ", std::to_string(app.annotation_layers.size() + 1)})))
        report_change(app, "Created a local annotation layer");
    else
        flash_status(app, "Could not create annotation layer (revision store unavailable)");
}

void toggle_layer_visibility(MarksState& marks, const std::string& id)
{
    // The set names the hidden layers, so erasing both shows a layer and tells what it was. For a
    // hidden layer erase gives 1 and `visible` becomes true; for a shown one it gives 0 and the id
    // is inserted below.
    const bool visible = marks.hidden_annotation_layers.erase(id) > 0;
    if (!visible)
        marks.hidden_annotation_layers.insert(id);
    database()->save_annotation_layer_visibility(id, visible);
    ++marks.annotation_generation;
}

/// Where the selection is, without the document's version. Nothing when it cannot be annotated.
std::optional<AnnotationTarget> selected_passage(App& app)
{
    Pane& pane = focused_pane(app);
    if (pane.sel.empty() || shows_source_view(pane)) {
        flash_status(app, "Select document text to annotate");
        return std::nullopt;
    }
    AnnotationTarget target;
    // The false asks for the place of the selection; the command that bookmarks the reading
    // position passes true.
    target.locator = bookmark_for_view(app, pane, false).address;
    if (target.locator.empty())
        return std::nullopt;
    const DocBuffer& buffer = buf(app, pane.buffer);
    // The document's key is preferred, with the path as the fallback. With neither there is
    // nothing to find the document by later, so no annotation is made.
    target.source = first_nonempty({buffer.doc_key, buffer.path});
    if (target.source.empty()) {
        flash_status(app, "Document has no persistent identity yet");
        return std::nullopt;
    }
    return target;
}

// An active id that names no local layer leads to a new layer, which becomes the active one. Other
// local layers are not considered, even when some exist.
AnnotationLayer* writable_layer(MarksState& marks)
{
    AnnotationLayer* active = local_layer(marks, marks.active_annotation_layer);
    return active ? active : add_active_layer(marks, kLayerTitle);
}

/// Without a note it makes a highlight.
bool annotate_selection(App& app, const std::string& note)
{
    std::optional<AnnotationTarget> target = selected_passage(app);
    if (!target)
        return false;
    // Asked for only once the target is known, since this may create a layer, and a selection that
    // cannot be annotated should not leave an empty one behind.
    AnnotationLayer* layer = writable_layer(app);
    if (!layer) {
        flash_status(app, "Cannot save annotations (revision store unavailable)");
        return false;
    }

    const auto text =
        unless_invalid([&] { return serialize_stored_document(doc_of(app, focused_pane(app))); });
    // Ties the annotation to the text as it is now. If serializing failed, this version is never
    // stored, because the check below stops on the missing text first.
    target->version = content_id(text.value_or(""));
    // The target is moved into the annotation here and must not be read afterwards.
    const Annotation annotation{
        .id = new_annotation_id(),
        .motivation = std::string(note.empty() ? kHighlightMotivation : kNoteMotivation),
        .body = note,
        .reserved = {},
        .targets = {std::move(*target)},
    };
    if (!text || !add_annotation(*layer, annotation)) {
        flash_status(app, "Could not save annotation; no document changes made");
        return false;
    }

    app.selected_annotation = annotation.id;
    // A new annotation in a hidden layer would not be seen, so its layer is shown again. The store
    // is written only if the layer had in fact been hidden.
    if (app.hidden_annotation_layers.erase(layer->id) > 0)
        database()->save_annotation_layer_visibility(layer->id, true);
    // Raising the generation and reporting are left to the callers, as a highlight and a note have
    // different messages.
    return true;
}

void attach_note(App& app, const std::string& note)
{
    // Refused here because annotate_selection would turn an empty note into a highlight.
    if (note.empty()) {
        flash_status(app, "Write a note before attaching it");
    } else if (annotate_selection(app, note)) {
        ++app.notes_generation;
        report_change(app, "Attached note to document passage");
    }
}

/// Applies `change` to the local layer that holds an annotation, and reports how that went.
template <typename Change>
bool revise_layer_of(App& app, std::string_view id, Change change, std::string_view success)
{
    // The layer is found through the annotation, not through the active layer, so an annotation
    // can be revised whichever local layer is active. `change` runs only when a layer was found.
    AnnotationLayer* layer = find_local_layer(
        app, [&](const AnnotationLayer& candidate) { return holds_annotation(candidate, id); });
    if (!layer || !change(*layer)) {
        flash_status(app, layer ? "Could not save annotation revision"
                                : "Annotation is not in an editable local layer");
        return false;
    }
    report_change(app, success);
    return true;
}

/// The first line names the annotation, as the selection may have moved on since the typing. A lone line is
/// the note of the selected one.
void save_note(App& app, std::string_view argument)
{
    // With "a7\nFirst" the id is "a7" and the body "First". With just "First" the id comes from
    // the selected annotation and the whole argument is the body.
    const TextHalves lines =
        split_once(argument, '\n').value_or(TextHalves{app.selected_annotation, argument});
    const std::string id(lines.before);
    const std::string_view body = lines.after;
    const auto update = [&](AnnotationLayer& layer) { return update_annotation_body(layer, id, body); };
    revise_layer_of(app, id, update, "Annotation note saved to layer history");
}

void delete_annotation(App& app, std::string_view id)
{
    const auto remove = [&](AnnotationLayer& layer) { return remove_annotation(layer, id); };
    // The selection is looked at only after a successful removal, so a failed one leaves it alone,
    // as does removing some other annotation.
    if (revise_layer_of(app, id, remove, "Annotation removed (history preserved)") &&
        app.selected_annotation == id)
        app.selected_annotation.clear();
}

void restore_layer(App& app, std::string_view argument)
{
    const auto lines = split_once(argument, '\n');
    if (!lines)
        return;
    const auto [id, revision] = *lines;
    AnnotationLayer* layer = local_layer(app, id);
    // Tested from left to right, so the store is asked only with a local layer and a revision in
    // hand. All three failures share one message.
    if (!layer || revision.empty() || !restore_annotation_layer_revision(*layer, revision)) {
        flash_status(app, "Could not restore layer revision (possibly changed elsewhere)");
        return;
    }
    // The restored revision may date from before the selected annotation was made. This has to
    // follow the restore, which changes the layer in place.
    if (!holds_annotation(*layer, app.selected_annotation))
        app.selected_annotation.clear();
    report_change(app, "Restored annotation layer as a new revision");
}

}  // namespace

bool run_annotation_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case CreateAnnotationLayer: create_layer(app); break;
    case SelectAnnotationLayer:
        // An id that is not a local layer's is ignored and the present choice stays.
        if (local_layer(app, argument))
            app.active_annotation_layer = argument;
        break;
    // The argument carries only the layer's id, so the command flips the present state; sending it
    // twice brings back the first one.
    case SetAnnotationLayerVisible: toggle_layer_visibility(app, argument); break;
    case HighlightSelection:
        if (annotate_selection(app, {}))
            report_change(app, "Highlighted selection in local annotation layer");
        break;
    case AttachNote: attach_note(app, argument); break;
    case SelectAnnotation:
        app.selected_annotation = argument;
        select_annotation(app, app.focus, argument);
        break;
    case SaveNote: save_note(app, argument); break;
    case RemoveAnnotation: delete_annotation(app, argument); break;
    case RestoreLayerRevision: restore_layer(app, argument); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
