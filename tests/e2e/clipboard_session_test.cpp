#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "e2e/running_program.h"
#include "e2e/selection_owner.h"
#include "e2e/selection_reader.h"
#include "support/heap_figures.h"
#include "support/plain_paragraphs.h"

// Last, for its macros, such as None, clash with the names of the test library.
#include <X11/Xlib.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::Gt;
using testing::HasSubstr;
using testing::Not;

/// Whether another program read the text, said by its size rather than its megabytes where it did not.
testing::AssertionResult read_whole(const std::optional<std::string>& read, const std::string& text)
{
    if (read == text)
        return testing::AssertionSuccess();
    if (!read)
        return testing::AssertionFailure() << "refused, where " << text.size() << " bytes were expected";
    const auto first_difference = std::ranges::mismatch(*read, text).in1 - read->begin();
    return testing::AssertionFailure() << read->size() << " bytes, where " << text.size()
                                       << " were expected; they differ from byte " << first_difference;
}

/// How much of its memory the process holds in pages of its own, in bytes.
std::size_t resident_bytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stoull(line.substr(line.find_first_of("0123456789"))) * 1024;
    throw std::runtime_error("no resident size for process " + std::to_string(pid));
}

/// A clipboard manager: it owns CLIPBOARD_MANAGER and, asked by a program at its end to save the
/// clipboard, reads the clipboard's text and then says that it has it.
class ClipboardManager {
public:
    explicit ClipboardManager(std::string display_name)
        : display_name_(std::move(display_name)), display_(XOpenDisplay(display_name_.c_str()))
    {
        window_ = XCreateSimpleWindow(display_, XDefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD_MANAGER", False), window_, CurrentTime);
        XSync(display_, False);
        answering_ = std::thread([this] {
            handle_events_until(display_, stopping_, [this](XEvent& event) {
                if (event.type == SelectionRequest)
                    save(event.xselectionrequest);
            });
        });
    }

    ~ClipboardManager()
    {
        stopping_ = true;
        answering_.join();
        XCloseDisplay(display_);
    }
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    std::optional<std::string> saved() const
    {
        const std::scoped_lock lock(mutex_);
        return saved_;
    }

private:
    void save(const XSelectionRequestEvent& request)
    {
        const bool saving = request.target == XInternAtom(display_, "SAVE_TARGETS", False);
        if (saving) {
            std::optional<std::string> text = read_selection(display_name_, "CLIPBOARD", "UTF8_STRING");
            const std::scoped_lock lock(mutex_);
            saved_ = std::move(text);
        }
        XEvent notice{};
        notice.xselection.type = SelectionNotify;
        notice.xselection.requestor = request.requestor;
        notice.xselection.selection = request.selection;
        notice.xselection.target = request.target;
        notice.xselection.property = saving ? request.property : None;
        notice.xselection.time = request.time;
        XSendEvent(display_, request.requestor, False, NoEventMask, &notice);
        XFlush(display_);
    }

    std::string display_name_;
    Display* display_;
    Window window_ = 0;
    std::atomic<bool> stopping_ = false;
    mutable std::mutex mutex_;
    std::optional<std::string> saved_;
    std::thread answering_;
};

/// The program's screen takes no more than 4 MiB in a request, a quarter of the usual limit, so that a copy
/// larger than that stays quick to make.
class ClipboardSession : public RunningProgram {
protected:
    ClipboardSession() : RunningProgram({"-maxbigreqsize", "1"}) {}

    /// Reads again until the selection holds the text, as the program puts it there a frame after the key.
    void await_selection(const std::string& selection, const std::string& target, const std::string& text)
    {
        std::optional<std::string> read;
        await(selection + " as " + target, [&] {
            read = read_selection(screen().display_name(), selection, target);
            return read == text;
        });
    }

    /// Has each reader ask for the clipboard and stop after its first piece.
    void stall_after_first_piece(const std::vector<SelectionReader*>& readers)
    {
        for (SelectionReader* reader : readers) {
            reader->stop_after(1);
            reader->ask("CLIPBOARD", "UTF8_STRING");
        }
        await("the first pieces", [&] {
            return std::ranges::all_of(readers, [](SelectionReader* reader) {
                reader->read_on();
                return reader->pieces() == 1;
            });
        });
    }
};

TEST_F(ClipboardSession, AnotherProgramReadsACopyLargerThanARequestWholeInEveryForm)
{
    // About 5 MB, which the server takes only in pieces.
    PlainParagraphs text = plain_paragraphs(100'000);
    open("large.md", text.markup);
    press("ctrl+End");
    type("zebra");
    text.copied += "zebra";
    press("ctrl+shift+a ctrl+c");

    await_selection("CLIPBOARD", "UTF8_STRING", text.copied);
    // The selection was made before the copy: another program that asks for it now is given it, however
    // long its text takes to make.
    EXPECT_TRUE(read_whole(read_selection(screen().display_name(), "PRIMARY", "UTF8_STRING"), text.copied));
    for (const char* target : {"text/plain;charset=utf-8", "TEXT", "STRING"})
        EXPECT_TRUE(read_whole(read_selection(screen().display_name(), "CLIPBOARD", target), text.copied))
            << target;

    SelectionReader targets(screen().display_name());
    targets.ask("CLIPBOARD", "TARGETS");
    await("the targets", [&] { return targets.read_on(); });
    EXPECT_THAT(targets.names(), ElementsAre("TARGETS", "TIMESTAMP", "MULTIPLE", "UTF8_STRING",
                                             "text/plain;charset=utf-8", "text/plain", "TEXT", "STRING"));

    // A cut goes the same way, and the program runs on with the unsaved word.
    press("ctrl+Home shift+End ctrl+x");
    await_selection("CLIPBOARD", "UTF8_STRING", text.copied.substr(0, text.copied.find('\n')));
    press("ctrl+z");
    EXPECT_EQ(exported(), text.markup.substr(0, text.markup.size() - 2) + "zebra\n\n");
}

TEST_F(ClipboardSession, ReadersThatStopHalfwayHoldUpNeitherTheNextCopyNorTheQuit)
{
    const PlainParagraphs text = plain_paragraphs(100'000);
    open("large.md", text.markup);
    press("ctrl+shift+a ctrl+c");
    await_selection("CLIPBOARD", "UTF8_STRING", text.copied);

    SelectionReader quitting(screen().display_name());
    SelectionReader resting(screen().display_name());
    stall_after_first_piece({&quitting, &resting});
    quitting.close_window();

    press("ctrl+Home shift+End ctrl+c");
    await_selection("CLIPBOARD", "UTF8_STRING", "Paragraph 0 of plain words that fill a line or so");
    // The resting reader's transfer is still under way when the program quits.
    close_window();
    EXPECT_EQ(exit_code(), 0) << output();
    EXPECT_THAT(output(), Not(HasSubstr("X error")));
}

TEST_F(ClipboardSession, PastesAnotherProgramsTextInTheCharsetOfItsForm)
{
    open("paste.md", "");
    // More than the server takes in one request, so that it comes in pieces.
    const std::string long_text = plain_paragraphs(100'000).copied;
    const struct {
        std::vector<std::string> targets;
        std::string bytes;
        std::string text;
    } cases[] = {
        // STRING is Latin-1 by the X selection conventions.
        {{"STRING"}, "caf\xE9 na\xEFve", "café naïve"},
        // Text said to be UTF-8 that is not is read as a file is.
        {{"UTF8_STRING"}, "\x80 caf\xE9", "€ café"},
        {{"text/plain"}, "na\xC3\xAFve d\xC3\xA9j\xC3\xA0 \x96 caf\xE9", "naïve déjà – café"},
        {{"UTF8_STRING", "STRING"}, "d\xC3\xA9j\xC3\xA0", "déjà"},
        // A NUL ends nothing.
        {{"UTF8_STRING"}, std::string("one\0two", 7), "onetwo"},
        {{"UTF8_STRING"}, long_text, long_text},
    };
    std::string pasted;
    for (const auto& [targets, bytes, text] : cases) {
        const SelectionOwner other(screen().display_name(), "CLIPBOARD", targets, bytes);
        press("ctrl+v Return");
        pasted += text + "\n\n";
        // The export comes after the paste, so that the other program is still there to answer it.
        // The last Return leaves an empty paragraph.
        EXPECT_EQ(exported(), pasted + "\n\n") << text;
    }
}

TEST_F(ClipboardSession, GivesStringAsLatin1AndTellsWhenItTookTheSelections)
{
    open("accents.md", "café – naïve 𝄞\n");
    press("ctrl+shift+a ctrl+c");
    await_selection("CLIPBOARD", "UTF8_STRING", "café – naïve 𝄞");
    for (const char* selection : {"CLIPBOARD", "PRIMARY"}) {
        EXPECT_EQ(read_selection(screen().display_name(), selection, "STRING"), "caf\xE9 ? na\xEFve ?")
            << selection;
        SelectionReader stamp(screen().display_name());
        stamp.ask(selection, "TIMESTAMP");
        await("the time", [&] { return stamp.read_on(); });
        EXPECT_EQ(stamp.type(), "INTEGER");
        EXPECT_THAT(stamp.items(), ElementsAre(Gt(0U))) << selection;
    }
    const auto parts =
        read_multiple(screen().display_name(), "CLIPBOARD", {"UTF8_STRING", "STRING", "TIMESTAMP"}, [] {});
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3U);
    ASSERT_TRUE(parts->at(0) && parts->at(1) && parts->at(2));
    EXPECT_EQ(parts->at(0)->bytes, "café – naïve 𝄞");
    EXPECT_EQ(parts->at(1)->bytes, "caf\xE9 ? na\xEFve ?");
    EXPECT_THAT(parts->at(2)->items, ElementsAre(Gt(0U)));
}

TEST_F(ClipboardSession, ReadersOfALargeCopyShareOneCopyOfIt)
{
    // A sanitizer's heap keeps what is given back and room beside each block, so the program's resident
    // memory tells nothing of how many copies it holds there.
    if (!allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    const PlainParagraphs text = plain_paragraphs(100'000);
    open("large.md", text.markup);
    press("ctrl+shift+a ctrl+c");
    await_selection("CLIPBOARD", "UTF8_STRING", text.copied);

    const std::size_t before = resident_bytes(pid());
    std::vector<std::unique_ptr<SelectionReader>> readers;
    std::vector<SelectionReader*> stalled;
    for (int i = 0; i < 20; ++i)
        stalled.push_back(
            readers.emplace_back(std::make_unique<SelectionReader>(screen().display_name())).get());
    stall_after_first_piece(stalled);
    // Twenty copies would be twenty times the text.
    EXPECT_LT(resident_bytes(pid()), before + 3 * text.copied.size());
}

TEST_F(ClipboardSession, LetsAStalledReaderGoAtItsTimeWhileNothingElseMoves)
{
    // A page that is read and not edited blinks no caret, so nothing but the reader's patience wakes the
    // program.
    std::string page = "<html><body>";
    for (int i = 0; i < 100'000; ++i)
        page += "<p>Paragraph " + std::to_string(i) + " of plain words that fill a line or so</p>";
    open("large.html", page + "</body></html>");
    press("ctrl+shift+a ctrl+c");
    await("the copy", [&] {
        const auto read = read_selection(screen().display_name(), "CLIPBOARD", "UTF8_STRING");
        return read && read->size() > std::size_t{4} << 20;
    });

    SelectionReader stalled(screen().display_name());
    SelectionReader resting(screen().display_name());
    stall_after_first_piece({&stalled, &resting});
    const auto stalled_at = std::chrono::steady_clock::now();

    // A reader that rests for less than the program's patience of 20 s reads on to the end.
    std::this_thread::sleep_until(stalled_at + 5s);
    resting.resume();
    await("the rest", [&] { return resting.read_on(); });
    EXPECT_TRUE(resting.bytes());

    // One that rests for longer has been let go, though nothing happened in the program meanwhile.
    std::this_thread::sleep_until(stalled_at + 22s);
    stalled.resume();
    const auto asked_at = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < asked_at + 2s && stalled.pieces() == 1) {
        stalled.read_on();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(stalled.pieces(), 1);
    EXPECT_FALSE(stalled.bytes());
}

TEST_F(ClipboardSession, HandsTheClipboardToAClipboardManagerAtItsEnd)
{
    const ClipboardManager manager(screen().display_name());
    open("kept.md", "A copy that outlives the program\n");
    press("ctrl+shift+a ctrl+c");
    await_selection("CLIPBOARD", "UTF8_STRING", "A copy that outlives the program");
    close_window();
    EXPECT_EQ(exit_code(), 0) << output();
    EXPECT_EQ(manager.saved(), "A copy that outlives the program");
}

}  // namespace
}  // namespace quorvel::test
