/*
 * Reads a sample in the block markup and one in Org, and checks that writing the document and
 * reading it again keeps every attribute the outline shows. Each reading is turned into an outline
 * string, and outlines, not source texts, are compared, so a writer may spell things in its own
 * way. A list of expected attributes guards the first reading, because two readings with the same
 * loss would still match.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "markup/markup.h"
#include "markup/org.h"
#include "markup/xml.h"
#include "support/document_outline.h"

namespace quorvel {
namespace {

/// Each kind of block that keeps attributes, as the markup reader makes them.
constexpr std::string_view kMarkupBlocks = R"(![a](b (1).png){float=right scale=0.05}

[![a](b)](u){scale=10}

:::figure
![p](picture.png)
Caption 1
:::

Note[^n1] and [a link](/x "t").

[^n1]: def 1

```c++
x
```

| a | b | c |
|:-:|--:|---|
| d | e | f |

:::table align=decimal cols=lr width=50% float=left
:::cell colspan=2 rowspan=3 align=d weight=2 valign=m
x
:::
:::

:::stretch summary='A b'
body
:::

:::include 'my file.md#x'

:::page src=a width=4 height=7

:::aside id=b side=left
x
:::

:::codeblock lang=rust
y
:::

:::note kind=warning
z
:::

- [x] done
- [ ] open
)";

/// The same for the Org reader.
constexpr std::string_view kOrgBlocks = R"(#+ATTR_HTML: :alt A cat :width 3
[[file:cat.png]]

* TODO Plan :work:
:PROPERTIES:
:CUSTOM_ID: plan
:END:

Text [fn:1] and [[https://example.org][a link]].

[fn:1] e

#+BEGIN_SRC c
x
#+END_SRC

- [X] done
- [ ] open
)";

/// The attributes that each source must hold, so that a reader that dropped them could not pass.
constexpr std::string_view kMarkupHolds[] = {
    "scale=0.05", "float=right", "src=picture.png", "label=n1",         "src=c++", "cols=crl",
    "colspan=2",  "rowspan=3",   "summary=A b",     "src=my file.md#x", "width=4", "label=b",
    "src=rust",   "src=warning", "src=left",        "label=task-done"};
constexpr std::string_view kOrgHolds[] = {"alt=A cat", "src=TODO", "tags=work",      "label=plan",
                                          "label=1",   "src=c",    "label=task-done"};

struct Format {
    const char* name;
    std::string (*write)(const Document&);
    Document (*read)(std::string_view);
};

// Has the exact signature that Format::write points to, so XML can be listed beside the other
// writers.
std::string xml_of(const Document& doc)
{
    return serialize_xml(doc);
}

TEST(AttributeRoundTrip, EveryKindKeepsItsAttributesInEachFormatThatCarriesThem)
{
    struct Source {
        std::string_view text;
        Document (*read)(std::string_view);
        std::span<const std::string_view> holds;
        Format own;
    };
    const Source sources[] = {
        {kMarkupBlocks, parse_markup, kMarkupHolds, {"markup", serialize_markup, parse_markup}},
        {kOrgBlocks, parse_org, kOrgHolds, {"Org", serialize_org, parse_org}},
    };
    for (const Source& source : sources) {
        const Document doc = source.read(source.text);
        const std::string outline = document_outline(doc);
        // A plain substring search: it shows that the attribute stands somewhere in the outline,
        // not on which node.
        for (const std::string_view held : source.holds)
            EXPECT_NE(outline.find(held), std::string::npos) << held << " in " << outline;
        // Each document goes through its own format first and then XML; markup is never written as
        // Org, nor Org as markup.
        for (const Format& format : {source.own, Format{"XML", xml_of, parse_xml}}) {
            const std::string written = format.write(doc);
            EXPECT_EQ(document_outline(format.read(written)), outline) << format.name << ":\n" << written;
            // Written again, the file is the same, as a second save is.
            EXPECT_EQ(format.write(format.read(written)), written) << format.name;
        }
    }
}

}  // namespace
}  // namespace quorvel
