#include "engine/scene_io/json_text.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/core/log.hpp"

namespace engine::scene_io {
namespace {

using nlohmann::json;

// The library's document builder, with the path of the value being read kept alongside.
class PathSax {
  public:
    explicit PathSax(json& root) : dom_(root, false) {}

    bool null() {
        return scalar([&] { return dom_.null(); });
    }
    bool boolean(bool v) {
        return scalar([&] { return dom_.boolean(v); });
    }
    bool number_integer(json::number_integer_t v) {
        return scalar([&] { return dom_.number_integer(v); });
    }
    bool number_unsigned(json::number_unsigned_t v) {
        return scalar([&] { return dom_.number_unsigned(v); });
    }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return scalar([&] { return dom_.number_float(v, s); });
    }
    bool string(json::string_t& v) {
        return scalar([&] { return dom_.string(v); });
    }
    bool binary(json::binary_t& v) {
        return scalar([&] { return dom_.binary(v); });
    }
    bool start_object(std::size_t n) {
        begin_value();
        frames_.push_back({false, 0, {}, false, {}, {}});
        return dom_.start_object(n);
    }
    bool key(json::string_t& k) {
        Frame& f = frames_.back();
        f.key = k;
        f.has_key = true;
        // The library keeps the last of two equal keys without a word; a file that says a thing twice is
        // refused, naming where.
        if (!f.add_key(k)) {
            failed = true;
            duplicate = true;
            what_ = "duplicate key \"" + k + "\"";
            path_ = current_path();
            dotted_ = current_dotted();
            return false;
        }
        return dom_.key(k);
    }
    bool end_object() {
        frames_.pop_back();
        end_value();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        begin_value();
        frames_.push_back({true, 0, {}, false, {}, {}});
        return dom_.start_array(n);
    }
    bool end_array() {
        frames_.pop_back();
        end_value();
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        failed = true;
        position_ = position;
        what_ = e.what();
        path_ = current_path();
        dotted_ = current_dotted();
        return false;
    }

    bool failed = false;
    bool duplicate = false;  // failed on a key given twice; the library knows no position for it
    std::size_t position_ = 0;
    std::string what_, path_, dotted_;

  private:
    struct Frame {
        bool array;
        std::size_t count;  // arrays: elements begun
        std::string key;    // objects: the key of the value being read
        bool has_key;
        // Objects: every key so far; a short list while the object is small (most are), a set after.
        std::vector<std::string> few;
        std::unordered_set<std::string> many;
        // False when the key was there already.
        bool add_key(const std::string& k) {
            if (many.empty() && few.size() < 16) {
                if (std::find(few.begin(), few.end(), k) != few.end()) return false;
                few.push_back(k);
                return true;
            }
            if (many.empty()) {
                many.insert(std::make_move_iterator(few.begin()), std::make_move_iterator(few.end()));
                few.clear();
            }
            return many.insert(k).second;
        }
    };

    template <class F>
    bool scalar(F&& add) {
        begin_value();
        bool ok = add();
        end_value();
        return ok;
    }
    void begin_value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
    }
    void end_value() {
        if (!frames_.empty() && !frames_.back().array) frames_.back().has_key = false;
    }

    // Outer frames are inside their current value; the innermost one is where the fault is: in an array, the
    // element after those already read.
    std::string current_path() const {
        std::string p;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            bool innermost = i + 1 == frames_.size();
            if (f.array)
                append_pointer_token(p, std::to_string(innermost ? f.count : f.count - 1));
            else if (f.has_key)
                append_pointer_token(p, f.key);
        }
        return p;
    }

    // The same place as "units.i2.answers[1]".
    std::string current_dotted() const {
        std::string p;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            bool innermost = i + 1 == frames_.size();
            if (f.array) {
                p += "[" + std::to_string(innermost ? f.count : f.count - 1) + "]";
            } else if (f.has_key) {
                if (!p.empty()) p += '.';
                p += f.key;
            }
        }
        return p;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Frame> frames_;
};

std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t byte) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return {line, col};
}

}  // namespace

std::optional<json> parse_json_text(std::string_view text, JsonTextError& error) {
    json doc;
    PathSax sax(doc);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &sax) && !sax.failed;
    } catch (const json::exception& e) {
        sax.failed = true;
        sax.what_ = e.what();
    }
    if (ok) return doc;
    // The position is one past the offending character.
    auto [line, col] = line_column(text, sax.position_ > 0 ? sax.position_ - 1 : 0);
    error.json_path = sax.path_;
    error.key_path = printable(Secrets::redact(sax.dotted_));
    error.line = sax.duplicate ? 0 : line;
    error.column = sax.duplicate ? 0 : col;
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." -> "syntax error
    // ..."
    std::string_view what = sax.what_;
    if (auto p = what.find("] "); p != std::string_view::npos) what.remove_prefix(p + 2);
    if (what.starts_with("parse error"))
        if (auto p = what.find(": "); p != std::string_view::npos) what.remove_prefix(p + 2);
    error.reason = printable(Secrets::redact(what));  // secrets first: escaping could hide one
    return std::nullopt;
}

void append_pointer_token(std::string& path, std::string_view token) {
    path += '/';
    for (char c : token) {
        if (c == '~')
            path += "~0";
        else if (c == '/')
            path += "~1";
        else
            path += c;
    }
}

}  // namespace engine::scene_io
