#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct SearchEngine {
    std::string id;  ///< Lower-case letters, digits and "-".
    std::string name;
    std::string keyword;  ///< Typed before a query in the address bar.
    std::string badge;
    std::string url;            ///< With "%s" where the query goes.
    std::string kind = "page";  ///< "page", "feed", or the name of the reader of its JSON answer.
    std::string space = "+";    ///< Written for each blank of the query.
    /// Its hosts, and the beginnings (with a ":") of our addresses for its pages.
    std::vector<std::string> sites;
    std::uint32_t color = 0;  ///< 0xRRGGBB; 0 for none of its own.
    bool enabled = true;      ///< Unless the person's lists say otherwise.
    std::string note;         ///< Why a built-in engine starts off.

    bool operator==(const SearchEngine&) const = default;
};

const std::vector<SearchEngine>& builtin_engines();

/// The first engine with that id, or null.
const SearchEngine* find_engine(std::span<const SearchEngine> engines, std::string_view id);

bool is_engine_id(std::string_view text);

/// Its own colour, or that of the built-in engine with its id, or one derived from the id.
std::uint32_t engine_color(const SearchEngine& engine);

/// Reads "#rgb" or "#rrggbb", with or without the "#".
std::optional<std::uint32_t> parse_hex_color(std::string_view text);

/// The list of those switched off wins over the list of those switched on, and both over `enabled`.
bool engine_on(const SearchEngine& engine, std::span<const std::string> on_ids,
               std::span<const std::string> off_ids);
std::vector<SearchEngine> engines_on(std::span<const SearchEngine> engines,
                                     std::span<const std::string> on_ids,
                                     std::span<const std::string> off_ids);

bool is_search_kind(std::string_view kind);
bool is_json_search_kind(std::string_view kind);

}  // namespace quorvel
