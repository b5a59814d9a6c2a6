#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/code/go_to_definition.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "foundation/files.h"
#include "hypertext/selector_resolution.h"
#include "ui/core/ui_command.h"

namespace quorvel::app {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

constexpr std::string_view kSource =
    "int add(int a)\n{\n    return a + 1;\n}\n\nint main()\n{\n    return add(1);\n}\n";

class GoToDefinition : public AppFixture {
protected:
    GoToDefinition()
    {
        start_with(kSource, "main.cpp");
        folder = parent_dir(buffer().path);
    }

    void write_tags(std::string_view text) { std::ofstream(folder + "/tags") << text; }

    /// A caret on the first occurrence of `word` after `from` in the source.
    Caret caret_on(std::string_view word, std::string_view from)
    {
        for (const Node& node : buffer().doc.nodes)
            for (std::uint32_t span = 0; span < node.spans.size(); ++span) {
                const std::string& text = node.spans[span].text;
                const std::size_t after = text.find(from);
                if (after == std::string::npos)
                    continue;
                const std::size_t at = text.find(word, after);
                return {node.id, span, static_cast<std::uint32_t>(at)};
            }
        ADD_FAILURE() << "no " << from;
        return {};
    }

    std::uint32_t caret_line() { return line_number(buffer().doc, focused_pane(app()).sel.active); }

    std::string folder;
};

TEST_F(GoToDefinition, JumpsThroughTheTagsFile)
{
    write_tags("!_TAG_FILE_FORMAT\t2\t/extended format/\nadd\tmain.cpp\t/^int add(int a)$/;\"\tf\n");
    focused_pane(app()).sel = selection_at(caret_on("add", "return add"));
    press(SDLK_F12);
    EXPECT_EQ(app().status_text, "add: main.cpp:1");
    EXPECT_EQ(caret_line(), 1u);

    // Asked again from the definition itself, there is nowhere else to go.
    EXPECT_TRUE(go_to_definition(app(), app().focus, caret_on("add", "int add")));
    EXPECT_EQ(app().status_text, "This is the definition of add");
}

TEST_F(GoToDefinition, SaysWhyItCannot)
{
    EXPECT_FALSE(go_to_definition(app(), app().focus, caret_on("add", "return add")));
    EXPECT_THAT(app().status_text, StartsWith("No tags file for " + canonical_or_same(folder)));
    EXPECT_THAT(app().status_text, EndsWith("(run `ctags -R` in the project)"));

    write_tags("main\tmain.cpp\t6;\"\tf\n");
    EXPECT_FALSE(go_to_definition(app(), app().focus, caret_on("add", "return add")));
    EXPECT_EQ(app().status_text, "No definition of add in the tags file");

    EXPECT_FALSE(go_to_definition(app(), app().focus, caret_on("{", "{")));
    EXPECT_EQ(app().status_text, "No name at the caret");
}

}  // namespace
}  // namespace quorvel::app
