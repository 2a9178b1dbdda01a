#include "engine/backend/sdl/painter.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/app/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/threads.hpp"

namespace engine::sdl {

// What Sprite::backend_texture points at. Entries live until the process ends (the registry owns them), so a
// sprite forgotten by Resources::clear() never leaves a dangling entry behind.
struct TextureEntry {
    SDL_Texture* texture = nullptr;
    uint64_t painter = 0;  // which painter made `texture`
    bool failed = false;   // the file could not be read: logged once, never retried
    bool opaque = false;   // no alpha channel: kept without one, drawn unblended while its colour is opaque
    bool uniform = false;  // opaque and one colour everywhere (the fader's cover)
    SDL_Color rgb{};       // that colour
    SDL_Color baked{255, 255, 255, 255};  // the tint filled into `texture` of a one-colour image
    int w = 0, h = 0;
};

namespace {

// Never destroyed: painters that live until exit (the screenshot one) still walk it in their destructors.
std::vector<std::unique_ptr<TextureEntry>>& entries() {
    static auto* all = new std::vector<std::unique_ptr<TextureEntry>>;
    return *all;
}

uint64_t next_painter_id() {
    static uint64_t n = 0;
    return ++n;
}

// Whether a 32-bit surface without alpha has one colour everywhere; `rgb` gets it.
bool one_colour(const SDL_Surface* s, SDL_Color& rgb) {
    const Uint32 first = *static_cast<const Uint32*>(s->pixels) & 0xFFFFFF;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & 0xFFFFFF) != first) return false;
    }
    rgb = SDL_Color{Uint8(first >> 16), Uint8(first >> 8), Uint8(first), 255};
    return true;
}

bool same_rgb(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

Uint8 to_byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color rgba(Uint8 r, Uint8 g, Uint8 b, Uint8 a = 255) {
    return SDL_Color{r, g, b, a};
}

}  // namespace

std::string gui_font_file() {
    std::error_code ec;
    if (!Resources::root().empty()) {
        auto own = Resources::root() / "Fonts" / "DejaVuSans.ttf";
        if (std::filesystem::exists(own, ec)) return own.string();
    }
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(f, ec)) return f;
    return {};
}

Painter::Painter(SDL_Renderer* renderer) : renderer_(renderer), id_(next_painter_id()) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
    for (auto& e : entries())
        if (e->painter == id_) {
            if (e->texture) SDL_DestroyTexture(e->texture);
            e->texture = nullptr;
            e->painter = 0;
        }
    for (auto& t : text_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& f : fonts_) TTF_CloseFont(f.font);
}

// Reads and converts one image; safe to run on several threads at once (files and surfaces of their own).
struct DecodedImage {
    SDL_Surface* surface = nullptr;
    bool opaque = false, uniform = false;
    SDL_Color rgb{};
    std::string error;
};

namespace {

DecodedImage decode(const std::string& file) {
    DecodedImage d;
    SDL_Surface* surface = file.empty() ? nullptr : IMG_Load(file.c_str());
    if (!surface) {
        d.error = SDL_GetError();
        return d;
    }
    // 32-bit textures: a 24-bit one costs ten times more a frame on the software renderer. Opaque images stay
    // without alpha, which keeps SDL on its fast path when the fader's alpha fades them.
    d.opaque = surface->format->Amask == 0 && !SDL_HasColorKey(surface);
    if (SDL_Surface* conv = SDL_ConvertSurfaceFormat(
            surface, d.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888, 0)) {
        SDL_FreeSurface(surface);
        surface = conv;
        d.uniform = d.opaque && one_colour(surface, d.rgb);
    }
    d.surface = surface;
    return d;
}

}  // namespace

bool Painter::needs_upload(const Sprite& sprite) const {
    const auto* e = static_cast<const TextureEntry*>(sprite.backend_texture);
    return !e || (!e->failed && !(e->texture && e->painter == id_));
}

TextureEntry* Painter::entry(Sprite& sprite) {
    if (!needs_upload(sprite)) {
        auto* e = static_cast<TextureEntry*>(sprite.backend_texture);
        return e->failed ? nullptr : e;
    }
    return upload(sprite, decode(sprite.file));
}

TextureEntry* Painter::upload(Sprite& sprite, DecodedImage d) {
    auto* e = static_cast<TextureEntry*>(sprite.backend_texture);
    if (!e) {
        entries().push_back(std::make_unique<TextureEntry>());
        e = entries().back().get();
        sprite.backend_texture = e;
    }
    // Made by another painter (or none): that renderer may be gone, so its textures are not touched here.
    e->texture = nullptr;
    if (!d.surface) {
        Log::warning("sprite \"" + sprite.path + "\" could not be read: " + d.error);
        e->failed = true;
        return nullptr;
    }
    if (sprite.width == 0 || sprite.height == 0) {
        sprite.width = d.surface->w;
        sprite.height = d.surface->h;
    }
    e->opaque = d.opaque;
    e->uniform = d.uniform;
    e->rgb = d.rgb;
    e->w = d.surface->w;
    e->h = d.surface->h;
    e->baked = SDL_Color{255, 255, 255, 255};
    e->texture = SDL_CreateTextureFromSurface(renderer_, d.surface);
    SDL_FreeSurface(d.surface);
    if (!e->texture) {
        Log::warning("sprite \"" + sprite.path + "\" could not be uploaded: " + SDL_GetError());
        e->failed = true;
        return nullptr;
    }
    e->painter = id_;
    SDL_SetTextureBlendMode(e->texture, SDL_BLENDMODE_BLEND);
    return e;
}

void Painter::preload(const DrawList& list) {
    pending_.clear();
    for (const DrawSprite& s : list.sprites)
        if (s.sprite && s.color.a > 0 && needs_upload(*s.sprite) &&
            std::find(pending_.begin(), pending_.end(), s.sprite) == pending_.end())
            pending_.push_back(s.sprite);
    if (pending_.size() < 2) return;
    // The first frame (the menu) needs a dozen images at once; decoding them side by side takes about a third
    // off the time to the first picture. Textures are still made here, on the thread that owns the renderer.
    IMG_Init(IMG_INIT_PNG);
    const std::size_t count = pending_.size();
    if constexpr (!threads_available) {
        for (Sprite* s : pending_) upload(*s, decode(s->file));
        return;
    }
    std::vector<DecodedImage> decoded(count);
    std::unique_ptr<std::atomic<bool>[]> ready(new std::atomic<bool>[count]);
    for (std::size_t i = 0; i < count; ++i) ready[i] = false;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < count;) {
            decoded[i] = decode(pending_[i]->file);
            ready[i].store(true, std::memory_order_release);
        }
    };
    unsigned n = std::min<unsigned>({static_cast<unsigned>(count), std::thread::hardware_concurrency(), 8});
    std::vector<std::thread> helpers;
    for (unsigned k = 0; k < std::max(1u, n); ++k) helpers.emplace_back(work);
    // Each image is uploaded and its pixels freed as soon as it is decoded, so that a dozen decoded images
    // are never held at once.
    for (std::size_t i = 0; i < count; ++i) {
        while (!ready[i].load(std::memory_order_acquire)) std::this_thread::yield();
        upload(*pending_[i], std::move(decoded[i]));
    }
    for (auto& t : helpers) t.join();
}

void Painter::bake(TextureEntry& e, SDL_Color tint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, e.w, e.h, 32, SDL_PIXELFORMAT_RGB888);
    if (!s) return;
    auto scale = [](Uint8 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); };
    SDL_FillRect(
        s, nullptr,
        SDL_MapRGB(s->format, scale(e.rgb.r, tint.r), scale(e.rgb.g, tint.g), scale(e.rgb.b, tint.b)));
    if (SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s)) {
        SDL_DestroyTexture(e.texture);
        e.texture = t;
        e.baked = tint;
    }
    SDL_FreeSurface(s);
}

void Painter::draw(const DrawList& list) {
    SDL_SetRenderDrawColor(renderer_, to_byte(list.clear.r), to_byte(list.clear.g), to_byte(list.clear.b),
                           255);
    SDL_RenderClear(renderer_);
    preload(list);
    for (const DrawSprite& s : list.sprites) {
        if (!s.sprite || s.color.a <= 0) continue;
        TextureEntry* e = entry(*s.sprite);
        if (!e) continue;
        SDL_FRect dst{s.dest.x, s.dest.y, s.dest.w, s.dest.h};
        SDL_Color tint{to_byte(s.color.r), to_byte(s.color.g), to_byte(s.color.b), 255};
        if (e->uniform) {
            // A one-colour image (the black fader over its cover) gets its tint filled in: tinting while
            // blending is SDL's slow path, ten times the cost of a plain alpha blend over the whole screen.
            // One texture only (a cover is 5 MB): another tint fills it again.
            if (!same_rgb(tint, e->baked)) bake(*e, tint);
            if (same_rgb(tint, e->baked))
                tint = SDL_Color{255, 255, 255, 255};  // else out of memory: tint it
        }
        SDL_Texture* tex = e->texture;
        SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex, to_byte(s.color.a));
        // Blending an opaque backdrop is most of a software frame; skip it unless the colour fades the image.
        SDL_SetTextureBlendMode(tex, e->opaque && s.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        // The plain copy when not mirrored: software renderers take a much slower path for the Ex call.
        if (s.flip_x)
            SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0.0, nullptr, SDL_FLIP_HORIZONTAL);
        else
            SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
    }
    if (text_.size() < list.gui.size()) text_.resize(list.gui.size());
    for (std::size_t i = 0; i < list.gui.size(); ++i) draw_gui(list.gui[i], i);
}

void Painter::draw_gui(const DrawGui& item, std::size_t index) {
    SDL_FRect r{item.rect.x, item.rect.y, item.rect.w, item.rect.h};
    int size = std::clamp(static_cast<int>(std::min(r.h * 0.45f, 40.0f)), 12, 40);
    switch (item.kind) {
        case DrawGui::Kind::box: {
            SDL_SetRenderDrawColor(renderer_, 20, 22, 34, 200);
            SDL_RenderFillRectF(renderer_, &r);
            SDL_SetRenderDrawColor(renderer_, 150, 160, 200, 255);
            SDL_RenderDrawRectF(renderer_, &r);
            if (!item.text.empty()) {
                SDL_FRect top{r.x, r.y + 4, r.w, static_cast<float>(size) * 1.4f};
                draw_text(index, item.text, size, top, true, rgba(235, 235, 245));
            }
            break;
        }
        case DrawGui::Kind::button: {
            if (item.pressed)
                SDL_SetRenderDrawColor(renderer_, 40, 90, 150, 235);
            else
                SDL_SetRenderDrawColor(renderer_, 60, 130, 200, 235);
            SDL_RenderFillRectF(renderer_, &r);
            SDL_SetRenderDrawColor(renderer_, 230, 240, 255, 255);
            SDL_RenderDrawRectF(renderer_, &r);
            draw_text(index, item.text, size, r, true, rgba(255, 255, 255));
            break;
        }
        case DrawGui::Kind::label:
            draw_text(index, item.text, size, r, false, rgba(240, 240, 240));
            break;
    }
}

TTF_Font* Painter::font(int size) {
    for (auto& f : fonts_)
        if (f.size == size) return f.font;
    static const std::string file = gui_font_file();
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), size);
    if (!f) {
        if (!font_missing_logged_) Log::warning("GUI font not found; GUI text is not drawn");
        font_missing_logged_ = true;
        return nullptr;
    }
    fonts_.push_back({size, f});
    return f;
}

void Painter::draw_text(std::size_t index, const std::string& text, int size, SDL_FRect area, bool centre,
                        SDL_Color c) {
    if (text.empty() || !TTF_WasInit()) return;
    TextSlot& slot = text_[index];
    if (!slot.texture || slot.text != text || slot.size != size) {
        if (slot.texture) SDL_DestroyTexture(slot.texture);
        slot.texture = nullptr;
        slot.text = text;
        slot.size = size;
        TTF_Font* f = font(size);
        if (!f) return;
        // White glyphs, tinted per use with the colour mod.
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), rgba(255, 255, 255));
        if (!s) return;
        slot.texture = SDL_CreateTextureFromSurface(renderer_, s);
        slot.w = s->w;
        slot.h = s->h;
        SDL_FreeSurface(s);
        if (!slot.texture) return;
    }
    // Text wider than its rectangle is scaled down to fit rather than cut off.
    float k = std::min(1.0f, (area.w - 8) / std::max(1, slot.w));
    float w = slot.w * k, h = slot.h * k;
    float x = centre ? area.x + (area.w - w) / 2 : area.x + 4;
    float y = area.y + (area.h - h) / 2;
    SDL_FRect dst{x, y, w, h};
    SDL_SetTextureColorMod(slot.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(slot.texture, c.a);
    SDL_RenderCopyF(renderer_, slot.texture, nullptr, &dst);
}

}  // namespace engine::sdl
