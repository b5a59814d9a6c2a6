#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct ServiceLink {
    std::string label;
    std::string target;    ///< Empty when there is nowhere to go.
    bool current = false;  ///< Stands for the page being shown.

    bool operator==(const ServiceLink&) const = default;
};

struct ServiceRow {
    std::string label;  ///< May be empty.
    std::vector<ServiceLink> links;

    bool operator==(const ServiceRow&) const = default;
};

/// The strip of navigation above a page of a service.
struct ServiceBar {
    std::string key;  ///< Names the service, with its host if it has many.
    std::string name;
    std::string home;         ///< The address of its front page.
    std::uint32_t color = 0;  ///< 0xRRGGBB; 0 stands for `service_color_for(key)`.
    std::vector<ServiceRow> rows;
};

/// A colour, 0xRRGGBB, that depends only on the key and is dark enough to carry white text.
std::uint32_t service_color_for(std::string_view key);

}  // namespace quorvel
