/*
 * Puts the command line's directory choices into effect and finds or words the document shown when
 * none is named. `apply_path_options` tells the caller through its `StartOutcome` whether to go
 * on, stop as done or stop as failed.
 */
#include "app/shell/start_paths.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <utility>

#include "app/shell/platform_hooks.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel {
namespace {

constexpr std::pair<DirKind, std::string CliOptions::*> kDirOptions[] = {
    {DirKind::Config, &CliOptions::config_dir},
    {DirKind::State, &CliOptions::state_dir},
    {DirKind::UserData, &CliOptions::user_data_dir},
    {DirKind::Cache, &CliOptions::cache_dir},
};

// Works on the text of the path alone and follows no links: in /home/a, "../b/./c" becomes
// "/home/b/c". On an error the path stays as given.
std::string normal_absolute_path(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace

StartOutcome apply_path_options(const CliOptions& options)
{
    if (!options.data_dir.empty())
        set_data_dir(normal_absolute_path(options.data_dir), "option");
    // An empty option leaves its directory as it was.
    for (const auto& [kind, option] : kDirOptions)
        if (!(options.*option).empty())
            set_dir_override(kind, normal_absolute_path(options.*option));
    // Portable mode comes after the directory options, and a failure to enable it ends the start
    // before the remaining options are applied.
    if ((options.portable || portable_marker_present()) && !enable_portable_mode())
        return StartOutcome::Failed;
    set_no_save(options.no_save);
    if (!options.show_paths)
        return StartOutcome::Continue;

    // The report must name the directories that a real start would use.
    platform_init();
    print_paths(std::cout);
    return StartOutcome::Finished;
}

std::string find_default_document()
{
    const std::string address = data_address("examples/welcome.md");
    // The path is looked up only to see whether the page is there; the caller gets the address.
    return data_address_path(address).empty() ? std::string() : address;
}

std::string fallback_document()
{
    // The data directory is worth naming only where it lacks the welcome page.
    const std::string welcome = find_default_document();
    const std::string opening =
        welcome.empty()
            ? "Open a document with `quorvel file.md`, or point `--data-dir` at a directory with "
              "`examples/welcome.md`."
            : concat({"Press **Ctrl+O** to open a file or **Ctrl+L** to type an address. The [welcome "
                      "page](",
                      welcome, ") shows where to begin."});
    return concat({"# Untitled\n\n", opening, "\n\nPress **F1** for the keyboard reference.\n"});
}

int run_cookie_import(const CliOptions&)
{
    std::cerr << "quorvel: cookie import is unavailable in this build\n";
    return EXIT_FAILURE;
}

}  // namespace quorvel
