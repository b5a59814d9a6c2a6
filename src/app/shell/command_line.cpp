/*
 * Turns the program's arguments into `CliOptions`. `ArgumentReader` takes them one by one from the
 * left and sorts each into a path, a request for help or version, a switch or an option with a
 * value. The switches and value options come from two tables, whose entries name the field to set
 * or the function that checks and stores the text. Each step answers a `StartOutcome`, and the
 * first one other than `Continue` ends the reading, with its message already printed.
 */
#include "app/shell/command_line.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/version.h"

namespace quorvel {
namespace {

// Inclusive: a side of 32768 is accepted and 32769 refused.
constexpr int kMaxWindowSide = 32768;
// Matches both cookie options, as the plural form begins with the singular.
constexpr std::string_view kCookieOptionPrefix = "--import-cookie";
constexpr std::string_view kOneCookieScope = "specify one HTTPS scope for cookie import";

// The text starts with a space because `print_usage` writes the program's name right before it. It
// is not built from the tables or the defaults in `CliOptions`, so a new option or a changed
// default has to be written here too.
constexpr std::string_view kUsage = R"( [options] [file] [file2]

Interactive document composition engine.

One path (or gemini://, https://, … URL) opens that document; two
open side by side. With none, examples/welcome.md from the data
directory opens. .html opens as a read-only reader view; .epub,
.docx, .odt, .rst, .tex, … are imported to Markdown via pandoc.

Options:
  -h, --help            Show this help
  -v, --version         Show the version
  -f, --fullscreen      Start fullscreen
  -w, --windowed        Start windowed
  -g, --geometry WxH    Window size (default 1024x768)
  -o, --open PATH       Open PATH (same as a positional path)
      --font PATH       TTF/OTF font for body text (else QUORVEL_FONT,
                        then FontConfig)
      --ui-scale N      Base chrome and default text scale (default 1;
                        Android: dpi/160; UI preference multiplies it)
      --import-cookie HTTPS-URL
                        Import one NAME=VALUE line from stdin for the
                        exact HTTPS host, port and cookie path
      --import-cookies HTTPS-ORIGIN
                        Import matching Netscape cookies from stdin

Directories:
      --data-dir DIR    Installed data: examples, help, style sheets,
                        icons (default <exe>/../share/quorvel)
      --config-dir DIR  Settings (view.conf)
      --state-dir DIR   Drafts, revisions, bookmarks, history
      --user-data-dir DIR  Your own style sheets (styles/)
      --cache-dir DIR   Thumbnails, downloads, imports
      --portable        Keep everything in <exe dir>/userdata/ (also
                        when portable.txt is next to the executable)
      --no-save         Write no settings or state this run
      --new-session     Start fresh: do not restore the last session
      --show-paths      Print every directory and where it came from
)";

// Always answers `Failed`, so that a caller can report and return in one statement.
StartOutcome usage_error(std::string_view message)
{
    std::cerr << "quorvel: " << message << '\n';
    return StartOutcome::Failed;
}

// Moves `text` past the number it reads, so that the caller goes on from there. Spaces before the
// number are skipped; a side of 0 or one that is too large gives nothing.
std::optional<int> take_window_side(std::string_view& text)
{
    text = trimmed_left(text, kAsciiSpaces);
    const std::optional<int> side = take_int(text);
    return side && *side >= 1 && *side <= kMaxWindowSide ? side : std::nullopt;
}

StartOutcome store_geometry(CliOptions& options, std::string_view value)
{
    std::string_view rest = value;
    const std::optional<int> width = take_window_side(rest);
    // For "1024x768" the first call leaves "x768", the "x" is consumed and the second call leaves
    // nothing. "800x600px" leaves "px" and is refused, as is "800", which has no "x".
    const std::optional<int> height = consume_prefix_ci(rest, "x") ? take_window_side(rest) : std::nullopt;
    if (!width || !height || !rest.empty())
        return usage_error(concat({"--geometry: expected WxH, got '", value, "'"}));
    // Both sides are stored only after the whole value has passed, so a bad one leaves the earlier
    // size untouched.
    options.width = *width;
    options.height = *height;
    return StartOutcome::Continue;
}

StartOutcome store_ui_scale(CliOptions& options, std::string_view value)
{
    // `strtof` needs a terminated string, which a view does not promise.
    const std::string text(value);
    char* end = nullptr;
    const float scale = std::strtof(text.c_str(), &end);
    // Text left after the number, as in "1.5x", stops `end` short of the terminator. An empty
    // value reaches the terminator but reads as 0, which the last test refuses. That test also
    // keeps 0 free to mean that no scale was given.
    if (*end != '\0' || !std::isfinite(scale) || scale <= 0)
        return usage_error(concat({"--ui-scale: expected a positive number, got '", value, "'"}));
    options.ui_scale = scale;
    return StartOutcome::Continue;
}

// The template argument gives both cookie options a function of the one type the table holds. They
// share `cookie_scope`, so a second cookie option is refused whichever form it takes.
template <bool Bulk>
StartOutcome store_cookie_scope(CliOptions& options, std::string_view value)
{
    if (value.empty() || !options.cookie_scope.empty())
        return usage_error(kOneCookieScope);
    options.cookie_scope = value;
    options.cookie_bulk = Bulk;
    return StartOutcome::Continue;
}

// Stores the text unchecked, even when empty. Given twice, the later value wins.
template <std::string CliOptions::*Field>
StartOutcome store_text(CliOptions& options, std::string_view value)
{
    options.*Field = value;
    return StartOutcome::Continue;
}

StartOutcome store_positional(CliOptions& options, std::string_view argument)
{
    // The first free field is taken, whoever filled the other: after `--open a`, the path `b`
    // becomes the second document. A third path is an error.
    std::string& path = options.open_path.empty() ? options.open_path : options.open_path2;
    if (!path.empty())
        return usage_error(concat({"unexpected argument: ", argument}));
    path = argument;
    return StartOutcome::Continue;
}

struct Switch {
    std::string_view name;
    std::string_view alias;
    bool CliOptions::*field;
    bool value;
};

// Entries are applied in the order of the arguments, so `-f -w` ends up windowed. An empty alias
// matches nothing, because an empty argument counts as a path and never gets this far.
constexpr Switch kSwitches[] = {
    {"--fullscreen", "-f", &CliOptions::fullscreen, true},
    {"--windowed", "-w", &CliOptions::fullscreen, false},
    {"--portable", "", &CliOptions::portable, true},
    {"--no-save", "", &CliOptions::no_save, true},
    {"--new-session", "", &CliOptions::new_session, true},
    {"--show-paths", "", &CliOptions::show_paths, true},
};

struct ValueOption {
    std::string_view name;
    std::string_view alias;
    StartOutcome (*store)(CliOptions&, std::string_view value);
};

constexpr ValueOption kValueOptions[] = {
    {"--import-cookies", "", store_cookie_scope<true>},
    {"--import-cookie", "", store_cookie_scope<false>},
    {"--geometry", "-g", store_geometry},
    {"--ui-scale", "", store_ui_scale},
    {"--font", "", store_text<&CliOptions::font>},
    {"--open", "-o", store_text<&CliOptions::open_path>},
    {"--data-dir", "", store_text<&CliOptions::data_dir>},
    {"--config-dir", "", store_text<&CliOptions::config_dir>},
    {"--state-dir", "", store_text<&CliOptions::state_dir>},
    {"--user-data-dir", "", store_text<&CliOptions::user_data_dir>},
    {"--cache-dir", "", store_text<&CliOptions::cache_dir>},
};

class ArgumentReader {
public:
    // `program_` calls `take()`, which needs `rest_` to be set already; that holds because `rest_`
    // is declared first. The views point into the caller's arguments, which must outlive the
    // reader.
    ArgumentReader(std::span<const char* const> arguments, CliOptions& options)
        : rest_(arguments), options_(options), program_(rest_.empty() ? "quorvel" : take())
    {
    }

    StartOutcome read_all()
    {
        StartOutcome outcome = StartOutcome::Continue;
        while (outcome == StartOutcome::Continue && !rest_.empty())
            outcome = read(take());
        return outcome;
    }

private:
    // The caller must make sure that an argument is left, since `front()` of an empty span is
    // undefined.
    std::string_view take() { return std::exchange(rest_, rest_.subspan(1)).front(); }

    StartOutcome read(std::string_view argument)
    {
        // After `--`, even an argument such as `-notes.md` is a path.
        if (options_ended_ || !argument.starts_with('-'))
            return store_positional(options_, argument);
        if (argument == "--") {
            options_ended_ = true;
            return StartOutcome::Continue;
        }
        if (is_one_of(argument, {"-h", "--help"})) {
            print_usage(std::cout, program_);
            return StartOutcome::Finished;
        }
        if (is_one_of(argument, {"-v", "--version"})) {
            std::cout << "quorvel " << version_string() << '\n';
            return StartOutcome::Finished;
        }
        return read_option(argument);
    }

    StartOutcome read_option(std::string_view argument)
    {
        for (const Switch& option : kSwitches) {
            if (is_one_of(argument, {option.name, option.alias})) {
                options_.*option.field = option.value;
                return StartOutcome::Continue;
            }
        }
        // Only the long name may be joined to its value: `--geometry=800x600` works, while
        // `-g=800x600` is an unknown option. The separate form takes the next argument whatever it
        // looks like, even one that starts with a dash.
        const std::optional<TextHalves> assignment = split_once(argument, '=');
        for (const ValueOption& option : kValueOptions) {
            if (is_one_of(argument, {option.name, option.alias}))
                return rest_.empty() ? report_missing_value(argument) : option.store(options_, take());
            if (assignment && assignment->before == option.name)
                return option.store(options_, assignment->after);
        }
        return usage_error(concat({"unknown option: ", argument, " (see --help)"}));
    }

    static StartOutcome report_missing_value(std::string_view option)
    {
        // A cookie option without its value prints two lines, this one and then the hint about the
        // scope.
        const StartOutcome outcome = usage_error(concat({option, " requires a value"}));
        return option.starts_with(kCookieOptionPrefix) ? usage_error(kOneCookieScope) : outcome;
    }

    std::span<const char* const> rest_;
    CliOptions& options_;
    std::string_view program_;
    bool options_ended_ = false;
};

}  // namespace

// Whatever was stored before an error or a request for help stays in `options`.
StartOutcome parse_cli(std::span<const char* const> arguments, CliOptions& options)
{
    return ArgumentReader(arguments, options).read_all();
}

void print_usage(std::ostream& out, std::string_view program)
{
    out << "Usage: " << program << kUsage;
}

}  // namespace quorvel
