/*
 * Builds the content of the About page as sections of items, which about_markdown later renders.
 * Small helpers make a row either present or missing, one function per section lists the rows, and
 * about_sections puts the sections in page order. Many rows are fixed text, while others ask the
 * program as it runs: whether pandoc, a math font, a media backend, audio decoders or a database
 * is there. Nothing is cached in this code, so each call asks again.
 */
#include "app/about/about_sections.h"

#include <string>
#include <string_view>
#include <utility>

#include <SDL3/SDL.h>

#include "app/about/build_facts.h"
#include "audio/audio_tags_and_names.h"
#include "audio/media_backend.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "import/pandoc.h"
#include "store/database.h"
#include "store/stored_addresses.h"
#include "typeset/math/math_font.h"

namespace quorvel::app {
namespace {

// A needs text is printed right after "; needs ", so it must be a noun phrase that completes that
// sentence.
constexpr const char* kNeedsNetwork = "a network service";
constexpr const char* kNeedsHttps = "a build with HTTPS";

// Item texts are markup, so paths, extensions and build flags go through here to be shown
// literally.
std::string code_span(std::string_view text)
{
    return concat({"`", text, "`"});
}

// Gives the build flag for a feature in code type: "WEB" becomes `-DQUORVEL_WEB=ON`. The argument
// is only the part after the prefix.
std::string option(std::string_view feature)
{
    return code_span(concat({"-DQUORVEL_", feature, "=ON"}));
}

// Leaves needs empty, since an available row never prints it.
AboutItem present(std::string name, std::string detail, std::string link = {})
{
    return {.name = std::move(name), .available = true, .detail = std::move(detail), .link = std::move(link)};
}

// Leaves available at its default of false and sets no link, since a link is printed only for an
// available row. The detail still appears, in parentheses after "*not available*".
AboutItem missing(std::string name, std::string detail, std::string needs)
{
    return {.name = std::move(name), .detail = std::move(detail), .needs = std::move(needs)};
}

// The order here is the order on the page. A row such as Hacker News renders as its name, "*not
// available*", the detail in parentheses and then "; needs `-DQUORVEL_HN=ON`". Search is the one
// row marked present, and its link opens a sample search.
std::vector<AboutItem> services()
{
    return {
        missing("Web pages",
                "http(s) reader view; unsupported MIME types and attachments stream to the Downloads panel",
                option("WEB")),
        missing("Site maps",
                "`sitemap:host` — a site's structure from its XML sitemaps (also the Sitemap panel)",
                option("WEB")),
        missing("Wikipedia", "`wikipedia:Title` articles via the Wikimedia REST API", option("WIKIPEDIA")),
        missing("YouTube",
                "`youtube:@handle` channels with every upload, playlists and `youtube:watch?v=ID` pages with "
                "comments (InnerTube)",
                option("YOUTUBE")),
        missing("Video sites",
                "`peertube:host/c/channel`, `odysee:@channel:id`, `dailymotion:xID` and `mediaccc:c/38c3` "
                "(media.ccc.de) listings, search and video pages with comments and a Watch-with-mpv link "
                "(public JSON APIs)",
                option("VIDEO")),
        missing("Internet Archive",
                "`ia:ID` items (details, description, downloads, Watch-with-mpv) and collections with their "
                "members, from the public JSON APIs; archive.org itself needs JavaScript",
                "a build with a network feature"),
        missing("PubMed Central",
                "`pmc:PMCID` open-access journal articles (JATS XML) with figures from the PMC Open Access "
                "bucket, also by `pmc:pmid:N` / `pmc:doi:10.…`; search with `pmc words`; local `.nxml` / "
                "JATS `.xml` files read too",
                option("WEB")),
        missing("Hacker News", "`hn:` lists and threads (Firebase + Algolia APIs)", option("HN")),
        missing("Forums",
                "`discourse:host`, `lobsters:`, `fourchan:board/`, `stackexchange:host`, `bsky:handle`, "
                "`twitter:handle`, `flarum:host` and `lesswrong:` listings and threads (public JSON / "
                "GraphQL APIs; LessWrong search)",
                option("FORUMS")),
        missing("Digg",
                "`digg:` feeds, `digg:search?query=…` and posts with attributed source links (public "
                "read-only MCP)",
                option("FORUMS")),
        missing("Reddit", "`reddit:r/…` subreddits and threads (public .json)", option("REDDIT")),
        missing("Lemmy", "`lemmy:instance/c/…` communities and posts (API v3)", option("LEMMY")),
        missing("Mastodon", "Profiles, conversations, hashtag timelines and trends (public REST API)",
                kNeedsHttps),
        missing("Threads", "Public profiles and keyword search. Meta API access needs a Threads user token.",
                kNeedsHttps),
        missing("ActivityPub", "Read public actors, posts, and collections by their HTTPS object address.",
                kNeedsHttps),
        missing("Matrix",
                "`matrix:r/room:server` rooms, `matrix:u/user:server` profiles and `matrix:directory/server` "
                "public room directories (read-only; messages need an access token)",
                option("MATRIX")),
        missing("Nostr", "`note1…` / `npub1…` / `nostr:…` notes, threads and profiles over relay WebSockets",
                option("NOSTR")),
        present("Search",
                "search bar (Ctrl+K) and `search:<engine>:<words>` pages over the engines of `search.sexp`; "
                "every engine is a URL template, so each needs the client that reads its results (web, "
                "feeds, ebooks)",
                "search:wikipedia:hypertext"),
        missing("Gemini", "`gemini://` capsules", option("GEMINI")),
        missing("Usenet (NNTP)",
                "`news://server/group` threads, group lists and articles over NNTP (`nntps://` with TLS); "
                "anonymous reading only",
                option("NNTP")),
        missing("RSS / Atom feeds", "feed URLs, `feed:` finds a page's feed", option("FEEDS")),
        missing("Ebooks", "Standard Ebooks catalogue, Project Gutenberg and `.epub` downloads",
                option("EBOOKS")),
        missing("TLS", "every network service needs it", kNeedsNetwork),
    };
}

// Whether pandoc can be used is known only at run time, so the row fills in both detail and needs
// and lets the renderer choose: the detail shows either way, the needs text only when pandoc is
// absent.
AboutItem pandoc_import()
{
    std::string extensions;
    // Each extension gets its own code span, so the separators between them stay plain text.
    for (const auto& extension : pandoc_extensions())
        append_separated(extensions, ", ", code_span(extension));
    return {.name = "Pandoc import",
            .available = pandoc_available(),
            .detail = extensions + ", read-only through cached Markdown",
            .needs = "`pandoc` on PATH"};
}

// An empty font path means that no math font was found, and that alone decides availability. The
// detail names the font path if there is one and falls back to "a math font", so the sentence is
// complete in both cases. The example link appears only when a font exists.
AboutItem tex_math()
{
    const std::string font = find_math_font_path();
    return {.name = "TeX math",
            .available = !font.empty(),
            .detail =
                "`$…$` and `$$…$$` formulas, also from web pages and Wikipedia; set from the MATH table of " +
                code_span(first_nonempty({font, "a math font"})),
            .link = "examples/math.md",
            .needs = "an installed math font (Latin Modern Math, STIX Two Math, …)"};
}

// Most rows are fixed; the pandoc and TeX math rows come from functions of their own because their
// state is looked up at each call.
std::vector<AboutItem> formats()
{
    return {
        present("Markdown", "`.md`, editable"),
        present("Org", "`.org`, editable"),
        present("XML", "`.xml`, quorvel's own tree (canonical)", "examples/semantic.xml"),
        present("S-expressions", "`.sexp`, read-only (older form)", "examples/sample.sexp"),
        present("Gemtext", "`.gmi`, `.gemini`", "examples/gemini-sample.gmi"),
        present("HTML", "`.html`, read-only"),
        present("EPUB", "`.epub`, read-only, built in when pandoc is missing"),
        pandoc_import(),
        missing("PDF, DjVu, comic archives", "fixed-layout pages", option("PLINVET")),
        present("Style sheets", "`styles/*.qss` (Layout → Style sheet)"),
        tex_math(),
    };
}

std::vector<AboutItem> images()
{
    return {
        missing("plinvet", "libvips formats, shared tile cache", option("PLINVET")),
        present("stb_image", "PNG, JPEG, GIF, BMP"),
        missing("Remote images", "http(s) images download in the background", kNeedsNetwork),
    };
}

// An empty backend name means that there is no media backend, which picks the missing row.
// Otherwise the name goes into the detail, in parentheses after "play in the Media panel".
AboutItem video()
{
    // Both outcomes share this name, so the row keeps its title whichever way the check goes.
    constexpr const char* kName = "Video, Opus, AAC";
    const std::string backend{media_backend_name()};
    if (backend.empty())
        return missing(kName, "not in this build; mpv links on video pages", "QUORVEL_FFMPEG");
    return present(kName, concat({"play in the Media panel (", backend, ")"}), "examples/video.md");
}

// Follows the same pattern as video(): the decoder versions double as the test, and an empty
// string means that there are none to list.
AboutItem audio_links()
{
    const std::string decoders = audio_decoder_versions();
    if (decoders.empty())
        return missing("Audio links", "MP3, FLAC, Ogg Vorbis and WAV in the Media panel",
                       "the audio decoders");
    return present("Audio links",
                   concat({"MP3, FLAC, Ogg Vorbis and WAV play in the Media panel (", decoders, ")"}),
                   "examples/sound.md");
}

// The Text to Speech row has an empty detail, so it renders without parentheses: "*not available*;
// needs Linux or Android".
std::vector<AboutItem> sound()
{
    return {
        missing("Text to Speech", "", "Linux or Android"),
        audio_links(),
        missing("Remote audio", "http(s) audio links download, then play", kNeedsNetwork),
        video(),
    };
}

// Builds one line from the parts that exist, for example the running SDL version followed by " on
// Linux, video wayland, renderer vulkan". The version and platform are always there; the other two
// are added only when SDL reports a name.
std::string describe_sdl(SDL_Renderer* renderer)
{
    std::string text = concat({sdl_version().running, " on ", SDL_GetPlatform()});
    // SDL returns null here when no video driver has been initialized, and the part is then left
    // out.
    if (const char* const driver = SDL_GetCurrentVideoDriver())
        text += concat({", video ", driver});
    // The renderer is tested before SDL is asked, so a null renderer skips this part just as a
    // missing name does.
    if (const char* const name = renderer ? SDL_GetRendererName(renderer) : nullptr)
        text += concat({", renderer ", name});
    return text;
}

std::vector<AboutItem> platform(SDL_Renderer* renderer)
{
    // SDL reports the version that is running, while FreeType reports the one the program was
    // built with. Drafts is written out in full because its state depends on has_database() at run
    // time, so it needs both a link and a needs text.
    std::vector<AboutItem> items = {
        present("SDL", describe_sdl(renderer)),
        present("FreeType", freetype_version().built),
        missing("FontConfig", "font families by name", option("FONTCONFIG")),
        missing("SQLite", "persisted folds and view state", option("SQLITE")),
        present("Dear ImGui", concat({imgui_version(), ", menus and toolbars"})),
        {.name = "Drafts",
         .available = has_database(),
         .detail = "unsaved edits in the revision store",
         .link = std::string(kDraftsAddress),
         .needs = option("SQLITE")},
    };
    const std::pair<const char*, std::string> directories[] = {
        {"Settings", config_dir()}, {"State", state_dir()}, {"User data", user_data_dir()},
        {"Cache", cache_dir()},     {"Data", data_dir()},
    };
    // A directory with an empty path gets no row at all, rather than one marked as not available.
    // The rest follow the fixed rows in the order of the table.
    for (const auto& [name, path] : directories) {
        if (!path.empty())
            items.push_back(present(name, code_span(path)));
    }
    return items;
}

}  // namespace

// Only the first section sets an intro; the others leave it empty, and about_markdown then goes
// straight from the heading to the items. The renderer is used just for the SDL row under
// Platform.
std::vector<AboutSection> about_sections(SDL_Renderer* renderer)
{
    return {
        {.title = "Services",
         .intro = "Pages quorvel fetches and maps to its own document model. Every one is read-only.",
         .items = services()},
        {.title = "Document formats", .items = formats()},
        {.title = "Images", .items = images()},
        {.title = "Sound", .items = sound()},
        {.title = "Platform", .items = platform(renderer)},
    };
}

}  // namespace quorvel::app
