/*
 * Checks the pages, menu entries and style sheets of the data directory by using them as the
 * running program does. What to check comes mostly from walking that directory or from the
 * program's own lists, so an added page or style is covered without a change here. Each test
 * starts the program first, and most also check that their list is not too short, since a loop
 * over nothing would pass.
 */
#include <filesystem>

#include "app/chrome_state/build_ui_state.h"
#include "app/navigation/link_resolution.h"
#include "app/navigation/local_pages.h"
#include "app/navigation/open_address.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/views/view_slots.h"
#include "app_fixture.h"
#include "document/tree_walk.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "style/style_sheet_lookup.h"
#include "style/user_styles.h"
#include "ui/core/ui_state.h"
#include "ui/menus/main_menus.h"

namespace quorvel::app {
namespace {

class ShippedFiles : public AppFixture {
protected:
    // A relative link is resolved against the page in the main view, so the page that holds it
    // must be open there. Any link must lead to some kind of target, but only bundled pages are
    // looked up; nothing is fetched from the web.
    void expect_alive(const std::string& href)
    {
        const LinkTarget target = resolve_link(app(), kMainView, href);
        EXPECT_NE(target.kind, LinkKind::None) << href;
        if (const std::string page = parse_locator(target.address).page; page.starts_with(kDataScheme)) {
            EXPECT_EQ(why_missing(page), std::nullopt) << href;
        }
    }
};

TEST_F(ShippedFiles, EveryPageOpensAndItsLinksAndPicturesExist)
{
    start();
    int pages = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(data_dir())) {
        const std::string name = file.path().lexically_relative(data_dir()).generic_string();
        if (!ends_with_any(name, {".md", ".xml", ".gmi", ".org", ".sexp"}))
            continue;
        SCOPED_TRACE(name);
        ++pages;
        // A page that fails to open ends the test, since the walk below would otherwise read the
        // page before it.
        ASSERT_TRUE(navigate_to_url(app(), data_address(name)));
        run_frames();
        for (const NodeView node : TreeWalk(buffer().doc, buffer().doc.root)) {
            if (node.kind == NodeKind::Image)
                expect_alive(node.src());
            for (const InlineSpan& span : node.spans)
                if (span.kind == InlineKind::Link)
                    expect_alive(span.href());
        }
    }
    // Guards against a wrong or empty data directory, where the loop would check nothing.
    EXPECT_GT(pages, 0);
    // An XML page that fails to import still opens, with an error page in its place, so such
    // failures are looked for here.
    EXPECT_TRUE(app().xml_failed_paths.empty());
}

TEST_F(ShippedFiles, EveryMenuEntryFindsItsFile)
{
    start();
    UiState state;
    build_ui_state(app(), state);
    std::vector<std::string> files = {"FORMAT.md", "diff-v1.md", "diff-v2.md"};
    // Entries without a label are passed over, as they offer no file.
    for (const chrome::ExampleEntry& entry : chrome::example_entries())
        if (entry.label)
            files.emplace_back(entry.file);
    for (const UiService& service : state.services)
        if (service.example)
            files.push_back(service.address);
    // A floor, so that lists that came back empty cannot pass unseen.
    EXPECT_GT(files.size(), 30u);
    for (const std::string& file : files)
        EXPECT_NE(find_data_address(file), "") << file;
}

TEST_F(ShippedFiles, EveryStyleLoads)
{
    start();
    ASSERT_GT(list_styles().size(), 1u);
    for (const StyleEntry& entry : list_styles()) {
        DocStyle style;
        std::string error;
        EXPECT_TRUE(load_style(entry.name, style, &error)) << entry.name;
        // The error text must stay empty too, so a sheet that loads with a complaint fails.
        EXPECT_EQ(error, "");
    }
}

// A boxed block ends on its edge, with none of the leading that a paragraph's last line has below it, so
// without a larger space the next paragraph would sit against it.
TEST_F(ShippedFiles, EverySheetLeavesRoomAfterACodeBlockOrATable)
{
    constexpr float kBodySize = 16;
    // Spaces may be given in em or in pixels, so both are brought to pixels before they are
    // compared: 0.5 em becomes 8.
    const auto pixels = [](Length length) { return length.em ? length.value * kBodySize : length.value; };
    start();
    for (const StyleEntry& entry : list_styles()) {
        // A style without a path has no sheet on disk to check.
        if (entry.path.empty())
            continue;
        DocStyle style;
        ASSERT_TRUE(load_style(entry.name, style)) << entry.name;
        const float paragraph = pixels(style.of(BlockRole::Paragraph).space_after);
        for (BlockRole boxed : {BlockRole::CodeBlock, BlockRole::Table})
            EXPECT_GT(pixels(style.of(boxed).space_after), paragraph)
                << entry.name << " " << static_cast<int>(boxed);
    }
}

}  // namespace

}  // namespace quorvel::app
