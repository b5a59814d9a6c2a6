/*
 * Checks the language-server code without starting a server. Messages are built and read back as
 * JSON, a byte stream is cut into messages by Reader, and semantic tokens are laid over the blocks
 * of a document. The configuration tests write to temporary directories and check which command
 * and project root are chosen. The last test expects the process layer to refuse.
 */
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "code/lsp_config.h"
#include "code/lsp_framing.h"
#include "code/lsp_messages.h"
#include "code/lsp_process.h"
#include "code/lsp_semantic_tokens.h"
#include "code/source_document.h"
#include "foundation/user_dirs.h"
#include "support/scoped_user_dirs.h"
#include "support/temp_dir.h"

namespace quorvel::lsp {
namespace {

using enum CodeToken;
using testing::ElementsAre;
using testing::IsEmpty;

Json json(std::string_view text)
{
    // value() stops the test when the text is not JSON, so the builders below are checked for
    // well-formed output too.
    return json_parse(text).value();
}

TEST(LspMessages, AreToldApartByIdAndMethod)
{
    EXPECT_EQ(parse_message(request(7, "m", "{}")).kind, MessageKind::Request);
    EXPECT_EQ(parse_message(notification("m", "{}")).kind, MessageKind::Notification);
    // A null id counts as no id, which makes this a notification rather than a request.
    EXPECT_EQ(parse_message(R"({"id":null,"method":"m"})").kind, MessageKind::Notification);
    for (const std::string_view text : {"", "[1]", "{}", R"({"id":1,"method":2})"})
        EXPECT_EQ(parse_message(text).kind, MessageKind::Other) << text;

    const Message answer = parse_message(response("7", "null"));
    EXPECT_EQ(answer.kind, MessageKind::Response);
    EXPECT_EQ(answer.id, 7);
    EXPECT_EQ(answer.error(), "");
    EXPECT_EQ(parse_message(R"({"id":1,"error":{"message":"no"}})").error(), "no");
    // An error without a readable message still gives some text, because an empty string means
    // that there was no error.
    EXPECT_EQ(parse_message(R"({"id":1,"error":5})").error(), "error");
}

TEST(LspMessages, KeepTheIdAsItWasWritten)
{
    // The first id is 2^53 + 1, which a double cannot hold, so it must be kept as text. The second
    // has an escaped quote and a brace inside it. The id within params and the method named "id"
    // must not be mistaken for the real one.
    for (const std::string id : {"9007199254740993", R"("a,\"}\u0041")"})
        EXPECT_EQ(parse_message(R"({"params":{"id":1},"method":"id", "id" : )" + id + " }").id_text, id);
    // A string is not converted to a number: "7" gives -1 and so cannot pass for the answer to
    // request 7.
    EXPECT_EQ(parse_message(R"({"id":"7"})").id, -1);
}

TEST(LspMessages, ParametersAreJsonWhateverTheText)
{
    // The quote, backslash, line feed and control byte need escaping in JSON. The byte FF is not
    // UTF-8 and arrives as the replacement character.
    constexpr std::string_view kText = "\"a\\\n\x01\xFF";
    constexpr std::string_view kReceived = "\"a\\\n\x01\uFFFD";
    EXPECT_EQ(json(did_open_params("u", "c", 1, kText)).at("textDocument/text").text, kReceived);
    EXPECT_EQ(json(did_change_params("u", 2, kText)).at("contentChanges/0/text").text, kReceived);
    EXPECT_EQ(json(did_close_params(kText)).at("textDocument/uri").text, kReceived);
    EXPECT_EQ(json(position_params("u", 3, 4)).at("position/character").integer(), 4);

    // A process id of 0 is sent as null, and the folder's name is the last part of its address
    // with %20 decoded.
    const Json hello = json(initialize_params(0, "file:///my%20work", "1.0"));
    EXPECT_TRUE(hello["processId"].is_null());
    EXPECT_EQ(hello.at("workspaceFolders/0/name").text, "my work");
    EXPECT_EQ(hello.at("capabilities/textDocument/semanticTokens/tokenTypes/0").text, "keyword");
}

TEST(LspMessages, CountColumnsInUtf16)
{
    // é is one UTF-16 unit and 😀 is two, so column 2 becomes 3. The whole text has 4 units; column
    // 5 lies two characters past its end and becomes 6.
    EXPECT_EQ(utf16_column("é😀x", 1), 1);
    EXPECT_EQ(utf16_column("é😀x", 2), 3);
    EXPECT_EQ(utf16_column("é😀x", 5), 6);
}

TEST(LspMessages, ReadLocationsAndLinks)
{
    const Json result = json(R"([
        {"uri":"a","range":{"start":{"line":1,"character":2}}},
        {"targetUri":"b","targetRange":{"start":{"line":3}},"targetSelectionRange":{"start":{"line":4}}},
        {"targetUri":"c","targetRange":{"start":{"line":-5}}},
        {"uri":"no range"}, 6])");
    // The selection range wins over the target range, a missing character reads as 0 and a
    // negative line is raised to 0. Entries without a range, or that are no objects, are dropped.
    EXPECT_THAT(parse_locations(&result),
                ElementsAre(Location{"a", 1, 2}, Location{"b", 4, 0}, Location{"c", 0, 0}));
    EXPECT_THAT(parse_locations(&result.items[0]), ElementsAre(Location{"a", 1, 2}));
    EXPECT_THAT(parse_locations(nullptr), IsEmpty());
}

TEST(LspSemanticTokens, LandOnTheCharactersThatTheServerMeant)
{
    const Json hello = json(
        R"({"capabilities":{"semanticTokensProvider":{"legend":{"tokenTypes":["odd","method","parameter"]}}}})");
    const Json result = json(R"({"data":[0,2,1,1,0, 0,1,99,2,0, 2,0,1,9,0, 3,1,1,1,0, 1]})");
    Document doc = source_code_document("😀fp\n\nx\n\n\nyz", "c");
    // As after typing: a line feed that ends a block is not in the text that the server has.
    doc.append_text(2, "\n");

    const CodeOverlays overlays =
        semantic_overlays(doc, parse_semantic_tokens(&result), semantic_legend(&hello));
    EXPECT_THAT(overlays.at(2).classes, ElementsAre(Plain, Function, Parameter, Plain));
    // The hash covers the block's present text with the added line feed, although the server's
    // positions were counted without it.
    EXPECT_EQ(overlays.at(2).text_hash, code_text_hash("😀fp\n"));
    EXPECT_FALSE(overlays.contains(3));
    // This block begins with the second of the two extra empty lines, so its characters are a line
    // feed, y and z.
    EXPECT_THAT(overlays.at(4).classes, ElementsAre(Plain, Plain, Function));
}

TEST(LspFraming, CutsMessagesHoweverTheBytesArrive)
{
    // The first body holds an empty line of its own, so only the byte length can tell where it
    // ends. The second header has a lower-case name and no space, and the last body is empty.
    const std::string stream =
        frame("é\r\n\r\n") + "Content-Type: x\r\ncontent-length:2\r\n\r\n{}" + frame("");
    for (std::size_t portion = 1; portion <= stream.size(); ++portion) {
        Reader reader;
        std::vector<std::string> messages;
        for (std::size_t at = 0; at < stream.size(); at += portion) {
            reader.feed(stream.substr(at, portion));
            // One portion may complete several messages, so the reader is drained after each feed.
            // An empty message still counts, since the loop tests for presence and not for
            // content.
            while (const std::optional<std::string> message = reader.next())
                messages.push_back(*message);
        }
        ASSERT_THAT(messages, ElementsAre("é\r\n\r\n", "{}", "")) << portion;
    }
}

TEST(LspFraming, GivesUpOnAHeaderThatItCannotTrust)
{
    // A negative length, no length, one byte over the size limit, and a header that reaches its
    // own limit without ending.
    for (const std::string& header :
         {std::string("Content-Length: -1\r\n\r\n"), std::string("Other: 1\r\n\r\n"),
          "Content-Length: " + std::to_string(kMaxMessageSize + 1) + "\r\n\r\n",
          std::string(kMaxHeaderSize, 'x')}) {
        Reader reader;
        reader.feed(header);
        EXPECT_FALSE(reader.next());
        EXPECT_TRUE(reader.broken());
        // A broken reader stays broken: without a known length it cannot tell where the next
        // message starts.
        reader.feed(frame("{}"));
        EXPECT_FALSE(reader.next());
    }
}

TEST(LspConfig, TheFileOverridesTheUsualServers)
{
    const test::ScopedUserDirs dirs;
    EXPECT_EQ(server_name(server_command("go", read_conf())), "gopls");

    // C++ is another name for cpp, and the later line wins. The quotes keep the space in the path,
    // and a # starts a comment only after a blank, so a#b survives.
    test::write_test_file(user_path(DirKind::Config, "lsp.conf"), "# go = commented\n"
                                                                  "cpp = first\n"
                                                                  "C++ = \"/my tools/ls\" --log=a#b # why\r\n"
                                                                  "python =\n"
                                                                  "go = \"open\n"
                                                                  "prose = unknown\n");
    const std::vector<ServerConf> confs = read_conf();
    const Command command = server_command("cpp", confs);
    EXPECT_THAT(command, ElementsAre("/my tools/ls", "--log=a#b"));
    EXPECT_EQ(server_log_path(command), user_path(DirKind::Cache, "lsp/ls.log"));
    // The line with the open quote is ignored and the usual server stays, whereas the empty value
    // for python switches its server off.
    EXPECT_THAT(server_command("go", confs), ElementsAre("gopls"));
    EXPECT_THAT(server_command("python", confs), IsEmpty());
    EXPECT_THAT(server_command("prose", confs), IsEmpty());
}

TEST(LspConfig, AProjectIsTheNearestMarkedDirectory)
{
    const test::TempDir dir;
    const std::string file = dir.write("module/src/a.go", "");
    bool found = true;
    // With no marker above it, the file's own directory serves as the root and found turns false.
    EXPECT_EQ(project_root(file, &found), dir.path("module/src"));
    EXPECT_FALSE(found);

    dir.make_dir(".git");
    dir.write("module/go.mod", "");
    // Both module and the directory above it are marked now, and the nearer one wins.
    EXPECT_EQ(project_root(file, &found), dir.path("module"));
    EXPECT_TRUE(found);
}

TEST(LspProcess, NoServerStartsAndTheReasonIsGiven)
{
    std::string error;
    EXPECT_FALSE(process_layer().supported());
    EXPECT_FALSE(process_layer().spawn_server({{"gopls"}, "/", ""}, &error));
    EXPECT_EQ(error, "language servers are not available in this build");
}

}  // namespace
}  // namespace quorvel::lsp
