/*
 * Fills the fonts of a `FontSet`, one per `FontRole`, and picks among them. `FontSet::load`
 * settles a body family and has a `RoleLoader` load regular first, then its bold and italic forms,
 * heading and mono, and the small roles last; later steps reuse the faces of earlier ones, so the
 * order matters. The table `kRoles` gives each role a size class and a substitute, which serves
 * both after a failed load and in `pick`. Only the lack of a regular font makes the load fail.
 */
#include "typeset/fonts/font_set.h"

#include <iostream>
#include <span>
#include <string_view>

#include "foundation/text.h"
#include "typeset/fonts/font_discovery.h"

namespace quorvel {
namespace {

using enum FontRole;

enum class SizeClass { Body, Heading, Small };

// The substitutes form chains that must end at `regular`, because `pick` follows them in a loop:
// small_bold_italic, small_bold, small, regular.
struct RoleTraits {
    std::string_view label;
    SizeClass size;
    FontRole substitute;  ///< Serves while the role's own font is not loaded.
    FontRole small_form;
};

/// In the order of `FontRole`.
constexpr std::array<RoleTraits, kFontRoleCount> kRoles = {{
    {"regular", SizeClass::Body, regular, small},
    {"bold", SizeClass::Body, regular, small_bold},
    {"italic", SizeClass::Body, regular, small_italic},
    {"bold-italic", SizeClass::Body, bold, small_bold_italic},
    {"heading", SizeClass::Heading, regular, small_bold},
    {"mono", SizeClass::Body, regular, small_mono},
    {"small", SizeClass::Small, regular, small},
    {"small-bold", SizeClass::Small, small, small_bold},
    {"small-italic", SizeClass::Small, small, small_italic},
    {"small-bold-italic", SizeClass::Small, small_bold, small_bold_italic},
    {"small-mono", SizeClass::Small, mono, small_mono},
}};

constexpr std::string_view kBodyFamilies[] = {"DejaVu Sans", "Liberation Sans", "FreeSans", "Noto Sans",
                                              "Ubuntu",      "Cantarell",       "Arial",    "Helvetica"};
constexpr std::string_view kCodeFamilies[] = {"DejaVu Sans Mono", "Liberation Mono", "FreeMono",
                                              "Noto Sans Mono",   "Ubuntu Mono",     "Courier New",
                                              "monospace"};

constexpr float kSmallScale = 0.85f;

constexpr std::size_t index_of(FontRole role)
{
    return static_cast<std::size_t>(role);
}

struct PixelSizes {
    int body = 0;
    int heading = 0;

    int of(SizeClass size) const
    {
        // Rounds to the nearest pixel: a body of 16 gives 13.6 + 0.5 = 14.1, so 14.
        if (size == SizeClass::Small)
            return static_cast<int>(static_cast<float>(body) * kSmallScale + 0.5f);
        return size == SizeClass::Heading ? heading : body;
    }
};

std::string body_family(const std::string& body_path, const FontFamilies& families)
{
    // A given file decides the family alone, so that bold and italic match it, and `families.body`
    // is not consulted. For a file that the scan did not find, the first built-in name is
    // returned, installed or not.
    if (!body_path.empty()) {
        const std::string family = fontconfig_family_from_file(body_path);
        return family.empty() ? std::string(kBodyFamilies[0]) : family;
    }
    if (std::string family = fontconfig_pick_family(families.body); !family.empty())
        return family;
    for (const std::string_view family : kBodyFamilies)
        if (!fontconfig_find_face(family).empty())
            return std::string(family);
    return "sans-serif";
}

/// Loads the fonts of a set role by role, each at its size and under its label.
class RoleLoader {
public:
    RoleLoader(std::span<Font> fonts, SDL_Renderer* renderer, PixelSizes sizes)
        : fonts_(fonts), renderer_(renderer), sizes_(sizes)
    {
    }

    bool load(FontRole role, const FontFace& face, std::string_view remark = {}) const
    {
        const RoleTraits& traits = kRoles[index_of(role)];
        return try_load(fonts_[index_of(role)], face, sizes_.of(traits.size), renderer_,
                        concat({traits.label, remark}));
    }

    void load_or_substitute(FontRole role, const FontFace& face) const
    {
        if (!load(role, face))
            substitute(role);
    }

    void load_heading(const FontFamilies& families) const
    {
        const std::string family = fontconfig_pick_family(families.heading);
        // Without an installed heading family this reuses a body face at heading size, so bold
        // must have been loaded or substituted before.
        load_or_substitute(heading, family.empty()
                                        ? face_of(families.heading_bold ? bold : regular)
                                        : fontconfig_find_face(family, {.bold = families.heading_bold}));
    }

    void load_mono(const FontFamilies& families) const
    {
        // When none of the families is found the name is empty, no face matches it and the load
        // fails, which leads on to the built-in list.
        if (load(mono, fontconfig_find_face(fontconfig_pick_family(families.code))))
            return;
        for (const std::string_view family : kCodeFamilies)
            if (load(mono, fontconfig_find_face(family)))
                return;
        substitute(mono);
    }

    // Takes the faces that the larger roles ended up with, substitutes included, so it has to run
    // after them. A failure is ignored here because `pick` moves on to the role's substitute.
    void load_small_roles() const
    {
        for (const FontRole role : {regular, bold, italic, bold_italic, mono})
            load(small_role(role), face_of(role));
    }

private:
    // Loads the substitute's face at this role's own size: a heading falls back to the regular
    // face, still at heading size.
    void substitute(FontRole role) const
    {
        load(role, face_of(kRoles[index_of(role)].substitute), "(fallback)");
    }

    // Checks `loaded` first because an unloaded font's `face` can be the one that failed to open.
    // It goes straight to regular rather than along the chain.
    const FontFace& face_of(FontRole role) const
    {
        return fonts_[index_of(fonts_[index_of(role)].loaded() ? role : regular)].face();
    }

    std::span<Font> fonts_;
    SDL_Renderer* renderer_;
    PixelSizes sizes_;
};

}  // namespace

FontRole small_role(FontRole role)
{
    return index_of(role) < kRoles.size() ? kRoles[index_of(role)].small_form : role;
}

bool FontSet::load(SDL_Renderer* renderer, const std::string& body_path, int body_px, int heading_px,
                   const FontFamilies& families)
{
    ++loads_;
    // A reload with the same renderer keeps `math_`. A different one drops it before any font is
    // loaded, so it is gone even if the load then fails.
    if (std::exchange(renderer_, renderer) != renderer) {
        math_.reset();
        math_tried_ = false;
    }

    const RoleLoader loader(fonts_, renderer, {.body = body_px, .heading = heading_px});
    const std::string family = body_family(body_path, families);
    // An empty `body_path` makes an empty face, which does not load, so the family is tried next.
    // If both fail, this call leaves the other roles as they were.
    if (!loader.load(regular, {body_path}) && !loader.load(regular, fontconfig_find_face(family))) {
        std::cerr << "Failed to load a regular body font (family=" << family << ")\n";
        return false;
    }
    loader.load_or_substitute(bold, fontconfig_find_face(family, {.bold = true}));
    loader.load_or_substitute(italic, fontconfig_find_face(family, {.italic = true}));
    loader.load_or_substitute(bold_italic, fontconfig_find_face(family, {.bold = true, .italic = true}));
    loader.load_heading(families);
    loader.load_mono(families);
    loader.load_small_roles();
    return true;
}

void FontSet::set_sizes(int body_px, int heading_px)
{
    const PixelSizes sizes{.body = body_px, .heading = heading_px};
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        fonts_[i].set_size(sizes.of(kRoles[i].size));
}

const Font& FontSet::pick(FontRole role) const
{
    if (index_of(role) >= fonts_.size())
        role = regular;
    // Ends because every chain in `kRoles` reaches `regular`, which is returned even when it is
    // not loaded. An unloaded small_mono gives mono, at body size.
    while (role != regular && !fonts_[index_of(role)].loaded())
        role = kRoles[index_of(role)].substitute;
    return fonts_[index_of(role)];
}

}  // namespace quorvel
