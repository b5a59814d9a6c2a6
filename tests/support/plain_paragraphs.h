#pragma once

#include <string>

namespace quorvel::test {

/// Numbered paragraphs of plain words as markup, and the text that a copy of them all gives.
struct PlainParagraphs {
    std::string markup;
    std::string copied;
};

inline PlainParagraphs plain_paragraphs(int count)
{
    PlainParagraphs made;
    for (int i = 0; i < count; ++i) {
        const std::string paragraph =
            "Paragraph " + std::to_string(i) + " of plain words that fill a line or so";
        made.markup += paragraph + "\n\n";
        made.copied += (i > 0 ? "\n\n" : "") + paragraph;
    }
    return made;
}

}  // namespace quorvel::test
