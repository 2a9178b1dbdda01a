// SPDX-License-Identifier: MIT
// A read-only JSON document for scene and template files: the JSON library's parser builds a compact tree
// whose nodes and strings sit in a few large blocks freed at once, instead of a node and a string allocation
// each. An object's members are in key order, as the library's own documents keep them, so that the loader
// meets a file's keys (and its first fault) in the same order either way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::scene_io {

struct JsonMember;

class JsonValue {
  public:
    enum class Kind : uint8_t { null, boolean, integer, unsigned_integer, number, string, array, object };

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::null; }
    bool is_boolean() const { return kind_ == Kind::boolean; }
    // Any number; integer: with no fraction or exponent and within 64 bits (negative or not).
    bool is_number() const { return kind_ >= Kind::integer && kind_ <= Kind::number; }
    bool is_integer() const { return kind_ == Kind::integer || kind_ == Kind::unsigned_integer; }
    bool is_unsigned() const { return kind_ == Kind::unsigned_integer; }
    bool is_string() const { return kind_ == Kind::string; }
    bool is_array() const { return kind_ == Kind::array; }
    bool is_object() const { return kind_ == Kind::object; }

    bool boolean() const { return boolean_; }
    // Of a value that is_integer and not is_unsigned.
    int64_t integer() const { return integer_; }
    uint64_t unsigned_integer() const { return unsigned_; }
    // Any number as a double.
    double number() const {
        return kind_ == Kind::integer            ? static_cast<double>(integer_)
               : kind_ == Kind::unsigned_integer ? static_cast<double>(unsigned_)
                                                 : number_;
    }
    std::string_view string() const { return {chars_, size_}; }

    // Elements of an array, members of an object; 0 for anything else.
    std::size_t size() const { return is_array() || is_object() ? size_ : 0; }
    std::span<const JsonValue> elements() const {
        return is_array() ? std::span<const JsonValue>(elements_, size_) : std::span<const JsonValue>();
    }
    const JsonValue& operator[](std::size_t i) const { return elements_[i]; }
    std::span<const JsonMember> members() const;
    // The member's value, or nullptr (also when this is no object).
    const JsonValue* find(std::string_view key) const;

  private:
    friend class JsonReader;
    Kind kind_ = Kind::null;
    bool boolean_ = false;
    uint32_t size_ = 0;
    union {
        int64_t integer_ = 0;
        uint64_t unsigned_;
        double number_;
        const char* chars_;
        const JsonValue* elements_;
        const JsonMember* members_;
    };
};

struct JsonMember {
    std::string_view key;
    JsonValue value;
};

inline std::span<const JsonMember> JsonValue::members() const {
    return is_object() ? std::span<const JsonMember>(members_, size_) : std::span<const JsonMember>();
}

class JsonDoc {
  public:
    // The document, or nullptr where the text is not JSON or gives a key twice in one object
    // (parse_json_text then says what is wrong and where).
    static std::shared_ptr<JsonDoc> parse(std::string_view text);

    const JsonValue& root() const { return root_; }

    JsonDoc(const JsonDoc&) = delete;
    JsonDoc& operator=(const JsonDoc&) = delete;
    JsonDoc() = default;

  private:
    friend class JsonReader;
    void* allocate(std::size_t bytes);

    std::size_t size_hint_ = 0;  // of the first block
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* free_ = nullptr;
    std::size_t left_ = 0;
    JsonValue root_;
};

}  // namespace engine::scene_io
