#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// Whether the path names a document of fixed pages, such as a PDF.
bool is_fixed_layout_path(std::string_view path);

/// Names in the order a person counts them: "page2" before "page10", letter case aside.
bool natural_less(std::string_view a, std::string_view b);

/// The name under which a fetched response opens as a document of fixed pages; empty when it is none.
std::string fixed_layout_response_name(std::string_view address, std::string_view content_type,
                                       std::string_view content_disposition);

/// Whether a page library can read the file. None is built in, so never.
bool fixed_layout_supported(std::string_view path);

struct FixedPage {
    std::string src;
    std::string name;
    int width = 0;  ///< A page is readable only when both sides are positive.
    int height = 0;
    std::string error;
};

struct FixedOutlineEntry {
    int level = 1;
    std::string title;
    int page = 0;  ///< Counted from 1; 0 for none.
};

struct FixedLayoutSource {
    std::string title;
    std::vector<FixedPage> pages;
    std::vector<FixedOutlineEntry> outline;
};

/// The pages of a file, or nothing and the reason.
std::optional<FixedLayoutSource> read_fixed_layout(const std::string& path, std::string* error);

/// A document of the page images.
Document fixed_layout_document(const FixedLayoutSource& source);

}  // namespace quorvel
