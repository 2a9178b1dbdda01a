#include "engine/app/resources.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/files/files.hpp"
#include "engine/render/sprite.hpp"
#include "engine/scene_io/loader.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct ResourceState {
    fs::path root = "assets";
    // A null entry remembers a missing file so it is not looked for again.
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
};
ResourceState& state() {
    return Context::current().get<ResourceState>();
}

// Resource paths are relative and stay below the root.
bool safe_path(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    // The parts as the path library splits them (at '/'), without making a path of it.
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = std::min(path.find('/', at), path.size());
        if (path.substr(at, end - at) == "..") return false;
        at = end + 1;
    }
    return path.find('\0') == std::string_view::npos;
}

// root / (path + suffix), spelt out: `path` is relative (safe_path), and joining it part by part through the
// path library cost more than reading the file's header.
fs::path with_suffix(std::string_view path, const char* suffix) {
    std::string file = state().root.native();
    if (!file.empty() && file.back() != '/') file += '/';
    file += path;
    file += suffix;
    return fs::path(std::move(file));
}

uint32_t big_endian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Width and height from the PNG's header chunk, without decoding the pixels.
bool png_size(const fs::path& file, int& w, int& h) {
    unsigned char head[24];
    auto bytes = Files::read_head(file, sizeof head);
    if (!bytes || bytes->size() < sizeof head) return false;
    std::copy(bytes->begin(), bytes->end(), head);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(std::begin(signature), std::end(signature), head)) return false;
    if (std::string_view(reinterpret_cast<char*>(head + 12), 4) != "IHDR") return false;
    uint32_t uw = big_endian(head + 16), uh = big_endian(head + 20);
    if (uw == 0 || uh == 0 || uw > 1u << 15 || uh > 1u << 15) return false;
    w = static_cast<int>(uw);
    h = static_cast<int>(uh);
    return true;
}

void read_sprite_settings(Sprite& s, const fs::path& file) {
    // Most images have no settings: a look is cheaper than a failed read.
    if (!Files::is_file(file)) return;
    auto text = Files::read(file);
    if (!text) return;
    try {
        auto j = nlohmann::json::parse(*text);
        if (j.contains("ppu") && j["ppu"].is_number() && j["ppu"].get<float>() > 0)
            s.pixels_per_unit = j["ppu"];
        if (j.contains("pivot")) {
            const auto& p = j["pivot"];
            if (p.is_array() && p.size() == 2) s.pivot = {p[0].get<float>(), p[1].get<float>()};
            if (p.is_object()) s.pivot = {p.value("x", 0.5f), p.value("y", 0.5f)};
        }
    } catch (const std::exception& e) {
        Log::warning("Sprite settings '" + file.string() + "' ignored: " + e.what());
    }
}

// The sprite of `path`, made and kept the first time it is asked for; nullptr (kept too) when its image
// cannot be read.
Sprite* find_sprite(std::string_view path) {
    ResourceState& s = state();
    auto it = s.sprites.find(path);
    if (it == s.sprites.end()) {
        std::unique_ptr<Sprite> sp;
        fs::path file = with_suffix(path, ".png");
        int w = 0, h = 0;
        if (safe_path(path) && png_size(file, w, h)) {
            sp = std::make_unique<Sprite>();
            sp->path = std::string(path);
            sp->file = file.string();
            sp->width = w;
            sp->height = h;
            read_sprite_settings(*sp, with_suffix(path, ".png.json"));
        }
        it = s.sprites.emplace(std::string(path), std::move(sp)).first;
    }
    return it->second.get();
}

// The clip of `path` ("<path>.wav", else ".ogg"), made and kept the first time it is asked for; nullptr
// (kept too) when neither file is there.
AudioClip* find_clip(std::string_view path) {
    ResourceState& s = state();
    auto it = s.clips.find(path);
    if (it == s.clips.end()) {
        std::unique_ptr<AudioClip> c;
        if (safe_path(path)) {
            for (const char* ext : {".wav", ".ogg"}) {
                fs::path file = with_suffix(path, ext);
                if (Files::is_file(file)) {
                    c = std::make_unique<AudioClip>();
                    c->path = std::string(path);
                    c->file = file.string();
                    break;
                }
            }
        }
        it = s.clips.emplace(std::string(path), std::move(c)).first;
    }
    return it->second.get();
}

// What scene and template files name is looked up here.
class ResourceReader final : public scene_io::AssetReader {
  public:
    bool has_sprite(std::string_view path) override { return Resources::exists_sprite(path); }
    Sprite* sprite(std::string_view path) override { return Resources::sprite(path); }
    bool has_clip(std::string_view path) override { return Resources::exists_clip(path); }
    AudioClip* clip(std::string_view path) override { return Resources::clip(path); }
};

}  // namespace

void Resources::set_root(fs::path assets_dir) {
    static ResourceReader reader;
    scene_io::set_assets(&reader);
    clear();
    // A root that cannot be mounted (a damaged archive) finds nothing below it; the command has said why.
    std::string error;
    if (!Files::mount(assets_dir, &error)) Log::error(error);
    state().root = std::move(assets_dir);
}

const fs::path& Resources::root() {
    return state().root;
}

fs::path Resources::find_default_root(const char* argv0, std::string_view folder) {
    std::error_code ec;
    std::vector<fs::path> candidates;
    // The program's own file: a bare program name found on the PATH says nothing of where it lives.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if ((ec || exe.empty()) && argv0 && *argv0) exe = fs::weakly_canonical(fs::absolute(argv0, ec), ec);
    if (!exe.empty()) {
        candidates.push_back(exe.parent_path() / "assets");                // beside it
        candidates.push_back(exe.parent_path().parent_path() / "assets");  // build/<program>
        // installed: bin/<program>
        if (!folder.empty()) candidates.push_back(exe.parent_path().parent_path() / "share" / folder);
    }
    candidates.push_back(fs::current_path(ec) / "assets");
    for (const fs::path& c : candidates)
        if (fs::is_directory(c, ec)) return c;
    return candidates.back();
}

Sprite* Resources::sprite(std::string_view path) {
    Sprite* s = find_sprite(path);
    if (!s) Log::warning("Sprite '" + std::string(path) + "' not found");
    return s;
}

AudioClip* Resources::clip(std::string_view path) {
    AudioClip* c = find_clip(path);
    if (!c) Log::warning("Audio clip '" + std::string(path) + "' not found");
    return c;
}

bool Resources::exists_sprite(std::string_view path) {
    // Whoever asks is about to use it: made now, the file is opened once, not looked at and then opened. An
    // image that cannot be read is still there.
    if (find_sprite(path)) return true;
    return safe_path(path) && Files::is_file(with_suffix(path, ".png"));
}

bool Resources::exists_clip(std::string_view path) {
    // A clip is its file's name: it is there once it is made.
    return find_clip(path) != nullptr;
}

SceneObject* Resources::instantiate(std::string_view path) {
    Scene* scene = Scene::current();
    if (!scene) {
        Log::error("Template '" + std::string(path) + "' cannot be cloned: no scene");
        return nullptr;
    }
    if (!safe_path(path)) {
        Log::warning("Template '" + std::string(path) + "' not found");
        return nullptr;
    }
    fs::path file = with_suffix(path, ".json");
    if (!Files::is_file(file)) {
        Log::warning("Template '" + std::string(path) + "' not found");
        return nullptr;
    }
    scene_io::LoadResult r = scene_io::instantiate(*scene, file);
    if (!r) {
        Log::error(r.error->to_string());
        return nullptr;
    }
    return r.roots.empty() ? nullptr : r.roots.front();
}

void Resources::clear() {
    state().sprites.clear();
    state().clips.clear();
}

}  // namespace engine
