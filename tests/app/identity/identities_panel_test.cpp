/*
 * Checks what the identities panel is given to draw, by building a fresh UI state from the app as
 * it stands and reading its fields. Each test first arranges the page address, the store files or
 * a finished fetch job, and then asks for one or more frames. Some of the behaviour depends on the
 * frames before: the panel's section follows the page only when the kind of page changes between
 * two frames, so the order of page changes and frames matters in these tests.
 */
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_fixture.h"
#include "app/fetch/fetch_shared.h"
#include "app/identity/identities_panel.h"
#include "app/identity/nostr_refresh.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "services/nostr/key_store.h"
#include "services/smallnet/gemini_identity_store.h"
#include "ui/core/ui_state.h"

namespace quorvel::app {
namespace {

const std::string kSite(64, '1');
const std::string kDocs(64, '2');
const std::string kAuthor(64, 'a');

// Writes one store entry with quoted fields and a single scope. The certificate and key are plain
// filler words, as these tests only list identities.
std::string identity(std::string_view sha256, std::string_view name, std::string_view use)
{
    return concat({"(identity\n  (sha256 \"", sha256, "\")\n  (name \"", name,
                   "\")\n  (created \"2026-12-01\")\n  (certificate \"CERT\")\n  (key \"KEY\")\n  (use \"",
                   use, "\"))\n"});
}

class IdentitiesPanel : public AppFixture {
protected:
    void SetUp() override
    {
        start_with("text\n");
        // The docs scope lies inside the site scope, so a page below /docs/ matches both entries
        // and the narrower one has to win.
        dirs.write("state/gemini-identities", identity(kSite, "Site", "gemini://example.org/") +
                                                  identity(kDocs, "Docs", "gemini://example.org/docs/"));
    }

    void show_page(const std::string& address) { buffer().path = address; }

    UiState frame_state()
    {
        // The certificate summary is filled in beforehand because identity_ui_state extends the
        // text it finds, adding " · identity: Docs" when the page has an identity.
        UiState state;
        state.gemini_cert_summary = "Gemini · certificate matches the pin";
        identity_ui_state(app(), state);
        return state;
    }
};

TEST_F(IdentitiesPanel, ListsTheIdentitiesOfTheStoreForTheFocusedPage)
{
    // The address has to be set before the panel opens, since opening is what selects the page's
    // identity.
    show_page("gemini://example.org/docs/intro.gmi");
    show_identities(app());
    const UiState state = frame_state();
    EXPECT_TRUE(state.show_identities_panel);
    EXPECT_EQ(state.identity_tab, IdentitySection::Gemini);
    EXPECT_EQ(state.page_identity, "Docs");
    EXPECT_EQ(state.gemini_cert_summary, "Gemini · certificate matches the pin · identity: Docs");
    EXPECT_EQ(state.selected_identity, kDocs) << "opening selects the page's identity";
    ASSERT_EQ(state.gemini_identities.size(), 2u);
    const IdentityRow& site = state.gemini_identities[0];
    EXPECT_EQ(site.name, "Site");
    // Site's scope covers the page too and is reported as active, yet this_page stays false
    // because Docs has the closer match.
    EXPECT_EQ(site.active_scope, "gemini://example.org/");
    EXPECT_FALSE(site.this_page);
    EXPECT_TRUE(site.saved);
    EXPECT_TRUE(state.gemini_identities[1].this_page);
    EXPECT_EQ(state.gemini_site, "gemini://example.org/");
}

TEST_F(IdentitiesPanel, ShowsNothingOfAGeminiPageElsewhere)
{
    // The focused buffer holds the plain text from SetUp, not a Gemini address. The stored
    // identities may be listed, but none may claim to apply to it.
    show_identities(app());
    const UiState state = frame_state();
    EXPECT_EQ(state.gemini_page, "");
    EXPECT_EQ(state.gemini_site, "");
    EXPECT_EQ(state.identity_request, 0);
    EXPECT_EQ(state.gemini_cert_summary, "Gemini · certificate matches the pin");
    for (const IdentityRow& row : state.gemini_identities)
        EXPECT_TRUE(row.active_scope.empty() && !row.this_page) << row.name;
}

TEST_F(IdentitiesPanel, WhileClosedFollowsThePageButListsNothing)
{
    // An address equal to the scope itself counts as covered, so Docs is the page's identity even
    // with nothing below /docs/.
    show_page("gemini://example.org/docs/");
    const UiState state = frame_state();
    EXPECT_FALSE(state.show_identities_panel);
    EXPECT_EQ(state.page_identity, "Docs");
    EXPECT_TRUE(state.gemini_identities.empty());
    EXPECT_TRUE(state.keys_with_secret.empty());
}

TEST_F(IdentitiesPanel, TurnsToTheSectionOfANewKindOfPageOnce)
{
    show_page("gemini://example.org/");
    show_identities(app());
    // The section turns while a frame is built, not when the address is set. The nostr: address
    // carries the key in bech32, and page_author gives it back as hex.
    show_page("nostr:" + nostr_bech32("npub", kAuthor));
    EXPECT_EQ(frame_state().identity_tab, IdentitySection::Nostr);
    EXPECT_EQ(frame_state().page_author, kAuthor);
    // The page is unchanged since the last frame, so the next frame has no reason to turn the
    // section back.
    app().identity_section = IdentitySection::Gemini;
    EXPECT_EQ(frame_state().identity_tab, IdentitySection::Gemini) << "a choice by hand stays";
    show_page("https://example.org/");
    // This frame is needed for its effect alone: it lets the app see a page that is not Nostr.
    // Without it, nostr:recent would follow the npub page directly, count as the same kind, and
    // leave the Gemini section in place.
    frame_state();
    show_page("nostr:recent");
    EXPECT_EQ(frame_state().identity_tab, IdentitySection::Nostr);
}

TEST_F(IdentitiesPanel, ShowsACertificateRequestOnExactlyItsPage)
{
    show_page("gemini://example.org/private");
    // The address asked for differs from the final one, as after a redirect. The request has to be
    // tied to the final address, which is the page on show.
    FetchJob job{.purpose = FetchPurpose::Preview,
                 .address = "gemini://example.org/elsewhere",
                 .shared = std::make_shared<FetchShared>()};
    job.shared->final_address = "gemini://example.org/private";
    // In the Gemini protocol, status 60 asks for a client certificate. The server's own wording
    // travels in the error text and is shown as its question.
    job.shared->cert_request.status = 60;
    job.shared->error = "Who are you?";
    // The same job is noted twice. As a preview it must not open the panel; only as a navigation
    // does it do so.
    note_gemini_identity(app(), job);
    EXPECT_FALSE(app().tool(WindowKind::Identities).open);
    job.purpose = FetchPurpose::Navigate;
    note_gemini_identity(app(), job);
    EXPECT_TRUE(app().tool(WindowKind::Identities).open);
    UiState state = frame_state();
    EXPECT_EQ(state.identity_request, 60);
    EXPECT_EQ(state.identity_request_server, "Who are you?");
    // One trailing slash makes this another address, so the request is no longer shown: the
    // comparison is exact and not by scope.
    show_page("gemini://example.org/private/");
    state = frame_state();
    EXPECT_EQ(state.identity_request, 0);
    EXPECT_EQ(state.identity_request_server, "");
}

TEST_F(IdentitiesPanel, ReportsAStoreThatCannotBeRead)
{
    // The entry has no sha256 field, which makes the store unreadable. The panel then lists
    // nothing and gives a notice instead.
    dirs.write("state/gemini-identities", "(identity (name \"no fingerprint\"))");
    show_identities(app());
    const UiState state = frame_state();
    EXPECT_TRUE(state.gemini_identities.empty());
    EXPECT_NE(state.identity_notice, "");
    // report hands back the outcome it was given, and on failure joins the last text and the
    // reason with a colon for the status line.
    EXPECT_FALSE(report(app(), false, "no such identity", "Identity not renamed"));
    EXPECT_EQ(app().status_text, "Identity not renamed: no such identity");
}

TEST_F(IdentitiesPanel, DescribesTheStoredNostrKeys)
{
    // One key is stored as a plain nsec and the other only as an encrypted ncryptsec, so each list
    // below can tell the two forms apart.
    const std::vector<NostrKey> keys{{.pubkey = kAuthor, .created = "2026-01-01", .nsec = "nsec1plain"},
                                     {.pubkey = kSite, .ncryptsec = "ncryptsec1backup", .created = "x"}};
    dirs.write("state/nostr-keys", nostr_keys_serialize(keys));
    show_identities(app(), IdentitySection::Nostr);
    app().nostr_selected = kAuthor;
    app().nostr_note_post.status = "Note posted to 1 of 1 relays";
    UiState state = frame_state();
    EXPECT_EQ(state.identity_tab, IdentitySection::Nostr);
    // Either form counts as having a secret, but only the plain nsec counts as having no password.
    EXPECT_EQ(state.keys_with_secret, (std::vector<std::string>{kAuthor, kSite}));
    EXPECT_EQ(state.keys_without_password, std::vector<std::string>{kAuthor});
    // The selected account has no ncryptsec to offer as a backup, and without an event id there is
    // no posted note to link to, although the status of the post is still shown.
    EXPECT_EQ(state.backup_key, "");
    EXPECT_EQ(state.posted_note, "");
    EXPECT_EQ(state.post_status, "Note posted to 1 of 1 relays");
    EXPECT_FALSE(state.can_sign);

    app().nostr_selected = kSite;
    // The event id is kept as hex and shown as a nostr: address in note form.
    app().nostr_note_post.event_id = kDocs;
    state = frame_state();
    EXPECT_EQ(state.backup_key, "ncryptsec1backup");
    EXPECT_EQ(state.posted_note, "nostr:" + nostr_bech32("note", kDocs));
}

}  // namespace
}  // namespace quorvel::app
