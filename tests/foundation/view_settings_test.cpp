/*
 * Checks how the preferences in config/view.conf are read, converted from older keys, clamped and
 * written back. The fixture's load puts a text in that file and reads it into fresh settings,
 * which the tables compare with the defaults or with single fields. Saving is checked through the
 * text it leaves in the file.
 */
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/view_settings.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

class ViewSettingsFile : public testing::Test {
protected:
    ViewSettings load(std::string_view text)
    {
        dirs.write("config/view.conf", text);
        ViewSettings settings;
        EXPECT_TRUE(load_view_settings(settings));
        return settings;
    }

    test::ScopedUserDirs dirs;
};

// Field and Value are deduced apart, so that a literal such as "a=b" can be given for a string
// field.
template <typename Field, typename Value>
ViewSettings defaults_with(Field ViewSettings::*field, Value value)
{
    ViewSettings settings;
    settings.*field = value;
    return settings;
}

TEST_F(ViewSettingsFile, WritesEveryKeyInItsFixedOrder)
{
    const std::string text =
        "# quorvel preferences (not document format)\n"
        "line_spacing=1.45\nmargin_pct=12.5\nmargin_y=30\nmeasure_chars=72\nimage_width_pct=80\n"
        "justify=1\nfootnotes=0\nzoom_scope=tab\ncontext_zoom=-3\nhelp_zoom=4\nbookmark_marks=0\n"
        "heading_ticks=1\nhover_preview=1\nhistory_rewinds=0\nauto_links=1\nspeech_follow=0\n"
        "speech_rate=120\nspeech_voice=Ann Lee\nspeech_author_voices=1\nauto_list_columns=0\n"
        "auto_images=1\nauto_updates=0\nreader_mode=1\npaged=0\npage_columns=2\nstyle=book\n"
        "style_colors=night\nstyle_fonts=serif\nsearch_engine=ddg\nsearch_on=a,b\nsearch_off=c\n"
        "languages=\nui_scale=0.65\n";
    const ViewSettings settings = load(text);
    // Emptied first, so that the comparison can pass only on what the save writes.
    dirs.write("config/view.conf", "");
    ASSERT_TRUE(save_view_settings(settings));
    EXPECT_EQ(dirs.read("config/view.conf"), text);
}

TEST_F(ViewSettingsFile, ReadsLenientlyAndClamps)
{
    using S = ViewSettings;
    // NaN, infinity and numbers far too large leave the default, while a smaller excess is
    // clamped: ui_scale=5 becomes 2. measure_chars=10 rises to 20, but -5 is ignored. The last
    // usable line wins: help_zoom is 1, then 7 from "+7 steps", and the empty line leaves it at 7.
    // A later list replaces the earlier one whole, drops blank entries and keeps duplicates.
    const std::pair<std::string_view, ViewSettings> cases[] = {
        {"# paged=1\n;paged=1\npaged\nPaged=1\nunknown=1\n\n", {}},
        {" line_spacing = 1.8 \r\n", defaults_with(&S::line_spacing, 1.8f)},
        {"line_spacing=nan\nmargin_pct=nan\nmargin_y=nan\nui_scale=inf", {}},
        {"ui_scale=big\nmargin_y=1e99\nspeech_rate=99999999999\nhelp_zoom=+-3", {}},
        {"ui_scale=5", defaults_with(&S::ui_scale, 2.0f)},
        {"help_zoom=1\nhelp_zoom=+7 steps\nhelp_zoom=", defaults_with(&S::help_zoom, 7)},
        {"context_zoom=-99", defaults_with(&S::context_zoom, -40)},
        {"measure_chars=10", defaults_with(&S::measure_chars, 20)},
        {"measure_chars=500", defaults_with(&S::measure_chars, 400)},
        {"measure_chars=-5", {}},
        {"justify=yes", defaults_with(&S::justify, true)},
        {"footnotes=TRUE", defaults_with(&S::footnotes, false)},
        {"zoom_scope=shared", defaults_with(&S::zoom_scope, ZoomScope::Shared)},
        {"zoom_scope=tab\nzoom_scope=global", {}},
        {"speech_voice=a=b", defaults_with(&S::speech_voice, "a=b")},
        {"style=\nsearch_engine=\nstyle_colors=night\nstyle_colors=", {}},
        {"search_on=x\nsearch_on=ddg, ,wiki , ddg",
         defaults_with(&S::search_on, std::vector<std::string>{"ddg", "wiki", "ddg"})},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_TRUE(load(text) == expected) << text;
}

TEST_F(ViewSettingsFile, ConvertsOldPixelKeysUnlessTheCurrentKeyIsThere)
{
    // The order of the lines makes no difference: before or after margin_x, margin_pct=7 wins over
    // the converted 10. A huge width is held at 30.
    const std::pair<std::string_view, float> margins[] = {
        {"margin_x=64", 10},
        {"margin_x=80", 10},
        {"margin_x=1e30", 30},
        {"margin_pct=7\nmargin_x=64", 7},
        {"margin_x=64\nmargin_pct=7", 7},
    };
    for (const auto& [text, percent] : margins)
        EXPECT_EQ(load(text).margin_pct, percent) << text;

    // Presence decides, not the value: measure_chars=0 is enough to keep max_content_width=700
    // from becoming 72.
    const std::pair<std::string_view, int> measures[] = {
        {"max_content_width=700", 72},
        {"max_content_width=660", 60},
        {"max_content_width=700\nmax_content_width=0.5", 0},
        {"measure_chars=0\nmax_content_width=700", 0},
    };
    for (const auto& [text, characters] : measures)
        EXPECT_EQ(load(text).measure_chars, characters) << text;
}

TEST_F(ViewSettingsFile, AMissingFileGivesTheDefaults)
{
    // Starts away from the defaults, so that a failed load which leaves the settings untouched is
    // caught.
    ViewSettings settings = defaults_with(&ViewSettings::paged, true);
    EXPECT_FALSE(load_view_settings(settings));
    EXPECT_TRUE(settings == ViewSettings{});
}

TEST_F(ViewSettingsFile, SavesClampedValuesEachOnItsOwnLine)
{
    ViewSettings settings;
    settings.speech_rate = 900;
    // Written as it is, the line break would make paged=1 a line of its own, and loading would
    // turn it on.
    settings.style = "odd\npaged=1";
    ASSERT_TRUE(save_view_settings(settings));
    const std::string text = dirs.read("config/view.conf");
    EXPECT_NE(text.find("\nspeech_rate=250\n"), std::string::npos);
    EXPECT_FALSE(load(text).paged);
}

TEST_F(ViewSettingsFile, SavingSucceedsIdlyUnderNoSaveAndOtherwiseReportsFailure)
{
    set_no_save(true);
    EXPECT_TRUE(save_view_settings({}));
    EXPECT_TRUE(dirs.names().empty());

    // Has to be off before the next save, which would otherwise succeed without trying the folder.
    set_no_save(false);
    dirs.make_unwritable(DirKind::Config);
    EXPECT_FALSE(save_view_settings({}));
}

}  // namespace
}  // namespace quorvel
