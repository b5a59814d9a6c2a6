#include "import/pandoc.h"

#include <filesystem>
#include <system_error>

namespace quorvel {

std::vector<std::string> pandoc_extensions()
{
    return {".epub",    ".docx", ".odt",       ".rtf",      ".rst",  ".tex",     ".latex", ".typ",
            ".textile", ".wiki", ".mediawiki", ".dokuwiki", ".dbk",  ".docbook", ".fb2",   ".ipynb",
            ".opml",    ".man",  ".pod",       ".t2t",      ".muse", ".creole",  ".dj",    ".djot",
            ".csv",     ".tsv",  ".bib",       ".ris",      ".jira"};
}

void invalidate_import(const std::string& path)
{
    const std::string converted = import_markdown_path(path);
    if (converted.empty())
        return;
    // A file that was never converted has nothing to drop, which is no failure.
    std::error_code ignored;
    std::filesystem::remove(converted, ignored);
}

}  // namespace quorvel
