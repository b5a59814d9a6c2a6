/*
 * Parses the markup with an empty path and puts the resulting document into the pane that has the
 * focus.
 */
#include "app/library/generated_page.h"

#include <string>

#include "app/navigation/show_document.h"
#include "app/shell/app.h"
#include "import/format_choice.h"

namespace quorvel::app {

void show_generated_page(App& app, std::string_view address, std::string_view markup)
{
    show_doc_in_pane(app, app.focus, parse_document(markup, ""), std::string(address));
}

}  // namespace quorvel::app
