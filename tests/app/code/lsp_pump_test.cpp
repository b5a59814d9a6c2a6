/*
 * Checks the program's talk with a language server, played by a fake process that keeps what it
 * was sent and returns what the test has put in `answers`. The fixture installs the fake before it
 * starts the program, so the server is spawned from it. Messages move while frames run: a test
 * adds an answer, runs a frame or two, then looks at `sent`, the caret or the status line. The ids
 * in the prepared answers must match the program's requests, 1 for the handshake and 2 for the
 * definition.
 */
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/code/go_to_definition.h"
#include "app/code/lsp_pump.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "code/lsp_messages.h"
#include "code/lsp_process.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "hypertext/selector_resolution.h"

namespace quorvel::app {
namespace {

using testing::Contains;
using testing::HasSubstr;

/// A server that says what it is told to, and remembers what it was sent.
class FakeServer : public lsp::Process {
public:
    void send(std::string message) override { sent.push_back(std::move(message)); }
    // Hands over the waiting answers and leaves the list empty, so that each is received once.
    std::vector<std::string> receive() override { return std::exchange(answers, {}); }
    bool running(std::string*) const override { return true; }

    bool was_sent(std::string_view method) const
    {
        return std::ranges::any_of(sent, [&](const std::string& message) {
            // Compares the raw text, so it relies on JSON written without a space after the colon.
            // The closing quote keeps `initialize` from matching `initialized`.
            return message.find("\"method\":\"" + std::string(method) + "\"") != std::string::npos;
        });
    }

    std::vector<std::string> sent;
    std::vector<std::string> answers;
};

class FakeLayer : public lsp::ProcessLayer {
public:
    bool supported() const override { return true; }
    std::int64_t client_pid() const override { return 7; }
    std::string find_program(std::string_view name) const override { return "/usr/bin/" + std::string(name); }
    // Each spawn gives the same process, so `sent` goes on growing when the program is started
    // again.
    std::shared_ptr<lsp::Process> spawn_server(const lsp::Launch&, std::string*) override { return server; }

    std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
};

class LspPump : public AppFixture {
protected:
    LspPump()
    {
        lsp::use_process_layer(layer);
        start_with("int add(int a)\n{\n    return a;\n}\n\nint main()\n{\n    return add(1);\n}\n",
                   "main.cpp");
        const std::string path = buffer().path;
        // The folder is known only after the first start has written the file. The program is then
        // started again, to open the same file with `.git` beside it.
        std::filesystem::create_directory(parent_dir(path) + "/.git");
        start(path);
        run_frames(2);
    }
    // Runs before the base class's destructor, so the fake is already uninstalled when the program
    // shuts down.
    ~LspPump() override { lsp::use_process_layer(nullptr); }

    FakeServer& server() { return *layer->server; }

    std::shared_ptr<FakeLayer> layer = std::make_shared<FakeLayer>();
};

TEST_F(LspPump, OpensTheFileOnceTheServerIsReadyAndFollowsItsAnswer)
{
    ASSERT_TRUE(server().was_sent("initialize"));
    // The protocol lets no document be opened before the server has answered `initialize`.
    EXPECT_FALSE(server().was_sent("textDocument/didOpen"));

    server().answers.push_back(R"({"jsonrpc":"2.0","id":1,"result":{"capabilities":{}}})");
    run_frames();
    EXPECT_TRUE(server().was_sent("initialized"));
    EXPECT_TRUE(server().was_sent("textDocument/didOpen"));

    Caret caret;
    for (const NodeView node : buffer().doc.nodes)
        for (std::uint32_t span = 0; span < node.spans.size(); ++span)
            if (const std::size_t at = node.spans[span].text.find("add(1)"); at != std::string::npos)
                caret = {node.id, span, static_cast<std::uint32_t>(at)};
    ASSERT_NE(caret.node, kNoNode);
    ASSERT_TRUE(go_to_definition(app(), app().focus, caret));
    EXPECT_TRUE(server().was_sent("textDocument/definition"));
    // The protocol counts from zero: the call is on the eighth line, hence 7, after four spaces
    // and `return `, hence 11. The request must also be the last message sent.
    EXPECT_THAT(server().sent.back(), HasSubstr("\"line\":7,\"character\":11"));

    const std::string uri = file_url(canonical_or_same(buffer().path));
    server().answers.push_back(
        R"({"jsonrpc":"2.0","id":2,"result":{"uri":")" + uri +
        R"(","range":{"start":{"line":0,"character":4},"end":{"line":0,"character":7}}}})");
    run_frames(2);
    EXPECT_EQ(line_number(buffer().doc, focused_pane(app()).sel.active), 1u);
    EXPECT_THAT(app().status_text, HasSubstr("main.cpp:1 ("));
}

TEST_F(LspPump, AnswersWhatTheServerAsks)
{
    // The server's request carries a string as its id, which must come back unchanged, with one
    // null for each of the two items. It arrives before the handshake was answered, and must get
    // its reply all the same.
    server().answers.push_back(
        R"({"jsonrpc":"2.0","id":"c1","method":"workspace/configuration","params":{"items":[{},{}]}})");
    run_frames();
    EXPECT_THAT(server().sent, Contains(HasSubstr(R"("id":"c1","result":[null,null])")));
}

}  // namespace
}  // namespace quorvel::app
