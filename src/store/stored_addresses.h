#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The addresses of what the database keeps. A form is known by its length and its fixed parts alone.

inline constexpr std::string_view kDocumentsAddress = "documents:";
inline constexpr std::string_view kDraftsAddress = "drafts:";
inline constexpr std::string_view kDraftScheme = "draft:";

/// One revision of a stored document.
struct RevisionRef {
    std::string_view key;
    std::string_view revision;
};

/// "db:" and the key: the editable document.
std::string stored_document_address(std::string_view key);

/// "db-original:" and the key: the source that the document was copied from.
std::string stored_original_address(std::string_view key);

/// "db-revision:", the key, "@" and the revision: that revision, read-only.
std::string stored_revision_address(RevisionRef ref);

/// The document key within an address of each form; nothing for any other text.
std::optional<std::string_view> stored_document_key(std::string_view address);
std::optional<std::string_view> stored_original_key(std::string_view address);
std::optional<RevisionRef> parse_revision_address(std::string_view address);

bool is_stored_document_address(std::string_view address);
bool is_stored_original_address(std::string_view address);
bool is_stored_revision_address(std::string_view address);

}  // namespace quorvel
