#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include <gtest/gtest.h>

#include "support/outline_reader.h"

namespace quorvel {

/// Two marked outlines. Without the second, the edit must change nothing.
struct EditCase {
    std::string_view before;
    std::string_view after{};
};

/// Applies an edit, which takes a document and its selection, to each case.
template <class Edit>
void expect_selection_edits(Edit edit, std::initializer_list<EditCase> cases)
{
    for (const auto [before, after] : cases) {
        auto [doc, selection] = read_outline(before);
        const std::string expected = after.empty() ? marked_outline(doc, selection) : std::string(after);
        edit(doc, selection);
        EXPECT_EQ(marked_outline(doc, selection), expected) << "from " << before;
    }
}

/// The same for an edit at the caret. If it has a result, that must tell whether anything changed.
template <class Edit>
void expect_edits(Edit edit, std::initializer_list<EditCase> cases)
{
    const auto at_caret = [&](Document& doc, Selection& selection) {
        const std::string before = marked_outline(doc, selection);
        Caret caret = selection.active;
        if constexpr (std::is_void_v<decltype(edit(doc, caret))>) {
            edit(doc, caret);
        } else {
            const bool done{edit(doc, caret)};
            EXPECT_EQ(done, marked_outline(doc, selection_at(caret)) != before) << "from " << before;
        }
        selection = selection_at(caret);
    };
    expect_selection_edits(at_caret, cases);
}

}  // namespace quorvel
