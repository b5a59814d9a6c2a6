#include <utility>

#include <gtest/gtest.h>

#include "ui/core/scheme_icons.h"

namespace quorvel {
namespace {

TEST(SchemeIcons, TellSchemesFromPaths)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Gemini://host", "gemini"},      {"gemini:host", "site-web"}, {"NOTE1abc", "site-nostr"},
        {"note2", "site-folder"},         {"untitled", "site-file"},   {"Untitled", "site-folder"},
        {"C:\\notes", "site-folder"},     {"ab:", "site-web"},         {"dir/a:b", "site-folder"},
        {"file:///notes", "site-folder"}, {"drafts:", "site-store"},
    };
    for (const auto& [address, icon] : cases)
        EXPECT_EQ(pseudo_favicon(address, true), icon) << address;
}

}  // namespace
}  // namespace quorvel
