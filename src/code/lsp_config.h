#pragma once

#include <string>
#include <string_view>
#include <vector>

// Which language server serves a file, and for which project.

namespace quorvel::lsp {

/// A program and its arguments.
using Command = std::vector<std::string>;

/// One line of "lsp.conf". An empty command switches the language's server off.
struct ServerConf {
    std::string language;  ///< Its canonical name.
    Command command;

    bool operator==(const ServerConf&) const = default;
};

/// Reads "language = command words" lines. A word may stand in double quotes, and one that begins with "#"
/// starts a comment. Other lines, and those of unknown languages, are passed over.
std::vector<ServerConf> parse_conf(std::string_view text);

/// The entries of "lsp.conf" in the configuration directory; none when it cannot be read.
std::vector<ServerConf> read_conf();

/// The command of the last entry for the language, else that of its usual server; empty for none.
Command server_command(std::string_view language, const std::vector<ServerConf>& confs);

/// What the protocol calls a language; empty for an unknown one.
std::string language_id(std::string_view language);

/// The nearest directory above a file that holds a repository or a project file, else the file's own.
/// `found`, if given, tells which.
std::string project_root(std::string_view path, bool* found);

/// The file name of the command's program, by which messages call the server.
std::string server_name(const Command& command);

/// Equal for two files exactly when one running server serves both.
std::string server_key(const Command& command, std::string_view root);

/// Where a server's log goes, in a directory that this makes; empty when it cannot.
std::string server_log_path(const Command& command);

}  // namespace quorvel::lsp
