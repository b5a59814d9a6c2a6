#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// The scope of the layers that the person edits here.
inline constexpr std::string_view kLocalScope = "local";

inline constexpr std::string_view kHighlightMotivation = "highlight";
inline constexpr std::string_view kNoteMotivation = "note";

inline constexpr std::string_view kLayerIdPrefix = "layer:";

/// A passage that an annotation points at.
struct AnnotationTarget {
    std::string source;   ///< The key or address of the document. Never empty.
    std::string version;  ///< The content id of the document when the annotation was made.
    std::string locator;

    bool operator==(const AnnotationTarget&) const = default;
};

/// A highlight or a note.
struct Annotation {
    std::string id;          ///< Never empty, and unique within its layer.
    std::string motivation;  ///< Never empty. Others than the two named above are kept as they are.
    std::string body;        ///< The text of a note.
    std::string reserved;    ///< Stored and read back, and otherwise unused.
    std::vector<AnnotationTarget> targets;  ///< At least one.

    bool operator==(const Annotation&) const = default;
};

/// A named set of annotations, kept apart from the documents that they are made on.
struct AnnotationLayer {
    std::string id;  ///< Begins with `kLayerIdPrefix`.
    std::string scope;
    std::string title;
    std::vector<Annotation> annotations;
    std::string revision;  ///< What it was loaded from or last committed as. No part of the byte form.

    bool operator==(const AnnotationLayer&) const = default;
};

/// The bytes that a layer is stored as; empty when it breaks one of the rules above.
std::string serialize_annotation_layer(const AnnotationLayer& layer);

/// Absent unless the bytes are exactly one valid layer.
std::optional<AnnotationLayer> parse_annotation_layer(std::string_view bytes);

}  // namespace quorvel
