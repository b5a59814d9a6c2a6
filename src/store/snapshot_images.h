#pragma once

#include <string>
#include <string_view>
#include <vector>

// The pictures of a snapshot are named by snapshot references. All of this is safe on any thread.

namespace quorvel {

struct Document;

/// The live addresses of the pictures that have to be fetched, each once, in node order.
std::vector<std::string> remote_image_srcs(const Document& doc);

/// Points every picture that has to be fetched at the snapshot.
void rewrite_snapshot_images(Document& doc, std::string_view id);

/// The file that holds, or will hold, the bytes of a remote picture: the snapshot's own copy if it has one,
/// else the cached body of the live address. Empty when there is no cache directory.
std::string snapshot_image_path(std::string_view source);

/// Puts the stored body of an address back at `path`, if the URL cache knows which object it is.
bool snapshot_restore_body(std::string_view address, const std::string& path);

/// Forgets which copies `snapshot_image_path` has found and missed.
void snapshot_close();

}  // namespace quorvel
