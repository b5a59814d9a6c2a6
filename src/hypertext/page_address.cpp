#include "hypertext/page_address.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "foundation/paths.h"
#include "hypertext/locator.h"

namespace quorvel {

namespace {

/// The program never changes its working directory, so asking for it once spares every frame the call.
const std::optional<std::filesystem::path>& working_directory()
{
    // Never destroyed: work apart from the window's thread may still read it as the process exits.
    static const std::optional<std::filesystem::path>& directory =
        *new std::optional<std::filesystem::path>([] {
            std::error_code error;
            std::filesystem::path path = std::filesystem::current_path(error);
            return error ? std::nullopt : std::optional(std::move(path));
        }());
    return directory;
}

}  // namespace

std::string page_address(std::string_view page)
{
    if (!looks_like_local_path(page))
        return std::string(page);
    // The chrome asks for the address of the page in view several times a frame, and the answer depends on
    // nothing but the path.
    thread_local std::string last_path;
    thread_local std::string last_address;
    if (page == last_path && !last_address.empty())
        return last_address;
    std::filesystem::path path(page);
    if (path.is_relative()) {
        if (!working_directory())
            return std::string(page);
        path = *working_directory() / path;
    }
    last_path = page;
    last_address = file_url(path.lexically_normal().generic_string());
    return last_address;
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

std::string_view without_empty_fragment(std::string_view address)
{
    const bool empty_fragment = !address.empty() && address.find('#') == address.size() - 1;
    return empty_fragment ? address.substr(0, address.size() - 1) : address;
}

}  // namespace quorvel
