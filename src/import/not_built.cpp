// Functions that are declared and called, but whose features are not built yet. They do nothing and find
// nothing. Building a feature means removing its lines here; the README lists what is missing.

#include "import/fixed_layout.h"
#include "import/jats/jats.h"
#include "import/pandoc.h"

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

// import/jats/jats.h

Document jats_document(std::string_view, std::string_view)
{
    return {};
}

bool path_uses_jats(std::string_view)
{
    return false;
}

bool looks_like_jats(std::string_view)
{
    return false;
}

// import/pandoc.h

bool is_pandoc_path(std::string_view)
{
    return false;
}

bool pandoc_available()
{
    return false;
}

ImportResult import_via_pandoc(const std::string&)
{
    return {};
}

std::string import_markdown_path(const std::string&)
{
    return {};
}

}  // namespace quorvel
