/*
 * Creates, changes, loads and lists annotation layers as chains of revisions in the database. Each
 * change is made on a copy, which save_annotation_layer serializes and commits as a child of the
 * current revision; the caller's layer is replaced only after that succeeds. Reading goes through
 * layer_in, which checks that the stored revision belongs to the layer asked for and then notes
 * its revision name, which the bytes do not hold.
 */
#include "store/annotation_layers.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "store/database.h"
#include "store/store_keys.h"

namespace quorvel {

namespace {

// Stored with each revision and used to find the layers again, so another value would hide the
// layers already saved.
constexpr std::string_view kLayerKind = "annotation-layer-v1";

/// The layer that a revision holds, provided that it is a revision of that very layer.
std::optional<AnnotationLayer> layer_in(const ObjectRevision& stored, std::string_view layer_id)
{
    if (stored.object != layer_id || stored.kind != kLayerKind)
        return std::nullopt;
    std::optional<AnnotationLayer> layer = parse_annotation_layer(stored.body);
    // The id inside the bytes must agree with the object they are stored under.
    if (!layer || layer->id != layer_id)
        return std::nullopt;
    layer->revision = stored.revision;
    return layer;
}

/// Commits `changed` as the layer's next revision, and only then lets it take the layer's place.
bool commit_change(AnnotationLayer& layer, AnnotationLayer changed)
{
    // The new revision must descend from the layer's current one. This matters for a restore,
    // where `changed` was loaded from an older revision and still names that one.
    changed.revision = layer.revision;
    if (!save_annotation_layer(changed))
        return false;
    layer = std::move(changed);
    return true;
}

}  // namespace

std::string new_annotation_id()
{
    return new_key("anno:");
}

std::optional<AnnotationLayer> create_annotation_layer(std::string_view scope, std::string_view title)
{
    // The revision stays empty, so the first commit has no parent.
    AnnotationLayer layer{
        .id = new_key(kLayerIdPrefix), .scope = std::string(scope), .title = std::string(title)};
    if (!save_annotation_layer(layer))
        return std::nullopt;
    return layer;
}

bool save_annotation_layer(AnnotationLayer& layer)
{
    const std::string body = serialize_annotation_layer(layer);
    // An empty body means that the layer is invalid or too large, and the database is not touched.
    if (body.empty())
        return false;
    std::string revision = database()->commit_object_revision(
        {.object = layer.id, .kind = kLayerKind, .body = body, .parent = layer.revision});
    // The layer keeps its old revision name when the commit fails, so it still names a state that
    // is stored.
    if (revision.empty())
        return false;
    layer.revision = std::move(revision);
    return true;
}

bool add_annotation(AnnotationLayer& layer, Annotation annotation)
{
    // An incomplete annotation or a repeated id makes a layer that cannot be saved.
    AnnotationLayer changed = layer;
    changed.annotations.push_back(std::move(annotation));
    return commit_change(layer, std::move(changed));
}

bool update_annotation_body(AnnotationLayer& layer, std::string_view annotation_id, std::string_view body)
{
    AnnotationLayer changed = layer;
    const auto note = std::ranges::find(changed.annotations, annotation_id, &Annotation::id);
    // An unknown id and an annotation that is no note both fail, without a commit.
    if (note == changed.annotations.end() || note->motivation != kNoteMotivation)
        return false;
    if (note->body == body)
        return true;
    note->body = body;
    return commit_change(layer, std::move(changed));
}

bool remove_annotation(AnnotationLayer& layer, std::string_view annotation_id)
{
    AnnotationLayer changed = layer;
    const auto removed = std::ranges::find(changed.annotations, annotation_id, &Annotation::id);
    if (removed == changed.annotations.end())
        return false;
    changed.annotations.erase(removed);
    return commit_change(layer, std::move(changed));
}

std::optional<AnnotationLayer> load_annotation_layer(std::string_view layer_id, std::string_view revision)
{
    // A named revision may belong to another layer; layer_in then turns it away.
    const std::optional<ObjectRevision> stored = revision.empty()
                                                     ? database()->find_object_head(layer_id)
                                                     : database()->load_object_revision(revision);
    return stored ? layer_in(*stored, layer_id) : std::nullopt;
}

bool restore_annotation_layer_revision(AnnotationLayer& layer, std::string_view revision)
{
    // Brings back scope and title along with the annotations. The states in between are kept:
    // restoring A after A, B, C commits a new revision whose parent is C. An empty `revision`
    // loads the newest state and commits it again.
    std::optional<AnnotationLayer> earlier = load_annotation_layer(layer.id, revision);
    return earlier && commit_change(layer, std::move(*earlier));
}

std::vector<AnnotationLayer> list_annotation_layers()
{
    std::vector<AnnotationLayer> layers;
    // The object's own id is passed in, so what is tested here is the kind and the bytes. A head
    // that fails is left out and the rest are still listed.
    for (const ObjectRevision& head : database()->list_object_heads(kLayerKind))
        if (std::optional<AnnotationLayer> layer = layer_in(head, head.object))
            layers.push_back(std::move(*layer));
    return layers;
}

std::vector<AnnotationLayerRevision> annotation_layer_history(const AnnotationLayer& layer, std::size_t limit)
{
    std::vector<AnnotationLayerRevision> history;
    std::unordered_set<std::string> visited;  // A damaged chain of parents may loop.
    std::string revision = layer.revision;
    // Ends at the first revision, whose parent is empty. A layer that was never saved has no
    // history, and a limit of 0 gives none either.
    while (!revision.empty() && history.size() < limit && visited.insert(revision).second) {
        const std::optional<ObjectRevision> stored = database()->load_object_revision(revision);
        // Each body is parsed in full to count its annotations. One that cannot be read ends the
        // list, although older ones may exist behind it.
        const std::optional<AnnotationLayer> state = stored ? layer_in(*stored, layer.id) : std::nullopt;
        if (!state)
            break;
        history.push_back(
            {stored->revision, stored->time, static_cast<std::uint32_t>(state->annotations.size())});
        revision = stored->parent;
    }
    return history;
}

}  // namespace quorvel
