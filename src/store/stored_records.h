#pragma once

#include <cstdint>
#include <string>

// What the database keeps of the person's work. Times are seconds since 1970.

namespace quorvel {

/// The unsaved edits of one file or document.
struct DraftHead {
    std::string key;     ///< A file key or a document key.
    std::string object;  ///< What `load_object` takes to give the draft's text.
    std::string base;    ///< The content id of the file when the draft was first written.
    std::string title;
    std::int64_t updated = 0;
};

/// A document that lives in the database, at the address "db:" and its key.
struct StoredDocument {
    std::string key;
    std::string title;
    std::string revision;  ///< The working revision.
    std::int64_t updated = 0;
};

/// Where an imported document came from.
struct DocumentOrigin {
    std::string source;    ///< A file key or an address.
    std::string revision;  ///< What `load_stored_document_revision` takes to give the preserved source.
};

/// One revision of a stored document.
struct StoredRevision {
    std::string id;         ///< Has the form of a content id.
    std::string parent;     ///< Empty for a first revision.
    bool original = false;  ///< The document as it was imported.
    std::int64_t created_at = 0;
    std::int64_t size = -1;  ///< Of its text; negative when unknown.
};

/// One revision of a versioned object, such as an annotation layer.
struct ObjectRevision {
    std::string revision;
    std::string object;
    std::string parent;  ///< Empty for a first revision.
    std::string kind;
    std::string body;
    std::int64_t time = 0;
};

}  // namespace quorvel
