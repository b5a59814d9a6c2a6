#pragma once

#include <map>
#include <string>
#include <string_view>

namespace quorvel {

/// The steps of text zoom for each site, by keys like "domain:example.org".
using SiteZooms = std::map<std::string, int>;

/// Reads the text of `zoom.conf`, skipping bad lines. Of two lines for one site the first holds.
SiteZooms parse_site_zooms(std::string_view text);
/// Leaves out the sites without steps, and the keys that could not be read back.
std::string format_site_zooms(const SiteZooms& zooms);

/// The stored zooms; none when the file cannot be read.
SiteZooms read_site_zooms();
/// Stores them unless saving is off. A failure is reported on standard error.
void write_site_zooms(const SiteZooms& zooms);

}  // namespace quorvel
