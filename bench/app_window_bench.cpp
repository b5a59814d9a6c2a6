// Key to pixels as a person meets it: the real program maximised on a 1024x768 X server of its own, under
// a window manager with no keys of its own, a key sent through XTest and the time until the server's
// framebuffer shows what it did; medians of several tries, on 10 KB, 1 MB and 10 MB of ordinary markup,
// with the software renderer and with the one that the program takes when nothing names one. The three
// sizes run side by side, each on a server of its own, and take their tries in turn, so that a host whose
// speed drifts while the run goes on moves the figures of every size alike. Page Down
// starts each try at the top of the document; the next Page Down after a pause goes on from where that one
// left the view, as a reader paging through does, and has the same goal.
//
//   app_window_bench --program PATH-OF-THE-REAL-PROGRAM [--tries N] [--software-only] [--page-down-only]
//                    [--paged]
//   app_window_bench --program PATH-OF-THE-REAL-PROGRAM --blocks
//   app_window_bench --program PATH-OF-THE-REAL-PROGRAM --letters DOCUMENT [--at end|start|click:X,Y]
//                    [--count N] [--split there|top] [--paged] [--pointer X,Y] [--compare OTHER]
//                    [--display :N] [--gap MS]
//   app_window_bench --program PATH-OF-THE-REAL-PROGRAM --series [--document PATH] [--keys N] [--load]
//   app_window_bench --program PATH-OF-THE-REAL-PROGRAM --openings [--document PATH] [--tries N] [--load]
//                    [--display :N]
//   app_window_bench --program PATH-OF-THE-REAL-PROGRAM --resize DOCUMENT [--at start|end] [--steps N]
//                    [--load] [--display :N]
//   app_window_bench --program PATH-OF-THE-REAL-PROGRAM --finding DOCUMENT [--gap MS] [--display :N]
//   app_window_bench --program PATH-OF-THE-REAL-PROGRAM --paging DOCUMENT [--tries N] [--display :N]
//
// Two more of the first form leave out the default renderer and the typed letters, for a quicker look
// at one figure, and the last turns the views to pages first, where Page Down turns a spread. The second
// types ten letters 0.4 s apart at the end and at the start of two long tables, one long paragraph and many
// short ones, beside a file of ordinary markup of 1 MB, with the software renderer, and counts the frames
// drawn in the pause after the last of them. The third, with the renderer the program takes by default, sends
// series of keys 0.4 to 0.6 s apart, as a person pages and types: Page Downs from the top, letters at the end
// and near the top, and Page Downs again on the locked page, and tells of every key that the screen showed
// late or not at all; with --load it takes the same series again beside busy loops at a lower priority on
// every core but one, as a build running beside a person does, against three times the figures of the quiet
// run. The last starts the program on large tables of three shapes in each format that has them, and times
// the start to the first screen that shows the table, quiet and, with --load, beside the same busy loops;
// with --document, the same for that document alone. The fifth steps the width of a window that the window
// manager leaves at its own size, in the ordinary view and in pages, alone and beside a split, and times each
// step to the first whole frame at the new size; then a step more, and letters typed a few shares apart once
// the program has begun to measure what that step left, each to its first change of the screen (their
// median and the slowest). The finding form types a
// word into the find bar, a letter every --gap milliseconds (150 unless told) from Ctrl+F on, and gives each
// letter's time to the first change of the screen and to the last drawing of its search. The paging form
// presses F8 on the document in a window of its own for each try, and then, at a point of the tenth of a
// second after the pause that follows the pages' first pixels (when the program takes the pages up again),
// a letter, or SIGTERM in a second window: from F8 to the pages, from the letter to its first change of the
// text and from SIGTERM to the program's end. With --compare, the
// letters form opens OTHER beside the document in compare mode and types half the letters in each tile, and
// tells the first after the change of tile apart. With --at click:X,Y, the letters go where a click at that
// point of the window puts the caret, after whatever the click opens there. With --pointer, the letters
// form rests the pointer at that point of the window first, and gives the share of a core that the program
// takes at rest with it there after the letters. With --gap, every second letter comes that many milliseconds
// after the one before it, as a person types again while the program settles what the letter before left.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/child_process.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "idle_share.h"
#include "large_inputs.h"
#include "ordinary_markup.h"
#include "private_display.h"
#include "support/shaped_tables.h"
#include "support/temp_dir.h"
#include "window_screen.h"

namespace quorvel::app {
namespace {

using std::chrono::milliseconds;
using test::ChildProcess;
using test::TempDir;

/// A word that the text holds nowhere else, which the find bar takes the caret to.
constexpr std::string_view kMiddleMark = "midwaymark";

/// After its last input the program runs frames for a while and may still show a tooltip; a person's
/// next key after a pause meets it resting.
constexpr milliseconds kPause{1700};

/// The caret is shown for 600 ms of each second; a try keeps clear of its edges.
constexpr milliseconds kBlinkSeen{1100};

constexpr milliseconds kPatience{1000};
/// How long the program may take to show a large input's first screen before the try counts as unshown.
constexpr milliseconds kOpeningPatience{20'000};

/// A program's frames after its answer to a key come a display's period apart: what it draws closer
/// together than this is one answer.
constexpr milliseconds kOneAnswer{5};

enum class Renderer { Software, ProgramsChoice };

/// Whether the window manager maximises the program's window, or leaves it at the size it asks for.
enum class Placement { Maximised, AsAsked };

/// The size that a window left as it asks starts at, on a screen of 1024x768.
constexpr int kAskedWidth = 960;
constexpr int kAskedHeight = 700;

/// The window manager's settings for a window left at its own size: no keys, no pointer bindings.
constexpr std::string_view kManagerLeavingSizes = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
)";

struct Size {
    const char* name;
    std::size_t bytes;
};

constexpr Size kSizes[] = {{"10 KB", 10'000}, {"1 MB", kMegabyte}, {"10 MB", 10 * kMegabyte}};

/// 1.5 times the quickest other program's time on this kind of machine, by size, in ms.
struct Goals {
    double by_size[3];
};

constexpr Goals kMiddleGoal{{4.05, 5.85, 2.55}};
constexpr Goals kEndGoal{{3.15, 3.6, 2.7}};
constexpr Goals kPageDownGoal{{2.1, 2.1, 1.95}};

std::string markup_with_middle_mark(std::size_t bytes)
{
    std::string text = ordinary_markup(bytes / 2);
    text += "\nThe text turns here, at the ";
    text += kMiddleMark;
    text += " of it, and goes on.\n\n";
    text += ordinary_markup(bytes / 2);
    return text;
}

/// A server, its window manager and the program on one document, ended in reverse order.
class Session {
public:
    /// On the display numbered `display` where one is given, else on the first that is free.
    /// With `beside`, that document opens beside the first, in a tile of its own.
    Session(const std::string& program, const std::string& document, Renderer renderer,
            const TempDir& scratch, const std::string& name, const std::optional<std::string>& display = {},
            std::optional<double>* opening = nullptr, Placement placement = Placement::Maximised,
            const std::string& beside = {})
        : server_({display ? std::vector<std::string>{"Xvfb", *display, "-displayfd", "1", "-nolisten", "tcp",
                                                      "-screen", "0", "1024x768x24"}
                           : std::vector<std::string>{"Xvfb", "-displayfd", "1", "-nolisten", "tcp",
                                                      "-screen", "0", "1024x768x24"},
                   {},
                   scratch.path(name + "-server")}),
          display_(await_display(server_)),
          manager_({{"openbox", "--config-file",
                     scratch.write(name + "/rc.xml",
                                   std::string(placement == Placement::Maximised ? kWindowManagerConfig
                                                                                 : kManagerLeavingSizes))},
                    {"DISPLAY=" + display_, "HOME=" + scratch.path(name)},
                    scratch.path(name + "-manager")}),
          screen_(std::make_unique<WindowScreen>(display_))
    {
        // The manager is ready once it owns the screen; a window mapped before then is not maximised.
        std::this_thread::sleep_for(milliseconds(500));
        const std::string geometry =
            placement == Placement::Maximised
                ? "1024x768"
                : concat({std::to_string(kAskedWidth), "x", std::to_string(kAskedHeight)});
        std::vector<std::string> arguments = {program, "--new-session", "--geometry", geometry};
        for (const char* kind : {"config", "state", "user-data", "cache"})
            arguments.insert(arguments.end(),
                             {std::string("--") + kind + "-dir", scratch.path(name + "/" + kind)});
        arguments.push_back(document);
        if (!beside.empty())
            arguments.push_back(beside);
        std::vector<std::string> environment = {"DISPLAY=" + display_, "SDL_AUDIO_DRIVER=dummy",
                                                "SDL_VIDEO_DRIVER=x11", "HOME=" + scratch.path(name)};
        if (renderer == Renderer::Software)
            environment.insert(environment.end(),
                               {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});
        const WindowClock::time_point launched = WindowClock::now();
        program_.emplace(test::Launch{arguments, environment, scratch.path(name + "-program")});
        if (opening) {
            const std::optional<WindowClock::time_point> shown =
                screen_->await_page_of_text(kOpeningPatience);
            *opening = shown ? std::optional(std::chrono::duration<double>(*shown - launched).count())
                             : std::nullopt;
            // Nothing after the first screen is measured.
            return;
        }
        if (!test::eventually([&] { return screen_->window_shown() || !program_->running(); }) ||
            !program_->running())
            throw std::runtime_error("the program showed no window: " + program_->output());
        // The first text, and whatever the program does in its first moments, has come once the screen
        // rests apart from the caret's blink.
        screen_->await_rest(milliseconds(700), milliseconds(60'000));
        std::this_thread::sleep_for(kPause);
    }

    ~Session()
    {
        if (program_) {
            program_->terminate();
            program_->wait();
        }
        screen_.reset();
        manager_.terminate();
        manager_.wait();
        server_.terminate();
        server_.wait();
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    WindowScreen& screen() { return *screen_; }
    pid_t pid() const { return program_->pid(); }

    /// Sends a key after a pause, just after a blink of the caret, and answers the milliseconds until the
    /// screen showed its effect; nothing when it showed none.
    std::optional<double> time_after_pause(KeySym key, bool control = false)
    {
        pause_after_last_key();
        return time_key(key, control);
    }

    /// As `time_after_pause`, with the milliseconds until the whole change was shown beside those until
    /// its first drawing.
    std::array<std::optional<double>, 2> whole_after_pause(KeySym key)
    {
        pause_after_last_key();
        const WindowClock::time_point sent = send(key, false);
        return whole_change_since(sent, kOneAnswer);
    }

    /// Sends a key a moment after the last one showed, as in a run of typing.
    std::optional<double> time_in_a_run(KeySym key)
    {
        std::this_thread::sleep_for(milliseconds(std::uniform_int_distribution(60, 200)(random_)));
        return time_key(key, false);
    }

    /// Sends a key `pause` after the last one, and answers as `time_after_pause` does.
    std::optional<double> time_after(milliseconds pause, KeySym key)
    {
        std::this_thread::sleep_until(last_key_ + pause);
        return time_key(key, false);
    }

    /// Sends a key `gap` after the last one was sent, whether or not that one showed, and answers as
    /// `time_after_pause` does.
    std::optional<double> time_in_series(milliseconds gap, KeySym key)
    {
        std::this_thread::sleep_until(last_key_ + gap);
        // The screen is read before the key goes. Read after it, on a busy machine, it may already show the
        // answer, for the server woken by the key can take the bench's core and the program answer before
        // the bench reads on: the key would then seem to show only with the next change, the caret's blink,
        // or on a page without a caret not at all.
        screen_->remember();
        const WindowClock::time_point sent = screen_->press(key, false);
        last_key_ = sent;
        const std::optional<WindowClock::time_point> shown = screen_->await_change(kPatience);
        if (!shown)
            return std::nullopt;
        return std::chrono::duration<double, std::milli>(*shown - sent).count();
    }

    /// Sends a key `gap` after the last one was sent, and answers the milliseconds until the first drawing
    /// after it and until the last of those that follow it less than `quiet` apart, as a search that follows
    /// a key draws after it.
    std::array<std::optional<double>, 2> whole_in_series(milliseconds gap, milliseconds quiet, KeySym key)
    {
        std::this_thread::sleep_until(last_key_ + gap);
        screen_->remember();
        const WindowClock::time_point sent = screen_->press(key, false);
        last_key_ = sent;
        return whole_change_since(sent, quiet);
    }

    /// The milliseconds from `sent` until the first drawing after it and until the last of those that follow
    /// it less than `quiet` apart; nothing where nothing was drawn.
    std::array<std::optional<double>, 2> whole_change_since(WindowClock::time_point sent, milliseconds quiet)
    {
        const auto shown = screen_->await_whole_change(kPatience, quiet);
        if (!shown)
            return {};
        const auto since_sent = [sent](WindowClock::time_point at) {
            return std::optional(std::chrono::duration<double, std::milli>(at - sent).count());
        };
        return {since_sent(shown->first), since_sent(shown->second)};
    }

    void key(KeySym key, bool control = false)
    {
        last_key_ = screen_->press(key, control);
        screen_->await_change(kPatience);
    }

    /// Sends a key against the screen as it is now and answers the moment it was sent and the moment the
    /// screen first changed within `area` after it, waiting as long as `patience`.
    std::pair<WindowClock::time_point, std::optional<WindowClock::time_point>>
    key_shown_within(KeySym key, XRectangle area, milliseconds patience)
    {
        screen_->remember();
        last_key_ = screen_->press(key, false);
        return {last_key_, screen_->await_change_within(area, patience)};
    }

    /// Asks the program to end, as a session's end does, and answers the milliseconds until it had ended;
    /// nothing where it ran on for longer than `patience`.
    std::optional<double> time_to_end(milliseconds patience)
    {
        const WindowClock::time_point asked = WindowClock::now();
        program_->terminate();
        while (program_->running()) {
            if (WindowClock::now() - asked > patience)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return std::chrono::duration<double, std::milli>(WindowClock::now() - asked).count();
    }

    /// A key with Control and Shift held.
    void key_with_shift(KeySym key)
    {
        last_key_ = screen_->press(key, true, true);
        screen_->await_change(kPatience);
    }

private:
    void pause_after_last_key()
    {
        std::this_thread::sleep_until(last_key_ + kPause);
        screen_->remember();
        screen_->await_change(kBlinkSeen);
    }

    /// Sends the key against the screen as it is now, and answers when it was sent.
    WindowClock::time_point send(KeySym key, bool control)
    {
        if (!program_->running())
            throw std::runtime_error("the program ended during the run: " + program_->output());
        // Somewhere in the display's period, as a person's key falls.
        std::this_thread::sleep_for(milliseconds(std::uniform_int_distribution(20, 140)(random_)));
        screen_->remember();
        last_key_ = screen_->press(key, control);
        return last_key_;
    }

    std::optional<double> time_key(KeySym key, bool control)
    {
        const WindowClock::time_point sent = send(key, control);
        const std::optional<WindowClock::time_point> shown = screen_->await_change(kPatience);
        if (!shown)
            return std::nullopt;
        return std::chrono::duration<double, std::milli>(*shown - sent).count();
    }

    ChildProcess server_;
    std::string display_;
    ChildProcess manager_;
    std::unique_ptr<WindowScreen> screen_;
    std::optional<ChildProcess> program_;
    WindowClock::time_point last_key_ = WindowClock::now();
    std::mt19937 random_{7};
};

std::optional<double> median_of(std::vector<std::optional<double>> samples)
{
    std::vector<double> seen;
    for (const std::optional<double>& sample : samples)
        if (sample)
            seen.push_back(*sample);
    if (seen.size() * 2 <= samples.size())
        return std::nullopt;
    std::ranges::sort(seen);
    return seen[seen.size() / 2];
}

struct SizeFigures {
    std::optional<double> middle;
    std::optional<double> middle_in_a_run;
    std::optional<double> end;
    std::optional<double> page_down;
    std::optional<double> page_down_whole;
    std::optional<double> next_page_down;
    std::optional<double> next_page_down_whole;
    /// Tries after whose key the screen did not change within the bench's patience.
    int missed = 0;

    void take(std::optional<double> SizeFigures::*figure, const std::vector<std::optional<double>>& tries)
    {
        this->*figure = median_of(tries);
        missed += static_cast<int>(std::ranges::count_if(tries, [](const auto& taken) { return !taken; }));
    }
};

/// The tries of one figure, a list for each size.
using Tries = std::vector<std::vector<std::optional<double>>>;

/// Each try of a figure is taken in every session in turn; answers the tries of each figure by session.
template <std::size_t kFigures>
std::array<Tries, kFigures> take_in_turn(std::span<const std::unique_ptr<Session>> sessions, int tries,
                                         const auto& take_try)
{
    std::array<Tries, kFigures> taken;
    for (Tries& figure : taken)
        figure.resize(sessions.size());
    for (int i = 0; i < tries; ++i)
        for (std::size_t s = 0; s < sessions.size(); ++s) {
            const std::array<std::optional<double>, kFigures> figures = take_try(*sessions[s]);
            for (std::size_t f = 0; f < kFigures; ++f)
                taken[f][s].push_back(figures[f]);
        }
    return taken;
}

void measure_typing(std::span<const std::unique_ptr<Session>> sessions, int tries,
                    std::vector<SizeFigures>& figures)
{
    for (const std::unique_ptr<Session>& session : sessions) {
        WindowScreen& screen = session->screen();
        screen.press(XK_f, true);
        screen.await_change(kPatience);
        screen.type(std::string(kMiddleMark));
        session->key(XK_Return);
        session->key(XK_Escape);
        session->key(XK_Right);
    }
    const std::array<Tries, 2> middle = take_in_turn<2>(sessions, tries, [](Session& session) {
        const std::optional<double> alone = session.time_after_pause(XK_x);
        return std::array{alone, session.time_in_a_run(XK_x)};
    });
    for (const std::unique_ptr<Session>& session : sessions)
        session->key(XK_End, true);
    const std::array<Tries, 1> end = take_in_turn<1>(
        sessions, tries, [](Session& session) { return std::array{session.time_after_pause(XK_x)}; });
    for (std::size_t s = 0; s < sessions.size(); ++s) {
        figures[s].take(&SizeFigures::middle, middle[0][s]);
        figures[s].take(&SizeFigures::middle_in_a_run, middle[1][s]);
        figures[s].take(&SizeFigures::end, end[0][s]);
    }
}

std::vector<SizeFigures> measure_sizes(std::span<const std::unique_ptr<Session>> sessions, int tries,
                                       bool page_down_only)
{
    std::vector<SizeFigures> figures(sessions.size());
    if (!page_down_only)
        measure_typing(sessions, tries, figures);
    const std::array<Tries, 4> pages = take_in_turn<4>(sessions, tries, [](Session& session) {
        session.key(XK_Home, true);
        const std::array<std::optional<double>, 2> first = session.whole_after_pause(XK_Page_Down);
        const std::array<std::optional<double>, 2> next = session.whole_after_pause(XK_Page_Down);
        return std::array{first[0], first[1], next[0], next[1]};
    });
    for (std::size_t s = 0; s < sessions.size(); ++s) {
        figures[s].take(&SizeFigures::page_down, pages[0][s]);
        figures[s].page_down_whole = median_of(pages[1][s]);
        figures[s].take(&SizeFigures::next_page_down, pages[2][s]);
        figures[s].next_page_down_whole = median_of(pages[3][s]);
    }
    return figures;
}

std::string cell(const std::optional<double>& figure, std::optional<double> goal)
{
    if (!figure)
        return "   none  ";
    char text[32];
    std::snprintf(text, sizeof text, "%6.1f%s", *figure, goal && *figure > *goal ? "*" : " ");
    std::string shown = text;
    if (goal) {
        std::snprintf(text, sizeof text, " %5.2f", *goal);
        shown += text;
    } else {
        shown += "      ";
    }
    return shown;
}

void print_table(const char* renderer, const std::vector<SizeFigures>& sizes, bool typed)
{
    std::printf("\n%-36s", renderer);
    for (const Size& size : kSizes)
        std::printf("  %6s   goal", size.name);
    std::printf("\n");
    const auto row = [&](const char* name, std::optional<double> SizeFigures::*figure, const Goals* goals) {
        std::printf("%-36s", name);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            std::printf(
                "  %s",
                cell(sizes[i].*figure, goals ? std::optional(goals->by_size[i]) : std::nullopt).c_str());
        std::printf("\n");
    };
    if (typed) {
        row("a letter typed in the middle, ms", &SizeFigures::middle, &kMiddleGoal);
        row("  the next one 60 to 200 ms later", &SizeFigures::middle_in_a_run, nullptr);
        row("a letter typed at the end, ms", &SizeFigures::end, &kEndGoal);
    }
    row("Page Down, ms", &SizeFigures::page_down, &kPageDownGoal);
    row("  until its whole change is shown", &SizeFigures::page_down_whole, nullptr);
    row("  the next one after a pause", &SizeFigures::next_page_down, &kPageDownGoal);
    row("  until its whole change is shown", &SizeFigures::next_page_down_whole, nullptr);
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i].missed > 0)
            std::printf("At %s the screen did not change within %lld ms of the key in %d tries, which the "
                        "medians leave out.\n",
                        kSizes[i].name, static_cast<long long>(kPatience.count()), sizes[i].missed);
}

/// A person typing with pauses between the letters.
constexpr milliseconds kBetweenLetters{400};
constexpr int kLettersAfterPauses = 10;

/// After the last letter, a person who reads what they wrote.
constexpr milliseconds kWatchedAfterLetters{2000};

struct BlockFigures {
    std::optional<double> median;
    std::optional<double> slowest_after_first;
    int missed = 0;
    int drawings_after = 0;  ///< Frames drawn in the pause after the last letter.
};

BlockFigures letters_after_pauses(Session& session)
{
    std::vector<std::optional<double>> tries;
    for (int letter = 0; letter < kLettersAfterPauses; ++letter)
        tries.push_back(session.time_after(kBetweenLetters, XK_x));
    BlockFigures figures{.median = median_of(tries)};
    for (std::size_t i = 1; i < tries.size(); ++i)
        if (tries[i])
            figures.slowest_after_first = std::max(figures.slowest_after_first.value_or(0), *tries[i]);
    figures.missed = static_cast<int>(std::ranges::count_if(tries, [](const auto& taken) { return !taken; }));
    figures.drawings_after = session.screen().drawings_within(kWatchedAfterLetters);
    return figures;
}

/// Letters after pauses, ten unless told, at the end or the start of one document, in a window on `display`
/// where one is given: each letter's time, the median and the slowest after the first. With `split`, the
/// letters go into the left tile of a split of the window whose right tile shows the same place ("there")
/// or the document's top ("top"); with `paged`, in pages, turned on by F8.
int measure_letters(const std::string& program, const std::string& document, std::string_view place,
                    int letters, std::string_view split, bool paged,
                    const std::optional<std::string>& pointer, const std::optional<std::string>& display,
                    const std::optional<std::string>& compared, const std::optional<std::string>& gap,
                    const TempDir& scratch)
{
    Session session(program, document, Renderer::Software, scratch, "letters", display, nullptr,
                    Placement::Maximised, compared.value_or(""));
    if (paged)
        session.key(XK_F8);
    const KeySym to_place = place == "start" ? XK_Home : XK_End;
    if (compared) {
        session.key_with_shift(XK_d);
        session.screen().click(256, 384);
    }
    if (place.starts_with("click:")) {
        // A click at that point of the window puts the caret there, as a person's click does, and opens
        // whatever the click opens there, as the Context window on the source of a quote.
        const std::string_view point = place.substr(6);
        const std::size_t comma = point.find(',');
        session.screen().click(std::stoi(std::string(point.substr(0, comma))),
                               std::stoi(std::string(point.substr(comma + 1))));
        std::this_thread::sleep_for(std::chrono::seconds(1));
    } else {
        session.key(to_place, true);
    }
    if (!split.empty()) {
        session.key(XK_backslash, true);
        if (split == "top") {
            // A click in each tile takes the focus there, and the keys after it take each tile's caret back.
            session.screen().click(768, 384);
            session.key(XK_Home, true);
            session.screen().click(256, 384);
            session.key(to_place, true);
        }
    }
    if (pointer) {
        const std::size_t comma = pointer->find(',');
        session.screen().move_pointer(std::stoi(pointer->substr(0, comma)),
                                      std::stoi(pointer->substr(comma + 1)));
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    std::vector<std::optional<double>> tries;
    const milliseconds soon_after = gap ? milliseconds(std::stoi(*gap)) : kBetweenLetters;
    for (int letter = 0; letter < letters; ++letter) {
        // In compare mode the second half goes into the other tile, whose document the first of them
        // changes first, as its tab and address then show.
        if (compared && letter == letters / 2) {
            std::this_thread::sleep_for(kBetweenLetters);
            session.screen().click(768, 384);
            session.key(to_place, true);
        }
        tries.push_back(session.time_after(letter % 2 == 1 ? soon_after : kBetweenLetters, XK_x));
    }
    for (const std::optional<double>& taken : tries)
        std::printf("%s ", taken ? std::to_string(*taken).c_str() : "none");
    if (compared && tries[static_cast<std::size_t>(letters / 2)])
        std::printf("\nthe first letter after the tile changed %f",
                    *tries[static_cast<std::size_t>(letters / 2)]);
    const BlockFigures figures{.median = median_of(tries)};
    std::optional<double> slowest;
    for (std::size_t i = 1; i < tries.size(); ++i)
        if (tries[i])
            slowest = std::max(slowest.value_or(0), *tries[i]);
    std::printf("\nmedian %f, slowest after the first %f\n", figures.median.value_or(-1),
                slowest.value_or(-1));
    if (pointer) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const std::optional<long> before = idle_detail::cpu_ticks(session.pid());
        constexpr int kRestSeconds = 10;
        std::this_thread::sleep_for(std::chrono::seconds(kRestSeconds));
        const std::optional<long> after = idle_detail::cpu_ticks(session.pid());
        if (before && after)
            std::printf("at rest with the pointer there: %.2f %% of a core\n",
                        100.0 * static_cast<double>(*after - *before) /
                            static_cast<double>(::sysconf(_SC_CLK_TCK) * kRestSeconds));
    }
    return 0;
}

/// A word typed into the find bar over a document, its first letter `gap` after Ctrl+F and each of the others
/// `gap` after the one before, as a quick typist types: for each letter, the milliseconds until the screen
/// first changed, and until the last drawing of the search that followed it.
int measure_finding(const std::string& program, const std::string& document, milliseconds gap,
                    const std::optional<std::string>& display, const TempDir& scratch)
{
    constexpr milliseconds kSearchDrawsWithin{120};
    Session session(program, document, Renderer::Software, scratch, "finding", display);
    session.key(XK_Home, true);
    std::this_thread::sleep_for(kBetweenLetters);
    session.key(XK_f, true);
    for (const char letter : std::string_view("callback")) {
        const auto [first, whole] =
            session.whole_in_series(gap, kSearchDrawsWithin, static_cast<KeySym>(letter));
        std::printf("%c %s %s\n", letter, first ? std::to_string(*first).c_str() : "none",
                    whole ? std::to_string(*whole).c_str() : "none");
    }
    return 0;
}

/// A table of 100,000 rows in four columns, some of whose cells wrap, another whose cells hold words longer
/// than their columns can show here and there, one paragraph of 12 MB and 2.6 million short paragraphs,
/// beside ordinary markup of 1 MB, whose letters are the yardstick.
int measure_blocks(const std::string& program, const TempDir& scratch)
{
    const std::pair<const char*, std::string> documents[] = {
        {"ordinary markup, 1 MB", scratch.write("documents/ordinary.md", markup_with_middle_mark(kMegabyte))},
        {"table of 100,000 rows, 3.9 MB",
         scratch.write("documents/reference-table.md", reference_table(100'000))},
        {"one paragraph, 12 MB", scratch.write("documents/paragraph.md", long_paragraph(12 * kMegabyte))},
        {"table, long words, 100,000 rows",
         scratch.write("documents/long-words.md",
                       test::shaped_table_markdown(test::reference_shape(100'000)))},
        {"2.6 million paragraphs, 44 MB",
         scratch.write("documents/paragraphs.md", numbered_paragraphs(2'600'000))}};
    std::vector<std::unique_ptr<Session>> sessions;
    for (std::size_t i = 0; i < std::size(documents); ++i)
        sessions.push_back(std::make_unique<Session>(program, documents[i].second, Renderer::Software,
                                                     scratch, concat({"blocks-", std::to_string(i)})));
    std::printf(
        "Ten letters %lld ms apart in a real window with SDL's software renderer, key to pixels in ms:\n"
        "the median and the slowest after the first, each goal three times the median letter of\n"
        "the ordinary file; and the frames drawn in the %lld ms after the last letter.\n\n",
        static_cast<long long>(kBetweenLetters.count()),
        static_cast<long long>(kWatchedAfterLetters.count()));
    std::printf("%-30s  %-6s  %8s  %8s  %6s  %s\n", "", "", "median", "slowest", "goal", "frames after");
    std::optional<double> goal;
    for (const auto& [place, key] : {std::pair{"end", XK_End}, std::pair{"start", XK_Home}}) {
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            sessions[i]->key(key, true);
            const BlockFigures figures = letters_after_pauses(*sessions[i]);
            if (i == 0 && !goal && figures.median)
                goal = 3 * *figures.median;
            const auto shown = [](std::optional<double> figure) {
                return figure ? std::to_string(*figure).substr(0, 7) : std::string("none");
            };
            std::printf("%-30s  %-6s  %8s  %7s%s  %6.2f  %d\n", documents[i].first, place,
                        shown(figures.median).c_str(), shown(figures.slowest_after_first).c_str(),
                        goal && figures.slowest_after_first && *figures.slowest_after_first > *goal ? "*"
                                                                                                    : " ",
                        goal.value_or(0), figures.drawings_after);
            if (figures.missed > 0)
                std::printf("  the screen did not change within %lld ms of %d letters\n",
                            static_cast<long long>(kPatience.count()), figures.missed);
            std::fflush(stdout);
        }
    }
    return 0;
}

/// The cores that the bench, and so the program and its server, may run on.
unsigned cores_to_run_on()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
    return std::thread::hardware_concurrency();
}

/// Busy loops on every core but one of those the bench runs on, at a lower priority than the program's, as
/// a build beside it runs.
class BusyCores {
public:
    BusyCores()
    {
        const unsigned cores = std::max(2U, cores_to_run_on());
        for (unsigned i = 0; i + 1 < cores; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                // Ended with the bench, however it ends.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::setpriority(PRIO_PROCESS, 0, kNiceness);
                for (std::atomic<std::uint64_t> spin = 0;;)
                    spin.fetch_add(1, std::memory_order_relaxed);
            }
            if (child > 0)
                children_.push_back(child);
        }
        // The loops reach their cores before the first key.
        std::this_thread::sleep_for(milliseconds(300));
    }
    ~BusyCores()
    {
        for (const pid_t child : children_)
            ::kill(child, SIGKILL);
        for (const pid_t child : children_)
            ::waitpid(child, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

    std::size_t count() const { return children_.size(); }

    static constexpr int kNiceness = 5;

private:
    std::vector<pid_t> children_;
};

/// A step of a window's edge, as a person dragging it makes, and the times until the screen showed it.
struct ResizeStep {
    std::optional<double> first_frame;  ///< Until the program drew its first whole frame at the new size.
    std::optional<double> settled;      ///< Until its last drawing that changed more than the caret.
};

constexpr milliseconds kSettledQuiet{700};
constexpr milliseconds kResizePatience{10'000};
constexpr int kResizeStepPixels = 8;

/// Narrows and widens the window by a few pixels at a time, a pause after each step.
std::vector<ResizeStep> resize_steps(Session& session, int steps)
{
    std::vector<ResizeStep> taken;
    WindowScreen& screen = session.screen();
    const std::optional<XRectangle> area = screen.client_area();
    if (!area)
        throw std::runtime_error("the program's window is not listed");
    int width = area->width;
    const int height = area->height;
    for (int step = 0; step < steps; ++step) {
        std::this_thread::sleep_for(kPause);
        // Narrower for the first half, then back.
        width += step < steps / 2 ? -kResizeStepPixels : kResizeStepPixels;
        const WindowClock::time_point sent = screen.resize_client(width, height);
        const WindowScreen::Settled shown =
            screen.await_settled(width, height, kSettledQuiet, kResizePatience);
        const auto since = [sent](std::optional<WindowClock::time_point> at) {
            return at ? std::optional(std::chrono::duration<double, std::milli>(*at - sent).count())
                      : std::nullopt;
        };
        taken.push_back({since(shown.first_frame), since(shown.last_change)});
    }
    return taken;
}

/// Once input has paused this long after a step, the program measures what the step left.
constexpr milliseconds kUntilMeasuring{130};
/// Letters typed while it measures, this far apart: not a multiple of the display's period, so that they come
/// at every point of a frame, and a few shares apart, as a person types on.
constexpr int kLettersWhileMeasuring = 6;
constexpr milliseconds kBetweenLettersWhileMeasuring{170};

/// A step more, and letters typed as the program has begun to measure what it left: the milliseconds from
/// each letter to its first change of the screen.
std::vector<std::optional<double>> letters_after_step(Session& session)
{
    WindowScreen& screen = session.screen();
    const std::optional<XRectangle> area = screen.client_area();
    if (!area)
        throw std::runtime_error("the program's window is not listed");
    std::this_thread::sleep_for(kPause);
    const WindowClock::time_point stepped =
        screen.resize_client(area->width - kResizeStepPixels, area->height);
    screen.await_settled(area->width - kResizeStepPixels, area->height, milliseconds(0), kResizePatience);
    // The letters show in the text, left of the scrollbar, whose thumb the measuring may move meanwhile.
    const XRectangle text{area->x, area->y, static_cast<unsigned short>(area->width / 2), area->height};
    std::vector<std::optional<double>> taken;
    for (int letter = 0; letter < kLettersWhileMeasuring; ++letter) {
        std::this_thread::sleep_until(stepped + kUntilMeasuring + letter * kBetweenLettersWhileMeasuring);
        screen.remember();
        const WindowClock::time_point sent = screen.press(XK_x, false);
        const std::optional<WindowClock::time_point> shown =
            screen.await_change_within(text, kResizePatience);
        taken.push_back(shown
                            ? std::optional(std::chrono::duration<double, std::milli>(*shown - sent).count())
                            : std::nullopt);
    }
    return taken;
}

/// Steps of the window's size on one document, in the ordinary view and in pages, alone and beside a split,
/// against the yardstick of a letter in ordinary markup of 1 MB taken in the same run: the goal of each step
/// in pages is three times that letter plus the same step in the ordinary view.
int measure_resizes(const std::string& program, const std::string& document, std::string_view place,
                    int steps, bool load, const std::optional<std::string>& display, const TempDir& scratch)
{
    const std::string ordinary =
        scratch.write("documents/resize-yardstick.md", markup_with_middle_mark(kMegabyte));
    std::printf(
        "Steps of %d pixels of the window's width, %lld ms apart, in a real window with SDL's software\n"
        "renderer: the medians and the slowest of %d steps from the resize to the program's first whole\n"
        "frame at the new size, and to its last drawing that changed more than the caret, in ms.\n",
        kResizeStepPixels, static_cast<long long>(kPause.count()), steps);
    int sessions = 0;
    for (const bool loaded : {false, true}) {
        if (loaded && !load)
            break;
        std::optional<BusyCores> busy;
        if (loaded) {
            busy.emplace();
            std::printf("\nbeside %zu busy loops at nice %d\n", busy->count(), BusyCores::kNiceness);
        } else {
            std::printf("\nquiet\n");
        }
        std::optional<double> letter;
        {
            Session session(program, ordinary, Renderer::Software, scratch,
                            concat({"resize-", std::to_string(++sessions)}), display);
            session.key(XK_End, true);
            letter = letters_after_pauses(session).median;
        }
        std::printf("a letter at the end of ordinary markup of 1 MB: %.1f ms\n", letter.value_or(-1));
        std::printf("%-24s %9s %9s %9s %9s %9s %9s %9s\n", "", "frame", "slowest", "settled", "slowest",
                    "letters", "slowest", "goal");
        std::optional<double> ordinary_step[2];
        for (const bool paged : {false, true})
            for (const bool split : {false, true}) {
                Session session(program, document, Renderer::Software, scratch,
                                concat({"resize-", std::to_string(++sessions)}), display, nullptr,
                                Placement::AsAsked);
                session.screen().click(kAskedWidth / 4, kAskedHeight / 2);
                if (place == "end")
                    session.key(XK_End, true);
                if (split)
                    session.key(XK_backslash, true);
                if (paged)
                    session.key(XK_F8);
                const std::vector<ResizeStep> taken = resize_steps(session, steps);
                const std::vector<std::optional<double>> letters_then = letters_after_step(session);
                std::vector<std::optional<double>> frames;
                std::vector<std::optional<double>> settled;
                for (const ResizeStep& step : taken) {
                    frames.push_back(step.first_frame);
                    settled.push_back(step.settled);
                }
                const auto slowest = [](const std::vector<std::optional<double>>& times) {
                    double worst = -1;
                    for (const std::optional<double>& time : times)
                        worst = std::max(worst, time.value_or(-1));
                    return worst;
                };
                const std::optional<double> frame = median_of(frames);
                if (!paged)
                    ordinary_step[split] = frame;
                std::optional<double> goal;
                if (paged && letter && ordinary_step[split])
                    goal = 3 * *letter + *ordinary_step[split];
                std::printf("%-24s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f",
                            concat({paged ? "pages" : "ordinary", split ? ", split" : ""}).c_str(),
                            frame.value_or(-1), slowest(frames), median_of(settled).value_or(-1),
                            slowest(settled), median_of(letters_then).value_or(-1), slowest(letters_then));
                if (goal)
                    std::printf(" %9.1f%s", *goal, slowest(frames) > *goal ? "*" : "");
                std::printf("\n");
                std::fflush(stdout);
            }
    }
    return 0;
}

/// Once input has paused this long after F8, the program takes up again the pages that F8 laid out; the
/// tries come at points spread over the next tenth of a second, through that layout.
constexpr milliseconds kPagesTakenUpAfter{100};
constexpr milliseconds kPagingPatience{20'000};

struct PagingTry {
    std::optional<double> to_pages;  ///< From F8 to the pages' first pixels.
    std::optional<double> later;     ///< From the key or the request to end to its answer.
};

/// F8 on the document, then, `after` past the pages' first pixels, a letter (to its first change of the
/// text) or a request to end (to the program's end).
PagingTry page_then(Session& session, milliseconds after, bool end)
{
    WindowScreen& screen = session.screen();
    std::optional<XRectangle> area = screen.client_area();
    if (!area)
        throw std::runtime_error("the program's window is not listed");
    // The screen is read within its own bounds, which a maximised window's frame may pass.
    constexpr int kScreenWidth = 1024;
    constexpr int kScreenHeight = 768;
    area->x = std::max<short>(area->x, 0);
    area->y = std::max<short>(area->y, 0);
    area->width = static_cast<unsigned short>(std::min<int>(area->width, kScreenWidth - area->x));
    area->height = static_cast<unsigned short>(std::min<int>(area->height, kScreenHeight - area->y));
    const auto [sent, paged] = session.key_shown_within(XK_F8, *area, kPagingPatience);
    const auto since = [](WindowClock::time_point from, std::optional<WindowClock::time_point> to) {
        return to ? std::optional(std::chrono::duration<double, std::milli>(*to - from).count())
                  : std::nullopt;
    };
    PagingTry taken{.to_pages = since(sent, paged)};
    if (!paged)
        return taken;
    std::this_thread::sleep_until(*paged + after);
    if (end) {
        taken.later = session.time_to_end(kPagingPatience);
        return taken;
    }
    // The letter shows in the text of the first page, which the page bar's figures beside it leave alone.
    const XRectangle text{area->x, area->y, static_cast<unsigned short>(area->width / 2),
                          static_cast<unsigned short>(area->height / 2)};
    const auto [typed, shown] = session.key_shown_within(XK_x, text, kPagingPatience);
    taken.later = since(typed, shown);
    return taken;
}

/// F8 on one document, tried afresh each time: the time to the pages' pixels, and a letter and a request to
/// end sent at points spread through the layout that takes the pages up after the pause, each to its answer.
int measure_paging(const std::string& program, const std::string& document, int tries,
                   const std::optional<std::string>& display, const TempDir& scratch)
{
    std::printf(
        "F8 in a real window with SDL's software renderer, then a letter or SIGTERM sent a while after\n"
        "the pages' first pixels: each try's ms from F8 to the pages, and from the letter to its first\n"
        "change of the text or from SIGTERM to the program's end.\n");
    std::printf("%-8s %9s %9s %9s %9s\n", "after", "F8", "letter", "F8", "SIGTERM");
    std::vector<std::optional<double>> letters;
    std::vector<std::optional<double>> ends;
    int sessions = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const milliseconds after = kPagesTakenUpAfter + milliseconds(100 * attempt / std::max(1, tries - 1));
        PagingTry typed;
        PagingTry ended;
        for (const bool end : {false, true}) {
            Session session(program, document, Renderer::Software, scratch,
                            concat({"paging-", std::to_string(++sessions)}), display);
            (end ? ended : typed) = page_then(session, after, end);
        }
        letters.push_back(typed.later);
        ends.push_back(ended.later);
        std::printf("%-8lld %9.1f %9.1f %9.1f %9.1f\n", static_cast<long long>(after.count()),
                    typed.to_pages.value_or(-1), typed.later.value_or(-1), ended.to_pages.value_or(-1),
                    ended.later.value_or(-1));
        std::fflush(stdout);
    }
    const auto slowest = [](const std::vector<std::optional<double>>& times) {
        double worst = -1;
        for (const std::optional<double>& time : times)
            worst = std::max(worst, time.value_or(-1));
        return worst;
    };
    std::printf("letter: median %.1f, slowest %.1f; SIGTERM: median %.1f, slowest %.1f\n",
                median_of(letters).value_or(-1), slowest(letters), median_of(ends).value_or(-1),
                slowest(ends));
    return 0;
}

/// A person paging or typing keeps 0.4 to 0.6 s between keys.
constexpr int kSeriesGapMinMs = 400;
constexpr int kSeriesGapMaxMs = 600;

/// What a series of keys showed: the time to each key's first change of the screen, nothing for one
/// that changed nothing within the bench's patience.
using SeriesTimes = std::vector<std::optional<double>>;

/// The series on one session: Page Downs from the top, letters at the end and near the top, then Page
/// Downs from the top of the locked page; the page is unlocked again at the end.
std::array<SeriesTimes, 3> take_series(Session& session, int keys, std::mt19937& random)
{
    const auto run = [&](KeySym key, int count) {
        SeriesTimes times;
        std::uniform_int_distribution gap(kSeriesGapMinMs, kSeriesGapMaxMs);
        for (int i = 0; i < count; ++i)
            times.push_back(session.time_in_series(milliseconds(gap(random)), key));
        return times;
    };
    std::array<SeriesTimes, 3> taken;
    session.key(XK_Home, true);
    taken[0] = run(XK_Page_Down, keys);
    session.key(XK_End, true);
    taken[1] = run(XK_x, keys / 2);
    session.key(XK_Home, true);
    for (int line = 0; line < 3; ++line)
        session.key(XK_Down);
    SeriesTimes near_top = run(XK_x, keys - keys / 2);
    taken[1].insert(taken[1].end(), near_top.begin(), near_top.end());
    session.key(XK_F2);
    session.key(XK_Home, true);
    taken[2] = run(XK_Page_Down, keys);
    session.key(XK_F2);
    return taken;
}

/// Prints one series against its goal, and answers its median.
std::optional<double> print_series(const char* name, const SeriesTimes& times, std::optional<double> goal)
{
    const std::optional<double> median = median_of(times);
    double slowest = 0;
    int late = 0;
    int at_blink = 0;
    int unshown = 0;
    std::string late_ones;
    for (const std::optional<double>& time : times) {
        if (!time) {
            ++unshown;
            continue;
        }
        slowest = std::max(slowest, *time);
        // The caret's blink falls 600 ms after a key, and the next after that a second later.
        at_blink += *time >= 590 && *time <= 1010;
        if (goal && *time > *goal) {
            ++late;
            char text[16];
            std::snprintf(text, sizeof text, " %.0f", *time);
            late_ones += text;
        }
    }
    std::printf("%-38s %5zu  %8s  %8.1f  %7s  %4d  %5d  %7d%s%s\n", name, times.size(),
                median ? std::to_string(*median).substr(0, 6).c_str() : "none", slowest,
                goal ? std::to_string(*goal).substr(0, 6).c_str() : "-", late, at_blink, unshown,
                late_ones.empty() ? "" : "   late (ms):", late_ones.c_str());
    std::fflush(stdout);
    return median;
}

/// Series of keys on a document of 1 MB, or the one given, with the renderer taken by default; with
/// `load` again beside busy cores, against three times the quiet figures.
int measure_series(const std::string& program, const std::optional<std::string>& document, int keys,
                   bool load, const TempDir& scratch)
{
    const std::string path =
        document ? *document : scratch.write("documents/series.md", markup_with_middle_mark(kMegabyte));
    static constexpr std::array<const char*, 3> kKinds = {
        "Page Down", "a letter, at the end and near the top", "Page Down, locked"};
    std::printf("Series of keys %d to %d ms apart in a real window with the renderer taken by default,\n"
                "key to the screen's first change in ms; a key counts late past three times the quiet\n"
                "median, at the blink when it first showed 590 to 1010 ms after the key, and unshown\n"
                "when nothing changed within %lld ms.\n",
                kSeriesGapMinMs, kSeriesGapMaxMs, static_cast<long long>(kPatience.count()));
    std::mt19937 random(11);
    std::array<std::optional<double>, 3> quiet{};
    for (const bool loaded : {false, true}) {
        if (loaded && !load)
            break;
        Session session(program, path, Renderer::ProgramsChoice, scratch,
                        loaded ? "series-loaded" : "series-quiet");
        std::optional<BusyCores> busy;
        if (loaded)
            busy.emplace();
        if (loaded)
            std::printf("\nbeside %zu busy loops at nice %d\n", busy->count(), BusyCores::kNiceness);
        else
            std::printf("\nquiet\n");
        std::printf("%-38s %5s  %8s  %8s  %7s  %4s  %5s  %7s\n", "", "keys", "median", "slowest", "goal",
                    "late", "blink", "unshown");
        const std::array<SeriesTimes, 3> taken = take_series(session, keys, random);
        for (std::size_t i = 0; i < kKinds.size(); ++i) {
            const std::optional<double> goal =
                loaded && quiet[i] ? std::optional(3 * *quiet[i]) : std::nullopt;
            const std::optional<double> median = print_series(kKinds[i], taken[i], goal);
            if (!loaded)
                quiet[i] = median;
        }
    }
    return 0;
}

/// The tables whose first screens are timed, each in every format that has them.
struct OpenedTable {
    const char* name;
    std::size_t columns;
    std::size_t rows;
};

constexpr OpenedTable kOpenedTables[] = {{"10,000 columns, 100 rows", 10'000, 100},
                                         {"1,000 columns, 1,000 rows", 1'000, 1'000},
                                         {"10 columns, 100,000 rows", 10, 100'000}};

/// From the program's start on a large table to the screen that first shows the table, in seconds: the
/// median and the slowest of `tries`, each in a program, on a server and with a window manager of its own,
/// quiet and, with `load`, beside busy loops at a lower priority on every core but one.
int measure_openings(const std::string& program, const std::optional<std::string>& document, int tries,
                     bool load, const std::optional<std::string>& display, const TempDir& scratch)
{
    std::printf("%s opened in a real window with the renderer taken by default: from the program's\n"
                "start to the screen's first page of text, in seconds, the median and the slowest of %d\n"
                "tries; a * marks one above 2 s.\n",
                document ? "A document" : "A large table", tries);
    std::printf("%-38s %9s %9s", "", "median", "slowest");
    if (load)
        std::printf(" %13s %9s", "busy: median", "slowest");
    std::printf("\n");
    int sessions = 0;
    std::vector<std::pair<std::string, std::string>> opened;
    if (document)
        opened.emplace_back(std::filesystem::path(*document).filename().string(), *document);
    for (const OpenedTable& table : kOpenedTables) {
        if (document)
            break;
        for (const auto& [format, extension] :
             {std::pair{TableFormat::Markdown, "md"}, {TableFormat::Org, "org"}, {TableFormat::Html, "html"}})
            opened.emplace_back(
                concat({table.name, ", ", extension}),
                scratch.write(concat({"documents/opened-", std::to_string(opened.size()), ".", extension}),
                              wide_table(table.columns, table.rows, format)));
    }
    {
        for (const auto& [name, path] : opened) {
            std::printf("%-38s", name.c_str());
            for (const bool loaded : {false, true}) {
                if (loaded && !load)
                    break;
                std::optional<BusyCores> busy;
                if (loaded)
                    busy.emplace();
                std::vector<double> seconds;
                bool unshown = false;
                for (int attempt = 0; attempt < tries; ++attempt) {
                    // Each session's files are its own, or the next would read the display of one before.
                    const std::string session_name = concat({"opening-", std::to_string(++sessions)});
                    std::optional<double> opening;
                    Session session(program, path, Renderer::ProgramsChoice, scratch, session_name, display,
                                    &opening);
                    if (opening)
                        seconds.push_back(*opening);
                    else
                        unshown = true;
                }
                if (seconds.empty()) {
                    std::printf(" %9s %9s", "unshown", "");
                    continue;
                }
                std::ranges::sort(seconds);
                const double middle = seconds[seconds.size() / 2];
                const double slowest = seconds.back();
                std::printf(" %8.2f%s %8.2f%s%s", middle, middle > 2 ? "*" : " ", slowest,
                            slowest > 2 ? "*" : " ", unshown ? " (some unshown)" : "");
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    return 0;
}

std::optional<std::string> argument_after(std::span<char*> arguments, std::string_view name)
{
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == name)
            return arguments[i + 1];
    return std::nullopt;
}

bool on_path(const char* program)
{
    const std::string path = environment_value("PATH");
    for (const std::string_view folder : split(path, ':'))
        if (!folder.empty() && ::access(concat({folder, "/", program}).c_str(), X_OK) == 0)
            return true;
    return false;
}

int run(std::span<char*> arguments)
{
    const std::optional<std::string> program = argument_after(arguments, "--program");
    const auto flag = [&](std::string_view name) {
        return std::ranges::find(arguments, name) != arguments.end();
    };
    const bool software_only = flag("--software-only");
    const bool page_down_only = flag("--page-down-only");
    if (!program) {
        std::fprintf(
            stderr,
            "usage: app_window_bench --program PATH [--tries N] [--software-only] [--page-down-only]\n"
            "                        [--paged]\n"
            "       app_window_bench --program PATH --blocks\n"
            "       app_window_bench --program PATH --series [--document PATH] [--keys N] [--load]\n"
            "       app_window_bench --program PATH --openings [--document PATH] [--tries N] [--load]\n"
            "                        [--display :N]\n"
            "       app_window_bench --program PATH --resize DOCUMENT [--at start|end] [--steps N] [--load]\n"
            "                        [--display :N]\n"
            "       app_window_bench --program PATH --paging DOCUMENT [--tries N] [--display :N]\n");
        return 2;
    }
    for (const char* needed : {"Xvfb", "openbox"})
        if (!on_path(needed)) {
            std::printf("Key to pixels in a real window: not measured, %s is missing.\n", needed);
            return 0;
        }
    const int tries = std::max(1, std::stoi(argument_after(arguments, "--tries").value_or("5")));
    const TempDir scratch;
    if (flag("--blocks"))
        return measure_blocks(*program, scratch);
    if (const std::optional<std::string> document = argument_after(arguments, "--letters"))
        return measure_letters(*program, *document, argument_after(arguments, "--at").value_or("end"),
                               std::max(2, std::stoi(argument_after(arguments, "--count").value_or("10"))),
                               argument_after(arguments, "--split").value_or(""), flag("--paged"),
                               argument_after(arguments, "--pointer"), argument_after(arguments, "--display"),
                               argument_after(arguments, "--compare"), argument_after(arguments, "--gap"),
                               scratch);
    if (const std::optional<std::string> document = argument_after(arguments, "--finding"))
        return measure_finding(*program, *document,
                               milliseconds(std::stoi(argument_after(arguments, "--gap").value_or("150"))),
                               argument_after(arguments, "--display"), scratch);
    if (const std::optional<std::string> document = argument_after(arguments, "--resize"))
        return measure_resizes(*program, *document, argument_after(arguments, "--at").value_or("start"),
                               std::max(2, std::stoi(argument_after(arguments, "--steps").value_or("8"))),
                               flag("--load"), argument_after(arguments, "--display"), scratch);
    if (const std::optional<std::string> document = argument_after(arguments, "--paging"))
        return measure_paging(*program, *document, tries, argument_after(arguments, "--display"), scratch);
    if (flag("--openings"))
        return measure_openings(*program, argument_after(arguments, "--document"), tries, flag("--load"),
                                argument_after(arguments, "--display"), scratch);
    if (flag("--series"))
        return measure_series(*program, argument_after(arguments, "--document"),
                              std::max(2, std::stoi(argument_after(arguments, "--keys").value_or("50"))),
                              flag("--load"), scratch);
    std::vector<std::string> documents;
    for (const Size& size : kSizes)
        documents.push_back(scratch.write(concat({"documents/", std::to_string(size.bytes), ".md"}),
                                          markup_with_middle_mark(size.bytes)));

    std::printf("Key to pixels in a real window: the program maximised on a 1024x768 X server of its own,\n"
                "a key sent through XTest, the time until the server's framebuffer changes; medians of %d\n"
                "tries, in ms. Each goal is 1.5 times the quickest other program's time on this kind of\n"
                "machine, and a * marks a figure above it. A whole change ends with the last drawing that\n"
                "left the screen changed, of those that came less than %lld ms apart.\n",
                tries, static_cast<long long>(kOneAnswer.count()));
    std::fflush(stdout);
    for (const auto& [renderer, title] :
         {std::pair(Renderer::Software, "with SDL's software renderer"),
          std::pair(Renderer::ProgramsChoice, "with the renderer taken by default")}) {
        if (software_only && renderer != Renderer::Software)
            continue;
        std::vector<std::unique_ptr<Session>> sessions;
        for (std::size_t i = 0; i < documents.size(); ++i)
            sessions.push_back(std::make_unique<Session>(
                *program, documents[i], renderer, scratch,
                concat({renderer == Renderer::Software ? "software-" : "default-", std::to_string(i)})));
        // In pages, Page Down turns a spread, and the next one after a pause the spread after it.
        if (flag("--paged"))
            for (const std::unique_ptr<Session>& session : sessions)
                session->key(XK_F8);
        print_table(title, measure_sizes(sessions, tries, page_down_only), !page_down_only);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace
}  // namespace quorvel::app

int main(int argc, char** argv)
{
    try {
        return quorvel::app::run({argv, static_cast<std::size_t>(argc)});
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "app_window_bench: %s\n", failure.what());
        return 1;
    }
}
