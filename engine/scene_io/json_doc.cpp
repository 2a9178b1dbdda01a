#include "engine/scene_io/json_doc.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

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
        std::size_t size = std::max<std::size_t>({bytes, std::size_t{4096}, size_hint_});
        if (!blocks_.empty()) size = std::max(size, std::size_t{64} << 10);
        blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size]));
        free_ = blocks_.back().get();
        left_ = size;
    }
    void* p = free_;
    free_ += bytes;
    left_ -= bytes;
    return p;
}

// Builds a JsonDoc from the library's parser, event by event (a deeply nested file needs no stack).
class JsonReader {
  public:
    explicit JsonReader(JsonDoc& doc) : doc_(doc) {}

    // The parser's events.
    bool null() { return add(JsonValue()); }
    bool boolean(bool b) {
        JsonValue v;
        v.kind_ = JsonValue::Kind::boolean;
        v.boolean_ = b;
        return add(v);
    }
    bool number_integer(int64_t i) {
        JsonValue v;
        v.kind_ = JsonValue::Kind::integer;
        v.integer_ = i;
        return add(v);
    }
    bool number_unsigned(uint64_t u) {
        JsonValue v;
        v.kind_ = JsonValue::Kind::unsigned_integer;
        v.unsigned_ = u;
        return add(v);
    }
    bool number_float(double d, const std::string&) {
        JsonValue v;
        v.kind_ = JsonValue::Kind::number;
        v.number_ = d;
        return add(v);
    }
    bool string(std::string& s) { return add(string_value(copy(s))); }
    bool binary(nlohmann::json::binary_t&) { return false; }  // not in JSON text
    bool start_object(std::size_t) {
        frames_.push_back({true, members_.size(), {}});
        return true;
    }
    bool key(std::string& k) {
        frames_.back().key = copy(k);
        return true;
    }
    bool end_object() { return close(true); }
    bool start_array(std::size_t) {
        frames_.push_back({false, values_.size(), {}});
        return true;
    }
    bool end_array() { return close(false); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  private:
    struct Frame {
        bool object;
        std::size_t start;     // where its members or elements begin in members_ / values_
        std::string_view key;  // objects: the key of the value being read
    };

    // A value is complete: the document's root, or the next member or element of the innermost container.
    bool add(const JsonValue& v) {
        if (frames_.empty()) {
            doc_.root_ = v;
        } else if (frames_.back().object) {
            members_.push_back({frames_.back().key, v});
        } else {
            values_.push_back(v);
        }
        return true;
    }

    // The innermost container is complete: its members or elements move into the document's blocks, an
    // object's sorted by key. False on a key given twice.
    bool close(bool object) {
        const std::size_t start = frames_.back().start;
        frames_.pop_back();
        JsonValue v;
        if (object) {
            std::size_t n = members_.size() - start;
            auto* out = static_cast<JsonMember*>(doc_.allocate(sizeof(JsonMember) * n));
            std::uninitialized_copy(members_.begin() + static_cast<std::ptrdiff_t>(start), members_.end(),
                                    out);
            members_.resize(start);
            std::sort(out, out + n, [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; });
            for (std::size_t i = 1; i < n; ++i)
                if (out[i - 1].key == out[i].key) return false;
            v.kind_ = JsonValue::Kind::object;
            v.size_ = static_cast<uint32_t>(n);
            v.members_ = out;
        } else {
            std::size_t n = values_.size() - start;
            auto* out = static_cast<JsonValue*>(doc_.allocate(sizeof(JsonValue) * n));
            std::uninitialized_copy(values_.begin() + static_cast<std::ptrdiff_t>(start), values_.end(), out);
            values_.resize(start);
            v.kind_ = JsonValue::Kind::array;
            v.size_ = static_cast<uint32_t>(n);
            v.elements_ = out;
        }
        return add(v);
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

    JsonDoc& doc_;
    std::vector<Frame> frames_;
    std::vector<JsonMember> members_;
    std::vector<JsonValue> values_;
};

std::shared_ptr<JsonDoc> JsonDoc::parse(std::string_view text) {
    // Sizes are 32-bit; a scene file is at most 64 MiB.
    if (text.size() > UINT32_MAX) return nullptr;
    auto doc = std::make_shared<JsonDoc>();
    // The tree takes about twice the text: one block holds most documents.
    doc->size_hint_ = text.size() * 2;
    JsonReader reader(*doc);
    try {
        if (nlohmann::json::sax_parse(text, &reader)) return doc;
    } catch (const nlohmann::json::exception&) {
    }
    return nullptr;
}

}  // namespace engine::scene_io
