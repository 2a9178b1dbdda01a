// SPDX-License-Identifier: MIT
// The loader works in two phases so that a bad file leaves nothing behind: first the whole file is read into
// a detached tree (components made and filled, references checked), and only then are the objects created in
// the scene, which cannot fail.
#include "engine/scene_io/loader.hpp"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/spelling.hpp"
#include "engine/files/files.hpp"
#include "engine/scene_io/json_text.hpp"
#include "engine/scene_io/registry.hpp"

namespace engine {

// Lets the loader set a scale without it counting as a change made by game code.
class SceneLoaderAccess {
  public:
    // Writing the field directly skips whatever a setter would do, so the invalidation has to be
    // asked for here.
    static void set_local_scale(Transform& t, Vec3 s) {
        t.local_scale_ = s;
        t.invalidate();
    }
};

}  // namespace engine

namespace engine::scene_io {

// Gives, for example, "a.json: at /children/0: object without a ...". The "at" part is left out
// when the path is empty, as for a file that could not be opened.
std::string LoadError::to_string() const {
    std::string line = file + ": ";
    if (!json_path.empty()) line += "at " + json_path + ": ";
    line += message;
    // Names and values come from the file: no raw control bytes, nothing secret.
    return printable(Secrets::redact(line));
}

namespace detail {

// "; did you mean \"position\"?" for a name one or two edits from a known one, else nothing.
template <class Names>
std::string did_you_mean(std::string_view name, const Names& known) {
    // Views are enough here: they are used only during this call, and the word found is returned
    // as a string of its own.
    std::vector<std::string_view> words(std::begin(known), std::end(known));
    const std::string near = nearest_word(name, words);
    return near.empty() ? std::string() : "; did you mean \"" + near + "\"?";
}

std::string json_kind(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::null:
            return "null";
        case JsonValue::Kind::boolean:
            return "a boolean";
        case JsonValue::Kind::integer:
        case JsonValue::Kind::unsigned_integer:
            return "an integer";
        case JsonValue::Kind::number:
            return "a number";
        case JsonValue::Kind::string:
            return "a string";
        case JsonValue::Kind::array:
            return "an array";
        case JsonValue::Kind::object:
            return "an object";
    }
    // Reached only by a value outside the enumerators. With no `default` in the switch, a compiler
    // can still warn when a new kind is not handled.
    return "a value";
}

// Does not return. Callers rely on that and go on to use the value as if its type had been
// checked.
void expected(std::string_view what, const JsonValue& got) {
    throw FieldError{"expected " + std::string(what) + ", got " + json_kind(got)};
}

double read_double(const JsonValue& v) {
    if (!v.is_number()) expected("a number", v);
    return v.number();
}

// The negated comparison refuses NaN as well, as every comparison with it is false. For example
// 1e38 passes, while 1e39 is a valid double but above the largest float, about 3.4e38, and is
// refused.
float read_float(const JsonValue& v) {
    double d = read_double(v);
    // Converting a double beyond the float range is undefined, not infinity.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
        throw FieldError{"number " + nlohmann::json(d).dump() + " is out of range"};
    return static_cast<float>(d);
}

// Takes one of three routes, by how the number is stored: floating point, unsigned or signed. With
// limits 0 and 255, "1e2" gives 100, "2.5" is not an integer, and 300 is out of range.
int64_t read_integer(const JsonValue& v, int64_t min, int64_t max) {
    if (v.is_number() && !v.is_integer()) {
        // A whole number written with a point or an exponent ("2.0", "1e2"), as some generators write them.
        const double d = v.number();
        if (std::trunc(d) != d) expected("an integer", v);
        // Past 2^53 a double is no longer every integer, and past 2^63 not an int64 at all.
        if (!(std::fabs(d) < 9007199254740992.0) || d < static_cast<double>(min) ||
            d > static_cast<double>(max))
            throw FieldError{"integer " + nlohmann::json(d).dump() + " is out of range"};
        // Exact: the value is whole and below 2^53 in magnitude by now.
        return static_cast<int64_t>(d);
    }
    if (v.is_unsigned()) {
        uint64_t u = v.unsigned_integer();
        // Compared while still unsigned, since a value of 2^63 or more has no int64 form.
        if (u > static_cast<uint64_t>(max))
            throw FieldError{"integer " + std::to_string(u) + " is out of range"};
        return static_cast<int64_t>(u);
    }
    if (!v.is_integer()) expected("an integer", v);
    int64_t i = v.integer();
    if (i < min || i > max) throw FieldError{"integer " + std::to_string(i) + " is out of range"};
    return i;
}

namespace {
// Reads an array of `min`..`max` numbers; `what` names the expected form in messages.
std::vector<float> read_numbers(const JsonValue& v, std::size_t min, std::size_t max, std::string_view what) {
    // A wrong length and an element that is not a number are both reported against the whole
    // array, so the message shows the full form wanted. A number too large for a float keeps the
    // message of `read_float`.
    if (!v.is_array() || v.size() < min || v.size() > max) expected(what, v);
    std::vector<float> out;
    for (auto& e : v.elements()) {
        if (!e.is_number()) expected(what, v);
        out.push_back(read_float(e));
    }
    return out;
}

// Returns 0 to 15, or -1 for anything else, which the caller must test before combining two
// digits.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Vec2 read_vec2(const JsonValue& v) {
    auto n = read_numbers(v, 2, 2, "[x, y]");
    return {n[0], n[1]};
}

// With two numbers z is 0. That suits a position but not a scale, so `read_object` puts z back to
// 1 for a scale of two numbers.
Vec3 read_vec3(const JsonValue& v) {
    auto n = read_numbers(v, 2, 3, "[x, y] or [x, y, z]");
    return {n[0], n[1], n.size() > 2 ? n[2] : 0.0f};
}

// Both forms end as four components from 0 to 1. In "#FF8000" the pairs are 255, 128 and 0, giving
// 1, about 0.502 and 0; alpha stays 1 as no fourth pair is given.
Color read_color(const JsonValue& v) {
    constexpr std::string_view form = "[r, g, b, a] or \"#RRGGBB\" or \"#RRGGBBAA\"";
    if (v.is_string()) {
        const std::string s(v.string());
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            throw FieldError{"bad colour \"" + s + "\", expected " + std::string(form)};
        float c[4] = {1, 1, 1, 1};
        // Runs three times for 7 characters and four times for 9. The length check above keeps
        // both digit indexes inside the string and `i` inside `c`.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = hex_digit(s[1 + i * 2]), lo = hex_digit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) throw FieldError{"bad colour \"" + s + "\", expected " + std::string(form)};
            c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return {c[0], c[1], c[2], c[3]};
    }
    auto n = read_numbers(v, 3, 4, form);
    // Out of range components are refused, not clamped, so a colour written as [255, 128, 0] fails
    // instead of turning into [1, 1, 0].
    for (float c : n)
        if (!(c >= 0.0f && c <= 1.0f))
            throw FieldError{"colour component " + nlohmann::json(c).dump() + " is outside 0 ... 1"};
    return {n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0f};
}

Curve read_curve(const JsonValue& v) {
    constexpr std::string_view form = "[[time, value, in_tangent, out_tangent], ...]";
    if (!v.is_array()) expected(form, v);
    std::vector<Keyframe> keys;
    for (auto& k : v.elements()) {
        // Tangents left out are 0, so [1, 5] is a key at time 1 with value 5 and both tangents 0.
        // The keys are passed on in the file's order; nothing here sorts them.
        auto n = read_numbers(k, 2, 4, "a key [time, value, in_tangent, out_tangent]");
        keys.push_back({n[0], n[1], n.size() > 2 ? n[2] : 0.0f, n.size() > 3 ? n[3] : 0.0f});
    }
    return Curve(std::move(keys));
}

// Accepts a registered name or the number of a registered value. Names are compared exactly, and a
// number that belongs to no entry is refused, so the result is one of the values in `info`.
int64_t read_enum(const JsonValue& v, const Registry::EnumInfo* info, std::string_view cpp_name) {
    if (!info) throw FieldError{"enumeration " + std::string(cpp_name) + " is not registered"};
    if (v.is_string()) {
        std::string_view s = v.string();
        std::vector<std::string_view> names;
        for (auto& [name, value] : info->values) {
            if (name == s) return value;
            names.push_back(name);
        }
        throw FieldError{"unknown " + info->name + " value \"" + std::string(s) + "\"" +
                         did_you_mean(s, names)};
    }
    // A whole number written as "2.0" counts as the integer 2. One such as 2.5 falls through to
    // the last line, which throws.
    if (v.is_integer() || (v.is_number() && std::trunc(v.number()) == v.number())) {
        int64_t i = read_integer(v, INT64_MIN, INT64_MAX);
        for (auto& [name, value] : info->values)
            if (value == i) return value;
        throw FieldError{"unknown " + info->name + " value " + std::to_string(i)};
    }
    expected("a " + info->name + " name or integer value", v);
}

// Walks the keys of the file, not the fields of the type, so a field the file leaves out keeps the
// value the owner was constructed with. On a throw the owner stays partly filled; for a component
// that is harmless to the scene, as it still belongs to the detached tree.
void read_fields(void* owner, const JsonValue& v, const TypeInfo& info, LoadContext& ctx,
                 std::string_view skip_key) {
    for (auto& [key, value] : v.members()) {
        if (key == skip_key || key.starts_with("//")) continue;  // "//": a note, as on an object
        // Opened before the lookup, so that an unknown field is reported with its own key at the
        // end of the path.
        PathScope at(ctx, key);
        auto f = info.fields.find(key);
        if (f == info.fields.end()) {
            std::vector<std::string_view> names;
            for (const auto& [name, field] : info.fields) names.push_back(name);
            throw FieldError{"unknown field \"" + std::string(key) + "\" of " + info.name +
                             did_you_mean(key, names)};
        }
        // The setter gets the context as well, because a reference or an asset cannot be read from
        // the JSON value alone.
        f->second.set(owner, value, ctx);
    }
}

void read_data(void* owner, const JsonValue& v, const TypeInfo* info, std::string_view cpp_name,
               LoadContext& ctx) {
    if (!info) throw FieldError{"data type " + std::string(cpp_name) + " is not registered"};
    if (!v.is_object()) expected("an object (" + info->name + ")", v);
    read_fields(owner, v, *info, ctx, {});
}

}  // namespace detail

namespace {

// Parsed template files by path, so that cloning a template again does not read and parse it again.
struct CachedDoc {
    std::filesystem::file_time_type mtime;
    std::shared_ptr<const JsonDoc> doc;
};
// One a context: a path names a file of that context's assets.
struct TemplateCache {
    // Guards `docs` only. A parsed document is const and held by shared_ptr, so it can be read
    // after the lock is released.
    std::mutex mutex;
    std::map<std::string, CachedDoc, std::less<>> docs;
};
TemplateCache& template_cache() {
    return Context::current().get<TemplateCache>();
}

// The reader used by loads whose options name none. Atomic, so it can be replaced while another
// thread starts a load; each load fetches it once. Nothing here deletes it, so it must outlive the
// loads that use it.
std::atomic<AssetReader*> run_assets{nullptr};

// Stands in for a scene object until the whole file has been accepted. It owns its components
// until `make` hands them over, and `made` is null until then.
struct Node {
    std::string name, tag;
    bool active = true;
    Vec3 position{};
    Vec3 scale{1, 1, 1};
    std::vector<std::unique_ptr<Component>> components;
    std::vector<std::unique_ptr<Node>> children;
    // The views stay valid because a Node lives on the heap behind a unique_ptr: growing
    // `children` moves the pointers, not the strings. A name must not change once it has been
    // added here.
    std::unordered_map<std::string_view, Node*> children_by_name;  // views of the children's names
    Node* parent = nullptr;
    SceneObject* made = nullptr;
};

// A target found while resolving a reference: an object of the file or one already in the scene.
struct Target {
    // At most one of the two is set; neither means that nothing was found.
    Node* node = nullptr;
    SceneObject* object = nullptr;
    explicit operator bool() const { return node || object; }
};

// A root has depth 0 and only a depth above the limit is refused, so a file may hold 201 levels of
// objects.
constexpr int max_depth = 200;

// Carries a complete error up to `load`. It is a type apart from FieldError, which has only a
// message, so `guard` does not catch it and add a second path.
struct LoadFailure {
    LoadError error;
};

// Serves one load: `read` once, then `commit` once. While reading, references are only queued,
// because their target may come later in the file. `resolve_references` then works through the
// queues, and what needs a finished scene object waits in `node_setters_` until `commit`.
class Loader final : public LoadContext {
  public:
    Loader(Scene& scene, std::string file, bool is_template, AssetReader* assets)
        : scene_(scene), assets_(assets), file_(std::move(file)), is_template_(is_template) {}

    const Registry& registry() const override { return Registry::global(); }

    // The path is kept as its steps and spelt out only where a message or a reference needs it.
    void push_key(std::string_view key) override { steps_.push_back({key, 0, false}); }
    void push_index(std::size_t index) override { steps_.push_back({{}, index, true}); }
    // Scopes close from the inside out while an exception passes. For a fault at
    // "/children/2/position" the first call saves that whole path, and the later ones find
    // `failed_at_` set and only shorten the steps. Without this, `guard` would find the steps
    // already gone.
    void pop() override {
        // During unwinding the innermost scope sees the full path of the node that failed.
        if (std::uncaught_exceptions() > uncaught_at_start_ && !failed_at_) failed_at_ = path();
        steps_.pop_back();
    }

    void defer_object_ref(const JsonValue& value, std::function<void(SceneObject*)> set) override {
        if (value.is_null()) {
            set(nullptr);
            return;
        }
        Ref r = read_ref(value, false);
        // The path is spelt out now, since the steps will have moved on by the time a dangling
        // reference is noticed.
        object_refs_.push_back({path(), std::move(r.path), std::move(set)});
    }

    // `accepts` decides later which component fits the field. `field_type` is a function, not a
    // string, so the name is worked out only when a message needs it.
    void defer_component_ref(const JsonValue& value, std::string (*field_type)(const Registry&),
                             bool (*accepts)(Component*), std::function<void(Component*)> set) override {
        if (value.is_null()) {
            set(nullptr);
            return;
        }
        Ref r = read_ref(value, true);
        component_refs_.push_back(
            {path(), std::move(r.path), std::move(r.component), field_type, accepts, std::move(set)});
    }

    Sprite* sprite(std::string_view path) override {
        // Asking first tells an absent sprite from one that is there but fails to load. With no
        // reader at all, every sprite counts as missing.
        if (!assets_ || !assets_->has_sprite(path))
            throw FieldError{"missing sprite \"" + std::string(path) + "\""};
        Sprite* s = assets_->sprite(path);
        if (!s) throw FieldError{"cannot load sprite \"" + std::string(path) + "\""};
        return s;
    }
    AudioClip* clip(std::string_view path) override {
        if (!assets_ || !assets_->has_clip(path))
            throw FieldError{"missing audio clip \"" + std::string(path) + "\""};
        AudioClip* c = assets_->clip(path);
        if (!c) throw FieldError{"cannot load audio clip \"" + std::string(path) + "\""};
        return c;
    }

    // Phase one: the whole document into the detached tree, references resolved. Throws LoadFailure.
    void read(const JsonValue& doc) {
        // Turns a FieldError thrown at any depth into a LoadFailure with the file and path. A file
        // is either an array of root objects or a single root, whose path is then "".
        guard([&] {
            if (doc.is_array()) {
                roots_.reserve(doc.size());
                roots_by_name_.reserve(doc.size());
                for (std::size_t i = 0; i < doc.size(); ++i) {
                    PathScope at(*this, i);
                    add_unique(roots_, roots_by_name_, read_object(doc[i], nullptr), nullptr);
                }
            } else {
                add_unique(roots_, roots_by_name_, read_object(doc, nullptr), nullptr);
            }
        });
        // Outside `guard`, as the steps are empty by now: each queued reference brings the path it
        // was read at.
        resolve_references();
    }

    // Phase two: the objects in the scene. Nothing here can fail on account of the file.
    std::vector<SceneObject*> commit(LoadOptions opt) {
        scene_.begin_batch();
        std::vector<SceneObject*> roots;
        // All objects are made before any setter runs, so `made` is filled for each target,
        // whether it stands before or after the object that refers to it. The setters run before
        // the batch is closed.
        for (auto& r : roots_) roots.push_back(make(*r, nullptr));
        for (auto& [node, set] : node_setters_) set(node->made);
        scene_.end_batch(opt.create);
        return roots;
    }

  private:
    struct Ref {
        std::string path, component;
    };
    struct Step {
        std::string_view key;  // a view of the document or of a literal, alive while the file is read
        std::size_t index;
        bool is_index;
    };
    // `at` is the JSON path of the reference, for messages; `path` is the target by object names,
    // such as "A/B".
    struct ObjectRef {
        std::string at, path;
        std::function<void(SceneObject*)> set;
    };
    // An empty `component` means that the file named no type, and the first one that fits the
    // field is taken.
    struct ComponentRef {
        std::string at, path, component;
        std::string (*field_type)(const Registry&);
        bool (*accepts)(Component*);
        std::function<void(Component*)> set;
    };

    // Catches FieldError only; other exceptions pass through unchanged.
    template <class F>
    void guard(F&& f) {
        try {
            f();
        } catch (const FieldError& e) {
            fail_here(e.message);
        }
    }

    // "/children/2/components/0/mh_objMenu"
    std::string path() const {
        std::string p;
        for (const Step& s : steps_) {
            if (s.is_index)
                (p += '/') += std::to_string(s.index);
            else
                append_pointer_token(p, s.key);
        }
        return p;
    }

    [[noreturn]] void fail_here(std::string message) {
        // `failed_at_` is unset when the fault lay outside any scope, as with a top-level value
        // that is not an object; the current path is then the right one.
        std::string at = failed_at_ ? *failed_at_ : path();
        throw LoadFailure{{file_, at, std::move(message)}};
    }
    [[noreturn]] void fail_at(std::string at, std::string message) {
        throw LoadFailure{{file_, std::move(at), std::move(message)}};
    }

    // Strict on purpose of clear messages: an unknown key, a value that is not a string, or
    // "component" in a reference to an object all give the expected form. "ref" must be there and
    // not empty.
    Ref read_ref(const JsonValue& v, bool component) {
        std::string_view form =
            component ? "{\"ref\": \"A/B\", \"component\": \"Type\"} or null" : "{\"ref\": \"A/B\"} or null";
        if (!v.is_object()) detail::expected(form, v);
        Ref r;
        for (auto& [key, value] : v.members()) {
            if (key == "ref" && value.is_string())
                r.path = value.string();
            else if (key == "component" && component && value.is_string())
                r.component = value.string();
            else if (key.starts_with("//"))
                continue;
            else
                detail::expected(form, v);
        }
        if (r.path.empty()) detail::expected(form, v);
        return r;
    }

    // A hash of the names already there: a scene with thousands of siblings loads in linear time.
    void add_unique(std::vector<std::unique_ptr<Node>>& siblings,
                    std::unordered_map<std::string_view, Node*>& names, std::unique_ptr<Node> n,
                    Node* parent) {
        // The key is a view of the name inside the heap Node, so it survives the move of the
        // pointer below. On a duplicate the map is left as it was and the new node is freed during
        // unwinding.
        if (!names.emplace(n->name, n.get()).second) {
            throw FieldError{"duplicate name \"" + n->name + "\" among the " +
                             (parent ? "children of \"" + parent->name + "\"" : std::string("root objects"))};
        }
        siblings.push_back(std::move(n));
    }

    // Handles the keys in whatever order the file has them, except children, which are read last.
    // `parent` is null for a root, and `depth` grows by one at each level of children.
    std::unique_ptr<Node> read_object(const JsonValue& v, Node* parent, int depth = 0) {
        if (!v.is_object()) detail::expected("an object", v);
        // Reading, creating and freeing the tree recurse along it; a hostile file must not exhaust the stack.
        if (depth > max_depth) throw FieldError{"objects nested deeper than " + std::to_string(max_depth)};
        auto n = std::make_unique<Node>();
        n->parent = parent;
        if (!v.find("name")) throw FieldError{"object without a \"name\""};
        for (auto& [key, value] : v.members()) {
            PathScope at(*this, key);
            if (key == "name") {
                if (!value.is_string()) detail::expected("a string", value);
                n->name = value.string();
                // '/' separates the steps of a reference, so a name containing it could not be
                // reached by `find_in_file`.
                if (n->name.empty() || n->name.find('/') != std::string::npos)
                    throw FieldError{"an object name must be non-empty and without '/'"};
            } else if (key == "tag") {
                if (!value.is_string()) detail::expected("a string", value);
                n->tag = value.string();
            } else if (key == "active") {
                if (!value.is_boolean()) detail::expected("a boolean", value);
                n->active = value.boolean();
            } else if (key == "position") {
                n->position = detail::read_vec3(value);
            } else if (key == "scale") {
                if (value.is_number()) {
                    float s = detail::read_float(value);
                    n->scale = {s, s, s};
                } else {
                    n->scale = detail::read_vec3(value);
                    // [2, 3] comes back as {2, 3, 0}, and a z scale of 0 would flatten the object.
                    // A single number s scales all three axes.
                    if (value.size() == 2) n->scale.z = 1;
                }
            } else if (key == "children") {
                // Read after the loop: children need this object's name for duplicate messages.
                if (!value.is_array()) detail::expected("an array of objects", value);
            } else if (key == "components") {
                if (!value.is_array()) detail::expected("an array of components", value);
                for (std::size_t i = 0; i < value.size(); ++i) {
                    PathScope at_c(*this, i);
                    n->components.push_back(read_component(value[i]));
                }
            } else if (key.starts_with("//")) {
                // A comment.
            } else {
                constexpr std::string_view keys[] = {"name",  "tag",      "active",    "position",
                                                     "scale", "children", "components"};
                throw FieldError{
                    "unknown key \"" + std::string(key) +
                    "\" (an object has name, tag, active, position, scale, children, components)" +
                    detail::did_you_mean(key, keys)};
            }
        }
        // The loop above has already refused children that are not an array, so indexing is valid
        // here.
        if (const JsonValue* ch = v.find("children")) {
            PathScope at(*this, "children");
            n->children.reserve(ch->size());
            n->children_by_name.reserve(ch->size());
            for (std::size_t i = 0; i < ch->size(); ++i) {
                PathScope at_i(*this, i);
                add_unique(n->children, n->children_by_name, read_object((*ch)[i], n.get(), depth + 1),
                           n.get());
            }
        }
        return n;
    }

    // The type is looked up before anything else, since it decides which fields exist; "type" may
    // therefore stand anywhere in the object. It is then skipped when the fields are read.
    std::unique_ptr<Component> read_component(const JsonValue& v) {
        if (!v.is_object()) detail::expected("a component object {\"type\": ...}", v);
        const JsonValue* type = v.find("type");
        if (!type) throw FieldError{"component without a \"type\""};
        if (!type->is_string()) {
            PathScope at(*this, "type");
            detail::expected("a string", *type);
        }
        const std::string type_name(type->string());
        const TypeInfo* info = registry().find_component(type_name);
        if (!info)
            throw FieldError{"unknown component type \"" + type_name + "\"" +
                             detail::did_you_mean(type_name, registry().component_names())};
        if (!info->make) throw FieldError{"component type \"" + type_name + "\" cannot be created"};
        std::unique_ptr<Component> c = info->make();
        // Set before the fields are read, from the type's registration.
        c->update_order = info->update_order;
        detail::read_fields(c.get(), v, *info, *this, "type");
        return c;
    }

    static Node* find_child(const std::unordered_map<std::string_view, Node*>& names, std::string_view name) {
        auto it = names.find(name);
        return it == names.end() ? nullptr : it->second;
    }

    // Walks one name at a time: "A/B" looks for "A" among the roots, then for "B" among its
    // children. The last step has no slash and takes the rest of the path. As names are never
    // empty, "A/" and "A//B" find nothing.
    Node* find_in_file(std::string_view path) const {
        const std::unordered_map<std::string_view, Node*>* level = &roots_by_name_;
        Node* n = nullptr;
        while (true) {
            auto slash = path.find('/');
            n = find_child(*level, path.substr(0, slash));
            if (!n || slash == std::string_view::npos) return n;
            path.remove_prefix(slash + 1);
            level = &n->children_by_name;
        }
    }

    // An object of the file wins over one in the scene with the same path. A template may refer to
    // whatever the scene holds.
    Target find_target(const std::string& path) const {
        if (Node* n = find_in_file(path)) return {n, nullptr};
        SceneObject* o = scene_.find_path(path);
        if (!o) return {};
        if (!is_template_) {
            // The scene's own objects go away with this load; only trees whose root is kept stay.
            SceneObject* root = o;
            while (root->parent()) root = root->parent();
            if (!root->kept_across_loads()) return {};
        }
        return {nullptr, o};
    }

    // Object references into the scene are set at once, while those into the file must wait for
    // their SceneObject. Component references never wait: the file's components exist already, and
    // later only their ownership moves.
    void resolve_references() {
        for (auto& r : object_refs_) {
            Target t = find_target(r.path);
            if (!t) fail_at(r.at, "dangling reference \"" + r.path + "\"");
            if (t.object)
                r.set(t.object);
            else
                node_setters_.emplace_back(t.node, std::move(r.set));
        }
        for (auto& r : component_refs_) {
            Target t = find_target(r.path);
            if (!t) fail_at(r.at, "dangling reference \"" + r.path + "\"");
            std::vector<Component*> comps;
            if (t.node)
                for (auto& c : t.node->components) comps.push_back(c.get());
            else
                for (auto& c : t.object->components()) comps.push_back(c.get());
            Component* found = nullptr;
            if (!r.component.empty()) {
                const TypeInfo* info = registry().find_component(r.component);
                if (!info) fail_at(r.at, "unknown component type \"" + r.component + "\"");
                // Compares the exact type, so a component derived from the named type does not
                // count. If the object has several of that type, the first is taken.
                for (Component* c : comps)
                    if (*info->cpp_type == typeid(*c)) {
                        found = c;
                        break;
                    }
                if (!found) fail_at(r.at, "object \"" + r.path + "\" has no " + r.component);
                if (!r.accepts(found))
                    fail_at(r.at, r.component + " does not fit a field of type " + r.field_type(registry()));
            } else {
                // No type was named: the first component the field accepts wins, in the object's
                // own order, even if others would fit too.
                for (Component* c : comps)
                    if (r.accepts(c)) {
                        found = c;
                        break;
                    }
                if (!found)
                    fail_at(r.at,
                            "object \"" + r.path + "\" has no component for a " + r.field_type(registry()));
            }
            r.set(found);
        }
    }

    // Makes the parent before its children, which need it as an argument. The active flag is set
    // before the components are attached, so those of an inactive object join it when it is
    // already inactive. The recursion is bounded by `max_depth`.
    SceneObject* make(Node& n, SceneObject* parent) {
        SceneObject* o = scene_.create_object(n.name, parent);
        n.made = o;
        if (!n.tag.empty()) o->set_tag(n.tag);
        o->transform().set_local_position(n.position);
        SceneLoaderAccess::set_local_scale(o->transform(), n.scale);
        if (!n.active) o->set_active(false);
        for (auto& c : n.components) o->attach(std::move(c));
        for (auto& ch : n.children) make(*ch, o);
        return o;
    }

    Scene& scene_;
    AssetReader* assets_;
    std::string file_;
    bool is_template_;
    std::vector<Step> steps_;
    std::optional<std::string> failed_at_;
    // A loader may be built while some other exception is unwinding. Only a count above this one
    // means that this load has failed.
    int uncaught_at_start_ = std::uncaught_exceptions();
    std::vector<std::unique_ptr<Node>> roots_;
    std::unordered_map<std::string_view, Node*> roots_by_name_;
    std::vector<ObjectRef> object_refs_;
    std::vector<ComponentRef> component_refs_;
    // The Node pointers stay valid as long as `roots_` owns the trees, which it still does in
    // `commit`.
    std::vector<std::pair<Node*, std::function<void(SceneObject*)>>> node_setters_;
};

// Parses with the scene's own reader first. Only a text it refuses goes through the second parser,
// which supplies the place and the reason, so a good file is parsed once.
std::shared_ptr<const JsonDoc> parse_file(const std::filesystem::path& file) {
    std::string why;
    auto read = Files::read(file, &why);
    if (!read) {
        // The reason without the file's name, which the load error puts first.
        size_t at = why.find(": cannot ");
        // The + 2 steps over the colon and space: "a.json: cannot read it" becomes "cannot read
        // it". The size limit is tested first, and a text with neither phrase gets the fixed one.
        std::string reason = why.find(too_large) != std::string::npos ? too_large
                             : at != std::string::npos                ? why.substr(at + 2)
                                                                      : "cannot open the file";
        throw LoadFailure{{file.string(), "", reason}};
    }
    std::string text = std::move(*read);
    // Before the parser can quote any of it in a message.
    Secrets::find_in(text);
    if (auto doc = JsonDoc::parse(text)) return doc;
    // Read again to say what is wrong and where.
    JsonTextError e;
    auto doc = parse_json_text(text, e);
    // The tree refuses what the library refuses and no more (but for texts past its 32-bit sizes, which the
    // file size cap keeps out): this is a fault of the reader, not of the file.
    if (doc) throw LoadFailure{{file.string(), "", "the scene reader refused a text the JSON library reads"}};
    if (e.line == 0) throw LoadFailure{{file.string(), e.json_path, e.reason}};
    throw LoadFailure{{file.string(), e.json_path,
                       "malformed JSON at line " + std::to_string(e.line) + ", column " +
                           std::to_string(e.column) + ": " + e.reason}};
}

// The time stamp is taken before the file is read. If the file changes in between, the entry
// carries the older time and the next call parses again. A file without a stamp is parsed each
// time and not stored.
std::shared_ptr<const JsonDoc> cached_template(const std::filesystem::path& file) {
    auto mtime = Files::stamp(file);
    // Normalised so that "a/../b.json" and "b.json" share one entry.
    std::string key = file.lexically_normal().string();
    TemplateCache& cache = template_cache();
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.docs.find(key);
        // Tests for an equal time, not a newer one, so a file replaced by an older copy is read
        // again too.
        if (mtime && it != cache.docs.end() && it->second.mtime == *mtime) return it->second.doc;
    }
    auto doc = parse_file(file);
    if (mtime) {
        // The lock is not held while parsing, so two threads may parse the same file at once. The
        // later one replaces the entry, and the earlier document lives on for whoever holds it.
        std::lock_guard lock(cache.mutex);
        cache.docs[key] = {*mtime, doc};
    }
    return doc;
}

// Only LoadFailure becomes a result; other exceptions reach the caller. On failure `roots` stays
// empty and `error` is filled in.
LoadResult load(Scene& scene, const std::filesystem::path& file, LoadOptions opt, bool is_template) {
    LoadResult result;
    try {
        // For a template the cache keeps its own share, so letting go of the document below frees
        // it only if the cache no longer holds it.
        std::shared_ptr<const JsonDoc> doc = is_template ? cached_template(file) : parse_file(file);
        Loader loader(scene, file.string(), is_template, opt.assets ? opt.assets : run_assets.load());
        loader.read(doc->root());
        // Read into the loader's own tree by now: the document goes before the objects are made, so a large
        // scene is built in a smaller working set.
        doc.reset();
        // Must stand between the two phases. Earlier, a bad file would already have cost the old
        // scene; later, the objects just made could be cleared with it.
        if (!is_template) scene.clear_unkept();
        result.roots = loader.commit(opt);
    } catch (const LoadFailure& f) {
        result.error = f.error;
    }
    return result;
}

}  // namespace

// Replaces the scene's objects, except those kept across loads, once the file has been read
// without a fault.
LoadResult load_scene(Scene& scene, const std::filesystem::path& file, LoadOptions opt) {
    return load(scene, file, opt, false);
}

// Adds the file's objects to the scene and removes nothing. The parsed file is cached, so further
// copies skip the parsing.
LoadResult instantiate(Scene& scene, const std::filesystem::path& file, LoadOptions opt) {
    return load(scene, file, opt, true);
}

// Null is allowed: loads that bring no reader of their own then report any sprite or clip as
// missing.
void set_assets(AssetReader* assets) {
    run_assets.store(assets);
}

// Empties the cache of the current context only. A load still reading one of the documents keeps
// it alive through its own shared_ptr.
void clear_template_cache() {
    TemplateCache& cache = template_cache();
    std::lock_guard lock(cache.mutex);
    cache.docs.clear();
}

std::size_t template_cache_size() {
    TemplateCache& cache = template_cache();
    // Needed even for a size, as another thread may be adding an entry to the map.
    std::lock_guard lock(cache.mutex);
    return cache.docs.size();
}

}  // namespace engine::scene_io
