// SPDX-License-Identifier: MIT
// Turns a DrawList into pixels on one SDL_Renderer: the window's and the offscreen PNG path share this code,
// so a screenshot shows exactly what the window shows.
//
// Textures are made lazily from Sprite::file and hung on Sprite::backend_texture; an entry remembers which
// painter made its texture, so a sprite drawn by a second renderer (a screenshot taken from a window run)
// is uploaded again instead of using a texture of another renderer. Decoded pixels are not kept: a backdrop
// is 5 MB and the renderer already holds its copy.
//
// Each image is scaled once, when it is uploaded, to the size the camera draws it at (again after a resize),
// so a window of any size copies pixels one to one. A large image (a backdrop) keeps only the part that can
// be seen on the target at the list's camera, made again when that changes (a resize), and its texture is
// given back once no list has shown it for half a second (the menu's backdrop during a round).
//
// Kept on SDL's fast software paths (no GPU on the machines this runs on): 32-bit textures in the target's
// channel order, opaque images
// without an alpha channel and drawn unblended while opaque, a one-colour image (the fader's cover) drawn as
// a filled rectangle, and mirroring only when asked for.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/draw_list.hpp"

namespace engine::sdl {

struct TextureEntry;
struct DecodedImage;

class Painter {
  public:
    // `target_format`: the pixel format of what the renderer draws on, when known (0: not known); images are
    // kept in its channel order.
    explicit Painter(SDL_Renderer* renderer, Uint32 target_format = 0);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Clears to the list's colour and draws its sprites in order, then its GUI items. Does not present.
    void draw(const DrawList& list);
    // The same in parts: prepare() loads what the list needs, then draw_region() draws only inside `clip`,
    // leaving the pixels around it as they are (the same pixels a whole draw gives there).
    void prepare(const DrawList& list);
    void draw_region(const DrawList& list, const SDL_Rect& clip);
    // Instead of prepare() when `list` is the list prepared last and the target still shows it: counts the
    // frame, so that the textures it does not use are still given back in time.
    void keep(const DrawList& list);
    // Whether the sprite's image is held as a texture of this painter.
    bool has_texture(const Sprite& sprite) const;
    // Whether a sprite of the prepared list is copied one to one (whole pixels, its texture's size) or
    // filled: then drawing any part of it gives the same pixels as drawing it whole.
    bool one_to_one(const DrawSprite& s);

    SDL_Renderer* renderer() const { return renderer_; }

  private:
    struct TextSlot {
        std::string text;
        int size = 0;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };

    TextureEntry* entry(Sprite& sprite);  // loads on first use; nullptr if the file cannot be read
    bool needs_upload(const Sprite& sprite) const;
    float scale_of(const Sprite& sprite) const;  // screen pixels per image pixel at the list's camera
    TextureEntry* upload(Sprite& sprite, DecodedImage decoded);
    void preload(const DrawList& list);  // decodes the images a list needs for the first time, in parallel
    // Notes, for each large image of the list, the part of it that can be seen; drops textures that hold
    // less.
    void note_shown_parts(const DrawList& list);
    const SDL_Rect* part_of(const Sprite& sprite) const;  // nullptr: keep all of it
    void give_back_unused();  // the textures of large images no list has shown for a while
    static SDL_FRect placed(const DrawSprite& s, const TextureEntry& e);  // where a sprite lands
    void draw_area(const DrawList& list, const SDL_Rect* clip);  // clip: nullptr for the whole target
    // on_panel: a button drawn over an opaque panel of its own rectangle (drawn here, not apart).
    void draw_gui(const DrawGui& item, std::size_t index, bool on_panel);
    void draw_text(std::size_t index, const std::string& text, int size, SDL_FRect area, bool centre,
                   SDL_Color c);
    TTF_Font* font(int size);

    SDL_Renderer* renderer_;
    uint64_t id_;
    float pixels_per_unit_ = 0;   // the camera's, of the list being drawn
    std::vector<TextSlot> text_;  // one per GUI item index, re-rendered only when its text changes
    struct SizedFont {
        int size;
        TTF_Font* font;
    };
    std::vector<SizedFont> fonts_;
    std::vector<Sprite*> pending_;  // kept between frames: no allocation once warm
    struct Shown {
        const Sprite* sprite;
        SDL_Rect part;  // of the image scaled to the camera
    };
    std::vector<Shown> shown_;                        // the large images of the list being drawn
    uint64_t frame_ = 0;                              // lists prepared so far
    Uint32 opaque_format_ = SDL_PIXELFORMAT_RGB888;   // images without alpha
    Uint32 alpha_format_ = SDL_PIXELFORMAT_ARGB8888;  // images with it
    bool font_missing_logged_ = false;
};

// The font used for GUI text: assets/Fonts/DejaVuSans.ttf if an artist put one there, else the system's.
std::string gui_font_file();

}  // namespace engine::sdl
