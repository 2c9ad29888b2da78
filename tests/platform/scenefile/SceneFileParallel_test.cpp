// Reading a scene file on several threads: the objects of the records are made as by the reader
// on one thread, over any number of batches, and every broken text is refused with the message
// that one thread gives.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "SceneGenerator.h"
#include "zorscene/SceneFile.h"

namespace velorin::platform::scenefile::testing {
namespace {

using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): test source
namespace generator = velorin::bench::generator;

/// The reader's threads and batch size as the environment gives them, for the life of the
/// object; the settings before are put back after.
class ReadSettings {
public:
    ReadSettings(int threads, std::size_t batchBytes) {
        Keep("ZORSCENE_READ_THREADS", mThreads);
        Keep("ZORSCENE_READ_BATCH", mBatch);
        setenv("ZORSCENE_READ_THREADS", std::to_string(threads).c_str(), 1);
        setenv("ZORSCENE_READ_BATCH", std::to_string(batchBytes).c_str(), 1);
    }
    ReadSettings(const ReadSettings&) = delete;
    ReadSettings& operator=(const ReadSettings&) = delete;
    ~ReadSettings() {
        Restore("ZORSCENE_READ_THREADS", mThreads);
        Restore("ZORSCENE_READ_BATCH", mBatch);
    }

private:
    struct Saved {
        bool set = false;
        std::string value;
    };
    static void Keep(const char* name, Saved& saved) {
        const char* value = std::getenv(name);
        saved.set = value != nullptr;
        if (value) saved.value = value;
    }
    static void Restore(const char* name, const Saved& saved) {
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }
    Saved mThreads, mBatch;
};

/// One way of reading: threads and batch bytes (a few hundred bytes make a batch of every
/// few records, so a scene is read over hundreds of batches).
struct Reading {
    int threads;
    std::size_t batchBytes;
};
constexpr Reading kOneThread{1, 1 << 20};
constexpr Reading kReadings[] = {{2, 1 << 20}, {4, 300}, {8, 1}, {3, 5000}};

/// What a load gave: the scene's text as saved again and the manager's object count, or the
/// message it was refused with (and the objects left behind then).
struct Loaded {
    std::string text;
    int objects = 0;
    std::string message;
};

Loaded Load(const std::function<SceneDocuments(KZorSdkManager&)>& load) {
    KZorSdkManager manager;
    Loaded loaded;
    try {
        const SceneDocuments documents = load(manager);
        std::vector<KZorDocument*> others(documents.documents.begin() + 1,
                                          documents.documents.end());
        loaded.text = SceneFile::ToText(*documents.scene, others);
    } catch (const SceneFileError& e) {
        loaded.message = e.what();
    }
    loaded.objects = manager.GetObjectCount();
    return loaded;
}

class SceneFileParallel : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = std::filesystem::temp_directory_path() /
                  ("zorscene_parallel_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    /// Loads text from a file (mapped) and from the text itself, both the same way.
    std::pair<Loaded, Loaded> LoadBoth(const std::string& text, const Reading& reading) const {
        const std::string path = (mFolder / "scene.zorscene").string();
        SceneFile::WriteFileAtomically(path, text);
        const ReadSettings settings(reading.threads, reading.batchBytes);
        return {Load([&](KZorSdkManager& m) { return SceneFile::Load(m, path); }),
                Load([&](KZorSdkManager& m) { return SceneFile::LoadFromText(m, text, path); })};
    }

    std::filesystem::path mFolder;
};

struct GeneratedCase {
    const char* kind;
    std::function<std::string()> make;
};

std::string SceneText(const generator::GeneratedScene& generated) {
    return SceneFile::ToText(*generated.scene, generated.extraDocuments);
}

const GeneratedCase kScenes[] = {
    {"materials",
     [] {
         KZorSdkManager m;
         return SceneText(generator::GenerateLegacyMaterialScene(m, 300, 7));
     }},
    {"lights",
     [] {
         KZorSdkManager m;
         return SceneText(generator::GenerateOrrinLightScene(m, 200, 11));
     }},
    {"depth",
     [] {
         KZorSdkManager m;
         return SceneText(generator::GenerateDeepScene(m, 60, 60, 5));
     }},
};

TEST_F(SceneFileParallel, GeneratedScenesLoadAsOnOneThread) {
    for (const GeneratedCase& scene : kScenes) {
        SCOPED_TRACE(scene.kind);
        const std::string text = scene.make();
        const auto [fromFile, fromText] = LoadBoth(text, kOneThread);
        ASSERT_EQ(fromFile.message, "");
        ASSERT_EQ(fromFile.text, text);
        ASSERT_GT(fromFile.objects, 100);
        for (const Reading& reading : kReadings) {
            SCOPED_TRACE(std::to_string(reading.threads) + " threads, batches of " +
                         std::to_string(reading.batchBytes) + " bytes");
            const auto [file, inMemory] = LoadBoth(text, reading);
            EXPECT_EQ(file.message, "");
            EXPECT_EQ(file.text, fromFile.text);
            EXPECT_EQ(file.objects, fromFile.objects);
            EXPECT_EQ(inMemory.text, fromText.text);
            EXPECT_EQ(inMemory.objects, fromText.objects);
        }
    }
}

/// Records the reader takes in every order and spelling it allows: members before the class,
/// values before their data type, layers before their elements, escapes and braces in
/// strings, a class no one registered, connections before the objects.
const char* const kUnusualScene = R"({"format": "zorscene", "version": 1,
  "connections": [{"dst": 4, "src": 5, "dstProperty": "Diffuse"}],
  "scene": 1,
  "objects": [
    {"name": "S\"c{e}n[e]\\", "id": 1, "class": "KZorScene", "rootNode": 2},
    {"class": "KZorNode", "id": 2, "name": "Root \u00e9 }"},
    {"layers": [{"materials": 0}], "id": 3, "class": "KZorMesh", "name": "Mesh",
     "layerElements": [{"indices": [0, 1], "name": "e", "mapping": 3, "reference": 2}]},
    {"properties": [{"value": [0.5, 0.25, 1], "type": "Double3", "path": "Diffuse"},
                    {"path": "Group", "type": "Compound", "label": "G\tx"},
                    {"path": "Group|Inner", "value": [1, 2], "type": "IntegerList"},
                    {"array": [0.5, 1], "path": "Items", "type": "Double"}],
     "id": 4, "class": "KZorSurfaceLambert"},
    {"id": 5, "class": "SomeoneElsesTexture", "name": "Brace { in \"a\" name",
     "properties": [{"path": "u", "type": "Double", "value": "nan", "flags": 2}]}
  ]
})";

TEST_F(SceneFileParallel, RecordsInAnyOrderLoadAsOnOneThread) {
    const auto [fromFile, fromText] = LoadBoth(kUnusualScene, kOneThread);
    ASSERT_EQ(fromFile.message, "");
    ASSERT_EQ(fromText.message, "");
    for (const Reading& reading : kReadings) {
        SCOPED_TRACE(reading.threads);
        const auto [file, inMemory] = LoadBoth(kUnusualScene, reading);
        EXPECT_EQ(file.text, fromFile.text);
        EXPECT_EQ(file.objects, fromFile.objects);
        EXPECT_EQ(inMemory.text, fromText.text);
    }
}

struct Breakage {
    const char* name;
    const char* expected;  // a part of the message
    std::function<std::string(const std::string&)> breakText;
};

/// Replaces the last (or first) place of what in text by by.
std::string Replace(const std::string& text, const std::string& what, const std::string& by,
                    bool last = true) {
    const std::size_t at = last ? text.rfind(what) : text.find(what);
    if (at == std::string::npos) return "no place for the fault";
    std::string changed = text;
    return changed.replace(at, what.size(), by);
}

/// Replaces the number after the last place of key in text by number.
std::string ReplaceNumber(const std::string& text, const std::string& key,
                          const std::string& number) {
    const std::size_t at = text.rfind(key) + key.size();
    std::string changed = text;
    return changed.replace(at, text.find_first_not_of("0123456789", at) - at, number);
}

const Breakage kBreakages[] = {
    {"truncated_in_a_late_object", "malformed JSON",
     [](const std::string& text) {
         return text.substr(0, text.rfind("\"type\": \"Double\"") + 12);
     }},
    {"bad_value", "expected a number",
     [](const std::string& text) {
         return Replace(text, R"("type": "Double", "value": )",
                        R"("type": "Double", "value": true, "x": )");
     }},
    {"duplicate_id", "duplicate id 2",
     [](const std::string& text) { return ReplaceNumber(text, "{\"id\": ", "2"); }},
    {"unknown_reference", "no object has the id 999999",
     [](const std::string& text) { return ReplaceNumber(text, "\"referenceTo\": ", "999999"); }},
    {"bad_escape_in_a_string", "malformed JSON",
     [](const std::string& text) { return Replace(text, "\"name\": \"", "\"name\": \"\\q"); }},
    {"brace_inside_a_string_ending_early", "malformed JSON",
     [](const std::string& text) { return Replace(text, "\"name\": \"", "\"name\": \"}\"}, "); }},
    {"unknown_data_type_early", "unknown data type",
     [](const std::string& text) {
         return Replace(text, "\"type\": \"Double\"", "\"type\": \"Doubel\"", false);
     }},
    {"unknown_key_late", "unknown key",
     [](const std::string& text) {
         return Replace(text, "\"class\": ", "\"colour\": 1, \"class\": ");
     }},
    {"nested_too_deep", "",
     [](const std::string& text) {
         return Replace(text, "\"value\": ", "\"value\": " + std::string(600, '['));
     }},
    {"not_a_scene_file", "is an asset library file, not a scene file",
     [](const std::string&) {
         KZorSdkManager m;
         return generator::GenerateMaterialLibrary(m, 20, 2, 3).library->ToText();
     }},
};

TEST_F(SceneFileParallel, BrokenTextsAreRefusedAsOnOneThread) {
    KZorSdkManager m;
    const std::string text = SceneText(generator::GenerateLegacyMaterialScene(m, 200, 3));
    for (const Breakage& breakage : kBreakages) {
        SCOPED_TRACE(breakage.name);
        const std::string broken = breakage.breakText(text);
        ASSERT_NE(broken, text);
        const auto [fromFile, fromText] = LoadBoth(broken, kOneThread);
        ASSERT_NE(fromFile.message, "");
        EXPECT_NE(fromFile.message.find(breakage.expected), std::string::npos) << fromFile.message;
        EXPECT_EQ(fromFile.objects, 0);
        for (const Reading& reading : kReadings) {
            SCOPED_TRACE(reading.threads);
            const auto [file, inMemory] = LoadBoth(broken, reading);
            EXPECT_EQ(file.message, fromFile.message);
            EXPECT_EQ(inMemory.message, fromText.message);
            EXPECT_EQ(file.objects, 0);
            EXPECT_EQ(inMemory.objects, 0);
        }
    }
}

}  // namespace
}  // namespace velorin::platform::scenefile::testing
