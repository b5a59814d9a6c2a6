#pragma once

#include <optional>
#include <string>

#include "document/document.h"
#include "store/page_observation.h"

namespace quorvel::app {

struct App;
struct DocBuffer;

/// Makes a document the page of a view. `source` is the response that a fetched page was made from, and
/// `content` the file that was really read, when it is not the one at the address.
void show_doc_in_pane(App& app, int view, Document doc, const std::string& address,
                      std::optional<std::string> source = {}, std::string content = {},
                      PageObservation observation = {});

/// Forgets what a buffer knew of its page besides the page itself: edits, folds, flags, its stored visit.
void forget_page_state(DocBuffer& buffer);

}  // namespace quorvel::app
