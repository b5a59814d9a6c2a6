/*
 * Runs the Gemini identity commands against an identity store written as a text file before the
 * app starts, then compares the status line and the store's contents with what each command should
 * leave. A test sets the address of the focused page when the command depends on it, runs the
 * command, and reads the identities back through the store's own listing. Commands that may start
 * a new fetch of the page are run through a helper which waits that fetch out, so that one
 * command's late message cannot spoil the next check.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/commands/command_dispatch.h"
#include "app/fetch/fetch_jobs.h"
#include "app/identity/gemini_identity_commands.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "services/smallnet/gemini_identity_store.h"

namespace quorvel::app {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Fingerprints are 64 characters, the length of a SHA-256 in hex; a different letter for each
// identity keeps them apart in arguments and in the file.
const std::string kAda(64, 'a');
const std::string kBo(64, 'b');

class GeminiIdentityCommands : public AppFixture {
protected:
    void SetUp() override
    {
        // The text is laid out as a person might type it: a comment, bare words next to a quoted
        // scope, uneven line breaks, and no created field for Bo. Both entries must still be read.
        dirs.write("state/gemini-identities",
                   concat({"; my identities\n(identity (sha256 ", kAda, ") (name Ada) (created 2026-12-01)\n",
                           "  (use \"gemini://h/\") (certificate C) (key K))\n(identity (sha256 ", kBo,
                           ") (name Bo) (use \"gemini://h/x\") (certificate C) (key K))\n"}));
        start_with("text\n");
    }

    // Only the path of the buffer changes and no fetch starts, which is enough for commands that
    // work out their scope from the page address.
    void visit(const std::string& address) { buffer().path = address; }

    /// What a command says, read before any frame runs: the page that it fetches again fails on its own
    /// thread, at any moment, and that message would replace this one. The fetch is waited for, so that its
    /// message is not let in over a later one.
    std::string said(UiCommand command, const std::string& argument = {})
    {
        execute_command(app(), command, argument);
        const std::string text = app().status_text;
        // Sampled before the frames below run, because the wait ends only once the fetch is gone
        // and would hide that there was one.
        refetched = pane_fetch(app(), app().focus) != nullptr;
        EXPECT_TRUE(run_frames_until([&] { return pane_fetch(app(), app().focus) == nullptr; }));
        return text;
    }
    bool refetched = false;

    std::vector<std::string> stored()
    {
        // Goes through the store's listing instead of the file text, so it also shows changes that
        // are held in memory while saving is off. An identity without scopes gives a row that ends
        // in a space, as in "Ada: ".
        std::vector<std::string> rows;
        for (const GeminiIdentity& identity : gemini_identities_list(state_dir(), nullptr))
            rows.push_back(concat({identity.name, ": ", join(identity.uses, " ")}));
        return rows;
    }
};

TEST_F(GeminiIdentityCommands, RenameAndDeleteIdentitiesOfAHandWrittenFile)
{
    // The argument is split at its first line feed only: fingerprint, then name. The second line
    // feed stays in the name, which must survive being written and read back.
    command(UiCommand::RenameIdentity, kAda + "\nAda\nLovelace");
    // Without a line feed there is no new name, and Bo keeps the old one.
    command(UiCommand::RenameIdentity, kBo);
    EXPECT_THAT(stored(), ElementsAre("Ada\nLovelace: gemini://h/", "Bo: gemini://h/x"));
    command(UiCommand::RenameIdentity, std::string(64, 'c') + "\nNobody");
    EXPECT_EQ(app().status_text, "Identity not renamed: no such identity");

    command(UiCommand::SelectIdentity, kBo);
    EXPECT_EQ(app().gemini_identity_selected, kBo);
    // Deleting an identity that is not selected leaves the selection alone; deleting the selected
    // one, below, must clear it so that it does not point at a missing entry.
    command(UiCommand::DeleteIdentity, kAda);
    EXPECT_EQ(app().gemini_identity_selected, kBo);
    command(UiCommand::DeleteIdentity, kBo);
    EXPECT_EQ(app().status_text, "Deleted the identity; its accounts are gone for good");
    EXPECT_TRUE(app().gemini_identity_selected.empty());
    EXPECT_TRUE(stored().empty());
    // The file remains after the last identity is deleted, and now opens with the store's own
    // heading in place of the hand-written comment.
    EXPECT_THAT(test::read_test_file(state_dir() + "/gemini-identities"),
                testing::StartsWith("; quorvel Gemini identities"));
}

TEST_F(GeminiIdentityCommands, UseAndWithdrawIdentitiesOnTheFocusedPage)
{
    command(UiCommand::UseIdentityOnPage, kBo);
    EXPECT_THAT(stored(), ElementsAre("Ada: gemini://h/", "Bo: gemini://h/x")) << "no Gemini page, no change";

    visit("gemini://H/x/page?q=1");
    EXPECT_EQ(said(UiCommand::UseIdentityOnPage, kBo), "Identity used for gemini://h/x/page");
    EXPECT_TRUE(refetched) << "the page is fetched again";
    said(UiCommand::UseIdentityOnSite, kBo);
    EXPECT_THAT(stored(), ElementsAre("Ada: ", "Bo: gemini://h/ gemini://h/x gemini://h/x/page"));

    said(UiCommand::DropIdentityScope, kBo + "\ngemini://h/x");
    EXPECT_THAT(stored(), ElementsAre("Ada: ", "Bo: gemini://h/ gemini://h/x/page"));
    // Both remaining scopes cover this page, the site root as well as the page itself. Both have
    // to go, or the wider one would still send Bo's certificate.
    EXPECT_EQ(said(UiCommand::StopUsingIdentity), "This page goes out without a certificate now");
    EXPECT_THAT(stored(), ElementsAre("Ada: ", "Bo: "));
}

TEST_F(GeminiIdentityCommands, CreateSaysWhyNoIdentityCanBeMade)
{
    command(UiCommand::CreateIdentity, " \t ");
    EXPECT_EQ(app().status_text, "No identity created: give the identity a name");
    visit("gemini://h/");
    // Name and page are both acceptable here, so the attempt gets as far as the TLS support and
    // fails there, without adding an entry.
    command(UiCommand::CreateIdentityForSite, "Work");
    EXPECT_EQ(app().status_text, "No identity created: this build has no TLS support");
    EXPECT_EQ(stored().size(), 2u);

    app().identity_error = "old";
    // Section names are matched by case: "Nostr" with a capital ends in the Gemini section, while
    // "nostr" below opens the Nostr one. Changing section also clears an old error.
    command(UiCommand::ShowIdentitySection, "Nostr");
    EXPECT_EQ(app().identity_section, IdentitySection::Gemini);
    EXPECT_TRUE(app().identity_error.empty());
    command(UiCommand::ShowIdentitySection, "nostr");
    EXPECT_EQ(app().identity_section, IdentitySection::Nostr);
}

TEST_F(GeminiIdentityCommands, KeepChangesInMemoryWhenNothingMaySave)
{
    const std::string before = test::read_test_file(state_dir() + "/gemini-identities");
    set_no_save(true);
    command(UiCommand::RenameIdentity, kAda + "\nA.");
    EXPECT_THAT(stored(), ElementsAre("A.: gemini://h/", "Bo: gemini://h/x"));
    EXPECT_EQ(test::read_test_file(state_dir() + "/gemini-identities"), before);
}

}  // namespace
}  // namespace quorvel::app
