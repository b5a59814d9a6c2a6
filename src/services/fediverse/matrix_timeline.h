#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "document/document.h"
#include "foundation/json.h"
#include "services/fediverse/matrix_address.h"

namespace quorvel::matrix {

struct Msg {
    std::string event_id;
    std::string sender;
    std::string msgtype;
    std::string body;
    std::string html;
    std::string answered;  ///< The event that it replies to, or else the root of its thread.
    std::int64_t ts = 0;   ///< Milliseconds since the epoch.
    bool encrypted = false;
};

/// One page of a room's history.
class Timeline {
public:
    /// Takes in an event. They must come oldest first, so that an edit finds what it changes.
    void collect_event(const Json& event);

    /// Takes in the display name of a membership event, and ignores any other.
    void collect_member(const Json& event);

    bool empty() const { return messages_.empty(); }

    /// Appends a thread of the messages. `room` is what their times link into.
    void append_to(Document& doc, NodeId parent, const MatrixRef& room) const;

private:
    void apply_edit(const Json& event);
    std::string_view name_of(const std::string& sender) const;
    NodeId add_head(Document& doc, NodeId thread, const Msg& message, MatrixRef room) const;

    std::vector<Msg> messages_;
    std::map<std::string, std::size_t> positions_;  ///< By event id.
    std::map<std::string, std::string> names_;      ///< By user id.
};

/// Plain text as HTML, with its line breaks.
std::string html_escape(std::string_view text);

}  // namespace quorvel::matrix
