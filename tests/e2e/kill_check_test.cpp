#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>

#include "e2e/child_process.h"
#include "e2e/running_program.h"
#include "e2e/state_files.h"
#include "e2e/virtual_screen.h"
#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/temporary_siblings.h"
#include "foundation/text.h"
#include "support/build_tree.h"
#include "support/temp_dir.h"

// The program is killed at random moments, while it starts and while a person uses it, and after each kill
// every file that it keeps between runs must be one that it wrote whole. The next run starts on what the
// kill left. `scripts/killcheck` runs many more rounds than the suite does.

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using testing::IsEmpty;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

constexpr std::size_t kSuiteRounds = 4;
constexpr int kStartKillChance = 4;  ///< One round in this many is killed before its window shows.
constexpr int kSiblingChance = 4;    ///< One kill in this many is taken to leave a sibling behind.
constexpr Milliseconds kLongestStart{1500};
constexpr Milliseconds kShortestUse{200};
constexpr Milliseconds kLongestUse{4000};
constexpr Milliseconds kFirstUse{2500};  ///< Long enough for the session to be saved once.
constexpr std::size_t kExportedSize = 8'000'000;
constexpr Milliseconds kLongestExport{1500};

constexpr std::string_view kNotes = "# Notes\n\nHello world, some text to find.\n\n- one\n- two\n\n"
                                    "A [link](notes.md) and a second paragraph.\n";

std::size_t number_from_environment(const char* name, std::size_t fallback)
{
    const std::string text = environment_value(name);
    return text.empty() ? fallback : std::strtoull(text.c_str(), nullptr, 10);
}

/// Closing the last tab closes the window, which ends that round early and without a kill.
constexpr std::array<std::string_view, 3> kTabKeys = {"ctrl+t", "ctrl+Tab", "ctrl+w"};

/// Steps of a person's use that each make the program write some file that it keeps, as xdotool's
/// arguments; one step may be several commands.
class Person {
public:
    Person(const VirtualScreen& screen, std::mt19937& random, std::string notes)
        : screen_(screen), random_(random), notes_(std::move(notes))
    {
    }

    void act()
    {
        switch (below(13)) {
        case 0: keys({below(2) ? "ctrl+plus" : "ctrl+minus"}); break;
        case 1: keys({"ctrl+shift+b"}); break;
        case 2: go_to(notes_); break;
        case 3: find(below(2) ? "world" : "paragraph"); break;
        case 4: keys({kTabKeys[below(std::ssize(kTabKeys))]}); break;
        case 5: toggle_in_menu("alt+v", 1 + below(20)); break;
        case 6: choose_in_submenu("alt+l", 9 + below(6), below(6)); break;
        case 7: keys({below(2) ? "Next" : "Prior", "ctrl+End"}); break;
        case 8: keys({below(2) ? "F8" : "F9"}); break;
        case 9: screen_.xdotool({"type", "--", "more words "}); break;
        case 10: keys({"ctrl+z"}); break;
        case 11: make_style_sheet(below(2) ? kPanelsMenuBesideText : kPanelsMenu, below(5)); break;
        default: keys({"Escape"}); break;
        }
    }

private:
    int below(int count) { return std::uniform_int_distribution(0, count - 1)(random_); }

    void keys(std::initializer_list<std::string_view> combinations) const
    {
        keys(std::vector<std::string>(combinations.begin(), combinations.end()));
    }

    void keys(std::vector<std::string> combinations) const
    {
        combinations.insert(combinations.begin(), "key");
        screen_.xdotool(std::move(combinations));
    }

    void go_to(const std::string& address) const
    {
        keys({"ctrl+l"});
        screen_.xdotool({"type", "--", address});
        keys({"Return"});
    }

    void find(const std::string& word) const
    {
        keys({"ctrl+f"});
        screen_.xdotool({"type", "--", word});
        keys({"Return", "Escape"});
    }

    void toggle_in_menu(const std::string& menu, int entry) const
    {
        std::vector<std::string> combinations = {menu};
        combinations.insert(combinations.end(), entry, "Down");
        combinations.emplace_back("Return");
        keys(std::move(combinations));
    }

    void choose_in_submenu(const std::string& menu, int entry, int choice) const
    {
        std::vector<std::string> combinations = {menu};
        combinations.insert(combinations.end(), entry, "Down");
        combinations.emplace_back("Right");
        combinations.insert(combinations.end(), choice, "Down");
        combinations.emplace_back("Return");
        keys(std::move(combinations));
    }

    void click(int x, int y) const
    {
        screen_.xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    }

    /// Through the panel that manages style sheets. Where it lies depends on what the view shows, so some
    /// of these clicks land elsewhere, as a hurried person's would.
    void make_style_sheet(int panels_menu_x, int number) const
    {
        click(panels_menu_x, kMenuBarY);
        click(panels_menu_x + 73, 400);
        click(470, 273);
        keys({"ctrl+a"});
        screen_.xdotool({"type", "--", fmt::format("mine-{}", number)});
        click(650, 273);
        click(394, 493);
    }

    static constexpr int kMenuBarY = 13;
    static constexpr int kPanelsMenu = 212;
    static constexpr int kPanelsMenuBesideText = 328;  ///< Text gets menus of its own before it.

    const VirtualScreen& screen_;
    std::mt19937& random_;
    std::string notes_;
};

/// The start-up report is printed once the program has cleared its folders of what killed runs left.
bool got_past_the_clean_up(const std::string& output)
{
    return contains(output, "\nfeatures: ");
}

/// The siblings and notes in the report that a writer other than the run `process` left.
std::vector<std::string> left_by_earlier_runs(const StateReport& report, pid_t process)
{
    std::vector<std::string> earlier;
    for (const std::string& sibling : report.leftover) {
        const std::optional<SiblingWriter> writer = writer_of_leftover(sibling);
        if (!writer || writer->machine != this_machine() || writer->process != process)
            earlier.push_back(sibling);
    }
    return earlier;
}

class KillCheck : public testing::Test {
protected:
    ChildProcess start(std::size_t round, const std::string& document = {},
                       bool without_unnamed_files = false) const
    {
        std::vector<std::string> arguments = {build_dir() / "quorvel", "--geometry", "1024x768"};
        for (std::string& argument : dirs.arguments())
            arguments.push_back(std::move(argument));
        arguments.push_back(document.empty() ? notes : document);
        return ChildProcess(Launch{
            .arguments = std::move(arguments),
            .environment = program_environment(screen, home),
            .output_file = home.path(fmt::format("round-{}.log", round)),
            .without_unnamed_files = without_unnamed_files,
        });
    }

    /// Uses the program until the time is up, or kills it while it starts. False when the program ended
    /// by itself before.
    bool use_until_killed(ChildProcess& program, Milliseconds use, bool during_start)
    {
        if (during_start) {
            std::this_thread::sleep_for(Milliseconds(random_between(0, kLongestStart.count())));
        } else {
            EXPECT_TRUE(eventually([&] { return screen.shown_window().has_value() || !program.running(); }));
            Person person(screen, random, notes);
            const Clock::time_point deadline = Clock::now() + use;
            while (Clock::now() < deadline && program.running())
                person.act();
        }
        const bool running = program.running();
        program.kill();
        return running;
    }

    long random_between(long low, long high) { return std::uniform_int_distribution(low, high)(random); }

    /// A whole copy of the kept file `relative` beside it, under the name that the run `process` gave it.
    void leave_sibling_as_a_kill_would(const std::string& relative, pid_t process) const
    {
        const std::string target = dirs.root + "/" + relative;
        const std::string sibling = temporary_sibling_name(target, {this_machine(), process}, 0);
        ASSERT_TRUE(write_new_file(sibling, read_file(target).bytes)) << sibling;
    }

    VirtualScreen screen;
    TempDir home;
    const StateDirs dirs{home.path("user")};
    const std::string notes = home.write("notes.md", kNotes);
    const std::size_t seed = number_from_environment("QUORVEL_KILL_SEED", std::random_device()());
    std::mt19937 random{static_cast<std::mt19937::result_type>(seed)};
    /// Apart from `random`, so that a seed repeats the same steps and kill times as it did before.
    std::mt19937 moments{static_cast<std::mt19937::result_type>(seed + 1)};
};

TEST_F(KillCheck, LeavesEveryKeptFileAsItWasOrWholeAfterAKillAtAnyMoment)
{
    const std::size_t rounds = number_from_environment("QUORVEL_KILL_ROUNDS", kSuiteRounds);
    std::set<std::string> seen;
    std::size_t kills = 0;
    std::size_t left_by_kills = 0;
    for (std::size_t round = 0; round < rounds; ++round) {
        SCOPED_TRACE(fmt::format("round {} of QUORVEL_KILL_SEED={}", round, seed));
        const bool during_start = round > 0 && random_between(1, kStartKillChance) == 1;
        const Milliseconds use =
            round == 0 ? kFirstUse : Milliseconds(random_between(kShortestUse.count(), kLongestUse.count()));
        ChildProcess program = start(round);
        kills += use_until_killed(program, use, during_start) ? 1 : 0;

        const std::string output = program.output();
        EXPECT_FALSE(contains(output, "unreadable")) << output;
        const StateReport report = check_state_files(dirs);
        ASSERT_THAT(report.faults, IsEmpty());
        // A replacement's sibling gets its name only once it is whole, just before it takes the target's, so
        // a kill may leave it; the next start removes it before it reads its files.
        if (got_past_the_clean_up(output)) {
            EXPECT_THAT(left_by_earlier_runs(report, program.pid()), IsEmpty());
        }
        left_by_kills += report.leftover.size() - left_by_earlier_runs(report, program.pid()).size();
        // Kills seldom land in that moment, so now and then one is taken to have, as it would leave it.
        if (!report.files.empty() && std::uniform_int_distribution(1, kSiblingChance)(moments) == 1) {
            leave_sibling_as_a_kill_would(report.files[moments() % report.files.size()], program.pid());
            ++left_by_kills;
        }
        seen.insert(report.files.begin(), report.files.end());
    }
    fmt::print("{} rounds, {} of them killed, {} siblings left as by a kill; files kept: {}\n", rounds, kills,
               left_by_kills, fmt::join(seen, " "));
    EXPECT_TRUE(seen.contains("state/session.conf"));
}

// Where the file system makes no unnamed files, an export is written beside the person's files under a
// sibling's name before it takes its own, so a kill while it is written leaves the sibling there; the next
// start removes it, and the folder holds only whole exports.
TEST_F(KillCheck, AKilledExportLeavesNothingInThePersonsFolderOnceTheProgramStartsAgain)
{
    const std::size_t rounds = number_from_environment("QUORVEL_KILL_ROUNDS", kSuiteRounds);
    const std::string folder = home.make_dir("Documents");
    std::string text;
    while (text.size() < kExportedSize)
        text += fmt::format("## Part {}\n\n{}\n\n", text.size(), kNotes);
    const std::string document = home.write("long.md", text);
    std::size_t left_by_kills = 0;
    std::size_t left_after_start = 0;
    for (std::size_t round = 0; round < rounds; ++round) {
        SCOPED_TRACE(fmt::format("round {} of QUORVEL_KILL_SEED={}", round, seed));
        ChildProcess program = start(2 * round, document, true);
        ASSERT_TRUE(eventually([&] { return screen.shown_window().has_value(); })) << program.output();
        screen.xdotool({"key", "ctrl+shift+s"});
        ASSERT_TRUE(eventually([&] { return contains(program.output(), "File dialog: "); }))
            << program.output();
        screen.xdotool({"key", "ctrl+u"});
        screen.xdotool({"type", "--", fmt::format("{}/export-{}.md", folder, round)});
        screen.xdotool({"key", "Return"});
        std::this_thread::sleep_for(Milliseconds(random_between(0, kLongestExport.count())));
        program.kill();
        for (const std::string& name : home.names("Documents"))
            left_by_kills += name.starts_with("export-") && name.ends_with(".md") ? 0 : 1;

        ChildProcess again = start(2 * round + 1, {}, true);
        EXPECT_TRUE(eventually([&] { return got_past_the_clean_up(again.output()) || !again.running(); }));
        again.kill();
        for (const std::string& name : home.names("Documents")) {
            EXPECT_THAT(name, testing::MatchesRegex("export-[0-9]+\\.md"));
            left_after_start += name.starts_with("export-") && name.ends_with(".md") ? 0 : 1;
        }
        EXPECT_THAT(left_by_earlier_runs(check_state_files(dirs), again.pid()), IsEmpty());
    }
    fmt::print("{} exports killed, {} siblings left beside them by the kills, {} after the next start\n",
               rounds, left_by_kills, left_after_start);
}

}  // namespace
}  // namespace quorvel::test
