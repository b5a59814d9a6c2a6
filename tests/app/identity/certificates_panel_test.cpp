/*
 * Checks what the app keeps and shows about the certificates of Gemini servers, which are trusted
 * on first use and pinned in a file. Nothing is fetched to set up a case: visit() gives a local
 * document a Gemini address, and finish() hands note_gemini_peer() the results a transport would
 * have left. The tests then read the address bar and panel from a newly built UiState, and the
 * pins from the file itself. Commands for accepting, keeping and forgetting must leave both in
 * step.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/chrome_state/build_ui_state.h"
#include "app/fake_transport.h"
#include "app/fetch/fetch_jobs.h"
#include "app/fetch/fetch_shared.h"
#include "app/identity/certificates_panel.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "ui/core/ui_state.h"

namespace quorvel::app {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Both have the 64 hex digits of a SHA-256 fingerprint, so the pin store can read them as real
// ones.
const std::string kOld(64, 'a');
const std::string kNew(64, 'b');
constexpr std::string_view kPinHeader = "# Quorvel Gemini TOFU SHA-256 certificate fingerprints\n";

class CertificatesPanelTest : public AppFixture {
protected:
    /// Shows a page that a Gemini transport would have fetched.
    void visit(const std::string& address)
    {
        start_with("text\n");
        buffer().path = address;
        ASSERT_EQ(path_of(app(), focused_pane(app())), address);
    }

    // Builds a new state at each call. A state held from earlier does not follow later commands,
    // so tests ask again after each one.
    UiState state()
    {
        UiState built;
        build_ui_state(app(), built);
        return built;
    }

    // Packs each row into one string, its key followed by a word for each flag, so that a single
    // matcher checks contents and order together.
    std::vector<std::string> rows()
    {
        std::vector<std::string> found;
        for (const CertRow& row : state().cert_rows) {
            found.push_back(
                concat({row.key, row.changed ? " changed" : "", row.this_page ? " here" : "",
                        row.pinned_sha256.empty() ? " unpinned" : "", row.has_details ? " seen" : ""}));
        }
        return found;
    }

    /// What a Gemini transport leaves behind.
    void finish(FetchPurpose purpose, std::optional<GeminiCertificateChange> change,
                std::optional<GeminiPeer> peer, const std::string& address = "gemini://a/")
    {
        // The shared part must exist before the results are put in it, as it starts out as a
        // pointer in the job.
        FetchJob job{.purpose = purpose, .address = address, .shared = std::make_shared<FetchShared>()};
        job.shared->gemini_change = std::move(change);
        job.shared->gemini_peer = std::move(peer);
        note_gemini_peer(app(), job);
    }

    std::string pin_file() { return state_dir() + "/gemini-known-hosts"; }
};

TEST_F(CertificatesPanelTest, MarksTheAddressBarOfAGeminiPageOnly)
{
    // The host is given in mixed case and without a port; the state must show it in lower case
    // with Gemini's default port, 1965.
    visit("gemini://AbC/x");
    UiState shown = state();
    EXPECT_EQ(shown.gemini_cert_state, GeminiCertState::Accepted);
    EXPECT_EQ(shown.gemini_cert_host, "abc:1965");
    EXPECT_EQ(shown.gemini_cert_summary, "Gemini \u00b7 abc:1965 \u00b7 click for certificate details");
    EXPECT_FALSE(shown.show_certificates_panel);
    EXPECT_TRUE(shown.cert_rows.empty());

    start_with("text\n");
    shown = state();
    EXPECT_EQ(shown.gemini_cert_state, GeminiCertState::NotGemini);
    EXPECT_TRUE(shown.gemini_cert_host.empty() && shown.gemini_cert_summary.empty());
}

TEST_F(CertificatesPanelTest, ListsPinsAndServersSeenWithThePageFirstThenChanges)
{
    // The pin file spells host names as hex bytes: 61 stands for a and 62 for b, as the rows below
    // show.
    dirs.write("state/gemini-known-hosts",
               concat({kPinHeader, "sha256 61:1965 ", kOld, "\nsha256 62:1965 ", kOld, "\n"}));
    visit("gemini://c/");
    testing::internal::CaptureStderr();
    // A changed certificate met by a preview is recorded, since b is listed as changed later, but
    // it neither prints anything nor opens the panel.
    finish(FetchPurpose::Preview, GeminiCertificateChange{"b", 1965, kOld, kNew}, std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a preview is recorded silently";
    testing::internal::CaptureStderr();
    finish(FetchPurpose::Navigate, std::nullopt, GeminiPeer{"C", 1965, kNew, true, std::nullopt});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              concat({"gemini: trusted first certificate of c:1965 ", kNew, "\n"}));
    EXPECT_FALSE(state().show_certificates_panel) << "a preview opens nothing";
    command(UiCommand::ShowCertificates);
    // The server of the page shown comes first, then the changed one, then the one known just from
    // its pin. The server c is unpinned because finish() reports a certificate without writing the
    // pin file.
    EXPECT_THAT(rows(), ElementsAre("c:1965 here unpinned seen", "b:1965 changed seen", "a:1965"));
    EXPECT_EQ(state().selected_cert, "c:1965");
    EXPECT_EQ(state().gemini_cert_summary, "Gemini \u00b7 c:1965 \u00b7 certificate trusted on this first "
                                           "visit \u00b7 click for certificate details");

    command(UiCommand::SelectCertificate, "a:1965");
    EXPECT_EQ(state().selected_cert, "a:1965");
    EXPECT_TRUE(state().show_certificates_panel) << "a click on a row only selects it";
    // Asking to show the row already selected in an open panel closes the panel, unlike the select
    // command above.
    command(UiCommand::ShowCertificates, "a:1965");
    EXPECT_FALSE(state().show_certificates_panel);
}

TEST_F(CertificatesPanelTest, TrustsTheNewCertificateOfAChangedServer)
{
    dirs.write("state/gemini-known-hosts", concat({kPinHeader, "sha256 61:1965 ", kOld, "\n"}));
    visit("gemini://a/");
    // A change met while navigating opens the panel by itself. The peer's own fingerprint is a
    // dummy text, so the row's presented fingerprint must come from the change and not from the
    // peer.
    finish(
        FetchPurpose::Navigate, GeminiCertificateChange{"a", 1965, kOld, kNew},
        GeminiPeer{"a", 1965, "ignored", false, GeminiCertDetails{.subject = "CN=a", .names_match = true}});
    UiState shown = state();
    EXPECT_TRUE(shown.show_certificates_panel);
    EXPECT_EQ(shown.gemini_cert_state, GeminiCertState::Changed);
    EXPECT_THAT(shown.gemini_cert_summary,
                HasSubstr("Certificate CHANGED for a:1965 \u2014 nothing was sent."));
    ASSERT_EQ(shown.cert_rows.size(), 1u);
    EXPECT_EQ(shown.cert_rows[0].previous_sha256, kOld);
    EXPECT_EQ(shown.cert_rows[0].presented_sha256, kNew);
    EXPECT_EQ(shown.cert_rows[0].self_signed, "Unknown (subject and issuer match; signature not verified)");

    EXPECT_EQ(pane_fetch(app(), app().focus), nullptr);
    // Held, the fetch is still there to see after the frame, however soon it would have ended.
    test::FakeTransport transport;
    transport.hold();
    command(UiCommand::AcceptGeminiCert, "a:1965");
    EXPECT_EQ(app().status_text, "Trusted the new certificate of a:1965");
    EXPECT_NE(pane_fetch(app(), app().focus), nullptr) << "the refused page is fetched again";
    // The new fingerprint takes the place of the old one on the same line, and the header stays. A
    // second line for the host would fail this comparison of the whole file.
    EXPECT_EQ(test::read_test_file(pin_file()), concat({kPinHeader, "sha256 61:1965 ", kNew, "\n"}));
    EXPECT_EQ(state().gemini_cert_state, GeminiCertState::Accepted);
    EXPECT_THAT(state().gemini_cert_summary, HasSubstr("certificate matches the pin"));
}

TEST_F(CertificatesPanelTest, AKeptOrForgottenCertificateNoLongerClaimsToMatch)
{
    dirs.write("state/gemini-known-hosts", concat({kPinHeader, "sha256 61:1965 ", kOld, "\n"}));
    visit("gemini://a/");
    const std::string unknown = "Gemini \u00b7 a:1965 \u00b7 click for certificate details";
    finish(FetchPurpose::Navigate, GeminiCertificateChange{"a", 1965, kOld, kNew}, std::nullopt,
           "gemini://a/");
    command(UiCommand::RejectGeminiCert, "a:1965");
    EXPECT_EQ(app().status_text, "Kept the old certificate of a:1965; the new one stays refused");
    // Keeping the old pin ends the warning, but the server has not shown a certificate that fits
    // it, so the summary goes back to claiming nothing.
    EXPECT_EQ(state().gemini_cert_summary, unknown);
    EXPECT_EQ(test::read_test_file(pin_file()), concat({kPinHeader, "sha256 61:1965 ", kOld, "\n"}));

    finish(FetchPurpose::Navigate, std::nullopt, GeminiPeer{"a", 1965, kOld, false, std::nullopt});
    EXPECT_THAT(state().gemini_cert_summary, HasSubstr("certificate matches the pin"));

    // None of these is a host with a port from 1 to 65535: the port is missing, empty, zero, one
    // too high, not a number or too long for 32 bits, or the host is empty. Each must leave the
    // pin file as it was.
    for (const std::string key : {"a", "a:", ":1965", "a:0", "a:65536", "a:19x5", "a:99999999999"}) {
        command(UiCommand::ForgetGeminiCert, key);
        EXPECT_EQ(test::read_test_file(pin_file()), concat({kPinHeader, "sha256 61:1965 ", kOld, "\n"}))
            << key;
    }
    command(UiCommand::ForgetGeminiCert, "a:1965");
    EXPECT_EQ(app().status_text, "Forgot the certificate of a:1965; the next visit trusts what it presents");
    EXPECT_EQ(test::read_test_file(pin_file()), kPinHeader);
    EXPECT_EQ(state().gemini_cert_summary, unknown);
    // The server stays listed without its pin, because it was seen while the app was running.
    EXPECT_THAT(rows(), ElementsAre("a:1965 here unpinned seen"));
}

TEST_F(CertificatesPanelTest, SaysWhyThePinsCannotBeRead)
{
    dirs.write("state/gemini-known-hosts", "sha256 nonsense\n");
    visit("gemini://a/");
    finish(FetchPurpose::Navigate, std::nullopt, GeminiPeer{"a", 1965, kOld, false, std::nullopt});
    command(UiCommand::ShowCertificates);
    EXPECT_EQ(state().cert_notice, concat({"invalid Gemini pin store at ", pin_file(), " line 1"}));
    EXPECT_THAT(rows(), ElementsAre("a:1965 here unpinned seen"));
    // With pins that cannot be read, forgetting one must refuse and say why. Writing the file anew
    // here would lose whatever it holds, so its text has to stay the same to the byte.
    command(UiCommand::ForgetGeminiCert, "a:1965");
    EXPECT_THAT(app().status_text, HasSubstr("Certificate not removed: invalid Gemini pin store at "));
    EXPECT_EQ(test::read_test_file(pin_file()), "sha256 nonsense\n");
}

}  // namespace
}  // namespace quorvel::app
