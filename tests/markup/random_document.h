#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// A made-up document, and the words in its text, of which no two are alike.
struct RandomDocument {
    Document doc;
    std::vector<std::string> words;
};

/// Blocks of every kind nested in any way, with runs of every kind whose text is full of syntax.
RandomDocument random_document(std::uint32_t seed);

/// One paragraph of emphasis, code and links with such text, without line feeds.
Document random_paragraph(std::uint32_t seed);

}  // namespace quorvel
