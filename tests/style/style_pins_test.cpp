#include <gtest/gtest.h>

#include "foundation/text.h"
#include "style/style_pins.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

TEST(StylePins, AnAddressYieldsItsDomainAndThenItsService)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"HTTPS://Example.ORG./a?b", "domain:example.org service:web"},
        {"http://localhost:8080", "domain:localhost service:web"},
        {"gemini://a.b:1965#c", "domain:a.b service:gemini"},
        {"lemmy:lemmy.ml/c/x", "domain:lemmy.ml service:lemmy"},
        {"hn:item.1", "service:hn"},
        {"http://intranet/a.b", "service:web"},
        {"http://[::1]/", "service:web"},
        {"http://me@a.b/", "service:web"},
        {"http://trusted.org:secret@other.org/", "service:web"},
        {"http:a.b", ""},
        {"file:///a.b", ""},
        {"a.b", ""},
    };
    for (const auto& [address, keys] : cases)
        EXPECT_EQ(join(style_pin_keys(address), " "), keys) << address;
}

TEST(StylePins, TheMostSpecificPinWins)
{
    const StylePins pins{{"domain:a.org", "site"}, {"service:web", "web"}};
    EXPECT_EQ(style_for_url(pins, "https://a.org/x", "usual"), "site");
    EXPECT_EQ(style_for_url(pins, "https://b.org/x", "usual"), "web");
    EXPECT_EQ(style_for_url(pins, "gemini://b.org/x", "usual"), "usual");
}

TEST(StylePins, OnlyValidPinsAreReadAndWritten)
{
    const test::ScopedUserDirs dirs;
    dirs.write("config/style-pins.conf",
               "service:hn=old\nservice:web = a\ndomain:=a\n#domain:c.org=a\ndomain:b.org=a.b\ndomain:" +
                   std::string(254, 'x') + "=a\nservice:hn=new\ndomain:a.org=dark");
    StylePins pins = load_style_pins();
    EXPECT_EQ(pins, (StylePins{{"domain:a.org", "dark"}, {"service:hn", "new"}}));

    pins["domain:x\nservice:web"] = "a";
    ASSERT_TRUE(save_style_pins(pins));
    EXPECT_EQ(dirs.read("config/style-pins.conf"), "# Quorvel automatic reading styles: domain > service > "
                                                   "default\ndomain:a.org=dark\nservice:hn=new\n");

    dirs.make_unwritable(DirKind::Config);
    EXPECT_FALSE(save_style_pins(pins));
    set_no_save(true);
    EXPECT_TRUE(save_style_pins(pins));
}

}  // namespace
}  // namespace quorvel
