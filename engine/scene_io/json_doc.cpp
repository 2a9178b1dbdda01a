#include "engine/scene_io/json_doc.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/utf8.hpp"

namespace engine::scene_io {

const JsonValue* JsonValue::find(std::string_view key) const {
    auto m = members();
    auto it = std::lower_bound(m.begin(), m.end(), key,
                               [](const JsonMember& a, std::string_view k) { return a.key < k; });
    return it != m.end() && it->key == key ? &it->value : nullptr;
}

void* JsonDoc::allocate(std::size_t bytes) {
    bytes = (bytes + 15) & ~std::size_t{15};
    if (bytes > left_) {
        // Blocks grow with the document, so that a large scene takes a few allocations, not thousands.
        std::size_t size = std::max<std::size_t>({bytes, std::size_t{4096}, text_.size() * 2});
        if (!blocks_.empty()) size = std::max(size, std::size_t{64} << 10);
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
        free_ = blocks_.back().get();
        left_ = size;
    }
    void* p = free_;
    free_ += bytes;
    left_ -= bytes;
    return p;
}

// Builds a JsonDoc: from text in one pass without recursion (a deeply nested file needs no stack), or from
// the library's document.
class JsonReader {
  public:
    explicit JsonReader(JsonDoc& doc) : doc_(doc) {}

    bool parse() {
        const std::string& t = doc_.text_;
        p_ = t.data();
        end_ = p_ + t.size();
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        JsonValue v;
        for (;;) {
            // A value begins here.
            space();
            char c = peek();
            if (c == '{' || c == '[') {
                ++p_;
                space();
                if (peek() == (c == '{' ? '}' : ']')) {
                    ++p_;
                    v = JsonValue();
                    v.kind_ = c == '{' ? JsonValue::Kind::object : JsonValue::Kind::array;
                } else {
                    frames_.push_back({c == '{', c == '{' ? members_.size() : values_.size(), {}});
                    if (c == '{' && !key(frames_.back())) return false;
                    continue;
                }
            } else if (!scalar(v)) {
                return false;
            }
            // A value ended: into its container, and so on up as long as containers close.
            for (;;) {
                if (frames_.empty()) {
                    doc_.root_ = v;
                    space();
                    // A NUL byte ends the text where the next token would begin, as the library reads it.
                    return peek() == '\0';
                }
                Frame& f = frames_.back();
                if (f.object)
                    members_.push_back({f.key, v});
                else
                    values_.push_back(v);
                space();
                char n = peek();
                if (n == ',') {
                    ++p_;
                    if (f.object && !key(f)) return false;
                    break;
                }
                if (n != (f.object ? '}' : ']')) return false;
                ++p_;
                if (!(f.object ? close_object(f, v) : close_array(f, v))) return false;
                frames_.pop_back();
            }
        }
    }

    JsonValue convert(const nlohmann::json& j) {
        using T = nlohmann::json::value_t;
        JsonValue v;
        switch (j.type()) {
            case T::boolean:
                v.kind_ = JsonValue::Kind::boolean;
                v.boolean_ = j.get<bool>();
                break;
            case T::number_integer:
                v.kind_ = JsonValue::Kind::integer;
                v.integer_ = j.get<int64_t>();
                break;
            case T::number_unsigned:
                v.kind_ = JsonValue::Kind::unsigned_integer;
                v.unsigned_ = j.get<uint64_t>();
                break;
            case T::number_float:
                v.kind_ = JsonValue::Kind::number;
                v.number_ = j.get<double>();
                break;
            case T::string: {
                const std::string& s = j.get_ref<const std::string&>();
                v = string_value(copy(s));
                break;
            }
            case T::array: {
                auto* out = static_cast<JsonValue*>(doc_.allocate(sizeof(JsonValue) * j.size()));
                std::size_t i = 0;
                for (const auto& e : j) new (&out[i++]) JsonValue(convert(e));
                v.kind_ = JsonValue::Kind::array;
                v.size_ = static_cast<uint32_t>(j.size());
                v.elements_ = out;
                break;
            }
            case T::object: {
                auto* out = static_cast<JsonMember*>(doc_.allocate(sizeof(JsonMember) * j.size()));
                std::size_t i = 0;
                for (const auto& [k, e] : j.items()) new (&out[i++]) JsonMember{copy(k), convert(e)};
                v.kind_ = JsonValue::Kind::object;
                v.size_ = static_cast<uint32_t>(j.size());
                v.members_ = out;
                break;
            }
            default:
                break;
        }
        return v;
    }

  private:
    struct Frame {
        bool object;
        std::size_t start;     // where its members or elements begin in members_ / values_
        std::string_view key;  // objects: the key of the value being read
    };

    char peek() const { return p_ < end_ ? *p_ : '\0'; }
    void space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool key(Frame& f) {
        space();
        if (peek() != '"') return false;
        JsonValue k;
        if (!string(k)) return false;
        f.key = k.string();
        space();
        if (peek() != ':') return false;
        ++p_;
        return true;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        p_ += word.size();
        return true;
    }

    bool scalar(JsonValue& v) {
        v = JsonValue();
        switch (peek()) {
            case '"':
                return string(v);
            case 't':
                v.kind_ = JsonValue::Kind::boolean;
                v.boolean_ = true;
                return literal("true");
            case 'f':
                v.kind_ = JsonValue::Kind::boolean;
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return number(v);
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool number(JsonValue& v) {
        const char* begin = p_;
        const char* q = p_;
        bool negative = q < end_ && *q == '-';
        if (negative) ++q;
        if (q == end_ || !digit(*q)) return false;
        if (*q == '0')
            ++q;
        else
            while (q < end_ && digit(*q)) ++q;
        bool whole = true;
        if (q < end_ && *q == '.') {
            whole = false;
            ++q;
            if (q == end_ || !digit(*q)) return false;
            while (q < end_ && digit(*q)) ++q;
        }
        if (q < end_ && (*q == 'e' || *q == 'E')) {
            whole = false;
            ++q;
            if (q < end_ && (*q == '+' || *q == '-')) ++q;
            if (q == end_ || !digit(*q)) return false;
            while (q < end_ && digit(*q)) ++q;
        }
        p_ = q;
        // Integers too large for 64 bits become doubles, as the library reads them.
        if (whole && negative) {
            int64_t i = 0;
            auto r = std::from_chars(begin, q, i);
            if (r.ec == std::errc() && r.ptr == q) {
                v.kind_ = JsonValue::Kind::integer;
                v.integer_ = i;
                return true;
            }
        } else if (whole) {
            uint64_t u = 0;
            auto r = std::from_chars(begin, q, u);
            if (r.ec == std::errc() && r.ptr == q) {
                v.kind_ = JsonValue::Kind::unsigned_integer;
                v.unsigned_ = u;
                return true;
            }
        }
        double d = 0;
        auto r = std::from_chars(begin, q, d);
        // Out of range, either way: the library refuses an overflow and keeps what its reader makes of an
        // underflow; both are left to it.
        if (r.ec != std::errc() || r.ptr != q || !std::isfinite(d)) return false;
        v.kind_ = JsonValue::Kind::number;
        v.number_ = d;
        return true;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool hex4(const char*& q, uint32_t& out) {
        if (end_ - q < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            int h = hex(q[i]);
            if (h < 0) return false;
            out = out * 16 + static_cast<uint32_t>(h);
        }
        q += 4;
        return true;
    }

    // At the opening quote. A string without escapes is a view of the text; one with them is decoded.
    bool string(JsonValue& v) {
        const char* q = p_ + 1;
        const char* begin = q;
        bool escaped = false;
        for (;;) {
            if (q == end_) return false;
            auto c = static_cast<unsigned char>(*q);
            if (c == '"') break;
            if (c < 0x20) return false;
            if (c == '\\') {
                escaped = true;
                if (++q == end_) return false;
                if (*q == 'u') {
                    ++q;
                    uint32_t unit = 0;
                    if (!hex4(q, unit)) return false;
                    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        uint32_t low = 0;
                        if (end_ - q < 2 || q[0] != '\\' || q[1] != 'u') return false;
                        q += 2;
                        if (!hex4(q, low) || low < 0xDC00 || low > 0xDFFF) return false;
                    }
                    continue;
                }
                if (!std::strchr("\"\\/bfnrt", *q) || *q == '\0') return false;
                ++q;
            } else if (c >= 0x80) {
                // Well formed: no overlong forms, no surrogates, nothing past U+10FFFF.
                std::size_t n = utf8_length({q, static_cast<std::size_t>(end_ - q)}, 0);
                if (n == 0) return false;
                q += n;
            } else {
                ++q;
            }
        }
        p_ = q + 1;
        if (!escaped) {
            v = string_value({begin, static_cast<std::size_t>(q - begin)});
            return true;
        }
        decoded_.clear();
        for (const char* s = begin; s < q;) {
            if (*s != '\\') {
                decoded_ += *s++;
                continue;
            }
            ++s;
            char e = *s++;
            switch (e) {
                case 'b':
                    decoded_ += '\b';
                    break;
                case 'f':
                    decoded_ += '\f';
                    break;
                case 'n':
                    decoded_ += '\n';
                    break;
                case 'r':
                    decoded_ += '\r';
                    break;
                case 't':
                    decoded_ += '\t';
                    break;
                case 'u': {
                    uint32_t cp = 0, low = 0;
                    hex4(s, cp);
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        s += 2;
                        hex4(s, low);
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    append_utf8(decoded_, cp);
                    break;
                }
                default:  // '"', '\\', '/'
                    decoded_ += e;
            }
        }
        v = string_value(copy(decoded_));
        return true;
    }

    std::string_view copy(std::string_view s) {
        auto* out = static_cast<char*>(doc_.allocate(s.size()));
        if (!s.empty()) std::memcpy(out, s.data(), s.size());
        return {out, s.size()};
    }

    static JsonValue string_value(std::string_view s) {
        JsonValue v;
        v.kind_ = JsonValue::Kind::string;
        v.chars_ = s.data();
        v.size_ = static_cast<uint32_t>(s.size());
        return v;
    }

    bool close_array(const Frame& f, JsonValue& v) {
        std::size_t n = values_.size() - f.start;
        auto* out = static_cast<JsonValue*>(doc_.allocate(sizeof(JsonValue) * n));
        std::uninitialized_copy(values_.begin() + static_cast<std::ptrdiff_t>(f.start), values_.end(), out);
        values_.resize(f.start);
        v = JsonValue();
        v.kind_ = JsonValue::Kind::array;
        v.size_ = static_cast<uint32_t>(n);
        v.elements_ = out;
        return true;
    }

    bool close_object(const Frame& f, JsonValue& v) {
        std::size_t n = members_.size() - f.start;
        auto* out = static_cast<JsonMember*>(doc_.allocate(sizeof(JsonMember) * n));
        std::uninitialized_copy(members_.begin() + static_cast<std::ptrdiff_t>(f.start), members_.end(), out);
        members_.resize(f.start);
        std::sort(out, out + n, [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; });
        for (std::size_t i = 1; i < n; ++i)
            if (out[i - 1].key == out[i].key) return false;
        v = JsonValue();
        v.kind_ = JsonValue::Kind::object;
        v.size_ = static_cast<uint32_t>(n);
        v.members_ = out;
        return true;
    }

    JsonDoc& doc_;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    std::vector<Frame> frames_;
    std::vector<JsonMember> members_;
    std::vector<JsonValue> values_;
    std::string decoded_;
};

std::shared_ptr<JsonDoc> JsonDoc::parse(std::string& text) {
    // Sizes are 32-bit; a scene file is at most 64 MiB.
    if (text.size() > UINT32_MAX) return nullptr;
    auto doc = std::make_shared<JsonDoc>();
    doc->text_ = std::move(text);
    if (JsonReader(*doc).parse()) return doc;
    text = std::move(doc->text_);
    return nullptr;
}

std::shared_ptr<JsonDoc> JsonDoc::from(const nlohmann::json& j) {
    auto doc = std::make_shared<JsonDoc>();
    doc->root_ = JsonReader(*doc).convert(j);
    return doc;
}

}  // namespace engine::scene_io
