// Turns a DrawList into pixels on one SDL_Renderer: the window's and the offscreen PNG path share this code,
// so a screenshot shows exactly what the window shows.
//
// Textures are made lazily from Sprite::file and hung on Sprite::backend_texture; an entry remembers which
// painter made its texture, so a sprite drawn by a second renderer (a screenshot taken from a window run)
// is uploaded again instead of using a texture of another renderer. Decoded pixels are not kept: a backdrop
// is 5 MB and the renderer already holds its copy.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/draw_list.hpp"

namespace engine::sdl {

class Painter {
  public:
    explicit Painter(SDL_Renderer* renderer);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Clears to the list's colour and draws its sprites in order, then its GUI items. Does not present.
    void draw(const DrawList& list);

    SDL_Renderer* renderer() const { return renderer_; }
    // The texture of a sprite for this renderer, loading it on first use; nullptr if the file cannot be read.
    SDL_Texture* texture(Sprite& sprite);
    // Whether the sprite's image has no transparency (known once its texture is made).
    static bool opaque(const Sprite& sprite);

  private:
    struct TextSlot {
        std::string text;
        int size = 0;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };

    void draw_gui(const DrawGui& item, std::size_t index);
    void draw_text(std::size_t index, const std::string& text, int size, SDL_FRect area, bool centre,
                   SDL_Color c);
    TTF_Font* font(int size);

    SDL_Renderer* renderer_;
    uint64_t id_;
    std::vector<TextSlot> text_;  // one per GUI item index, re-rendered only when its text changes
    struct SizedFont {
        int size;
        TTF_Font* font;
    };
    std::vector<SizedFont> fonts_;
    bool font_missing_logged_ = false;
};

// The font used for GUI text: assets/Fonts/DejaVuSans.ttf if an artist put one there, else the system's.
std::string gui_font_file();

}  // namespace engine::sdl
