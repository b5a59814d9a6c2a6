// Reads any bytes as "base\nreference": resolves the one against the other, then maps each between the
// web addresses of the services and our own, both ways.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/resolve_url.h"
#include "foundation/typed_address.h"
#include "foundation/url_parts.h"
#include "services/address_mapping.h"

namespace {

void map_both_ways(std::string_view address)
{
    (void)quorvel::url_parts(address);
    (void)quorvel::native_url_for(address);
    (void)quorvel::web_url_for(address);
    (void)quorvel::page_web_url(address);
    (void)quorvel::alternate_view_url(address);
    (void)quorvel::up_url(address);
    (void)quorvel::service_bar(address);
    (void)quorvel::service_navigation(address);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(text.find('\n'), text.size());
    const std::string_view base = text.substr(0, split);
    const std::string_view reference = text.substr(std::min(split + 1, text.size()));
    map_both_ways(base);
    map_both_ways(quorvel::resolve_url(base, reference));
    map_both_ways(quorvel::complete_typed_address(reference, base));
    return 0;
}
