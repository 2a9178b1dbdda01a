// SPDX-License-Identifier: MIT
// A sink that takes blocks gets the frame loop's lines held back and handed on together: the same text, in
// the same order, as a sink that takes them one at a time, and nothing lost at a flush or a change of sink.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/trace.hpp"

namespace engine {
namespace {

struct BlockSink : TraceSink {
    std::vector<std::string> blocks;  // as handed on
    std::vector<std::string> lines;   // one at a time
    void write_line(std::string_view line) override { lines.emplace_back(line); }
    void write_block(std::string_view text) override { blocks.emplace_back(text); }
    bool takes_blocks() const override { return true; }
    std::string all_blocks() const {
        std::string s;
        for (auto& b : blocks) s += b;
        return s;
    }
};

struct LineSink : TraceSink {
    std::string text;
    void write_line(std::string_view line) override {
        text += line;
        text += '\n';
    }
};

// A few frames of every kind of line, including one made from JSON.
void some_frames(Scene& scene, SceneObject& o) {
    const std::string sprite = "Mobs/3/w_1";
    for (int f = 0; f < 3; ++f) {
        scene.update(1.0f / 60);
        Trace::color(o, 1, 1, 1, 0.55f + 0.01f * static_cast<float>(f));
        Trace::sprite(o, &sprite);
        Trace::emit("custom", {{"n", f}});
        Trace::enabled(o, "SpriteRenderer", f % 2 == 0);
        Trace::log("info", "frame " + std::to_string(f));
    }
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
        lines.push_back(text.substr(at, text.find('\n', at) - at));
    return lines;
}

class TraceBlocks : public ::testing::Test {
  protected:
    void SetUp() override { MainThread::claim_current_thread(); }
    // A mob whose deactivation in frame 1 is the first line `sink` is given.
    SceneObject* mob_traced_to(TraceSink& sink) {
        SceneObject* o = scene.create_object("mob");
        Trace::set_sink(&sink);
        scene.update(1.0f / 60);
        Trace::active(*o, false);
        return o;
    }
    void TearDown() override {
        Trace::set_sink(nullptr);
        Secrets::clear();
    }
    Scene scene;
};

TEST_F(TraceBlocks, HeldUntilFlushThenTheSameTextAsLineByLine) {
    LineSink one_by_one;
    {
        Scene other;
        SceneObject* o = other.create_object("glow", other.create_object("gate_1"));
        Trace::set_sink(&one_by_one);
        some_frames(other, *o);
        Trace::set_sink(nullptr);
    }
    BlockSink blocks;
    SceneObject* o = scene.create_object("glow", scene.create_object("gate_1"));
    Trace::set_sink(&blocks);
    some_frames(scene, *o);
    EXPECT_TRUE(blocks.blocks.empty()) << "held back until the block is full or flushed";
    Trace::flush();
    ASSERT_EQ(blocks.blocks.size(), 1u);
    EXPECT_TRUE(blocks.lines.empty());
    EXPECT_EQ(blocks.all_blocks(), one_by_one.text);
    EXPECT_EQ(one_by_one.text.substr(0, one_by_one.text.find('\n')),
              R"({"frame":1,"t":0.0,"kind":"color","object":"gate_1/glow","color":[1.0,1.0,1.0,0.55]})");
}

TEST_F(TraceBlocks, NothingIsLostWhenTheSinkChangesOrABlockFills) {
    BlockSink first;
    SceneObject* o = mob_traced_to(first);
    BlockSink second;
    Trace::set_sink(&second);  // what the first held goes to the first
    ASSERT_EQ(first.blocks.size(), 1u);
    EXPECT_NE(first.blocks[0].find("\"active\":false}\n"), std::string::npos);

    // Far more than a block: handed on as it fills, every line whole.
    for (int i = 0; i < 4000; ++i) Trace::active(*o, i % 2 == 0);
    EXPECT_FALSE(second.blocks.empty());
    Trace::set_sink(nullptr);
    const std::vector<std::string> lines = split_lines(second.all_blocks());
    EXPECT_EQ(lines.size(), 4000u);
    for (const std::string& line : lines) EXPECT_TRUE(nlohmann::json::accept(line)) << "a line cut: " << line;
    for (const std::string& b : second.blocks) EXPECT_EQ(b.back(), '\n');
}

// Only the frame loop's thread holds lines back; a line made on another thread is handed on at once.
TEST_F(TraceBlocks, LinesMadeOnOtherThreadsGoStraightThrough) {
    BlockSink sink;
    mob_traced_to(sink);
    std::thread([] { Trace::log("warning", "from a worker"); }).join();
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_NE(sink.lines[0].find("from a worker"), std::string::npos);
    EXPECT_TRUE(sink.blocks.empty());
    Trace::flush();
    ASSERT_EQ(sink.blocks.size(), 1u);
    EXPECT_NE(sink.blocks[0].find("\"active\":false"), std::string::npos);
}

// Secrets go string by string, before escaping: one with a character JSON escapes is still caught, and a
// short one replaced many times over (the marker is longer) cannot overrun the line.
TEST_F(TraceBlocks, SecretsInEscapedAndGrowingStrings) {
    struct Case {
        const char* name;
        std::string secret, object_name, expected;
    };
    const std::string marker(Secrets::marker);
    std::string many_markers;
    for (int i = 0; i < 2000; ++i) many_markers += marker;
    const Case cases[] = {
        {"quote inside", "to\"ken", "my to\"ken here", "my " + marker + " here"},
        {"shorter than the marker, many times", "q", std::string(2000, 'q'), many_markers},
    };
    for (const Case& c : cases) {
        for (bool blocks : {true, false}) {
            Secrets::add(c.secret);
            BlockSink block_sink;
            LineSink line_sink;
            Trace::set_sink(blocks ? static_cast<TraceSink*>(&block_sink) : &line_sink);
            SceneObject* o = scene.create_object(c.object_name);
            const std::string sprite = "Mobs/" + c.object_name;
            Trace::sprite(*o, &sprite);
            Trace::log("info", c.object_name);
            Trace::set_sink(nullptr);
            Secrets::clear();
            std::string text = blocks ? block_sink.all_blocks() : line_sink.text;
            EXPECT_EQ(text.find(c.secret), std::string::npos) << c.name;
            const std::vector<std::string> lines = split_lines(text);
            EXPECT_EQ(lines.size(), 2u) << c.name;
            for (const std::string& line : lines) {
                auto j = nlohmann::json::parse(line);
                if (j["kind"] == "sprite") {
                    EXPECT_EQ(j["object"], c.expected) << c.name;
                    EXPECT_EQ(j["sprite"], "Mobs/" + c.expected) << c.name;
                } else {
                    EXPECT_EQ(j["text"], c.expected) << c.name;
                }
            }
            scene.destroy_all();
        }
    }
}

// Strings are tested for characters to escape eight at a time: one anywhere, in a string of any length, is
// still found.
TEST_F(TraceBlocks, ACharacterToEscapeIsFoundAnywhere) {
    LineSink sink;
    SceneObject* o = mob_traced_to(sink);
    std::vector<std::string> sprites;
    for (std::size_t size : {1u, 7u, 8u, 9u, 16u, 17u, 23u})
        for (std::size_t at = 0; at < size; ++at)
            for (char c : {'"', '\\', '\n', '\x01', '\x1f'}) {
                std::string s(size, 'a');
                s[at] = c;
                sprites.push_back(s);
            }
    sprites.push_back("\xc3\xa9t\xc3\xa9 \x7f ~ plain UTF-8");
    for (const std::string& s : sprites) Trace::sprite(*o, &s);
    const std::vector<std::string> lines = split_lines(sink.text);
    ASSERT_EQ(lines.size(), sprites.size() + 1);
    for (std::size_t i = 0; i < sprites.size(); ++i)
        EXPECT_EQ(nlohmann::json::parse(lines[i + 1])["sprite"], sprites[i]) << lines[i + 1];
}

}  // namespace
}  // namespace engine
