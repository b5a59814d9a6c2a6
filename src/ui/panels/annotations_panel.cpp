/*
 * Draws the panel of annotation layers, notes and layer history, and sends what the user does as
 * commands through `frame.choose`. The list finds the selected annotation, `follow_selection`
 * brings the editor to it, and only then is the editor drawn. The text being edited outlives the
 * frame in `NoteEditor`, whose `typed_at` marks an edit not yet sent. Such an edit gives way to a
 * command already chosen in the frame and is tried again later.
 */
#include "ui/panels/annotations_panel.h"

#include <utility>

#include <fmt/format.h>

#include "foundation/civil_time.h"
#include "foundation/text.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

constexpr const char* kNoteField = "##edit_annotation_note";
constexpr std::string_view kLocalSource = "local";
constexpr std::string_view kNoteKind = "note";
constexpr double kSecondsBeforeSaving = 0.8;

void layer_row(Frame& frame, const AnnotationLayerItem& layer)
{
    // Every row's checkbox is labelled "##visible", so the layer's id keeps their ImGui ids apart.
    const IdScope id(layer.id);
    if (checkbox("##visible", layer.visible))
        frame.choose(SetAnnotationLayerVisible, layer.id);
    ImGui::SameLine();
    const std::string label = fmt::format("{} ({}, {})", layer.name, layer.source, layer.count);
    if (layer.source != kLocalSource)
        wrapped_text(label);
    else if (ImGui::RadioButton(literal_label(label).c_str(), layer.edit_target))
        frame.choose(SelectAnnotationLayer, layer.id);
}

void layers_section(Frame& frame)
{
    const UiState& state = frame.state;
    if (button("New personal layer"))
        frame.choose(CreateAnnotationLayer);
    if (next_button("Highlight selection"))
        frame.choose(HighlightSelection);
    if (!state.has_selection)
        item_tooltip("Select text in a document first");
    ImGui::Separator();
    if (state.annotation_layers.empty())
        wrapped_text("No annotation layers yet. Create one to start highlighting.");
    for (const AnnotationLayerItem& layer : state.annotation_layers)
        layer_row(frame, layer);
    dim_text("Checkbox: visibility  ·  radio: local edit target");
}

void new_note_section(Frame& frame, AnnotationsPanel& panel)
{
    const UiState& state = frame.state;
    // The draft stays after the button is pressed and is cleared here once the application's count
    // of attached notes changes. The exchange stores the new count at once, so one change clears
    // it one time.
    if (std::exchange(panel.seen_attach_count, state.note_attach_count) != state.note_attach_count)
        panel.new_note.clear();
    wrapped_text("Attach a note to selected text");
    text_area("##new_annotation_note", panel.new_note, frame.px(66));
    if (button("Attach note", state.has_selection && !panel.new_note.empty()))
        frame.choose(AttachNote, panel.new_note.text());
    if (!state.has_selection)
        next_dim_text("Select a passage first");
}

/// Returns the selected one, if any.
const AnnotationItem* annotation_list(Frame& frame)
{
    wrapped_text("Annotations on this page");
    if (frame.state.annotations.empty())
        dim_text("None in visible layers");
    // Points into `frame.state.annotations`, so it is good only while that list is unchanged. If
    // several are marked selected, the last one wins.
    const AnnotationItem* selected = nullptr;
    for (const AnnotationItem& annotation : frame.state.annotations) {
        const IdScope id(annotation.id);
        if (list_row(annotation.kind == kNoteKind ? "Note" : "Highlight", annotation.selected))
            frame.choose(SelectAnnotation, annotation.id);
        ImGui::SameLine();
        dim_text(annotation.anchored ? annotation.source : annotation.source + " (anchor not found)");
        const IndentScope indent;
        wrapped_text(annotation.note);
        if (annotation.selected)
            selected = &annotation;
    }
    return selected;
}

bool fits(const NoteEditor& editor)
{
    // Judged by the stored note, not the typed text. A note that fails is shown read-only and does
    // not count as unsaved, so the field's text, which may be only part of it, is not saved over
    // it.
    return editor.stored.size() < editor.text.size() && !contains(editor.stored, '\0');
}

bool unsaved(const NoteEditor& editor)
{
    return fits(editor) && editor.text.text() != editor.stored;
}

void save_note(Frame& frame, NoteEditor& editor)
{
    frame.choose(SaveNote, join({editor.id, editor.text.text()}, "\n"));
    // `stored` is left alone: it follows what the application shows, and until the new note
    // arrives there the text still counts as unsaved.
    editor.typed_at.reset();
}

/// False while the editor still holds text for another annotation, and must wait a frame to save that.
bool follow_selection(Frame& frame, NoteEditor& editor, const AnnotationItem& selected)
{
    if (editor.id == selected.id && editor.stored == selected.note)
        return true;
    if (editor.id != selected.id) {
        // This must come before `editor.id` changes, as the pending text belongs to the old
        // annotation. `typed_at` stays set only if the frame already had a command, and loading
        // the new note then would lose the text.
        save_pending_note(frame, editor);
        if (editor.typed_at)
            return false;
    }
    // An active ImGui text field keeps its own copy of the text and would not take up the new one.
    // When the stored note has merely caught up with the typing, as after a save, the field is
    // left alone.
    if (editor.id != selected.id || editor.text.text() != selected.note)
        abandon_typing(kNoteField);
    editor.id = selected.id;
    editor.stored = selected.note;
    editor.text.set(selected.note);
    editor.typed_at.reset();
    return true;
}

void note_editor(Frame& frame, NoteEditor& editor)
{
    if (text_area(kNoteField, editor.text, frame.px(88), fits(editor) ? 0 : ImGuiInputTextFlags_ReadOnly))
        editor.typed_at = ImGui::GetTime();
    // With the last edit at 10.0 seconds, this saves in the first frame after 10.8, or at 10.3 if
    // the field is left then. `IsItemActive` asks about the last item, so this has to follow the
    // text area.
    if (editor.typed_at &&
        (!ImGui::IsItemActive() || ImGui::GetTime() - *editor.typed_at > kSecondsBeforeSaving))
        save_pending_note(frame, editor);
    if (!fits(editor))
        dim_text("Note too long to edit here");
    if (button("Save note", unsaved(editor)))
        save_note(frame, editor);
}

void selected_section(Frame& frame, NoteEditor& editor, const AnnotationItem& annotation)
{
    ImGui::Separator();
    wrapped_text("Selected: " + annotation.kind);
    if (annotation.source != kLocalSource) {
        dim_text("Other people's layers are read-only");
        return;
    }
    if (annotation.kind == kNoteKind) {
        note_editor(frame, editor);
        same_line_if_fits("Remove annotation");
    }
    if (button("Remove annotation"))
        frame.choose(RemoveAnnotation, annotation.id);
    dim_text("Previous versions remain in layer history");
}

void history_section(Frame& frame, bool note_unsaved)
{
    const UiState& state = frame.state;
    if (state.history_layer.empty() || !ImGui::CollapsingHeader("Local layer history"))
        return;
    dim_text("Restore creates a new version; it does not erase history");
    if (note_unsaved)
        dim_text("Finish saving the note before restoring a version");
    for (const AnnotationLayerRevision& version : state.layer_revisions) {
        const IdScope id(version.revision);
        // Compared by address, so just the first revision listed is current and gets no Restore
        // button.
        const bool current = &version == &state.layer_revisions.front();
        wrapped_text(fmt::format("{} · {} annotations · {}", current ? "Current" : "Earlier",
                                 version.annotation_count,
                                 format_local_time(version.time, "%Y-%m-%d %H:%M")));
        item_tooltip(version.revision);
        if (!current && next_button("Restore", !note_unsaved))
            frame.choose(RestoreLayerRevision, join({state.history_layer, version.revision}, "\n"));
    }
}

}  // namespace

void annotations_panel(Frame& frame, AnnotationsPanel& panel)
{
    layers_section(frame);
    ImGui::Separator();
    new_note_section(frame, panel);
    ImGui::Separator();
    const AnnotationItem* selected = annotation_list(frame);
    // Called even with nothing selected: the empty item makes the editor save its pending text and
    // let go of the old annotation.
    if (follow_selection(frame, panel.editor, selected ? *selected : AnnotationItem{}) && selected)
        selected_section(frame, panel.editor, *selected);
    // Asked after the editor is drawn, so that a letter typed in this frame already disables
    // Restore.
    history_section(frame, unsaved(panel.editor));
}

void save_pending_note(Frame& frame, NoteEditor& editor)
{
    if (!editor.typed_at)
        return;
    // Text changed back to the stored note needs no command, so the wait just ends.
    if (!unsaved(editor))
        editor.typed_at.reset();
    else if (!frame.chosen())
        save_note(frame, editor);
}

}  // namespace quorvel::chrome
