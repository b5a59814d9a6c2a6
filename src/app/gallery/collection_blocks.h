#pragma once

#include <string>

#include "document/document.h"

// Points are measured from the left of the page and the top of the view.

namespace quorvel::app {

struct App;

/// The collection that commands act on, if any.
NodeId current_collection(App& app);

/// Remembers the collection under a right click.
void note_collection_target(App& app, int view, float x, float y);

/// True when there was a card under the point.
bool click_collection_card(App& app, int view, float x, float y);

/// Opens a link to a picture in the page's gallery. False when it is to be followed like any other.
bool open_link_image(App& app, int view, const std::string& address);

/// Changes the layout, the size or the order of the current collection.
void collection_command(App& app, const std::string& word);

}  // namespace quorvel::app
