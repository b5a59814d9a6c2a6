#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <SDL3/SDL.h>

#include "foundation/rgba.h"
#include "foundation/user_dirs.h"
#include "support/build_tree.h"
#include "typeset/fonts/font_set.h"
#include "typeset/sdl_handles.h"

namespace quorvel::test {

/// SDL's video with its dummy driver, for the length of a test: windows that draw nowhere.
struct DummyVideo {
    DummyVideo()
    {
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!SDL_InitSubSystem(SDL_INIT_VIDEO))
            throw std::runtime_error(SDL_GetError());
    }
    ~DummyVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    DummyVideo(const DummyVideo&) = delete;
    DummyVideo& operator=(const DummyVideo&) = delete;
};

/// Makes the staged data directory, with its fonts, the program's own. The fonts are scanned only once
/// in a process, so a test calls this before it asks anything about them.
inline void use_staged_fonts()
{
    set_data_dir(staged_data_dir().string(), "build tree");
}

/// A white sheet with a software renderer on it, which needs no display. Declare it before whatever
/// holds its textures.
class SoftwareCanvas {
public:
    static constexpr Rgba kPaper{255, 255, 255, 255};

    explicit SoftwareCanvas(int width = 800, int height = 600)
        : surface_(SDL_CreateSurface(width, height, SDL_PIXELFORMAT_XRGB8888)),
          renderer_(SDL_CreateSoftwareRenderer(surface_.get()))
    {
        require(renderer_ != nullptr);
        use_staged_fonts();
        clear();
    }

    SDL_Renderer* renderer() const { return renderer_.get(); }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

    /// The default families at 16 pixels and headings at 24, loaded on first use.
    FontSet& fonts()
    {
        if (!fonts_.pick(FontRole::regular).loaded() && !fonts_.load(renderer(), "", 16, 24, {}))
            throw std::runtime_error("no font is installed");
        return fonts_;
    }

    void clear(Rgba color = kPaper) const
    {
        SDL_SetRenderDrawColor(renderer(), color.r, color.g, color.b, color.a);
        SDL_RenderClear(renderer());
    }

    Rgba pixel(int x, int y) const
    {
        Rgba color;
        SDL_FlushRenderer(renderer());
        require(SDL_ReadSurfacePixel(surface_.get(), x, y, &color.r, &color.g, &color.b, &color.a));
        return color;
    }

    /// Every pixel, row after row, as the sheet's XRGB8888 words, read at once.
    std::vector<std::uint32_t> words() const
    {
        SDL_FlushRenderer(renderer());
        std::vector<std::uint32_t> all(static_cast<std::size_t>(width()) *
                                       static_cast<std::size_t>(height()));
        const auto* bytes = static_cast<const std::uint8_t*>(surface_->pixels);
        for (int y = 0; y < height(); ++y)
            std::memcpy(all.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width()),
                        bytes + static_cast<std::ptrdiff_t>(y) * surface_->pitch,
                        static_cast<std::size_t>(width()) * sizeof(std::uint32_t));
        return all;
    }

    /// How many pixels of an area have a colour that passes the test.
    template <typename Test>
    int count(SDL_Rect area, Test test) const
    {
        int passed = 0;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x)
                passed += test(pixel(x, y)) ? 1 : 0;
        return passed;
    }

    /// How many pixels of an area are no longer white.
    int ink(SDL_Rect area) const
    {
        return count(area, [](Rgba color) { return color != kPaper; });
    }

    int ink() const { return ink({0, 0, width(), height()}); }

    /// Writes the sheet to a BMP file.
    void save(const std::string& path) const
    {
        SDL_FlushRenderer(renderer());
        require(SDL_SaveBMP(surface_.get(), path.c_str()));
    }

private:
    static void require(bool succeeded)
    {
        if (!succeeded)
            throw std::runtime_error(SDL_GetError());
    }

    SurfaceHandle surface_;
    RendererHandle renderer_;
    FontSet fonts_;
};

}  // namespace quorvel::test
