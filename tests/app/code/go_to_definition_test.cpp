/*
 * Checks the jump from a name at the caret to its definition, first through a tags file beside the
 * source, then with a language server that fails to start. The fixture opens a small C++ file and
 * finds carets by searching its text. Each test then asks for the definition, by key or by direct
 * call, and reads the outcome from the status line, the return value or the caret's line.
 */
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/code/go_to_definition.h"
#include "app/code/lsp_servers.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "code/lsp_process.h"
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
        // Taken from the opened file, so that the tags are written right beside it.
        folder = parent_dir(buffer().path);
    }

    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the next step reads it. A second call replaces the first text.
    void write_tags(std::string_view text) { std::ofstream(folder + "/tags") << text; }

    /// A caret on the first occurrence of `word` after `from` in the source.
    Caret caret_on(std::string_view word, std::string_view from)
    {
        for (const NodeView node : buffer().doc.nodes)
            for (std::uint32_t span = 0; span < node.spans.size(); ++span) {
                const SpanText& text = node.spans[span].text;
                const std::size_t after = text.find(from);
                if (after == std::string::npos)
                    continue;
                // The search begins where `from` begins, so `word` may be part of it: `add` from
                // `return add` gives the place 7 characters further on. Both must lie in the same
                // span.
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
    // Having nowhere to go still counts as success; only the message differs.
    EXPECT_EQ(app().status_text, "This is the definition of add");
}

TEST_F(GoToDefinition, SaysWhyItCannot)
{
    EXPECT_FALSE(go_to_definition(app(), app().focus, caret_on("add", "return add")));
    // No tags file has been written yet. The message names the resolved folder, which can differ
    // from `folder` when a symbolic link lies on the way.
    EXPECT_THAT(app().status_text, StartsWith("No tags file for " + canonical_or_same(folder)));
    EXPECT_THAT(app().status_text, EndsWith("(run `ctags -R` in the project)"));

    // Now there is a file, but it knows only `main`, so the reason given must change.
    write_tags("main\tmain.cpp\t6;\"\tf\n");
    EXPECT_FALSE(go_to_definition(app(), app().focus, caret_on("add", "return add")));
    EXPECT_EQ(app().status_text, "No definition of add in the tags file");

    EXPECT_FALSE(go_to_definition(app(), app().focus, caret_on("{", "{")));
    EXPECT_EQ(app().status_text, "No name at the caret");
}

}  // namespace
}  // namespace quorvel::app

namespace quorvel::app {
namespace {

/// A machine with a server program that will not start.
class BrokenServers : public lsp::ProcessLayer {
public:
    bool supported() const override { return true; }
    std::int64_t client_pid() const override { return 7; }
    // Each program is reported as found, so that the failure comes from starting it and not from
    // looking it up.
    std::string find_program(std::string_view name) const override { return "/usr/bin/" + std::string(name); }
    std::shared_ptr<lsp::Process> spawn_server(const lsp::Launch& launch, std::string* error) override
    {
        ++spawns;
        *error = "no such program: " + launch.command.front();
        return nullptr;
    }
    // Counts the attempts, so that the test can tell a remembered failure from a second try.
    int spawns = 0;
};

TEST_F(GoToDefinition, NamesTheServerThatFailedAndStartsItOnlyOnce)
{
    const auto layer = std::make_shared<BrokenServers>();
    lsp::use_process_layer(layer);
    const std::string name = lsp_server_name(app(), app().focus);
    ASSERT_FALSE(name.empty());
    const LspSource source = source_of(app(), app().focus);
    EXPECT_EQ(server_for(app(), source, false), nullptr);
    // The second request must give null from what the first one learned, without another spawn.
    EXPECT_EQ(server_for(app(), source, false), nullptr);
    EXPECT_EQ(layer->spawns, 1);

    EXPECT_FALSE(go_to_definition(app(), app().focus, caret_on("add", "return add")));
    // The name is expected twice, because the command's first word, which the fake repeats in its
    // error, is the server's name as well.
    EXPECT_THAT(app().status_text, EndsWith("; " + name + " failed: no such program: " + name + ")"));
    // The layer is shared by the whole process, so the fake must not stay set for later tests.
    lsp::use_process_layer(nullptr);
}

}  // namespace
}  // namespace quorvel::app
