// Functions that are declared and called, but whose features are not built yet. They do nothing and find
// nothing. Building a feature means removing its lines here; the README lists what is missing.

#include "import/fixed_layout.h"

namespace quorvel {

// import/fixed_layout.h

std::optional<FixedLayoutSource> read_fixed_layout(const std::string&, std::string*)
{
    return {};
}

bool is_fixed_layout_path(std::string_view)
{
    return false;
}

Document fixed_layout_document(const FixedLayoutSource&)
{
    return {};
}

}  // namespace quorvel
