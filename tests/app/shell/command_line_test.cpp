/*
 * Checks how parse_cli turns arguments into options, an error on stderr or the help text on
 * stdout, and which outcome it returns for each. A last test checks addresses that
 * open_external_url must refuse.
 */
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "app/shell/command_line.h"
#include "app/shell/platform_hooks.h"

namespace quorvel {
namespace {

using Arguments = std::vector<const char*>;

// The list is taken by value so that the program's name can go in front, where parse_cli expects
// it.
StartOutcome parse(Arguments arguments, CliOptions& options)
{
    arguments.insert(arguments.begin(), "quorvel");
    return parse_cli(arguments, options);
}

TEST(CommandLine, ReadsValuesInBothFormsAndPathsAfterTheOptions)
{
    CliOptions options;
    // A value may follow its option or an equals sign, and the size takes a capital X. After "--"
    // even "-b.md" is a path, here the second.
    ASSERT_EQ(parse({"-g", "800X600", "--ui-scale=1.5", "-f", "-o", "a.md", "--", "-b.md"}, options),
              StartOutcome::Continue);
    EXPECT_EQ(std::pair(options.width, options.height), std::pair(800, 600));
    EXPECT_EQ(options.ui_scale, 1.5f);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_EQ(options.open_path, "a.md");
    EXPECT_EQ(options.open_path2, "-b.md");
}

TEST(CommandLine, ExplainsTheFirstError)
{
    // Two paths are accepted and the third is the error. The equals form is for long options only,
    // and a bad value is reported under the long name even when "-g" was typed.
    const std::pair<Arguments, std::string> cases[] = {
        {{"a", "b", "c"}, "unexpected argument: c"},
        {{"-g=800x600"}, "unknown option: -g=800x600 (see --help)"},
        {{"--ui-scale"}, "--ui-scale requires a value"},
        {{"-g", "800x600x2"}, "--geometry: expected WxH, got '800x600x2'"},
        {{"-g", "40000x600"}, "--geometry: expected WxH, got '40000x600'"},
        {{"--ui-scale", "2x"}, "--ui-scale: expected a positive number, got '2x'"},
        {{"--ui-scale", "inf"}, "--ui-scale: expected a positive number, got 'inf'"},
        {{"--import-cookie=a", "--import-cookies=b"}, "specify one HTTPS scope for cookie import"},
    };
    for (const auto& [arguments, message] : cases) {
        CliOptions options;
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse(arguments, options), StartOutcome::Failed);
        // The whole of stderr is compared, so a second message would fail the case too.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvel: " + message + "\n");
    }
}

TEST(CommandLine, HelpEndsTheReading)
{
    CliOptions options;
    testing::internal::CaptureStdout();
    // "--nonsense" would be an error by itself, but reading stops at "-h".
    EXPECT_EQ(parse({"-h", "--nonsense"}, options), StartOutcome::Finished);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::StartsWith("Usage: quorvel [options]"));
}

TEST(ExternalAddresses, OnlyWebAndMailReachTheSystem)
{
    // The "external:" prefix does not let another scheme through.
    for (const char* address : {"file:///etc/passwd", "external:ftp://example.org", "HTTP://example.org"})
        EXPECT_EQ(open_external_url(address), ExternalOpen::Refused) << address;
}

}  // namespace
}  // namespace quorvel
