#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>
#include <pthread.h>

#include "foundation/work_apart.h"
#include "import/format_choice.h"

namespace quorvel {
namespace {

std::chrono::nanoseconds ran_on(clockid_t clock)
{
    timespec spent{};
    clock_gettime(clock, &spent);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

/// What a reading apart tells the test that watches it. Its thread lives on until the test lets it go, so
/// that the test may read its clock at any moment before.
struct Watched {
    std::atomic<bool> begun = false;
    std::atomic<bool> ended = false;
    std::atomic<bool> read_whole = false;
    std::atomic<bool> let_go = false;
    /// While set, the reading waits to begin, so that it may be given up before it reads anything.
    std::atomic<bool> held = false;
    clockid_t clock{};
    std::chrono::nanoseconds started_at{};
    std::chrono::nanoseconds read_at{};  ///< The reading thread's time when it had read the whole text.
    std::chrono::nanoseconds ran{};  ///< The reading thread's time, from the start of the reading to its end.

    /// How long the reading has run so far.
    std::chrono::nanoseconds running_for() const { return ran_on(clock) - started_at; }
};

/// Reads `text` apart, telling `watched` when it begins and how long its thread ran once it ends, whether
/// it read the whole text or stopped early.
WorkApart<bool> read_apart(std::shared_ptr<const std::string> text, std::string path,
                           std::shared_ptr<Watched> watched)
{
    return WorkApart<bool>([text, path, watched] {
        struct Ending {
            Watched& watched;
            ~Ending()
            {
                watched.ran = watched.running_for();
                watched.ended.store(true);
                watched.ended.notify_all();
                watched.let_go.wait(false);
            }
        };
        pthread_getcpuclockid(pthread_self(), &watched->clock);
        watched->started_at = ran_on(watched->clock);
        const Ending ending{*watched};
        watched->begun.store(true);
        watched->begun.notify_all();
        watched->held.wait(true);
        const Document doc = parse_document(*text, path);
        watched->read_at = watched->running_for();
        watched->read_whole.store(true);
        return doc.next_id() > 1;
    });
}

/// A text of `piece`s, numbered from 0, between `head` and `tail`, of a few megabytes.
std::string repeated(std::string_view head, std::string (*piece)(int), std::string_view tail)
{
    constexpr std::size_t kBytes = 4'000'000;
    std::string text(head);
    for (int at = 0; text.size() < kBytes; ++at)
        text += piece(at);
    return text += tail;
}

std::string numbered(std::string_view before, int at, std::string_view after)
{
    return std::string(before) + std::to_string(at) + std::string(after);
}

// A text read as a document apart from the window's thread, as a long file is opened, is read no further
// once the thread that awaited it has given it up, as it does when the program is asked to end: whatever the
// text holds, its reading stops before its end, and well before the rest of a whole reading would have run.
// The times are those of the reading thread alone, which a busy machine hardly moves.
TEST(ReadingGivenUp, StopsSoonWhateverTheTextHolds)
{
    struct Kind {
        const char* name;
        const char* path;
        const char* head;
        std::string (*piece)(int);
        const char* tail;
    };
    const Kind kinds[] = {
        {"headings", "a.md", "", [](int at) { return numbered("# Heading ", at, "\n\n"); }, ""},
        {"inline formulas", "a.md", "", [](int at) { return numbered("$x_{", at, "}$ "); }, ""},
        {"links", "a.md", "", [](int at) { return numbered("[link](#to", at, ") "); }, ""},
        {"small tables", "a.md", "",
         [](int at) { return numbered("| ", at, " | b |\n|---|---|\n| c | d |\n\n"); }, ""},
        {"a long table", "a.md", "| a | b |\n|---|---|\n",
         [](int at) { return numbered("| ", at, " | b |\n"); }, ""},
        {"list items", "a.md", "", [](int at) { return numbered("- item ", at, "\n"); }, ""},
        {"pictures", "a.md", "", [](int at) { return numbered("![p](p", at, ".png)\n\n"); }, ""},
        {"Org headings", "a.org", "", [](int at) { return numbered("* Heading ", at, "\n"); }, ""},
        {"an Org table", "a.org", "", [](int at) { return numbered("| ", at, " | b |\n"); }, ""},
        {"gemtext links", "a.gmi", "", [](int at) { return numbered("=> /x", at, " l\n"); }, ""},
        {"XML", "a.xml", "<doc>", [](int at) { return numbered("<p>para ", at, "</p>"); }, "</doc>"},
        {"S-expressions", "a.sexp", "(doc ", [](int at) { return numbered("(p \"para ", at, "\")"); }, ")"},
        {"HTML", "a.html", "<html><body>",
         [](int at) { return numbered("<p>para <a href=#x", at, ">l</a></p>\n"); }, "</body></html>"},
        {"plain lines", "a.txt", "", [](int at) { return numbered("line ", at, "\n"); }, ""},
        {"C of unclosed strings", "a.c", "", [](int at) { return numbered("char *s", at, " = \"open;\n"); },
         ""},
        {"C of short functions", "a.c", "",
         [](int at) { return numbered("int f", at, "(void) { return 1; }\n\n"); }, ""},
    };
    using std::chrono::microseconds;
    const auto us = [](std::chrono::nanoseconds time) {
        return std::to_string(std::chrono::duration_cast<microseconds>(time).count()) + " us";
    };
    for (const Kind& kind : kinds) {
        const auto text = std::make_shared<const std::string>(repeated(kind.head, kind.piece, kind.tail));
        // The second of two whole readings, which finds the room the first let go of, as later ones do.
        std::chrono::nanoseconds whole{};
        for (int round = 0; round < 2; ++round) {
            const auto watched = std::make_shared<Watched>();
            WorkApart<bool> reading = read_apart(text, kind.path, watched);
            watched->ended.wait(false);
            watched->let_go.store(true);
            watched->let_go.notify_all();
            ASSERT_TRUE(watched->read_whole.load()) << kind.name;
            ASSERT_TRUE(reading.wait_for(std::chrono::seconds(60)) && reading.take()) << kind.name;
            whole = watched->ran;
        }

        // Given up as soon as it begins, and a quarter of the way through. The reading thread's own clock
        // tells whether it had read the whole text before it could know it was given up, as a reading of a
        // few milliseconds may on a busy machine, or whether the wait for a quarter overslept past three of
        // them, where what a reading does once it has read its text holds no look: such a round tells
        // nothing and is run again.
        for (const int quarters : {0, 1}) {
            bool given_up_in_time = false;
            for (int attempt = 0; attempt < 20 && !given_up_in_time; ++attempt) {
                const auto given_up = std::make_shared<Watched>();
                given_up->held = quarters == 0;
                WorkApart<bool> reading = read_apart(text, kind.path, given_up);
                given_up->begun.wait(false);
                while (!given_up->ended.load() && given_up->running_for() * 4 < whole * quarters)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                reading.give_up();
                const std::chrono::nanoseconds ran_before = given_up->running_for();
                given_up->held.store(false);
                given_up->held.notify_all();
                given_up->ended.wait(false);
                given_up->let_go.store(true);
                given_up->let_go.notify_all();
                given_up_in_time = (!given_up->read_whole.load() || given_up->read_at > ran_before) &&
                                   ran_before * 4 < whole * 3;
                if (!given_up_in_time)
                    continue;
                EXPECT_FALSE(given_up->read_whole.load()) << kind.name << ", quarters " << quarters;
                // What it had made is let go of meanwhile, which a text of long tables makes costly, and what
                // a reader does before it first asks runs on: it ends well before reading on would have.
                const std::chrono::nanoseconds ran_after = given_up->ran - ran_before;
                EXPECT_LT(ran_after * 4, (whole - ran_before) * 3)
                    << kind.name << ", quarters " << quarters << ": " << us(ran_after)
                    << " after it was given up, " << us(whole) << " whole";
            }
            EXPECT_TRUE(given_up_in_time) << kind.name << ", quarters " << quarters;
        }
    }
}

}  // namespace
}  // namespace quorvel
