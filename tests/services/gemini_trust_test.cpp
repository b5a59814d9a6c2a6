/*
 * Exercises trust on first use for Gemini servers: a certificate fingerprint is pinned per host
 * and port, and a different one is refused until it is approved. The check fills a change or
 * first-use record, and the replace and approve calls take that record back and compare it with
 * the current pin. Pins live in a text file and, for the current run, in memory; the persist flag
 * decides whether a call may write the file. The tests follow both places, since a pin held only
 * for the run can differ from the saved one.
 */
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/text.h"
#include "services/smallnet/gemini_trust.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using test::read_test_file;
using test::TempDir;
using test::write_test_file;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

// Fingerprints that differ in their first digit, which is the one digit that listed() prints.
const std::string kOld(64, 'a');
const std::string kNew(64, 'b');
const std::string kOther(64, 'c');
constexpr std::string_view kHeader = "# Quorvel Gemini TOFU SHA-256 certificate fingerprints\n";

/// A state directory of its own, so that the trust of this run kept under it is the test's alone.
struct PinDir : TempDir {
    // These initialisers run after the TempDir base is constructed, so path() already refers to
    // the test's directory.
    std::string dir = path();
    std::string file = path("gemini-known-hosts");

    // Passes no first-use record, so an unknown server is pinned at once instead of being put to
    // the caller. True means the certificate is trusted.
    bool check(std::string_view host, std::string_view fingerprint, bool persist = true,
               std::string* error = nullptr, GeminiCertificateChange* change = nullptr) const
    {
        return gemini_tofu_check(dir, persist, host, kGeminiDefaultPort, fingerprint, error, change, nullptr);
    }

    // Gives rows such as "h:1965 a saved", in the order the store returns them.
    std::vector<std::string> listed() const
    {
        std::vector<std::string> rows;
        for (const GeminiPin& pin : gemini_tofu_list(dir, nullptr))
            rows.push_back(concat({pin.host, ":", std::to_string(pin.port), " ", pin.fingerprint.substr(0, 1),
                                   pin.saved ? " saved" : " session"}));
        return rows;
    }
};

// The key is the host's bytes in hex, a colon and the port, so "ab" on 1965 is "6162:1965".
std::string pin_line(std::string_view key, std::string_view fingerprint)
{
    return concat({"sha256 ", key, " ", fingerprint, "\n"});
}

TEST(GeminiTrust, PinsTheFirstCertificateInAnOwnerOnlyFile)
{
    const PinDir pins;
    EXPECT_TRUE(pins.check("Ab", kOld));
    // Host names are compared without regard to case, so this matches the pin for "Ab" and adds no
    // second line.
    EXPECT_TRUE(pins.check("aB", kOld));
    // A host byte that is not ASCII can still be written, because the file holds it as hex.
    EXPECT_TRUE(gemini_tofu_check(pins.dir, true, "\xE9", 7, kOld, nullptr, nullptr, nullptr));
    EXPECT_EQ(read_test_file(pins.file),
              concat({kHeader, pin_line("6162:1965", kOld), pin_line("e9:7", kOld)}));
    const auto permissions = std::filesystem::status(pins.file).permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_THAT(pins.names(), ElementsAre("gemini-known-hosts"));

    // Another spelling of the directory shares the file but not the trust of this run.
    std::string error;
    GeminiCertificateChange change;
    EXPECT_FALSE(
        gemini_tofu_check(pins.dir + "/", true, "ab", kGeminiDefaultPort, kNew, &error, &change, nullptr));
    EXPECT_EQ(error, concat({"Gemini certificate CHANGED for ab:1965; saved SHA-256 ", kOld, ", received ",
                             kNew, ". Review both fingerprints before approving a replacement."}));
    // The record carries both fingerprints, which a later replacement needs to prove what it was
    // based on.
    EXPECT_EQ(change.pinned, kOld);
    EXPECT_EQ(change.presented, kNew);
}

TEST(GeminiTrust, ReadsAHandWrittenFileAndRefusesWhatItDoesNotUnderstand)
{
    const PinDir pins;
    // Comments, empty lines, tabs, outer blanks and CRLF endings are accepted. The port "01965"
    // reads as 1965, but its key text differs from "6162:1965", so the two lines are not
    // duplicates and both are listed.
    write_test_file(pins.file, concat({"# mine\n\n", "  sha256\t6162:1965  ", kOld, " \r\n", "# more\n",
                                       pin_line("6162:01965", kNew)}));
    EXPECT_THAT(pins.listed(), ElementsAre("ab:1965 b saved", "ab:1965 a saved"));
    EXPECT_TRUE(pins.check("ab", kOld));

    const std::string bad_lines[] = {
        pin_line("6162:1965", std::string(63, 'a')),
        pin_line("6162:1965", std::string(65, 'a')),
        pin_line("6162:1965", "A" + std::string(63, 'a')),
        concat({"SHA256 6162:1965 ", kOld, "\n"}),
        pin_line("616:1965", kOld),
        pin_line("6162:0", kOld),
        pin_line("6162:65536", kOld),
        pin_line("6162:019650", kOld),
        pin_line("6162", kOld),
        concat({"sha256 6162:1965 ", kOld, " extra\n"}),
        "   \n",
        "\r\n",
        pin_line("6162:1965", kOld),
    };
    for (const std::string& bad : bad_lines) {
        // Header, comment, valid pin and empty line come first, so the bad line is the fifth, as
        // the message must say.
        const std::string text = concat({"# header\n# comment\n", pin_line("6162:1965", kOld), "\n", bad});
        write_test_file(pins.file, text);
        std::string error;
        EXPECT_TRUE(gemini_tofu_list(pins.dir, &error).empty()) << bad;
        EXPECT_EQ(error, concat({"invalid Gemini pin store at ", pins.file, " line 5"})) << bad;
        EXPECT_FALSE(pins.check("ab", kOld)) << bad;
        EXPECT_FALSE(gemini_tofu_forget(pins.dir, true, "ab", kGeminiDefaultPort, nullptr)) << bad;
        EXPECT_EQ(read_test_file(pins.file), text) << "never overwritten: " << bad;
    }

    write_test_file(pins.file, concat({"\xEF\xBB\xBF", kHeader}));
    std::string error;
    gemini_tofu_list(pins.dir, &error);
    EXPECT_THAT(error, HasSubstr(" line 1"));
}

TEST(GeminiTrust, TrustsForTheRunWhenNothingMayBeSaved)
{
    const PinDir pins;
    std::string error;
    GeminiCertificateChange change;
    EXPECT_TRUE(pins.check("h", kOld, false));
    // The second call finds the pin in memory; no file exists to compare with.
    EXPECT_TRUE(pins.check("h", kOld, false));
    EXPECT_FALSE(pins.check("h", kNew, false, &error, &change));
    EXPECT_THAT(error, HasSubstr(". Review both fingerprints before approving a session replacement."));
    EXPECT_FALSE(std::filesystem::exists(pins.file));
    EXPECT_THAT(pins.listed(), ElementsAre("h:1965 a session"));

    // The change record names the old fingerprint as pinned and the new one as presented, so the
    // run now trusts the new one.
    EXPECT_TRUE(gemini_tofu_replace(pins.dir, false, change, &error));
    EXPECT_TRUE(pins.check("h", kNew, false));
    // With saving allowed, the pin that lived in memory is replaced and written out for the first
    // time; "68" is "h" in hex.
    EXPECT_TRUE(gemini_tofu_replace(pins.dir, true, {"h", kGeminiDefaultPort, kNew, kOther}, &error));
    EXPECT_EQ(read_test_file(pins.file), concat({kHeader, pin_line("68:1965", kOther)}));
}

TEST(GeminiTrust, AsksBeforeAFirstContactWhenTheCallerWantsTo)
{
    const PinDir pins;
    std::string error;
    GeminiCertificateFirstUse first_use;
    // The missing directory is reported before the question of first contact, so the record stays
    // empty.
    EXPECT_FALSE(
        gemini_tofu_check("", true, "nodir.example", kGeminiDefaultPort, kOld, &error, nullptr, &first_use));
    EXPECT_EQ(error, "no state directory for Gemini TOFU pins");
    EXPECT_TRUE(first_use.host.empty());

    // Handing over a first-use record turns silent pinning into a refusal that describes the
    // server. Nothing is stored until the approval below.
    EXPECT_FALSE(gemini_tofu_check(pins.dir, true, "h", 1966, kOld, &error, nullptr, &first_use));
    EXPECT_EQ(error, concat({"Gemini FIRST CONTACT for h:1966; presented SHA-256 ", kOld,
                             ". Verify this fingerprint before trusting the server."}));
    EXPECT_EQ(first_use.port, 1966);
    EXPECT_FALSE(std::filesystem::exists(pins.file));

    EXPECT_TRUE(gemini_tofu_approve_first_use(pins.dir, true, first_use, &error));
    const std::string written = read_test_file(pins.file);
    // Approving the same fingerprint again succeeds and leaves the file unchanged.
    EXPECT_TRUE(gemini_tofu_approve_first_use(pins.dir, true, first_use, &error));
    EXPECT_EQ(read_test_file(pins.file), written);
    // Another fingerprint for a server pinned by now must go through a replacement, not a
    // first-use approval.
    first_use.fingerprint = kNew;
    EXPECT_FALSE(gemini_tofu_approve_first_use(pins.dir, true, first_use, &error));
    EXPECT_EQ(error, "Gemini certificate was pinned differently since first-use review");
}

TEST(GeminiTrust, ReplacesAPinOnlyWhileItIsTheOneThatWasReviewed)
{
    const PinDir pins;
    ASSERT_TRUE(pins.check("h", kOld));
    GeminiCertificateChange first;
    GeminiCertificateChange second;
    // Both records are taken while the old fingerprint is pinned. Once the first has been applied,
    // the second names a pin that is no longer current and is refused.
    pins.check("h", kNew, true, nullptr, &first);
    pins.check("h", kOther, true, nullptr, &second);
    std::string error;
    EXPECT_TRUE(gemini_tofu_replace(pins.dir, true, first, &error));
    EXPECT_FALSE(gemini_tofu_replace(pins.dir, true, second, &error));
    EXPECT_EQ(error, "Gemini certificate pin changed since review; reload the page");
    EXPECT_TRUE(pins.check("h", kNew));
    // A replacement must differ from the fingerprint it replaces.
    EXPECT_FALSE(gemini_tofu_replace(pins.dir, true, {"h", kGeminiDefaultPort, kNew, kNew}, &error));
    EXPECT_EQ(error, "invalid Gemini certificate replacement");
}

TEST(GeminiTrust, NoticesAFileChangedUnderAReplacementForTheRun)
{
    const PinDir pins;
    ASSERT_TRUE(pins.check("h", kOld));
    GeminiCertificateChange change;
    pins.check("h", kNew, true, nullptr, &change);
    // Approved for this run only: checks accept the new fingerprint while the file keeps the old
    // one.
    ASSERT_TRUE(gemini_tofu_replace(pins.dir, false, change, nullptr));
    EXPECT_TRUE(pins.check("h", kNew));
    EXPECT_EQ(read_test_file(pins.file), concat({kHeader, pin_line("68:1965", kOld)}));

    // Removes the saved pin behind the back of the run. The approval was given against that pin,
    // so the check refuses the very fingerprint it accepted before.
    write_test_file(pins.file, kHeader);
    std::string error;
    EXPECT_FALSE(pins.check("h", kNew, true, &error));
    EXPECT_EQ(error, "Gemini pin store changed since session-only approval; review the trust store before "
                     "reconnecting");
    EXPECT_THAT(pins.listed(), ElementsAre("h:1965 b session"));
    // Forgetting clears the session pin as well, which ends the conflict.
    EXPECT_TRUE(gemini_tofu_forget(pins.dir, true, "h", kGeminiDefaultPort, &error));
    EXPECT_TRUE(pins.listed().empty());
}

TEST(GeminiTrust, ForgetsAServerButKeepsASavedPinWhenNothingMaySave)
{
    const PinDir pins;
    std::string error;
    // Forgetting a server without a pin counts as success.
    EXPECT_TRUE(gemini_tofu_forget(pins.dir, true, "never.seen", kGeminiDefaultPort, &error));
    ASSERT_TRUE(pins.check("h", kOld));
    // The saved line cannot be removed without writing, so the call fails and the pin keeps its
    // force.
    EXPECT_FALSE(gemini_tofu_forget(pins.dir, false, "h", kGeminiDefaultPort, &error));
    EXPECT_EQ(error, "--no-save: the saved pin stays in the store");
    EXPECT_TRUE(pins.check("h", kOld));
    EXPECT_TRUE(gemini_tofu_forget(pins.dir, true, "H", kGeminiDefaultPort, &error));
    EXPECT_EQ(read_test_file(pins.file), kHeader);
    EXPECT_TRUE(pins.listed().empty());
    // With the pin gone this is a first contact again, so another certificate is accepted.
    EXPECT_TRUE(pins.check("h", kNew));
}

TEST(GeminiTrust, ListsPinsInTheOrderOfTheirKeys)
{
    const PinDir pins;
    // Keys are ordered as text, not by host or port number. "616263:1965" precedes "6162:1965"
    // because "6" sorts before ":", and "6162:1965" precedes "6162:70" because "1" sorts before
    // "7".
    for (const auto& [host, port] : {std::pair{"ab", 70}, {"ab", 1965}, {"abc", 1965}})
        ASSERT_TRUE(gemini_tofu_check(pins.dir, true, host, port, kOld, nullptr, nullptr, nullptr));
    ASSERT_TRUE(gemini_tofu_check(pins.dir, false, "b", 1965, kNew, nullptr, nullptr, nullptr));
    EXPECT_THAT(pins.listed(),
                ElementsAre("abc:1965 a saved", "ab:1965 a saved", "ab:70 a saved", "b:1965 b session"));
}

TEST(GeminiTrust, RefusesUnfitInputBeforeLooking)
{
    const PinDir pins;
    const struct {
        std::string host;
        int port;
        std::string fingerprint;
    } cases[] = {{"h", 1965, "A" + kOld.substr(1)},
                 {"h", 0, kOld},
                 {"h", 65536, kOld},
                 {"", 1965, kOld},
                 {std::string(256, 'h'), 1965, kOld}};
    for (const auto& [host, port, fingerprint] : cases) {
        std::string error;
        // Both records start out filled, to show that a refused call resets them rather than
        // leaving old data for a later approval.
        GeminiCertificateChange change{"x", 1, "y", "z"};
        GeminiCertificateFirstUse first_use{"x", 1, "y"};
        EXPECT_FALSE(gemini_tofu_check(pins.dir, true, host, port, fingerprint, &error, &change, &first_use));
        EXPECT_EQ(error, "invalid Gemini host, port or certificate fingerprint");
        EXPECT_TRUE(change.host.empty() && change.port == kGeminiDefaultPort && first_use.host.empty());
    }
    // 255 bytes is the longest host accepted; the table above has 256.
    EXPECT_TRUE(
        gemini_tofu_check(pins.dir, false, std::string(255, 'h'), 1965, kOld, nullptr, nullptr, nullptr));
    std::string error;
    EXPECT_FALSE(gemini_tofu_forget(pins.dir, true, "h", 0, &error));
    EXPECT_EQ(error, "invalid Gemini host or port");
}

TEST(GeminiTrust, ReportsAFileThatCannotBeWritten)
{
    const PinDir pins;
    std::string error;
    // The directory cannot be created, so the pin cannot be saved and the check fails; the
    // certificate is not trusted for the run instead.
    EXPECT_FALSE(gemini_tofu_check(pins.unwritable_path(), true, "h", 1965, kOld, &error, nullptr, nullptr));
    EXPECT_THAT(error, StartsWith("cannot create Gemini pin directory: "));
    EXPECT_TRUE(gemini_tofu_list(pins.unwritable_path(), nullptr).empty());
}

}  // namespace
}  // namespace quorvel
