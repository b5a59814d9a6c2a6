#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "typeset/fonts/font.h"
#include "typeset/fonts/font_role.h"

namespace quorvel {

class MathFont;

/// The fonts in which a document is set, one for each role, and its math font. For one thread only.
class FontSet {
public:
    /// Chooses and loads a face for every role. `body_path` is the person's own font file, or empty.
    /// False when not even a regular font could be loaded.
    bool load(SDL_Renderer* renderer, const std::string& body_path, int body_px, int heading_px,
              const FontFamilies& families);

    /// Resizes the loaded fonts without choosing them again.
    void set_sizes(int body_px, int heading_px);

    /// The font of a role or, where that is not loaded, of a related role and at last the regular font.
    const Font& pick(FontRole role) const;
    Font& pick(FontRole role) { return const_cast<Font&>(std::as_const(*this).pick(role)); }

    /// The pixel size of the regular font, which is the em of relative lengths.
    int body_size() const { return fonts_.front().size(); }

    /// How many times faces were chosen: glyphs drawn after another choice may differ at the same sizes.
    std::uint64_t loads() const { return loads_; }

    /// The math font, opened on first use; null when there is none.
    MathFont* math_font();

private:
    std::array<Font, kFontRoleCount> fonts_;
    SDL_Renderer* renderer_ = nullptr;
    std::shared_ptr<MathFont> math_;  ///< Never shared: this kind of pointer can destroy an incomplete type.
    bool math_tried_ = false;
    std::uint64_t loads_ = 0;
};

}  // namespace quorvel
