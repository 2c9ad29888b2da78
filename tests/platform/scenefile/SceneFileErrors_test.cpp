// Bad scene files: each is refused with one message that names the file and the place, and
// leaves the manager as it was.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "zorscene/SceneFile.h"

namespace velorin::platform::scenefile::testing {
namespace {

using namespace zorsdk_cm_infra;
using velorin::platform::scenefile::SceneFile;
using velorin::platform::scenefile::SceneFileError;

// The build must define the macro as the folder's path; the tests add the separating slash
// themselves.
const std::string kDataFolder = SCENEFILE_TEST_DATA_DIR;

// One row of the table: a file to load and the two pieces of text its message must contain.
struct BadFile {
    // Without folder or extension. It also becomes the test's name, so it must be unique and
    // consist of letters, digits and underscores.
    const char* file;
    const char* place;  // line:column or JSON path, as the message gives it
    // May stand anywhere in the message, unlike the place, which must follow the path directly.
    const char* what;
};

// Names the row in the test listing and in failure messages.
void PrintTo(const BadFile& row, std::ostream* os) {
    *os << row.file;
}

// A new row needs a file of the same name in the invalid folder. Places in JSON paths count from
// 0, so /objects/2 is the third object; the malformed file has a line and column instead, as its
// text cannot be read as JSON.
const BadFile kBadFiles[] = {
    {"malformed_json", ":15:1:", "malformed JSON"},
    {"wrong_format", ": is an asset library file, not a scene file", "asset library"},
    {"unsupported_version", ": /version:", "version 2 is not supported"},
    {"unknown_data_type", ": /objects/2/properties/0/type:", "unknown data type \"Quaternion\""},
    {"wrong_value_shape", ": /objects/2/properties/0/value:", "expected an array of 3 numbers"},
    {"string_for_number", ": /objects/2/properties/0/value/1:", "expected a number"},
    {"dangling_connection", ": /connections/2/dst:", "no object has the id 9"},
    {"dangling_reference", ": /objects/3/referenceTo:", "no object has the id 42"},
    {"duplicate_id", ": /objects/3/id:", "duplicate id 3 (also at /objects/2)"},
    {"missing_property", ": /connections/2/dstProperty:", "has no property \"Specular\""},
    {"property_type_clash", ": /objects/2/properties/0/type:", "with data type \"Double3\""},
    {"missing_parent_property", ": /objects/2/properties/0/path:", "parent property \"Orrin\""},
    {"scene_not_a_scene", ": /scene:", "object 2 is not a scene"},
    {"unknown_key", ": /objects/2/colour:", "unknown key \"colour\""},
};

class SceneFileBadInput : public ::testing::TestWithParam<BadFile> {};

TEST_P(SceneFileBadInput, IsRefusedWithThePlaceAndLeavesNothingBehind) {
    const BadFile& bad = GetParam();
    const std::string path = kDataFolder + "/invalid/" + bad.file + ".zorscene";
    KZorSdkManager manager;
    // A scene made beforehand shows that a failed load removes its own objects and nothing else.
    KZorScene* existing = KZorScene::Create(&manager, "Existing");
    const int objectsBefore = manager.GetObjectCount();
    try {
        SceneFile::Load(manager, path);
        // FAIL returns from the test, so the checks behind the catch block are reached only after
        // an error.
        FAIL() << "loaded without an error";
    } catch (const SceneFileError& e) {
        const std::string message = e.what();
        // With a start position of 0, rfind can match at the very beginning alone, which makes
        // this a test for a prefix.
        EXPECT_EQ(message.rfind(path + bad.place, 0), 0u) << message;
        EXPECT_NE(message.find(bad.what), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
    }
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    EXPECT_EQ(manager.GetDocumentCount(), 1);
    // Compares the address: the old scene itself must still be there, not a new one in its place.
    EXPECT_EQ(manager.GetDocument(0), existing);
}

INSTANTIATE_TEST_SUITE_P(InvalidFiles, SceneFileBadInput, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             return std::string(info.param.file);
                         });

TEST(SceneFileGoodInput, TheMinimalFileLoads) {
    KZorSdkManager manager;
    const auto loaded = SceneFile::Load(manager, kDataFolder + "/minimal.zorscene");
    // ASSERT stops the test here, before the next lines would use a null pointer.
    ASSERT_NE(loaded.scene, nullptr);
    ASSERT_NE(loaded.scene->GetRootNode(), nullptr);
    EXPECT_STREQ(loaded.scene->GetRootNode()->GetName(), "RootNode");
    // The scene, its root node, Wall and Bitmap make four, so the load created nothing beyond
    // them.
    EXPECT_EQ(manager.GetObjectCount(), 4);
    KZorObject* wall = loaded.scene->FindSrcObject("Wall");
    ASSERT_NE(wall, nullptr);
    const KZorProperty diffuse = wall->FindProperty("Diffuse");
    EXPECT_EQ(diffuse.Get<zorDouble3>(), zorDouble3(0.5, 0.5, 0.5));
    // Asserted because the next line takes the connection at index 0.
    ASSERT_EQ(diffuse.GetSrcObjectCount(), 1);
    EXPECT_STREQ(diffuse.GetSrcObject(0)->GetName(), "Bitmap");
}

TEST(SceneFileGoodInput, AFolderIsReportedAsAFolder) {
    KZorSdkManager manager;
    try {
        SceneFile::Load(manager, kDataFolder);
        FAIL() << "no error";
    } catch (const SceneFileError& e) {
        // The whole message is compared, so nothing may follow the reason, not even a place in the
        // text.
        EXPECT_EQ(std::string(e.what()), kDataFolder + ": is a folder, not a file");
    }
    EXPECT_EQ(manager.GetObjectCount(), 0);
}

TEST(SceneFileGoodInput, AMissingFileIsReportedByName) {
    KZorSdkManager manager;
    const std::string path = kDataFolder + "/no_such_file.zorscene";
    try {
        SceneFile::Load(manager, path);
        FAIL() << "no error";
    } catch (const SceneFileError& e) {
        // Checks just the beginning and leaves open what the message says after it.
        EXPECT_EQ(std::string(e.what()).rfind(path + ": cannot be opened", 0), 0u) << e.what();
    }
    EXPECT_EQ(manager.GetObjectCount(), 0);
}

}  // namespace
}  // namespace velorin::platform::scenefile::testing
