#pragma once

#include <string>
#include <string_view>

#include "document/document.h"
#include "markup/gemtext.h"
#include "markup/markup.h"
#include "markup/org.h"
#include "markup/plain_text.h"
#include "markup/xml.h"

// The formats that the program writes a document in and reads it back from, for tests that take documents
// through each and compare what comes back.

namespace quorvel::test {

struct WrittenFormat {
    std::string_view name;
    std::string (*write)(const Document&);
    Document (*read)(std::string_view);
};

inline std::string write_xml(const Document& doc)
{
    return serialize_xml(doc);
}

inline constexpr WrittenFormat kMarkupFormat{"markup", serialize_markup, parse_markup};
inline constexpr WrittenFormat kXmlFormat{"XML", write_xml, parse_xml};
inline constexpr WrittenFormat kOrgFormat{"Org", serialize_org, parse_org};
inline constexpr WrittenFormat kGemtextFormat{"gemtext", serialize_gemtext, parse_gemtext};
inline constexpr WrittenFormat kPlainTextFormat{"plain text", serialize_plain_text, plain_text_document};

}  // namespace quorvel::test
