#pragma once

#include <string>

// The messages that keep a language server in step with the buffers it serves.

namespace quorvel::app {

struct DocBuffer;
struct LspDoc;
struct LspServer;
struct LspSource;

/// Sends at once, or holds the message until the server has said it is ready.
void send(LspServer& server, std::string message);

/// Sends the buffer's whole text as the document's next version.
void send_change(LspServer& server, LspDoc& doc, const DocBuffer& buffer);

/// Opens the buffer's file on the server, or lets the buffer take over the document already open there.
LspDoc& open_doc(LspServer& server, const DocBuffer& buffer, const LspSource& source);

}  // namespace quorvel::app
