#pragma once

#include <string>
#include <string_view>

#include "app/shell/edit_start.h"
#include "app/shell/ids.h"
#include "document/caret.h"
#include "document/document.h"
#include "layout/page_chrome.h"

namespace quorvel::app {

struct App;
struct DocBuffer;
struct Pane;

/// Makes a buffer, without a tab or a view, and returns its id. A stored draft replaces the document.
BufferId add_buffer(App& app, Document doc, std::string path);

/// Makes a buffer without a path that holds the fallback document.
BufferId add_untitled_buffer(App& app);

/// The buffer with this id; the first buffer for an unknown id, made if there is none at all.
DocBuffer& buf(App& app, BufferId id);

/// The kinds of block in the buffer's document; none while a first count of a long one is made on a thread
/// of its own, which this starts where the buffer was never counted.
const PageKinds* counted_page_kinds(DocBuffer& buffer);

/// The buffer that holds this file under any spelling of its path, or 0.
BufferId find_buffer(const App& app, const std::string& path);

/// The buffer for a path, opened if need be, and with a tab.
BufferId ensure_buffer(App& app, const std::string& path);

/// The path made absolute and canonical as far as it exists.
std::string canon_path(const std::string& path);

/// Whether the path names something other than an editable file of its own. Asks the file system.
bool is_foreign_path(std::string_view path);

/// The file that holds the markup of an imported or installed document; empty for any other path.
std::string derived_content_path(const std::string& path);

/// The file to read for a path: an imported format is converted first. Empty when that fails, and then
/// `error`, when given, says why.
std::string resolve_open_path(const std::string& path, std::string* error = nullptr);

/// The folder of a path; empty when it names none.
std::string parent_dir(const std::string& path);

/// Whether the pane shows a source view in place of its buffer's document.
bool shows_source_view(const Pane& pane);

/// The document that a view shows.
Document& doc_of(App& app, Pane& pane);
const Document& doc_of(App& app, const Pane& pane);

/// The path or address of a view's buffer.
const std::string& path_of(App& app, const Pane& pane);

/// The folder against which a view's relative links resolve.
std::string base_of(App& app, const Pane& pane);

/// Records an undo step for the focused view.
void checkpoint(App& app);

/// Marks the focused view's buffer as changed around the caret.
void mark_dirty(App& app);

/// Called by every editing command before it changes the focused document: `checkpoint` and `mark_dirty`.
void edit(App& app);

/// Readies the focused view for an edit whose outcome is not known yet, and notes what it starts from.
EditStart begin_edit(App& app);

/// Records the undo step and marks the buffer changed, only where the edit changed the focused view's
/// document; answers whether it did.
bool finish_edit(App& app, EditStart start);

/// Readies the focused view for a drag that may change its document, such as a picture's corner or a column's
/// border, and notes what it starts from; the drag's end records the undo step where the document changed.
void begin_drag_edit(App& app);

/// The document that such a drag changes, while it lasts and its view still has the focus; else none.
Document* drag_edit_document(App& app);

/// Notes a change that such a drag made, for the views to measure again around the node.
void note_drag_change(App& app, NodeId around);

/// Ends such a drag, with the undo step and the mark of a change where it changed the document. Every other
/// edit ends it first, so that its step comes before theirs.
void finish_drag_edit(App& app);

/// Marks one buffer as changed, and schedules its draft.
void note_edit(App& app, DocBuffer& buffer);

/// Brings the other views of a buffer in line after its document was replaced. With `reset_folds` they
/// also return to the top.
void refresh_views_of_buf(App& app, BufferId id, int except_view, bool reset_folds);

}  // namespace quorvel::app
