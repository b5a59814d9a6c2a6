#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/document.h"

namespace quorvel {

enum class CollectionMode : std::uint8_t {
    Grid,
    List,
    Full,  ///< Every child as it would stand anywhere else.
};

enum class CollectionSort : std::uint8_t { Document, Name, NameDescending };

/// The tile sizes on offer, in pixels before the interface scale.
inline constexpr double kSmallTile = 112;
inline constexpr double kMediumTile = 160;
inline constexpr double kLargeTile = 240;

/// How one collection of pictures is shown.
struct CollectionView {
    CollectionMode mode = CollectionMode::Grid;
    CollectionSort sort = CollectionSort::Document;
    double thumb_size = kMediumTile;

    bool operator==(const CollectionView&) const = default;
};

/// The views that the reader has chosen, by collection.
using CollectionViews = std::unordered_map<NodeId, CollectionView>;

/// One tile of a collection.
struct CollectionItem {
    NodeId node = kNoNode;   ///< The collection's child: an image or a figure.
    NodeId image = kNoNode;  ///< The image shown, if there is one.
    std::string src{};
    std::string label{};  ///< The caption, or else the alternative text.
};

/// The view that a collection asks for itself.
CollectionView default_collection_view(const NodeView& collection);

/// The tiles of a collection. A name is a picture's file name, in any ASCII case.
std::vector<CollectionItem> collection_items(const Document& doc, NodeId collection, CollectionSort sort);

}  // namespace quorvel
