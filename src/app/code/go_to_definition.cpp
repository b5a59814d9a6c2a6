#include "app/code/go_to_definition.h"

#include <string>

#include "app/code/lsp_servers.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "code/tag_file.h"
#include "code/tag_lookup.h"
#include "hypertext/selector_resolution.h"

namespace quorvel::app {
namespace {

/// The name at the caret; empty when the caret names no text of the document.
std::string name_at(const Document& doc, const Caret& caret)
{
    const Node& node = doc.get(caret.node);
    if (caret.span >= node.spans.size())
        return {};
    return identifier_at(node.spans[caret.span].text, caret.offset, node.src.view());
}

bool caret_in(const Document& doc, const Caret& caret)
{
    return caret.node != kNoNode && caret.node < doc.next_id();
}

/// What to tell someone who has no tags file, when a language server could have answered instead.
std::string server_hint(App& app, int view)
{
    const std::string name = lsp_server_name(app, view);
    if (name.empty() || !lsp::process_layer().supported())
        return {};
    std::string hint = "or install " + name;
    for (const LspServer& server : app.lsp_servers)
        if (server.failed && server.name == name && !lsp::process_layer().find_program(name).empty())
            hint = name + " failed: " + server.error;
    return hint;
}

}  // namespace

bool ctags_definition(App& app, int view, const Caret& caret, const std::string& hint)
{
    if (!is_view_slot(view))
        return false;
    Pane& pane = view_pane(app, view);
    const DocBuffer* const buffer = find_buf(app, pane.buffer);
    const Document& doc = doc_of(app, pane);
    if (!buffer || !caret_in(doc, caret))
        return false;

    const std::string& file = content_file(*buffer);
    const std::string name = name_at(doc, caret);
    const TagAnswer answer =
        look_up_tag(app.tags, {.name = name, .file = file, .line = line_number(doc, caret), .hint = hint});
    if (answer.address.empty()) {
        flash_status(app, answer.message);
        return answer.found;
    }
    if (!navigate_pane(app, view, answer.address))
        return false;
    flash_status(app, answer.message);
    return true;
}

bool go_to_definition(App& app, int view, const Caret& caret)
{
    if (!is_view_slot(view))
        return false;
    const Document& doc = doc_of(app, view_pane(app, view));
    if (!caret_in(doc, caret))
        return false;
    if (name_at(doc, caret).empty()) {
        flash_status(app, "No name at the caret");
        return false;
    }
    return ctags_definition(app, view, caret, server_hint(app, view));
}

}  // namespace quorvel::app
