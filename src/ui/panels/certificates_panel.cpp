/*
 * Draws the known Gemini servers as a list and, for the selected one, its pin, certificate fields
 * and the buttons that act on it. The selection is kept in the frame's state as a server key and
 * looked up among the rows again each time the panel is drawn. A changed server takes a path of
 * its own, which shows the old and the presented fingerprint side by side with a choice between
 * them. Accepting, rejecting and forgetting are offered to the frame as commands carrying the key;
 * no pin is altered here.
 */
#include "ui/panels/certificates_panel.h"

#include <algorithm>
#include <string>

#include "foundation/text.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/panels/trust_widgets.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

// The order of the tests matters: a pin made on first use reads "new this session" even if it is
// also saved. A saved pin from before gets no remark.
std::string_view pin_remark(const CertRow& server)
{
    if (server.pinned_sha256.empty())
        return "  not pinned";
    if (server.first_use)
        return "  new this session";
    return server.saved ? "" : "  session only";
}

void server_list(Frame& frame, bool details_follow)
{
    const ChildScope list = begin_master_list(frame, "##cert_list", details_follow);
    if (!list)
        return;
    for (const CertRow& server : frame.state.cert_rows) {
        // Made anew for each row, so that a changed server's warning colour ends with its row.
        StyleScope style;
        if (server.changed)
            style.color(ImGuiCol_Text, kWarningColor);
        // A changed row drops the other remarks: "a.org" on the current page with a saved pin
        // reads "a.org  (this page)", but once changed "[!] a.org  CHANGED".
        const std::string text =
            server.changed
                ? concat({"[!] ", server.key, "  CHANGED"})
                : concat({server.key, server.this_page ? "  (this page)" : "", pin_remark(server)});
        selecting_row(frame, text, server.key, frame.state.selected_cert, SelectCertificate);
    }
}

void change_review(Frame& frame, const CertRow& server)
{
    warning_text(
        "This server presented a different certificate than before. Nothing was sent to it. Servers renew "
        "certificates, but this can also mean that someone intercepts the connection.");
    // Falls back to the pinned hash where no previous one is recorded.
    fingerprint_row("Previously trusted SHA-256",
                    first_nonempty({server.previous_sha256, server.pinned_sha256}));
    fingerprint_row("Presented SHA-256", server.presented_sha256);
    if (button("Trust new certificate"))
        frame.offer(AcceptGeminiCert, server.key);
    if (next_button("Keep old certificate"))
        frame.offer(RejectGeminiCert, server.key);
}

void pin_details(const CertRow& server)
{
    if (server.pinned_sha256.empty()) {
        wrapped_text("Not pinned: the next visit trusts the certificate the server presents then.");
        return;
    }
    if (server.first_use)
        wrapped_text("Trusted automatically on the first visit in this session.");
    else
        wrapped_text(server.saved ? "Trusted; the pin is saved." : "Trusted for this session only.");
    fingerprint_row("Trusted SHA-256", server.pinned_sha256);
}

void certificate_details(const CertRow& server)
{
    // Details without a subject draw nothing, neither the hint nor the rows.
    if (!server.has_details) {
        dim_text("Visit the server to see certificate details.");
    } else if (!server.subject.empty()) {
        detail_row("Subject", server.subject);
        detail_row("Issuer", server.issuer);
        detail_row("Valid from", server.valid_from);
        detail_row("Valid until", server.valid_until);
        detail_row("Self-signed", server.self_signed);
    }
}

void server_details(Frame& frame, const CertRow& server)
{
    const IdScope id(server.key);
    wrapped_text(server.key);
    if (server.changed)
        change_review(frame, server);
    else
        pin_details(server);
    certificate_details(server);

    // For a changed server this is the presented fingerprint, not the one trusted before.
    const std::string& fingerprint = server.changed ? server.presented_sha256 : server.pinned_sha256;
    if (!fingerprint.empty() && button("Copy fingerprint"))
        copy_to_clipboard(fingerprint);
    if (server.changed || !server.pinned_sha256.empty()) {
        if (next_button("Forget"))
            frame.offer(ForgetGeminiCert, server.key);
        item_tooltip("Remove the pin: the next visit trusts the certificate the server presents then.");
    }
}

}  // namespace

void certificates_panel(Frame& frame)
{
    const UiState& state = frame.state;
    wrapped_text("Gemini servers are trusted on the first visit. You are only warned when a server later "
                 "presents a different certificate.");
    if (state.cert_no_save)
        dim_text("--no-save: new trust lasts for this session only.");
    warning_text(state.cert_notice);
    if (state.cert_rows.empty()) {
        dim_text("No Gemini servers known yet.");
        return;
    }
    // Looked up before the list is drawn, as the list must know whether details follow. A key that
    // matches no row leaves the hint in their place.
    const auto selected = std::ranges::find(state.cert_rows, state.selected_cert, &CertRow::key);
    server_list(frame, selected != state.cert_rows.end());
    if (selected != state.cert_rows.end())
        server_details(frame, *selected);
    else
        dim_text("Select a server to see its certificate.");
}

}  // namespace quorvel::chrome
