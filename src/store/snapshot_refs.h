#pragma once

#include <optional>
#include <string>
#include <string_view>

// A snapshot is a stored copy of a fetched page. A reference to one is "snap:", its id, "/" and the page's
// ordinary, live address. All of this is safe on any thread.

namespace quorvel {

struct SnapshotRef {
    std::string id;
    std::string address;  ///< Never itself a reference.
};

/// Whether the text is 32 lower-case hexadecimal digits.
bool is_snapshot_id(std::string_view text);

/// The address without any snapshot prefix, however many it has.
std::string live_address(std::string_view address);

std::optional<SnapshotRef> parse_snapshot_ref(std::string_view address);
bool is_snapshot_ref(std::string_view address);

/// The reference to the live address in that snapshot. The id is not checked.
std::string snapshot_ref_string(std::string_view id, std::string_view address);

/// The id of the snapshot that holds this content of this address.
std::string snapshot_id_for(std::string_view address, std::string_view content);

}  // namespace quorvel
