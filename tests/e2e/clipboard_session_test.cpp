#include <algorithm>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "e2e/running_program.h"
#include "e2e/selection_reader.h"
#include "support/plain_paragraphs.h"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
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
    EXPECT_THAT(targets.names(), ElementsAre("TARGETS", "UTF8_STRING", "text/plain;charset=utf-8",
                                             "text/plain", "TEXT", "STRING"));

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
    for (SelectionReader* reader : {&quitting, &resting}) {
        reader->stop_after(1);
        reader->ask("CLIPBOARD", "UTF8_STRING");
    }
    await("the first pieces", [&] {
        return (quitting.read_on() || quitting.pieces() == 1) & (resting.read_on() || resting.pieces() == 1);
    });
    quitting.close_window();

    press("ctrl+Home shift+End ctrl+c");
    await_selection("CLIPBOARD", "UTF8_STRING", "Paragraph 0 of plain words that fill a line or so");
    // The resting reader's transfer is still under way when the program quits.
    close_window();
    EXPECT_EQ(exit_code(), 0) << output();
    EXPECT_THAT(output(), Not(HasSubstr("X error")));
}

}  // namespace
}  // namespace quorvel::test
