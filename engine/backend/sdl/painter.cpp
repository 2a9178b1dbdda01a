#include "engine/backend/sdl/painter.hpp"

#include <SDL_image.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/app/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/threads.hpp"
#include "engine/files/files.hpp"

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
    int w = 0, h = 0;      // the image scaled to the size it is drawn at
    int image_w = 0, image_h = 0;  // of the image file
    SDL_Rect held{};    // the part of the w x h image that `texture` holds (a large one: what can be seen)
    uint64_t used = 0;  // the painter's last frame with the image in its list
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
    const Uint32 colour = s->format->Rmask | s->format->Gmask | s->format->Bmask;
    const Uint32 first = *static_cast<const Uint32*>(s->pixels) & colour;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & colour) != first) return false;
    }
    SDL_GetRGB(first, s->format, &rgb.r, &rgb.g, &rgb.b);
    rgb.a = 255;
    return true;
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
        if (Files::is_file(own)) return own.string();
    }
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(f, ec)) return f;
    return {};
}

Painter::Painter(SDL_Renderer* renderer, Uint32 target_format) : renderer_(renderer), id_(next_painter_id()) {
    // The target's own channel order, so that a copy never swaps channels (a browser's window is BGR).
    if (target_format == SDL_PIXELFORMAT_BGR888 || target_format == SDL_PIXELFORMAT_ABGR8888) {
        opaque_format_ = SDL_PIXELFORMAT_BGR888;
        alpha_format_ = SDL_PIXELFORMAT_ABGR8888;
    }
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
    int w = 0, h = 0;  // the scaled image; `surface` may hold only a part of it
    SDL_Rect held{};   // that part
    bool opaque = false, uniform = false;
    SDL_Color rgb{};
    int image_w = 0, image_h = 0;
    std::string error;
};

namespace {

// The texture size for an image of `w` x `h` pixels drawn at `scale`.
int scaled_size(int n, float scale) {
    return std::max(1, static_cast<int>(std::lround(n * scale)));
}

// Decoded pixels live only until their texture is made. Large ones get pages of their own, given back to
// the system the moment they are freed: kept in the heap, a dozen decoded backdrops (several decoded side by
// side at start-up) would stay resident for the rest of the run.
constexpr std::size_t own_pages_from = 256 * 1024;
char own_pages_mark;  // userdata of the surfaces whose pixels are such pages

SDL_Surface* new_surface(int w, int h, Uint32 format) {
    const std::size_t pitch = static_cast<std::size_t>(w) * 4;
    const std::size_t bytes = pitch * static_cast<std::size_t>(h);
    if (bytes < own_pages_from) return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pixels == MAP_FAILED) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, static_cast<int>(pitch), format);
    if (!s) {
        munmap(pixels, bytes);
        return nullptr;
    }
    s->userdata = &own_pages_mark;
    return s;
}

void free_surface(SDL_Surface* s) {
    if (!s) return;
    if (s->userdata == &own_pages_mark) munmap(s->pixels, static_cast<std::size_t>(s->pitch) * s->h);
    SDL_FreeSurface(s);
}

// `s` resampled to w x h (same format); `s` itself when that fails.
SDL_Surface* resample(SDL_Surface* s, int w, int h) {
    if (s->w == w && s->h == h) return s;
    SDL_Surface* out = new_surface(w, h, s->format->format);
    if (!out) return s;
    if (SDL_SoftStretchLinear(s, nullptr, out, nullptr) != 0) {
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        if (SDL_BlitScaled(s, nullptr, out, nullptr) != 0) {
            free_surface(out);
            return s;
        }
    }
    free_surface(s);
    return out;
}

// `s` in `format` (32 bits a pixel); nullptr when that fails.
SDL_Surface* convert(SDL_Surface* s, Uint32 format) {
    SDL_Surface* out = new_surface(s->w, s->h, format);
    if (!out) return nullptr;
    // A copy, not a blend; a colour key becomes transparent pixels, as SDL's own conversion makes it.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    if (SDL_HasColorKey(s)) SDL_FillRect(out, nullptr, 0);
    if (SDL_BlitSurface(s, nullptr, out, nullptr) != 0) {
        free_surface(out);
        return nullptr;
    }
    return out;
}

// The part `part` of `s` (same format); `s` itself when that is all of it or the copy fails.
SDL_Surface* crop(SDL_Surface* s, const SDL_Rect& part) {
    if (part.x == 0 && part.y == 0 && part.w == s->w && part.h == s->h) return s;
    SDL_Surface* out = new_surface(part.w, part.h, s->format->format);
    if (!out) return s;
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_Rect from = part;
    if (SDL_BlitSurface(s, &from, out, nullptr) != 0) {
        free_surface(out);
        return s;
    }
    free_surface(s);
    return out;
}

// `scale`: how many screen pixels an image pixel covers where the image is drawn at its own size. `part`: the
// part of the scaled image to keep (nullptr: all of it).
DecodedImage decode(const std::string& file, float scale, const SDL_Rect* part, Uint32 opaque_format,
                    Uint32 alpha_format) {
    DecodedImage d;
    std::string error = file.empty() ? "no image file" : "";
    std::optional<std::string> bytes = file.empty() ? std::nullopt : Files::read(file, &error);
    SDL_Surface* surface =
        bytes ? IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1) : nullptr;
    if (!surface) {
        d.error = bytes ? SDL_GetError() : error;
        return d;
    }
    d.image_w = surface->w;
    d.image_h = surface->h;
    // 32-bit textures: a 24-bit one costs ten times more a frame on the software renderer. Opaque images stay
    // without alpha, which keeps SDL on its fast path when the fader's alpha fades them.
    d.opaque = surface->format->Amask == 0 && !SDL_HasColorKey(surface);
    if (SDL_Surface* conv = convert(surface, d.opaque ? opaque_format : alpha_format)) {
        SDL_FreeSurface(surface);
        surface = conv;
        d.uniform = d.opaque && one_colour(surface, d.rgb);
        // Scaled once here, so that each frame copies pixels one to one: a scaled copy costs several times
        // as much on the software renderer, and SDL makes a temporary surface for each tinted one.
        const int tw = scaled_size(d.image_w, scale), th = scaled_size(d.image_h, scale);
        SDL_Rect keep{0, 0, tw, th};
        if (part) SDL_IntersectRect(part, &keep, &keep);
        if (d.uniform || surface->format->BytesPerPixel != 4 || keep.w <= 0 || keep.h <= 0) {
            // As it is.
        } else if (keep.w == tw && keep.h == th) {
            surface = resample(surface, tw, th);
        } else if (const int step_x = d.image_w / std::gcd(d.image_w, tw),
                   step_y = d.image_h / std::gcd(d.image_h, th);
                   step_x > 64 || step_y > 64) {
            // No whole pixel of the scaled image starts a small block of image pixels: scaled whole, then
            // cut.
            surface = crop(resample(surface, tw, th), keep);
            d.w = tw;
            d.h = th;
            d.held = SDL_Rect{keep.x, keep.y, surface->w, surface->h};
        } else {
            // Only the part kept is scaled, from the image pixels under it and two more around (which the
            // filter reads), cut at whole blocks of `step` pixels, which scale to whole pixels: so the part
            // comes out as it would from the whole image scaled, which can be several times larger than the
            // window.
            auto block_start = [](int scaled, int image, int out, int step) {
                const int from = static_cast<int>(std::floor(static_cast<double>(scaled) * image / out)) - 2;
                return std::max(0, from / step * step);
            };
            auto block_end = [](int scaled, int image, int out, int step) {
                const int to = static_cast<int>(std::ceil(static_cast<double>(scaled) * image / out)) + 2;
                return std::min(image, (to + step - 1) / step * step);
            };
            const int sx0 = block_start(keep.x, d.image_w, tw, step_x);
            const int sy0 = block_start(keep.y, d.image_h, th, step_y);
            const int sx1 = block_end(keep.x + keep.w, d.image_w, tw, step_x);
            const int sy1 = block_end(keep.y + keep.h, d.image_h, th, step_y);
            const auto scaled = [](int n, int out, int image) {
                return static_cast<int>(static_cast<int64_t>(n) * out / image);
            };
            surface = crop(surface, SDL_Rect{sx0, sy0, sx1 - sx0, sy1 - sy0});
            surface = resample(surface, scaled(sx1 - sx0, tw, d.image_w), scaled(sy1 - sy0, th, d.image_h));
            const int ox = keep.x - scaled(sx0, tw, d.image_w), oy = keep.y - scaled(sy0, th, d.image_h);
            SDL_Rect from{std::clamp(ox, 0, surface->w), std::clamp(oy, 0, surface->h), keep.w, keep.h};
            from.w = std::min(from.w, surface->w - from.x);
            from.h = std::min(from.h, surface->h - from.y);
            surface = crop(surface, from);
            d.w = tw;
            d.h = th;
            d.held = SDL_Rect{keep.x, keep.y, surface->w, surface->h};
        }
    }
    if (d.w == 0) {
        d.w = surface->w;
        d.h = surface->h;
        d.held = SDL_Rect{0, 0, d.w, d.h};
    }
    d.surface = surface;
    return d;
}

}  // namespace

float Painter::scale_of(const Sprite& sprite) const {
    if (pixels_per_unit_ <= 0 || sprite.pixels_per_unit <= 0) return 1;
    float k = pixels_per_unit_ / sprite.pixels_per_unit;
    // Float noise around the design size must not resample an image by a fraction of a pixel.
    return std::abs(k - 1) < 1e-4f ? 1 : k;
}

bool Painter::needs_upload(const Sprite& sprite) const {
    const auto* e = static_cast<const TextureEntry*>(sprite.backend_texture);
    if (!e) return true;
    if (e->failed) return false;
    if (!((e->texture || e->uniform) && e->painter == id_)) return true;
    if (e->uniform) return false;
    // Made for another window scale (a resize): scaled again from the file.
    const float k = scale_of(sprite);
    return e->w != scaled_size(e->image_w, k) || e->h != scaled_size(e->image_h, k);
}

TextureEntry* Painter::entry(Sprite& sprite) {
    if (!needs_upload(sprite)) {
        auto* e = static_cast<TextureEntry*>(sprite.backend_texture);
        return e->failed ? nullptr : e;
    }
    return upload(sprite,
                  decode(sprite.file, scale_of(sprite), part_of(sprite), opaque_format_, alpha_format_));
}

TextureEntry* Painter::upload(Sprite& sprite, DecodedImage d) {
    auto* e = static_cast<TextureEntry*>(sprite.backend_texture);
    if (!e) {
        entries().push_back(std::make_unique<TextureEntry>());
        e = entries().back().get();
        sprite.backend_texture = e;
    }
    // Made by another painter (or none): that renderer may be gone, so its textures are not touched here.
    if (e->texture && e->painter == id_) SDL_DestroyTexture(e->texture);
    e->texture = nullptr;
    if (!d.surface) {
        Log::warning("sprite \"" + sprite.path + "\" could not be read: " + d.error);
        e->failed = true;
        return nullptr;
    }
    if (sprite.width == 0 || sprite.height == 0) {
        sprite.width = d.image_w;
        sprite.height = d.image_h;
    }
    e->image_w = d.image_w;
    e->image_h = d.image_h;
    e->opaque = d.opaque;
    e->uniform = d.uniform;
    e->rgb = d.rgb;
    e->w = d.w;
    e->h = d.h;
    e->held = d.held;
    e->used = frame_;
    if (d.uniform) {
        // Drawn as a filled rectangle: no texture, no 5 MB of one colour.
        free_surface(d.surface);
        e->painter = id_;
        return e;
    }
    e->texture = SDL_CreateTextureFromSurface(renderer_, d.surface);
    free_surface(d.surface);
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
        for (Sprite* s : pending_)
            upload(*s, decode(s->file, scale_of(*s), part_of(*s), opaque_format_, alpha_format_));
        return;
    }
    std::vector<DecodedImage> decoded(count);
    std::vector<float> scales(count);
    std::vector<std::optional<SDL_Rect>> parts(count);
    for (std::size_t i = 0; i < count; ++i) {
        scales[i] = scale_of(*pending_[i]);
        if (const SDL_Rect* p = part_of(*pending_[i])) parts[i] = *p;
    }
    std::vector<char> ready(count, 0);
    std::mutex m;
    std::condition_variable done;
    std::size_t next = 0;
    auto work = [&] {
        std::unique_lock lock(m);
        while (next < count) {
            const std::size_t i = next++;
            lock.unlock();
            DecodedImage d = decode(pending_[i]->file, scales[i], parts[i] ? &*parts[i] : nullptr,
                                    opaque_format_, alpha_format_);
            lock.lock();
            decoded[i] = std::move(d);
            ready[i] = 1;
            done.notify_one();
        }
    };
    // SDL works out the CPU's features on first use, without a lock: threads racing to be first can lose a
    // bit for good (without SSE2 SDL's audio has no format converters, and every sound fails to load). Ask
    // once here, before the helpers make their first surfaces.
    SDL_HasSSE2();
    unsigned n = std::min<unsigned>({static_cast<unsigned>(count), std::thread::hardware_concurrency(), 8});
    std::vector<std::thread> helpers;
    for (unsigned k = 0; k < std::max(1u, n); ++k) helpers.emplace_back(work);
    // Each image is uploaded and its pixels freed as soon as it is decoded, so that a dozen decoded images
    // are never held at once; the main thread sleeps while it waits.
    for (std::size_t i = 0; i < count; ++i) {
        DecodedImage d;
        {
            std::unique_lock lock(m);
            done.wait(lock, [&] { return ready[i] != 0; });
            d = std::move(decoded[i]);
        }
        upload(*pending_[i], std::move(d));
    }
    for (auto& t : helpers) t.join();
#if defined(__GLIBC__)
    // The helpers' decoding buffers are freed by now; hand what they left in their arenas back at once.
    malloc_trim(0);
#endif
}

namespace {

// Images from this size up keep only what can be seen of them, and give their texture back when no list has
// shown them for a while (the menu's backdrop during a round).
constexpr int64_t large_image = 1 << 20;
constexpr uint64_t unused_frames = 30;

SDL_Rect united(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u{};
    SDL_UnionRect(&a, &b, &u);
    return u;
}

bool holds(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace

const SDL_Rect* Painter::part_of(const Sprite& sprite) const {
    for (const Shown& s : shown_)
        if (s.sprite == &sprite) return &s.part;
    return nullptr;
}

void Painter::note_shown_parts(const DrawList& list) {
    shown_.clear();
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    for (const DrawSprite& s : list.sprites) {
        if (!s.sprite || s.color.a <= 0) continue;
        if (auto* e = static_cast<TextureEntry*>(s.sprite->backend_texture); e && e->painter == id_)
            e->used = frame_;
        const float k = scale_of(*s.sprite);
        const int w = scaled_size(s.sprite->width, k), h = scaled_size(s.sprite->height, k);
        if (int64_t{w} * h * 4 < large_image) continue;
        // What a copy one to one at whole pixels shows of it on the target; all of it when mirrored or
        // scaled.
        SDL_Rect part{0, 0, w, h};
        if (!s.flip_x && std::abs(s.dest.w - w) <= 0.501f && std::abs(s.dest.h - h) <= 0.501f) {
            const int x = static_cast<int>(std::lround(s.dest.x)),
                      y = static_cast<int>(std::lround(s.dest.y));
            const int x0 = std::clamp(-x, 0, w), y0 = std::clamp(-y, 0, h);
            const int x1 = std::clamp(out_w - x, 0, w), y1 = std::clamp(out_h - y, 0, h);
            if (x1 > x0 && y1 > y0) part = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
        }
        bool known = false;
        for (Shown& o : shown_)
            if (o.sprite == s.sprite) {
                o.part = united(o.part, part);
                known = true;
            }
        if (!known) shown_.push_back({s.sprite, part});
    }
    // A texture that holds too little of what is shown now (the image moved, the screen changed shape) is
    // made again.
    for (const Shown& s : shown_) {
        auto* e = static_cast<TextureEntry*>(s.sprite->backend_texture);
        if (e && e->texture && e->painter == id_ && !holds(e->held, s.part)) {
            SDL_DestroyTexture(e->texture);
            e->texture = nullptr;
        }
    }
}

void Painter::give_back_unused() {
    if (frame_ % unused_frames != 0) return;
    for (auto& e : entries())
        if (e->painter == id_ && e->texture && frame_ - e->used > unused_frames &&
            int64_t{e->held.w} * e->held.h * 4 >= large_image) {
            SDL_DestroyTexture(e->texture);
            e->texture = nullptr;
        }
}

void Painter::prepare(const DrawList& list) {
    ++frame_;
    pixels_per_unit_ = list.pixels_per_unit;
    note_shown_parts(list);
    preload(list);
    give_back_unused();
    if (text_.size() < list.gui.size()) text_.resize(list.gui.size());
}

void Painter::keep(const DrawList& list) {
    ++frame_;
    for (const DrawSprite& s : list.sprites)
        if (auto* e = s.sprite ? static_cast<TextureEntry*>(s.sprite->backend_texture) : nullptr;
            e && e->painter == id_ && s.color.a > 0)
            e->used = frame_;
    give_back_unused();
}

bool Painter::has_texture(const Sprite& sprite) const {
    const auto* e = static_cast<const TextureEntry*>(sprite.backend_texture);
    return e && e->painter == id_ && e->texture;
}

void Painter::draw(const DrawList& list) {
    prepare(list);
    draw_area(list, nullptr);
}

void Painter::draw_region(const DrawList& list, const SDL_Rect& clip) {
    draw_area(list, &clip);
}

SDL_FRect Painter::placed(const DrawSprite& s, const TextureEntry& e) {
    SDL_FRect dst{s.dest.x, s.dest.y, s.dest.w, s.dest.h};
    // Drawn at the size its texture was scaled to (no tween scaling it now): whole pixels, so the renderer
    // copies it one to one.
    if (std::abs(dst.w - e.w) <= 0.501f && std::abs(dst.h - e.h) <= 0.501f)
        dst =
            SDL_FRect{std::round(dst.x), std::round(dst.y), static_cast<float>(e.w), static_cast<float>(e.h)};
    return dst;
}

bool Painter::one_to_one(const DrawSprite& s) {
    if (!s.sprite || s.flip_x) return false;
    const auto* e = static_cast<const TextureEntry*>(s.sprite->backend_texture);
    if (!e || e->failed || e->painter != id_) return false;
    if (e->uniform) return true;  // a filled rectangle
    const SDL_FRect d = placed(s, *e);
    return d.w == static_cast<float>(e->w) && d.h == static_cast<float>(e->h) && d.x == std::floor(d.x) &&
           d.y == std::floor(d.y);
}

namespace {

// Whether an opaque sprite drawn at `d` leaves nothing of `area` showing from below.
bool covers(const TextureEntry& e, const DrawSprite& s, const SDL_FRect& d, const SDL_Rect& area) {
    if (s.color.a < 1 || !e.opaque || s.flip_x) return false;
    // A copy at whole pixels fills exactly its rectangle; otherwise the renderer's rounding may lose an edge
    // pixel, so it must reach past the area.
    const bool whole = d.w == static_cast<float>(e.w) && d.h == static_cast<float>(e.h) &&
                       d.x == std::floor(d.x) && d.y == std::floor(d.y);
    const float m = whole ? 0.0f : 2.0f;
    return d.x <= static_cast<float>(area.x) && d.y <= static_cast<float>(area.y) &&
           d.x + d.w >= static_cast<float>(area.x + area.w) + m &&
           d.y + d.h >= static_cast<float>(area.y + area.h) + m;
}

bool meets(const SDL_FRect& d, const SDL_Rect& area) {
    return d.x < static_cast<float>(area.x + area.w) + 1 && d.y < static_cast<float>(area.y + area.h) + 1 &&
           d.x + d.w > static_cast<float>(area.x) - 1 && d.y + d.h > static_cast<float>(area.y) - 1;
}

}  // namespace

void Painter::draw_area(const DrawList& list, const SDL_Rect* clip) {
    SDL_Rect area{0, 0, 0, 0};
    if (clip)
        area = *clip;
    else
        SDL_GetRendererOutputSize(renderer_, &area.w, &area.h);
    if (clip) SDL_RenderSetClipRect(renderer_, clip);

    // The last opaque sprite over the whole area hides what comes before it, the clear included (the
    // backdrop covers the window).
    std::size_t first = 0;
    bool covered = false;
    for (std::size_t i = 0; i < list.sprites.size(); ++i) {
        const DrawSprite& s = list.sprites[i];
        if (!s.sprite || s.color.a <= 0) continue;
        const TextureEntry* e = entry(*s.sprite);
        if (e && covers(*e, s, placed(s, *e), area)) {
            first = i;
            covered = true;
        }
    }
    if (!covered) {
        SDL_SetRenderDrawColor(renderer_, to_byte(list.clear.r), to_byte(list.clear.g), to_byte(list.clear.b),
                               255);
        if (clip) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(renderer_, clip);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        } else {
            SDL_RenderClear(renderer_);
        }
    }
    for (std::size_t i = first; i < list.sprites.size(); ++i) {
        const DrawSprite& s = list.sprites[i];
        if (!s.sprite || s.color.a <= 0) continue;
        TextureEntry* e = entry(*s.sprite);
        if (!e) continue;
        const SDL_FRect dst = placed(s, *e);
        if (!meets(dst, area)) continue;
        SDL_Color tint{to_byte(s.color.r), to_byte(s.color.g), to_byte(s.color.b), 255};
        if (e->uniform) {
            // A one-colour image (the fader's cover over the whole screen): a filled rectangle in its colour
            // times the tint. Tinting a texture while blending is SDL's slow software path.
            auto mul = [](Uint8 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); };
            const Uint8 alpha = to_byte(s.color.a);
            SDL_SetRenderDrawBlendMode(renderer_, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, mul(e->rgb.r, tint.r), mul(e->rgb.g, tint.g),
                                   mul(e->rgb.b, tint.b), alpha);
            SDL_RenderFillRectF(renderer_, &dst);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            continue;
        }
        SDL_Texture* tex = e->texture;
        // A texture holding a part of its image: that part, where it lies in the image.
        const SDL_FRect part{dst.x + static_cast<float>(e->held.x), dst.y + static_cast<float>(e->held.y),
                             static_cast<float>(e->held.w), static_cast<float>(e->held.h)};
        const bool whole = e->held.w == e->w && e->held.h == e->h;
        SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex, to_byte(s.color.a));
        // Blending an opaque backdrop is most of a software frame; skip it unless the colour fades the image.
        SDL_SetTextureBlendMode(tex, e->opaque && s.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        // The plain copy when not mirrored: software renderers take a much slower path for the Ex call.
        if (s.flip_x)
            SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0.0, nullptr, SDL_FLIP_HORIZONTAL);
        else
            SDL_RenderCopyF(renderer_, tex, nullptr, whole ? &dst : &part);
    }
    for (std::size_t i = 0; i < list.gui.size(); ++i) {
        const DrawGui& item = list.gui[i];
        if (clip) {
            const Rect x = item.extent();
            if (!meets(SDL_FRect{x.x, x.y, x.w, x.h}, area)) continue;
        }
        // An opaque panel with a button of the same rectangle on it (a banner): the button's colour mixed
        // over the panel's once, then filled unblended, instead of two blended fills.
        if (item.kind == DrawGui::Kind::panel && item.text.empty() && i + 1 < list.gui.size() &&
            list.gui[i + 1].kind == DrawGui::Kind::button && list.gui[i + 1].rect == item.rect) {
            draw_gui(list.gui[i + 1], i + 1, true);
            ++i;
            continue;
        }
        draw_gui(item, i, false);
    }
    if (clip) SDL_RenderSetClipRect(renderer_, nullptr);
}

namespace {

constexpr SDL_Color panel_fill{20, 22, 34, 255};
constexpr SDL_Color box_fill{20, 22, 34, 200};
constexpr SDL_Color button_fill{60, 130, 200, 235};
constexpr SDL_Color button_pressed_fill{40, 90, 150, 235};

// `over` blended onto opaque `under`, with the software renderer's own arithmetic, so that the mix drawn
// unblended gives the very pixels the two fills would.
SDL_Color mixed(SDL_Color under, SDL_Color over) {
    struct Mix {
        SDL_Color under, over, out;
    };
    static std::vector<Mix> known;
    for (const Mix& m : known)
        if (same_bits(m.under, under) && same_bits(m.over, over)) return m.out;
    SDL_Color out = over;
    out.a = 255;
    if (SDL_Surface* px = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888)) {
        if (SDL_Renderer* r = SDL_CreateSoftwareRenderer(px)) {
            SDL_SetRenderDrawColor(r, under.r, under.g, under.b, 255);
            SDL_RenderClear(r);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, over.r, over.g, over.b, over.a);
            SDL_RenderFillRect(r, nullptr);
            SDL_RenderFlush(r);
            SDL_GetRGB(*static_cast<Uint32*>(px->pixels), px->format, &out.r, &out.g, &out.b);
            SDL_DestroyRenderer(r);
        }
        SDL_FreeSurface(px);
    }
    known.push_back({under, over, out});
    return out;
}

void set_colour(SDL_Renderer* r, SDL_Color c) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
}

}  // namespace

void Painter::draw_gui(const DrawGui& item, std::size_t index, bool on_panel) {
    SDL_FRect r{item.rect.x, item.rect.y, item.rect.w, item.rect.h};
    const int size = item.text_size();
    switch (item.kind) {
        case DrawGui::Kind::box:
        case DrawGui::Kind::panel: {
            // An opaque fill needs no blending (a blended one costs SDL's per-pixel blender).
            const bool opaque = item.kind == DrawGui::Kind::panel;
            if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            set_colour(renderer_, opaque ? panel_fill : box_fill);
            SDL_RenderFillRectF(renderer_, &r);
            if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, 150, 160, 200, 255);
            SDL_RenderDrawRectF(renderer_, &r);
            if (!item.text.empty()) {
                SDL_FRect top{r.x, r.y + 4, r.w, static_cast<float>(size) * 1.4f};
                draw_text(index, item.text, size, top, true, rgba(235, 235, 245));
            }
            break;
        }
        case DrawGui::Kind::button: {
            const SDL_Color fill = item.pressed ? button_pressed_fill : button_fill;
            if (on_panel) {
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                set_colour(renderer_, mixed(panel_fill, fill));
                SDL_RenderFillRectF(renderer_, &r);
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            } else {
                set_colour(renderer_, fill);
                SDL_RenderFillRectF(renderer_, &r);
            }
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
    // Read once and kept: every size's font reads from these bytes for as long as it is open.
    static const std::optional<std::string> bytes = [] {
        std::string file = gui_font_file();
        return file.empty() ? std::nullopt : Files::read(file);
    }();
    TTF_Font* f =
        bytes ? TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, size)
              : nullptr;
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
