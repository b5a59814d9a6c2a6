#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/common/service_bar.h"
#include "services/hosts/forge_refs.h"

namespace quorvel {

std::string forge_web_url(const ForgeRef& ref);

/// The ref text of an https address of GitHub or GitLab; empty for a page that has none.
std::string forge_ref_from_web(std::string_view url);

/// The ref text of the page above; empty for the front page.
std::string forge_up_url(ForgeRef ref);

/// Where the bytes of a file are.
std::string forge_raw_url(const ForgeRef& ref);

std::string forge_filename(const ForgeRef& ref);

/// Absent for a text that is no valid ref.
std::optional<ServiceBar> forge_service_bar(std::string_view text);

namespace forge {

/// The address of the repository in the forge's REST interface.
std::string api_base(const ForgeRef& ref);

}  // namespace forge

}  // namespace quorvel
