#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/annotation_layer_format.h"

// Every state of a layer is a revision in the database. An operation that answers false has changed neither
// the layer nor the database, so a layer held in memory always equals the revision that it names.

namespace quorvel {

/// One entry of a layer's history.
struct AnnotationLayerRevision {
    std::string revision;
    std::int64_t time = 0;  ///< Seconds since 1970.
    std::uint32_t annotation_count = 0;
};

/// "anno:" and 64 random hexadecimal digits.
std::string new_annotation_id();

/// A new, empty layer that is already committed.
std::optional<AnnotationLayer> create_annotation_layer(std::string_view scope, std::string_view title);

/// Commits the layer as a child of its `revision`, which then names the new one.
bool save_annotation_layer(AnnotationLayer& layer);

/// Appends an annotation, which must be valid and have an id new to the layer.
bool add_annotation(AnnotationLayer& layer, Annotation annotation);

/// Changes the text of a note; a highlight has none. The text it already has commits nothing and succeeds.
bool update_annotation_body(AnnotationLayer& layer, std::string_view annotation_id, std::string_view body);

bool remove_annotation(AnnotationLayer& layer, std::string_view annotation_id);

/// A layer as of one of its revisions, or as of its newest when none is named.
std::optional<AnnotationLayer> load_annotation_layer(std::string_view layer_id,
                                                     std::string_view revision = {});

/// Commits the content of an earlier revision as the layer's newest.
bool restore_annotation_layer_revision(AnnotationLayer& layer, std::string_view revision);

/// Every readable layer as of its newest revision.
std::vector<AnnotationLayer> list_annotation_layers();

/// The layer's revision and its ancestors, newest first, as far as they can be read.
std::vector<AnnotationLayerRevision> annotation_layer_history(const AnnotationLayer& layer,
                                                              std::size_t limit);

}  // namespace quorvel
