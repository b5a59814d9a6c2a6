/*
 * Runs a selection server against a virtual X display and reads its answers back through other
 * clients. The fixture owns both selections on one connection, and the server asks its callbacks
 * for targets, bytes and state held in the fixture, so a test changes what is served by changing
 * those members. Owner and readers share one thread: await alternates pump, which hands X events
 * to the server, with a condition that usually calls read_on, so both sides of a transfer advance
 * in turn. Time is the fixture's now_, which moves only when a test adds to it.
 */
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <set>

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "app/clipboard/selection_server.h"
#include "app/clipboard/x11_selections.h"
#include "e2e/selection_reader.h"
#include "e2e/virtual_screen.h"

// Last, for its macros, such as None, clash with the names of the test library.
#include <X11/Xlib.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The size at which answers change form: 65536 bytes go whole, 65537 go as an incremental transfer
// of two pieces.
constexpr std::size_t kPiece = 64 * 1024;
constexpr std::array kTextTargets = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "TEXT",
                                     "STRING"};

// Equal sizes and seeds give equal bytes, so a failure can be repeated. The bytes include zeros
// and values above 127, which shows up an answer cut at a zero byte or converted on the way.
std::string seeded_bytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    // Drawn as int, since the standard does not define this distribution for character types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(random));
    return bytes;
}

/// A client that owns both selections on the screen and answers for them through the server under test,
/// on a clock that the test holds.
class SelectionServing : public testing::Test {
protected:
    // Relies on screen_ being declared before display_: members are built in that order, and the
    // display must be running before it can be opened.
    SelectionServing() : display_(XOpenDisplay(screen_.display_name().c_str()))
    {
        window_ = XCreateSimpleWindow(display_, XDefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        for (const char* selection : {"CLIPBOARD", "PRIMARY"})
            XSetSelectionOwner(display_, XInternAtom(display_, selection, False), window_, CurrentTime);
        // Waits until the X server has handled the requests above. They could otherwise still sit
        // in Xlib's buffer while a reader on another connection asks a selection without an owner.
        XSync(display_, False);
        // Both selections get an entry before the server exists, since its callbacks look them up
        // with at(), which throws for a missing key.
        offer(XSelection::Clipboard, {kTextTargets.begin(), kTextTargets.end()}, "");
        offer(XSelection::Primary, {kTextTargets.begin(), kTextTargets.end()}, "");
        serve(kPiece);
    }

    // The server goes first because it still uses the connection as it ends, refusing the requests
    // that wait. Left to the order of members, it would be destroyed only after this body had
    // closed the display.
    ~SelectionServing() override
    {
        server_.reset();
        XCloseDisplay(display_);
    }

    // Puts a new string in place of the old one instead of changing it, so a transfer that shares
    // the old string can finish with it.
    void offer(XSelection selection, std::vector<std::string> targets, std::string bytes)
    {
        offers_[selection] = {std::move(targets), std::make_shared<const std::string>(std::move(bytes))};
    }

    void serve(std::size_t piece_bytes)
    {
        // Ends the old server before the new one is built; assignment alone would have both on the
        // connection for a moment.
        server_.reset();
        // The callbacks read the fixture's members at each call, so offers, pending selections and
        // the time of taking can change without a new server.
        const SelectionSource source{
            .targets = [this](XSelection selection) { return offers_.at(selection).targets; },
            .bytes = [this](XSelection selection, const std::string&) -> std::optional<SelectionBytes> {
                // The requested target is ignored: every target of a selection gives the same
                // bytes. The shared pointer goes along with them, so they outlast a later offer.
                const auto& bytes = offers_.at(selection).bytes;
                return SelectionBytes{bytes, *bytes};
            },
            .pending = [this](XSelection selection) { return pending_.contains(selection); },
            .taken_at = [this](XSelection) { return taken_at_; },
        };
        server_ = std::make_unique<SelectionServer>(
            display_, source, SelectionServer::Limits{.piece_bytes = piece_bytes, .patience = kPatience});
    }

    /// Answers what has come, as the program's event loop does.
    void pump()
    {
        // Flushes our requests and waits for the X server, so events that they or the readers'
        // handled requests caused are in the queue before it is drained. False keeps those events.
        XSync(display_, False);
        // XNextEvent blocks on an empty queue, which would hang the test, as the readers run on
        // this same thread.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            server_->handle(event, now_);
        }
    }

    /// Pumps the owner and the readers until the condition holds.
    void await(const std::function<bool()>& condition)
    {
        // A failed assertion here leaves await only, not the test that called it.
        ASSERT_TRUE(eventually([&] {
            // A transfer needs a turn of both sides for each piece, so one try makes many rounds
            // instead of one. The condition may have side effects, and the readers depend on being
            // advanced by it.
            for (int round = 0; round < 100; ++round) {
                pump();
                if (condition())
                    return true;
            }
            return false;
        }));
    }

    std::unique_ptr<SelectionReader> reader()
    {
        return std::make_unique<SelectionReader>(screen_.display_name());
    }

    // Measured on now_, so a test passes these 20 seconds without waiting.
    static constexpr auto kPatience = 20s;

    // Keeps the X server's limit on one request small, so that
    // SendsNoPieceLargerThanTheServerTakes can exceed it with a few megabytes.
    VirtualScreen screen_{{"-maxbigreqsize", "1"}};
    Display* display_;
    Window window_ = 0;
    struct Offer {
        std::vector<std::string> targets;
        std::shared_ptr<const std::string> bytes;
    };
    std::map<XSelection, Offer> offers_;
    std::set<XSelection> pending_;
    unsigned long taken_at_ = 0;
    // Starts at the clock's epoch; the tests compare only differences from it.
    SelectionServer::Clock::time_point now_;
    std::unique_ptr<SelectionServer> server_;
};

TEST_F(SelectionServing, AnswersEveryFormWholeAtEverySize)
{
    // Sizes on both sides of the limit, an empty answer, and a last piece of three bytes. For size
    // 0 the reader must hold an empty string, which differs from holding no answer.
    std::vector<std::size_t> sizes = {0, 1, kPiece - 1, kPiece, kPiece + 1, 5 * kPiece + 3};
    std::mt19937 random(72);
    for (int i = 0; i < 4; ++i)
        sizes.push_back(std::uniform_int_distribution<std::size_t>(0, 8 * kPiece)(random));

    for (const std::size_t size : sizes) {
        const std::string bytes = seeded_bytes(size, static_cast<unsigned>(size));
        offer(XSelection::Clipboard, {kTextTargets.begin(), kTextTargets.end()}, bytes);
        for (const std::string target : kTextTargets) {
            const auto client = reader();
            client->ask("CLIPBOARD", target);
            await([&] { return client->read_on(); });
            ASSERT_EQ(client->bytes(), bytes) << size << " as " << target;
            // TEXT leaves the choice of encoding to the owner, so its answer names the type
            // chosen; the other targets come back under their own names.
            EXPECT_EQ(client->type(), target == "TEXT" ? "UTF8_STRING" : target);
            // Rounds up: 5 * 65536 + 3 = 327683 bytes make 6 pieces, the last of 3 bytes. An
            // answer sent whole counts none, and the empty piece that ends a transfer is not
            // counted.
            EXPECT_EQ(client->pieces(), size > kPiece ? (size + kPiece - 1) / kPiece : 0) << size;
        }
    }
    EXPECT_EQ(server_->transfers_under_way(), 0U);
}

TEST_F(SelectionServing, HoldsRequestsForBytesStillBeingMadeAndAnswersEachOnceTheyAre)
{
    for (const std::size_t size : {std::size_t{1}, kPiece, 3 * kPiece + 1}) {
        pending_ = {XSelection::Primary};
        // Stale bytes stand in the offer while the new ones are pending, so a server that answered
        // too early would be seen to send them.
        offer(XSelection::Primary, {kTextTargets.begin(), kTextTargets.end()}, "what was selected before");
        offer(XSelection::Clipboard, {kTextTargets.begin(), kTextTargets.end()}, "copied");
        std::vector<std::unique_ptr<SelectionReader>> readers;
        for (const std::string target : kTextTargets) {
            readers.push_back(reader());
            readers.back()->ask("PRIMARY", target);
        }
        const auto names = reader();
        names->ask("PRIMARY", "TARGETS");
        const auto copy = reader();
        copy->ask("CLIPBOARD", "UTF8_STRING");
        // What is not being made is answered meanwhile.
        await([&] { return names->read_on() & copy->read_on(); });
        // The five offered targets and TARGETS, TIMESTAMP and MULTIPLE make 8. The list is
        // answered although the bytes of PRIMARY are pending.
        EXPECT_EQ(names->names().size(), kTextTargets.size() + 3);
        EXPECT_EQ(copy->bytes(), "copied");
        // Gives the server further turns in which a premature answer would come out.
        for (int round = 0; round < 5; ++round)
            pump();
        for (const auto& waiting : readers)
            ASSERT_FALSE(waiting->read_on()) << size;
        EXPECT_EQ(server_->requests_waiting(), kTextTargets.size());

        const std::string bytes = seeded_bytes(size, static_cast<unsigned>(size));
        // The new bytes must be in place before answer_waiting, which asks the source for them. It
        // is called by hand, as no X event tells the server that the bytes are ready.
        offer(XSelection::Primary, {kTextTargets.begin(), kTextTargets.end()}, bytes);
        pending_.clear();
        server_->answer_waiting(XSelection::Primary, now_);
        // all_of stops at the first unfinished reader, so the readers finish one after another
        // over the rounds.
        await([&] { return std::ranges::all_of(readers, [](const auto& it) { return it->read_on(); }); });
        for (std::size_t i = 0; i < readers.size(); ++i)
            EXPECT_EQ(readers[i]->bytes(), bytes) << size << " as " << kTextTargets[i];
        EXPECT_EQ(server_->requests_waiting(), 0U);
    }
    EXPECT_EQ(server_->transfers_under_way(), 0U);
}

TEST_F(SelectionServing, RefusesAWaitingRequestWhenTheSelectionPassesItsPatienceEndsOrTheOwnerQuits)
{
    const Atom primary = XInternAtom(display_, "PRIMARY", False);
    pending_ = {XSelection::Primary};
    const auto passed = reader();
    passed->ask("PRIMARY", "UTF8_STRING");
    await([&] { return server_->requests_waiting() == 1; });
    // Another program selects something before the text here is made.
    reader()->take("PRIMARY");
    // The bytes are ready now, but the selection has another owner, so the request made earlier
    // must still be refused.
    pending_.clear();
    server_->answer_waiting(XSelection::Primary, now_);
    await([&] { return passed->read_on(); });
    EXPECT_TRUE(passed->refused());

    // Takes PRIMARY back, without which the next request would not come to this connection.
    XSetSelectionOwner(display_, primary, window_, CurrentTime);
    XSync(display_, False);
    pending_ = {XSelection::Primary};
    const auto patient = reader();
    patient->ask("PRIMARY", "UTF8_STRING");
    await([&] { return server_->requests_waiting() == 1; });
    EXPECT_EQ(server_->next_expiry(), now_ + kPatience);
    // Stops one millisecond short of the limit, at 19.999 s, and then goes to 20.001 s, so the
    // request is seen to survive the first call and end with the second.
    now_ += kPatience - 1ms;
    server_->expire(now_);
    EXPECT_EQ(server_->requests_waiting(), 1U);
    now_ += 2ms;
    server_->expire(now_);
    await([&] { return patient->read_on(); });
    EXPECT_TRUE(patient->refused());

    const auto left = reader();
    left->ask("PRIMARY", "STRING");
    await([&] { return server_->requests_waiting() == 1; });
    // From here on await cannot be used, since pump calls the server. The destructor has to send
    // the refusal, and XSync pushes it out to the reader.
    server_.reset();
    XSync(display_, False);
    ASSERT_TRUE(eventually([&] { return left->read_on(); }));
    EXPECT_TRUE(left->refused());
}

TEST_F(SelectionServing, SendsNoPieceLargerThanTheServerTakes)
{
    // The server of the fixture takes a megaword, 4 MiB, in a request: a quarter of its usual limit.
    serve(0);
    // The piece size must lie between 4193280 and 4194304 bytes: close to the limit, with room
    // left for the request's own header.
    EXPECT_LT(server_->piece_bytes(), std::size_t{4} << 20);
    EXPECT_GT(server_->piece_bytes(), (std::size_t{4} << 20) - 1024);

    // Two full pieces and 5 bytes over, so at least three pieces are needed.
    const std::string bytes = seeded_bytes(2 * server_->piece_bytes() + 5, 3);
    offer(XSelection::Clipboard, {"image/bmp"}, bytes);
    const auto client = reader();
    client->ask("CLIPBOARD", "image/bmp");
    await([&] { return client->read_on(); });
    EXPECT_EQ(client->bytes(), bytes);
    EXPECT_GE(client->pieces(), 3);
}

TEST_F(SelectionServing, ServesSeveralReadersAtOnceEachWithWhatItAskedFor)
{
    const std::string first = seeded_bytes(7 * kPiece, 1);
    const std::string second = seeded_bytes(4 * kPiece + 9, 2);
    const std::string selected = seeded_bytes(3 * kPiece, 3);
    offer(XSelection::Clipboard, {kTextTargets.begin(), kTextTargets.end()}, first);
    offer(XSelection::Primary, {kTextTargets.begin(), kTextTargets.end()}, selected);

    const auto early = reader();
    const auto primary = reader();
    early->ask("CLIPBOARD", "UTF8_STRING");
    primary->ask("PRIMARY", "STRING");
    // Stops after two of the seven pieces, so the transfer is still under way when the offer
    // changes.
    await([&] { return early->read_on() || early->pieces() >= 2; });

    // A copy made while a transfer is under way changes what is offered next, not what that reader gets.
    offer(XSelection::Clipboard, {kTextTargets.begin(), kTextTargets.end()}, second);
    const auto late = reader();
    late->ask("CLIPBOARD", "text/plain;charset=utf-8");
    // The single & advances all three readers in every round; && would leave the later ones unread
    // until the earlier had finished.
    await([&] { return early->read_on() & primary->read_on() & late->read_on(); });

    EXPECT_EQ(early->bytes(), first);
    EXPECT_EQ(primary->bytes(), selected);
    EXPECT_EQ(late->bytes(), second);
    EXPECT_EQ(server_->transfers_under_way(), 0U);
}

TEST_F(SelectionServing, GivesUpReadersThatStopOrGoAndServesTheNext)
{
    const std::string bytes = seeded_bytes(6 * kPiece, 6);
    offer(XSelection::Clipboard, {kTextTargets.begin(), kTextTargets.end()}, bytes);
    const auto stopping = reader();
    const auto quitting = reader();
    stopping->stop_after(2);
    stopping->ask("CLIPBOARD", "UTF8_STRING");
    quitting->ask("CLIPBOARD", "UTF8_STRING");
    // With six pieces to send, both transfers are still unfinished when this condition holds.
    await([&] {
        stopping->read_on();
        quitting->read_on();
        return stopping->pieces() == 2 && quitting->pieces() >= 1;
    });
    quitting->close_window();
    // The closed window ends its transfer without any time passing; the reader that merely stopped
    // keeps its own.
    await([&] { return server_->transfers_under_way() == 1; });

    // The frame loop is woken when the stopped reader runs out of patience.
    EXPECT_EQ(server_->next_expiry(), now_ + kPatience);
    now_ += kPatience - 1ms;
    server_->expire(now_);
    EXPECT_EQ(server_->transfers_under_way(), 1U);
    now_ += 2ms;
    server_->expire(now_);
    EXPECT_EQ(server_->transfers_under_way(), 0U);
    // With no transfer or request left there is nothing to wake for.
    EXPECT_FALSE(server_->next_expiry());

    const auto next = reader();
    next->ask("CLIPBOARD", "UTF8_STRING");
    await([&] { return next->read_on(); });
    EXPECT_EQ(next->bytes(), bytes);
}

TEST_F(SelectionServing, NamesItsTargetsAndRefusesOthersAndWhatItNoLongerOwns)
{
    offer(XSelection::Clipboard, {"image/bmp"}, "BM");
    const auto client = reader();
    client->ask("CLIPBOARD", "TARGETS");
    await([&] { return client->read_on(); });
    EXPECT_THAT(client->names(), ElementsAre("TARGETS", "TIMESTAMP", "MULTIPLE", "image/bmp"));

    client->ask("CLIPBOARD", "image/png");
    await([&] { return client->read_on(); });
    EXPECT_TRUE(client->refused());

    // The request reaches this side only after another program has taken the clipboard.
    client->ask("CLIPBOARD", "image/bmp");
    reader()->take("CLIPBOARD");
    await([&] { return client->read_on(); });
    EXPECT_TRUE(client->refused());
}

TEST_F(SelectionServing, TellsWhenItTookTheSelectionAndAnswersSeveralTargetsInOneRequest)
{
    taken_at_ = 4321;
    // The time is no part of the bytes still being made.
    pending_ = {XSelection::Primary};
    const auto client = reader();
    client->ask("PRIMARY", "TIMESTAMP");
    await([&] { return client->read_on(); });
    EXPECT_EQ(client->type(), "INTEGER");
    EXPECT_THAT(client->items(), ElementsAre(4321));

    offer(XSelection::Clipboard, {"UTF8_STRING", "image/bmp"}, "copied");
    // Takes pump as an argument because it waits inside the call, where await cannot advance the
    // owner.
    const auto parts =
        read_multiple(screen_.display_name(), "CLIPBOARD",
                      {"UTF8_STRING", "image/png", "TIMESTAMP", "TARGETS", "MULTIPLE"}, [&] { pump(); });
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 5U);
    ASSERT_TRUE(parts->at(0));
    EXPECT_EQ(parts->at(0)->type, "UTF8_STRING");
    EXPECT_EQ(parts->at(0)->bytes, "copied");
    // A target that is not offered is refused alone, and so is a MULTIPLE inside a MULTIPLE below;
    // the other pairs keep their answers.
    EXPECT_FALSE(parts->at(1));
    ASSERT_TRUE(parts->at(2));
    EXPECT_THAT(parts->at(2)->items, ElementsAre(4321));
    ASSERT_TRUE(parts->at(3));
    // Two offered targets and the three that the server adds.
    EXPECT_EQ(parts->at(3)->items.size(), 5U);
    EXPECT_FALSE(parts->at(4));

    // A target too large for one piece goes in a transfer of its own, to the property of its pair.
    const std::string large = seeded_bytes(3 * kPiece, 9);
    offer(XSelection::Clipboard, {"UTF8_STRING"}, large);
    const auto incremental =
        read_multiple(screen_.display_name(), "CLIPBOARD", {"UTF8_STRING", "STRING"}, [&] { pump(); });
    ASSERT_TRUE(incremental);
    ASSERT_TRUE(incremental->at(0));
    EXPECT_EQ(incremental->at(0)->type, "INCR");
    // An INCR answer announces the size in place of the data, here 3 * 65536 = 196608.
    EXPECT_THAT(incremental->at(0)->items, ElementsAre(large.size()));
    EXPECT_FALSE(incremental->at(1));
    // The answer held the announcement and not the pieces, so the transfer is still open.
    EXPECT_EQ(server_->transfers_under_way(), 1U);

    // The whole request is refused when its property holds no list of pairs.
    const auto unlisted = reader();
    unlisted->ask("CLIPBOARD", "MULTIPLE");
    await([&] { return unlisted->read_on(); });
    EXPECT_TRUE(unlisted->refused());
}

TEST_F(SelectionServing, ReportsAnXErrorAndGoesOnButForAReaderThatWent)
{
    offer(XSelection::Clipboard, {kTextTargets.begin(), kTextTargets.end()}, seeded_bytes(2 * kPiece, 2));
    const auto client = reader();
    client->ask("CLIPBOARD", "UTF8_STRING");
    await([&] { return client->read_on(); });
    // Noted before the window is closed, to be used below as the id of a reader that went.
    const Window gone = client->window();
    client->close_window();

    report_x_errors(server_.get());
    testing::internal::CaptureStderr();
    // Both ids name no window, so both requests fail alike. Only the first belonged to a reader
    // that the server had served, and its error must go unreported.
    for (const Window window : {gone, window_ + 4096})
        XSelectInput(display_, window, PropertyChangeMask);
    // X errors arrive later than the calls that cause them, so they are fetched before the capture
    // ends.
    XSync(display_, False);
    const std::string reported = testing::internal::GetCapturedStderr();
    // Takes the server out of error reporting before the fixture destroys it.
    report_x_errors(nullptr);
    EXPECT_THAT(reported, HasSubstr("X error: BadWindow"));
    EXPECT_THAT(reported, HasSubstr(fmt::format("resource {:#x}", window_ + 4096)));
    EXPECT_THAT(reported, Not(HasSubstr(fmt::format("resource {:#x}", gone))));
}

}  // namespace
}  // namespace quorvel::test
