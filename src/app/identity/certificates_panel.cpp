/*
 * Keeps a record per server of the certificates that Gemini fetches met, and turns these records
 * and the stored pins into the address bar's mark and the panel's rows. A finished fetch enters
 * through `note_gemini_peer`, which files it as a refusal or a success under the server's site
 * key. A refused change waits in its record until the person accepts it, rejects it or forgets the
 * pin, or until a later fetch succeeds. The records last for the run, while `cert_panel.pins` is a
 * copy of the store's list and must be read again after the store changes.
 */
#include "app/identity/certificates_panel.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/commands/command_steps.h"
#include "app/fetch/fetch_jobs.h"
#include "app/fetch/fetch_shared.h"
#include "app/fetch/page_cache.h"
#include "app/history/back_forward.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "app/windows/window_pointer.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "services/smallnet/smallnet_address.h"
#include "ui/core/ui_state.h"

namespace quorvel::app {
namespace {

constexpr int kHighestPort = 65535;

std::string pane_cert_key(App& app, int view)
{
    if (!view_live(app, view))
        return {};
    const std::string& address = path_of(app, app.panes[view]);
    if (!is_gemini_url(address))
        return {};
    const auto page = parse_gemini_url(address);
    return page ? gemini_cert_key(page->host, page->port) : std::string();
}

GeminiSiteCert* site_of(App& app, const std::string& key)
{
    const auto found = app.cert_panel.sites.find(key);
    return found == app.cert_panel.sites.end() ? nullptr : &found->second;
}

void refresh_cert_pins(App& app)
{
    app.cert_panel.error.clear();
    app.cert_panel.pins = gemini_tofu_list(state_dir(), &app.cert_panel.error);
}

bool persist()
{
    return !no_save();
}

/// The port of a site key, or nothing when it is none.
std::optional<int> key_port(std::string_view digits)
{
    const std::optional<int> port = parse_digits(digits);
    if (!port || *port < 1 || *port > kHighestPort)
        return std::nullopt;
    return port;
}

// Leaves `first_visit`, `trusted` and `change` to the callers, and replaces the fingerprint, so a
// caller that compares with the earlier one must do so first.
void take_peer(GeminiSiteCert& site, const GeminiPeer& peer)
{
    site.host = peer.host;
    site.port = peer.port;
    site.fingerprint = peer.fingerprint;
    site.details = peer.details;
}

void note_refusal(App& app, const FetchJob& job, const GeminiCertificateChange& change,
                  const std::optional<GeminiPeer>& peer)
{
    const std::string key = gemini_cert_key(change.host, change.port);
    GeminiSiteCert& site = app.cert_panel.sites[key];
    if (peer) {
        take_peer(site, *peer);
        site.first_visit = peer->first_visit;
    }
    site.host = change.host;
    site.port = change.port;
    site.fingerprint = change.presented;
    site.first_visit = false;
    site.trusted = false;
    site.change = change;
    // A fetch of any purpose updates the record, but only one that was to show a page opens the
    // panel and leaves an address to fetch again after acceptance.
    if (job.purpose != FetchPurpose::Navigate && job.purpose != FetchPurpose::BackgroundTab)
        return;
    site.pending_address = job.address;
    show_certificates(app, key);
    std::fprintf(stderr, "gemini: certificate of %s changed; refused %s (pinned %s)\n", key.c_str(),
                 change.presented.c_str(), change.pinned.c_str());
}

void note_success(App& app, const GeminiPeer& peer)
{
    const std::string key = gemini_cert_key(peer.host, peer.port);
    GeminiSiteCert& site = app.cert_panel.sites[key];
    // Worked out before `take_peer` replaces the fingerprint. Say the first fetch met A and set
    // `first_visit`: a second fetch that meets A is no first visit to the store, yet the mark
    // stays true for this run; had it met B, the mark would drop.
    const bool same_as_before = site.first_visit && site.fingerprint == peer.fingerprint;
    take_peer(site, peer);
    site.first_visit = peer.first_visit || same_as_before;
    site.change.reset();
    site.trusted = true;
    if (!peer.first_visit)
        return;
    std::fprintf(stderr, "gemini: trusted first certificate of %s %s\n", key.c_str(),
                 peer.fingerprint.c_str());
    if (app.tool(WindowKind::Certificates).open)
        refresh_cert_pins(app);
}

// A waiting change outranks the rest, then comes a server with no record or no confirmed
// certificate, and only a trusted one gets a claim about its pin.
std::string tooltip(const std::string& key, const GeminiSiteCert* site)
{
    if (site && site->change)
        return concat({"Certificate CHANGED for ", key, " \u2014 nothing was sent. Click to review."});
    if (!site || !site->trusted)
        return concat({"Gemini \u00b7 ", key, " \u00b7 click for certificate details"});
    return concat({"Gemini \u00b7 ", key,
                   site->first_visit ? " \u00b7 certificate trusted on this first visit"
                                     : " \u00b7 certificate matches the pin",
                   " \u00b7 click for certificate details"});
}

// Writes over host and port but not the pinned fingerprint or `saved`, so a row already made from
// a pin keeps both and the panel can show pinned beside presented.
void add_site(CertRow& row, const GeminiSiteCert& site)
{
    row.host = site.host;
    row.port = site.port;
    row.has_details = true;
    row.presented_sha256 = site.fingerprint;
    row.first_use = site.first_visit;
    row.changed = site.change.has_value();
    if (site.change)
        row.previous_sha256 = site.change->pinned;
    if (site.details) {
        row.subject = site.details->subject;
        row.issuer = site.details->issuer;
        row.valid_from = site.details->valid_from;
        row.valid_until = site.details->valid_until;
        row.self_signed = gemini_self_signed_text(*site.details);
    }
}

std::vector<CertRow> cert_rows(const App& app, const std::string& current)
{
    std::map<std::string, CertRow> rows;
    // Both loops reach their row through the key, so a server with a pin and a record gets one
    // row, and one with either alone still gets its own.
    const auto row_of = [&](const std::string& key) -> CertRow& {
        CertRow& row = rows[key];
        row.key = key;
        return row;
    };
    for (const GeminiPin& pin : app.cert_panel.pins) {
        CertRow& row = row_of(gemini_cert_key(pin.host, pin.port));
        row.host = pin.host;
        row.port = pin.port;
        row.pinned_sha256 = pin.fingerprint;
        row.saved = pin.saved;
    }
    for (const auto& [key, site] : app.cert_panel.sites)
        add_site(row_of(key), site);

    std::vector<CertRow> ordered;
    ordered.reserve(rows.size());
    // The map yields its keys in text order, which puts "example.org:1965" before
    // "example.org:300"; the stable sort below keeps that order inside each group.
    for (auto& [key, row] : rows) {
        row.this_page = key == current;
        ordered.push_back(std::move(row));
    }
    // The focused page's server leads, then those whose change waits, each group in key order.
    std::ranges::stable_sort(ordered, [](const CertRow& a, const CertRow& b) {
        if (a.this_page != b.this_page)
            return a.this_page;
        return a.changed && !b.changed;
    });
    return ordered;
}

}  // namespace

std::string gemini_cert_key(std::string_view host, int port)
{
    // Lowering the host makes "Example.org" and "example.org" share one record: both give
    // "example.org:1965" for port 1965.
    return concat({ascii_lower(host), ":", std::to_string(port)});
}

const GeminiSiteCert* pane_gemini_cert(App& app, int view)
{
    const std::string key = pane_cert_key(app, view);
    if (key.empty())
        return nullptr;
    const auto found = app.cert_panel.sites.find(key);
    return found == app.cert_panel.sites.end() ? nullptr : &found->second;
}

void show_certificates(App& app, const std::string& key)
{
    open_tool_window(app, WindowKind::Certificates);
    app.cert_panel.selected = key.empty() ? pane_cert_key(app, app.focus) : key;
    refresh_cert_pins(app);
}

void accept_gemini_cert(App& app, const std::string& key)
{
    GeminiSiteCert* site = site_of(app, key);
    if (!site || !site->change)
        return;
    std::string error;
    // On failure the change and its address stay in the record, so the person can try again. The
    // pins are not read again here, because that would clear the error just set for the panel.
    if (!gemini_tofu_replace(state_dir(), persist(), *site->change, &error)) {
        app.cert_panel.error = error;
        flash_status(app, "Certificate not trusted: " + error);
        return;
    }
    site->change.reset();
    site->trusted = true;
    const std::string address = site->pending_address;
    refresh_cert_pins(app);
    flash_status(app, "Trusted the new certificate of " + key);
    if (address.empty())
        return;
    // The page is dropped from the cache before any view asks for it, and only views still at that
    // address are fetched; one that has moved on is left alone.
    forget_cached_page(app, address);
    for (const int view : live_views(app)) {
        if (path_of(app, app.panes[view]) == address)
            start_fetch(app, FetchPurpose::Navigate, view, address);
    }
}

void reject_gemini_cert(App& app, const std::string& key)
{
    GeminiSiteCert* site = site_of(app, key);
    if (!site || !site->change)
        return;
    const std::string address = site->pending_address;
    site->change.reset();
    site->trusted = false;
    flash_status(app, concat({"Kept the old certificate of ", key, "; the new one stays refused"}));
    // Steps back only when the focused view is still at the refused page and has somewhere to go
    // back to.
    if (!address.empty() && path_of(app, focused_pane(app)) == address && can_nav_step(app, -1))
        nav_step(app, -1);
}

void forget_gemini_cert(App& app, const std::string& key)
{
    const auto halves = split_last(key, ':');
    if (!halves || halves->before.empty())
        return;
    const auto port = key_port(halves->after);
    if (!port)
        return;
    std::string error;
    if (!gemini_tofu_forget(state_dir(), persist(), halves->before, *port, &error)) {
        flash_status(app, "Certificate not removed: " + error);
        refresh_cert_pins(app);
        return;
    }
    // The record keeps its fingerprint and details but loses its claim of trust. The pin may also
    // belong to a server not met in this run, which has no record.
    if (GeminiSiteCert* site = site_of(app, key)) {
        site->change.reset();
        site->first_visit = false;
        site->trusted = false;
    }
    refresh_cert_pins(app);
    flash_status(app,
                 concat({"Forgot the certificate of ", key, "; the next visit trusts what it presents"}));
}

void note_gemini_peer(App& app, const FetchJob& job)
{
    if (!job.shared)
        return;
    const FetchShared& shared = *job.shared;
    // A change is looked at first because a refused fetch can carry a peer too, which must not be
    // filed as a success.
    if (shared.gemini_change)
        note_refusal(app, job, *shared.gemini_change, shared.gemini_peer);
    else if (shared.gemini_peer && !shared.gemini_peer->host.empty())
        note_success(app, *shared.gemini_peer);
}

void cert_ui_state(App& app, UiState& state)
{
    const std::string key = pane_cert_key(app, app.focus);
    state.gemini_cert_state = GeminiCertState::NotGemini;
    state.gemini_cert_host = key;
    state.gemini_cert_summary.clear();
    if (!key.empty()) {
        const GeminiSiteCert* site = pane_gemini_cert(app, app.focus);
        // Only a waiting change counts as changed; a server without a record gets `Accepted` too,
        // and the tooltip text tells the two apart.
        state.gemini_cert_state = site && site->change ? GeminiCertState::Changed : GeminiCertState::Accepted;
        state.gemini_cert_summary = tooltip(key, site);
    }
    const FloatWindow& window = app.tool(WindowKind::Certificates);
    state.show_certificates_panel = window.open;
    if (!window.open)
        return;
    state.certificates_panel_rect = imgui_panel_rect(app, window);
    state.selected_cert = app.cert_panel.selected;
    state.cert_notice = app.cert_panel.error;
    state.cert_no_save = no_save();
    state.cert_rows = cert_rows(app, key);
}

}  // namespace quorvel::app
