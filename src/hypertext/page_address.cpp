#include "hypertext/page_address.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "foundation/paths.h"
#include "hypertext/locator.h"

namespace quorvel {

std::string page_address(std::string_view page)
{
    if (!looks_like_local_path(page))
        return std::string(page);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(page, error);
    return error ? std::string(page) : file_url(absolute.lexically_normal().generic_string());
}

std::string canonical_address(std::string_view address)
{
    Locator locator = parse_locator(address);
    if (!looks_like_local_path(locator.page))
        return std::string(address);
    locator.page = page_address(locator.page);
    return format_locator(locator);
}

bool same_page(std::string_view a, std::string_view b)
{
    return a == b || page_address(a) == page_address(b);
}

std::string cut_address(std::string_view address)
{
    Locator locator = parse_locator(address);
    if (std::optional<Selector> point = std::exchange(locator.point, std::nullopt))
        locator.cuts.push_back(std::move(*point));
    return format_locator(locator);
}

}  // namespace quorvel
