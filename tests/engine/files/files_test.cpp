#include "engine/files/files.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/test_dir.hpp"

#ifdef ENGINE_HAVE_LIBZIP
#include <zip.h>
#endif

namespace {

namespace fs = std::filesystem;
using engine::Files;

// Entries of the little asset tree every backend is read from.
const std::map<std::string, std::string> tree{
    {"scenes/main.json", R"({"objects": []})"},
    {"Audio/0_but.wav", std::string("RIFF\0\0\0\0WAVE", 12)},
    {"a b/with space.txt", "blank in the name"},
};

class FilesTest : public ::testing::Test {
  protected:
    void TearDown() override { Files::unmount(); }

    fs::path folder(const std::string& name) {
        fs::path root = dir_ / name;
        for (const auto& [entry, bytes] : tree) {
            fs::create_directories((root / entry).parent_path());
            std::ofstream(root / entry, std::ios::binary) << bytes;
        }
        return root;
    }

#ifdef ENGINE_HAVE_LIBZIP
    // `prefix` puts the tree below a folder of the archive; `extra` entries go in beside it. Stored, not
    // compressed, so that a test can find an entry's bytes in the file.
    fs::path archive(const std::string& name, const std::string& prefix,
                     const std::map<std::string, std::string>& extra = {}) {
        fs::path file = dir_ / name;
        int code = 0;
        zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        EXPECT_NE(z, nullptr);
        auto add = [&](const std::string& entry, const std::string& bytes) {
            zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
            zip_int64_t i = zip_file_add(z, entry.c_str(), src, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(i, 0) << zip_strerror(z);
            zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
        };
        if (!prefix.empty()) zip_dir_add(z, prefix.c_str(), 0);
        for (const auto& [entry, bytes] : tree) add(prefix + entry, bytes);
        for (const auto& [entry, bytes] : extra) add(entry, bytes);
        EXPECT_EQ(zip_close(z), 0);
        return file;
    }
#endif

    test_support::TestDir scratch_;
    fs::path dir_ = scratch_.path();
};

// Every way the assets are kept reads the same bytes by the same paths.
TEST_F(FilesTest, FolderAndArchivesReadTheSameTree) {
    std::vector<std::pair<std::string, fs::path>> roots{{"folder", folder("assets")}};
#ifdef ENGINE_HAVE_LIBZIP
    roots.push_back({"zip of the files", archive("flat.zip", "")});
    roots.push_back({"zip of the folder", archive("folder.zip", "assets/")});
    // A package: classes beside the assets folder.
    roots.push_back(
        {"jar", archive("game.jar", "assets/", {{"com/mobgates/Main.class", "\xca\xfe\xba\xbe"}})});
#endif
    for (const auto& [what, root] : roots) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Files::mount(root));
        for (const auto& [entry, bytes] : tree) {
            EXPECT_TRUE(Files::is_file(root / entry)) << entry;
            EXPECT_EQ(Files::read(root / entry), bytes) << entry;
            auto in = Files::open(root / entry);
            ASSERT_NE(in, nullptr) << entry;
            std::ostringstream ss;
            ss << in->rdbuf();
            EXPECT_EQ(ss.str(), bytes) << entry;
            EXPECT_TRUE(Files::stamp(root / entry).has_value()) << entry;
            // A header only, or all of a file shorter than asked.
            EXPECT_EQ(Files::read_head(root / entry, 4), bytes.substr(0, 4)) << entry;
            EXPECT_EQ(Files::read_head(root / entry, 1000), bytes) << entry;
        }
        // A path that only leaves and comes back in is still inside.
        EXPECT_EQ(Files::read(root / "scenes" / ".." / "scenes/main.json"), tree.at("scenes/main.json"));
        for (const char* missing : {"scenes/none.json", "scenes", "scenes/", "Audio/0_but"}) {
            std::string error;
            EXPECT_FALSE(Files::is_file(root / missing)) << missing;
            EXPECT_EQ(Files::read(root / missing, &error), std::nullopt) << missing;
            EXPECT_FALSE(error.empty()) << missing;
            EXPECT_EQ(Files::open(root / missing), nullptr) << missing;
            EXPECT_EQ(Files::read_head(root / missing, 4), std::nullopt) << missing;
        }
        Files::unmount();
    }
}

#ifdef ENGINE_HAVE_LIBZIP
// Outside the mounted archive the file system answers, including a file beside the archive with a name the
// archive starts with.
TEST_F(FilesTest, PathsOutsideTheArchiveComeFromTheFileSystem) {
    fs::path zip = archive("assets.zip", "");
    std::ofstream(dir_ / "script.txt") << "0.5 tap 1,1\n";
    std::ofstream(dir_ / "assets.zip.txt") << "beside";
    ASSERT_TRUE(Files::mount(zip));
    EXPECT_EQ(Files::read(dir_ / "script.txt"), "0.5 tap 1,1\n");
    EXPECT_EQ(Files::read(dir_ / "assets.zip.txt"), "beside");
    EXPECT_EQ(Files::read(zip / "scenes/main.json"), tree.at("scenes/main.json"));
    // Relative and absolute forms of one path are one file.
    fs::path here = fs::current_path();
    fs::current_path(dir_);
    EXPECT_EQ(Files::read("assets.zip/scenes/main.json"), tree.at("scenes/main.json"));
    fs::current_path(here);
}

// A damaged entry is refused whole: no game reads half a scene as if it were all of it.
TEST_F(FilesTest, DamagedEntryIsAnErrorNotShortData) {
    fs::path zip = archive("assets.zip", "");
    std::string bytes;
    {
        std::ifstream in(zip, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t at = bytes.find("blank in the name");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'B';
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_TRUE(Files::mount(zip));
    std::string error;
    EXPECT_EQ(Files::read(zip / "a b/with space.txt", &error), std::nullopt);
    EXPECT_NE(error.find("with space.txt"), std::string::npos) << error;
    EXPECT_EQ(Files::read(zip / "scenes/main.json"), tree.at("scenes/main.json"));
}
// An entry is read whole only up to the cap files obey: judged by the size the archive records, so nothing
// is inflated first, and by what the entry really holds, so a record that understates it gets no further.
TEST_F(FilesTest, ArchiveEntriesAreHeldToTheSizeCap) {
    const std::string at_cap(engine::max_file_bytes, '\0');
    const std::string over_cap(engine::max_file_bytes + 1, '\0');
    fs::path zip = dir_ / "big.zip";
    {
        int code = 0;
        zip_t* z = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(z, nullptr);
        for (const auto& [entry, bytes] :
             std::map<std::string, const std::string*>{{"at_cap.bin", &at_cap},
                                                       {"over_cap.bin", &over_cap},
                                                       {"claims_more.bin", &tree.at("a b/with space.txt")},
                                                       {"claims_less.bin", &at_cap}}) {
            zip_source_t* src = zip_source_buffer(z, bytes->data(), bytes->size(), 0);
            ASSERT_GE(zip_file_add(z, entry.c_str(), src, 0), 0) << zip_strerror(z);
        }
        ASSERT_EQ(zip_close(z), 0);
    }
    // The size the archive records for an entry, in its local header and its central directory record alike.
    auto record_size = [&](const std::string& entry, uint32_t size) {
        std::string bytes;
        {
            std::ifstream in(zip, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        auto u32 = [&](std::size_t at) {
            return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
                   static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
                   static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
        };
        auto put = [&](std::size_t at) {
            for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(size >> (8 * i));
        };
        const std::string central("PK\1\2", 4);
        bool found = false;
        for (std::size_t at = bytes.find(central); at != std::string::npos;
             at = bytes.find(central, at + 4)) {
            const std::size_t name_length = u32(at + 28) & 0xffff;
            if (bytes.compare(at + 46, name_length, entry) != 0) continue;
            put(at + 24);
            put(u32(at + 42) + 22);
            found = true;
        }
        ASSERT_TRUE(found) << entry;
        std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    };
    record_size("claims_more.bin", static_cast<uint32_t>(engine::max_file_bytes + 1));
    record_size("claims_less.bin", 1000);
    ASSERT_TRUE(Files::mount(zip));

    EXPECT_EQ(Files::read(zip / "at_cap.bin").value_or("").size(), engine::max_file_bytes);
    const struct {
        const char* entry;
        const char* says;
    } refused[] = {
        {"over_cap.bin", engine::too_large},
        {"claims_more.bin", engine::too_large},
        {"claims_less.bin", "holds more than the archive records"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.entry);
        std::string error;
        EXPECT_EQ(Files::read(zip / r.entry, &error), std::nullopt);
        EXPECT_NE(error.find(std::string(r.entry) + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
        EXPECT_EQ(Files::open(zip / r.entry), nullptr);
    }
}
#endif

// What cannot be mounted says why and leaves the assets that were mounted in place.
TEST_F(FilesTest, BadRootIsRefusedAndTheEarlierMountStays) {
    fs::path good = folder("assets");
    std::ofstream(dir_ / "notes.txt") << "not an archive";
    std::ofstream(dir_ / "short.zip", std::ios::binary) << std::string("PK\3\4 cut short", 15);
    ASSERT_TRUE(Files::mount(good));
    for (const char* bad : {"notes.txt", "short.zip"}) {
        std::string error;
        EXPECT_FALSE(Files::mount(dir_ / bad, &error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
        EXPECT_EQ(Files::mounted_root(), good.lexically_normal());
    }
}

}  // namespace
