#include <gmock/gmock.h>

#include "foundation/files.h"
#include "style/style_dirs.h"
#include "style/user_styles.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

class UserStyles : public testing::Test {
protected:
    /// Why an operation was refused; empty when it succeeded.
    template <typename Operation, typename... Arguments>
    static std::string refusal(Operation operation, Arguments... arguments)
    {
        std::string error;
        const bool succeeded = operation(arguments..., &error);
        EXPECT_EQ(succeeded, error.empty());
        return error;
    }

    static std::vector<std::string> listed_names()
    {
        std::vector<std::string> names;
        for (const StyleEntry& entry : list_styles())
            names.push_back(entry.display_name);
        return names;
    }

    test::StyleDirs dirs;
};

TEST_F(UserStyles, ListsTheDefaultFirstAndEachSheetOnce)
{
    EXPECT_THAT(listed_names(), ElementsAre("Default"));

    dirs.install("z.qss", "(name Amber) (page (background #111)) (fonts (body A B))");
    dirs.install("mine.qss", "(name Hidden)");
    dirs.install("loud.QSS", "");
    dirs.make_dir("installed/styles/folder.qss");
    const std::string path = dirs.own("mine.qss", "(inherit z)");
    ASSERT_THAT(listed_names(), ElementsAre("Default", "Amber", "mine"));

    const std::vector<StyleEntry> styles = list_styles();
    EXPECT_FALSE(styles[0].user_owned || styles[1].user_owned);
    EXPECT_TRUE(styles[2].user_owned);
    EXPECT_EQ(styles[2].path, path);
    EXPECT_EQ(styles[2].background, Rgba(17, 17, 17));
    EXPECT_EQ(styles[2].body_font + styles[2].heading_font, "A");
}

TEST_F(UserStyles, SavesOnlyASheetThatReadsCleanly)
{
    const std::string too_long(kMaxStyleSourceBytes + 1, ' ');
    for (std::string_view source : {"", "(name a))", ")(", "(name a", "(name \"a\\\")", too_long.c_str()})
        EXPECT_EQ(refusal(save_user_style, "a", source),
                  "Style source is empty, too large or has unmatched parentheses/quotes");
    EXPECT_EQ(refusal(save_user_style, "../a", "(name a)"), "Use a name containing letters, digits, - or _");
    EXPECT_EQ(refusal(save_user_style, "a", "(role x) (role y)"), "a: unknown role x");
    EXPECT_FALSE(path_exists(dirs.path("data")));

    const std::string_view sound = "(name \"a)\\\"\") ; )";
    EXPECT_EQ(refusal(save_user_style, "a", sound), "");
    EXPECT_EQ(dirs.read("data/styles/a.qss"), sound);

    dirs.make_unwritable(DirKind::UserData);
    EXPECT_EQ(refusal(save_user_style, "a", sound), "Cannot create user style directory");
}

TEST_F(UserStyles, CreatesAnHeirUnderAFreeNameAndDeletesOnlyTheUsersOwn)
{
    dirs.install("dark.qss", "(page (background black))");
    EXPECT_EQ(refusal(create_user_style, "my-dark", "dark"), "");
    EXPECT_THAT(listed_names(), ElementsAre("Default", "dark", "my dark"));
    EXPECT_EQ(list_styles().back().background, Rgba(0, 0, 0));

    EXPECT_EQ(refusal(create_user_style, "dark", "default"), "That style name already exists");
    EXPECT_EQ(refusal(create_user_style, "default", "dark"), "The built-in default name is reserved");
    EXPECT_EQ(refusal(create_user_style, "new", "a\"b"), "Invalid style name");
    EXPECT_EQ(refusal(create_user_style, "new", "gone"), "style sheet not found: gone");

    EXPECT_EQ(refusal(delete_user_style, "default"), "Cannot delete this sheet");
    EXPECT_EQ(refusal(delete_user_style, "dark"), "Not a user-owned sheet");
    EXPECT_EQ(refusal(delete_user_style, "my-dark"), "");
    EXPECT_THAT(listed_names(), ElementsAre("Default", "dark"));
}

TEST_F(UserStyles, NothingChangesWhileSavingIsOff)
{
    dirs.own("old.qss", "");
    set_no_save(true);
    EXPECT_EQ(refusal(create_user_style, "new", "default"), "Saving disabled (--no-save)");
    EXPECT_EQ(refusal(delete_user_style, "old"), "Cannot delete this sheet");
    EXPECT_THAT(dirs.names("data/styles"), ElementsAre("old.qss"));
}

}  // namespace
}  // namespace quorvel
