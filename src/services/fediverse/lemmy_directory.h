#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The Lemmy instances that are known, and the communities, people and posts seen on them.

namespace quorvel {

/// The directory's file holds these numbers.
enum class LemmyEntryKind : std::uint8_t { Instance, Community, Person, Post };

struct LemmyDirectoryEntry {
    LemmyEntryKind kind = LemmyEntryKind::Instance;
    std::string host;  ///< Of the instance on which it was seen.
    std::string name;  ///< The host, the handle or the post's id.
    std::string title;
    std::string ref;
    std::int64_t count = 0;  ///< Subscribers, posts or score; 0 when not known.

    bool operator==(const LemmyDirectoryEntry&) const = default;
};

/// Adds the instance that a host or a web address names. False if it names none.
bool lemmy_directory_add_instance(std::string_view text);

/// All entries, by kind, host and title.
std::vector<LemmyDirectoryEntry> lemmy_directory_list();

/// What a response of the instance at `source` names, beginning with that instance. Entries may repeat.
std::vector<LemmyDirectoryEntry> lemmy_discover_payload(std::string_view source, std::string_view payload);

/// Adds what `lemmy_discover_payload` finds.
void lemmy_directory_observe(std::string_view source, std::string_view payload);

}  // namespace quorvel
