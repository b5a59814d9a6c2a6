#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "services/fediverse/matrix_address.h"

namespace quorvel {

/// What was gathered about one room. Each answer may be empty.
struct MatrixRoomData {
    std::string room_id;  ///< For when the summary gives none.
    std::string summary_json;
    std::string messages_json;   ///< A page of its history.
    std::string context_json;    ///< The events around one, shown instead of that page.
    std::string hierarchy_json;  ///< The rooms of a space.
    std::vector<std::string> via;
    std::string notice;
};

/// A room: its facts, the rooms in it if it is a space, and a page of its history.
Document matrix_room_document(const MatrixRef& ref, const MatrixRoomData& data);

/// A page of the public rooms of a server.
Document matrix_directory_document(std::string_view server, std::string_view json, const MatrixRef& ref,
                                   std::string_view notice);

Document matrix_profile_document(std::string_view user_id, std::string_view json, std::string_view notice);

}  // namespace quorvel
