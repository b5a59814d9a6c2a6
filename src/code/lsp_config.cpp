/*
 * Works out which language server to run for a language, and the root, key and log path that go
 * with it. `read_conf` turns the user's `lsp.conf` into entries, and `server_command` looks there
 * before it falls back on the built-in table. The resulting command then feeds `server_name`,
 * `server_key` and `server_log_path`, while `project_root` finds the directory from the files that
 * mark a project. Language names pass through `code_language` on both sides of a lookup, so its
 * spelling is what gets compared.
 */
#include "code/lsp_config.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <utility>

#include "code/enclosing_directories.h"
#include "code/file_language.h"
#include "foundation/files.h"
#include "foundation/quoted_text.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "foundation/utf8.h"

namespace quorvel::lsp {
namespace {

struct UsualServer {
    std::string_view language;
    std::string_view command;
};

// `server_command` looks up the name that `code_language` returns, so a row under another spelling
// is never found. It also calls `value()` on the parsed command, which throws if a row leaves a
// quote open.
constexpr auto kUsualServers = std::to_array<UsualServer>({
    {"c", "clangd"},
    {"cpp", "clangd"},
    {"cmake", "cmake-language-server"},
    {"dart", "dart language-server"},
    {"go", "gopls"},
    {"haskell", "haskell-language-server-wrapper --lsp"},
    {"java", "jdtls"},
    {"javascript", "typescript-language-server --stdio"},
    {"kotlin", "kotlin-language-server"},
    {"lua", "lua-language-server"},
    {"nix", "nil"},
    {"python", "pylsp"},
    {"ruby", "ruby-lsp"},
    {"rust", "rust-analyzer"},
    {"scala", "metals"},
    {"shell", "bash-language-server start"},
    {"swift", "sourcekit-lsp"},
    {"typescript", "typescript-language-server --stdio"},
});

/// Files that stand only at the top of a project, which a makefile, say, does not.
constexpr auto kProjectMarkers = std::to_array<std::string_view>({
    ".git",
    ".hg",
    "compile_commands.json",
    "compile_flags.txt",
    "Cargo.toml",
    "go.mod",
    "package.json",
    "pyproject.toml",
    "setup.py",
    "Gemfile",
    "pom.xml",
    "settings.gradle",
    "settings.gradle.kts",
    "build.sbt",
    "Package.swift",
    "pubspec.yaml",
    "stack.yaml",
    "cabal.project",
    "flake.nix",
});

/// Nothing when a quote is left open.
std::optional<Command> parse_command(std::string_view text)
{
    Command command;
    // A `#` where a word would begin ends the command, so a note may follow it. Blank text gives
    // an empty command, which is not the same as the failure of an open quote.
    for (text = trimmed(text, kAsciiSpaces); !text.empty() && !text.starts_with('#');
         text = trimmed_left(text, kAsciiSpaces)) {
        std::optional<std::string> word = take_quoted_field(text);
        if (!word)
            return std::nullopt;
        command.push_back(std::move(*word));
    }
    return command;
}

bool is_project_top(const std::filesystem::path& directory)
{
    return std::ranges::any_of(kProjectMarkers,
                               [&](std::string_view name) { return path_exists(directory / name); });
}

}  // namespace

std::vector<ServerConf> parse_conf(std::string_view text)
{
    std::vector<ServerConf> confs;
    for (const std::string_view line : split_lines(without_bom(text))) {
        // Only the first `=` divides the line, so the command may hold others, as in `cpp = clangd
        // --log=error`.
        const std::optional<TextHalves> entry = split_once(line, '=');
        if (!entry)
            continue;
        // A line that is a comment is passed over here too, since no language begins with "#".
        std::string language = code_language(entry->before);
        std::optional<Command> command = parse_command(entry->after);
        // An empty command is kept, and `server_command` then returns it in place of the usual
        // server, so `cpp =` leaves C++ without one. A line with an open quote is dropped and
        // overrides nothing.
        if (!language.empty() && command)
            confs.push_back({std::move(language), std::move(*command)});
    }
    return confs;
}

std::vector<ServerConf> read_conf()
{
    return parse_conf(read_file(user_path(DirKind::Config, "lsp.conf")).bytes);
}

Command server_command(std::string_view language, const std::vector<ServerConf>& confs)
{
    const std::string name = code_language(language);
    // Searching from the back lets the last of several lines for one language win.
    if (const auto own = std::ranges::find(confs.rbegin(), confs.rend(), name, &ServerConf::language);
        own != confs.rend())
        return own->command;
    const auto usual = std::ranges::find(kUsualServers, name, &UsualServer::language);
    return usual == kUsualServers.end() ? Command() : parse_command(usual->command).value();
}

std::string language_id(std::string_view language)
{
    std::string name = code_language(language);
    if (name == "shell")
        return "shellscript";
    if (name == "make")
        return "makefile";
    return name;
}

// Takes the first enclosing directory that holds a marker. With none it falls back on the first
// directory of the list, or an empty string if there are none; `found`, which may be null, tells a
// real project top from that fallback.
std::string project_root(std::string_view path, bool* found)
{
    const std::vector<std::filesystem::path> directories = enclosing_directories(path);
    const auto top = std::ranges::find_if(directories, is_project_top);
    if (found)
        *found = top != directories.end();
    if (top != directories.end())
        return *top;
    return directories.empty() ? std::string() : directories.front().string();
}

std::string server_name(const Command& command)
{
    return command.empty() ? std::string() : std::filesystem::path(command.front()).filename().string();
}

// Equal keys mean the same command line and root: `clangd` under `/p` gives `clangd`, a space, a
// line feed and `/p`. The same command under another root gets another key.
std::string server_key(const Command& command, std::string_view root)
{
    return concat({join(command, " "), " \n", root});
}

// Makes the directory when needed and gives an empty string if that fails. Arguments and root play
// no part in the name, so servers run from the same program name share one path.
std::string server_log_path(const Command& command)
{
    const std::string directory = user_path(DirKind::Cache, "lsp");
    return ensure_dir(directory) ? concat({directory, "/", server_name(command), ".log"}) : std::string();
}

}  // namespace quorvel::lsp
