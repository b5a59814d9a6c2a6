#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/shell/ids.h"
#include "document/document.h"

namespace quorvel::app {

// Documents that live in the database, where every save adds a revision. Their addresses are in
// store/stored_addresses.h.

struct App;
struct DocBuffer;

/// Saves an untitled or stored document as its new working revision.
bool write_stored_working(App& app, DocBuffer& buffer);
bool save_stored_buffer(App& app, BufferId id);

/// Shows the list of stored documents in the focused view.
void open_stored_documents_page(App& app);

/// Opens a `db:` address for editing.
bool open_stored_document(App& app, int view, std::string_view address);

/// Opens a `db-original:` address, read-only.
bool open_stored_original(App& app, int view, std::string_view address);

/// Turns a file, a fetched page or an untitled buffer into a stored document, or opens the copy that it
/// has. Costs next to nothing while there is no database.
bool make_stored_copy(App& app, BufferId id);

/// The document of a `db-revision:` address.
std::optional<Document> load_stored_revision_ref(std::string_view reference);

/// Switches the focused view between editing its stored document and reading the working revision.
void toggle_revision_snapshot(App& app);

/// Makes a revision the working one, and loads it into every buffer of the document.
bool select_buffer_revision(App& app, BufferId id, const std::string& revision);

}  // namespace quorvel::app
