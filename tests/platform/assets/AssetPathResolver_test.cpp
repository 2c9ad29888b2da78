// The path resolver turns URIs into paths of files that exist, searching the live libraries'
// folders for relative ones; it opens nothing.

#include <filesystem>
#include <string>

#include "AssetTestSupport.h"

namespace velorin::platform::assets::testing {
namespace {

namespace fs = std::filesystem;

// Works on the text alone, folding dot segments and repeated separators without looking at the
// disk, so that expected paths can be compared as strings.
std::string Normal(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

// Resolves, giving the path or "(unresolved)".
std::string Resolve(const std::string& uri) {
    // Filled beforehand so that a resolver that reports success without writing a path shows up as
    // "stale".
    WideString path(L"stale");
    // The resolver is reached through the global library manager, not through a particular
    // library, so the result depends on which libraries are alive at the time of the call.
    const bool resolved = assets::GetIAssetLibraryManager()->GetPathResolver()->ResolvePath(
        WideString::FromUTF8(uri.c_str()), path);
    return resolved ? path.toUTF8().str() : "(unresolved)";
}

// A library whose search folders are given relative to the test data folder.
std::string LibraryWithFolders(const std::string& folders) {
    // The argument is JSON array text and goes in unchanged, for example ["more"] or [] for no
    // folders.
    return R"({"format": "vlrnassetlib", "version": 1, "searchFolders": )" + folders + "}";
}

struct ResolveRow {
    const char* name;
    std::string uri;
    std::string expected;
};

void PrintTo(const ResolveRow& row, std::ostream* out) {
    *out << row.uri;
}

class PathResolverTest : public ::testing::TestWithParam<ResolveRow> {
protected:
    void SetUp() override {
        // The returned pointer can be dropped because the manager keeps the library. TestData("")
        // is the base that the two relative folders are taken from, and textures comes first,
        // which the rows rely on.
        assets::AssetLibrary::LoadFromText(manager, LibraryWithFolders(R"(["textures", "more"])"),
                                           "folders", TestData(""));
    }

    // Takes its library along when it goes, so the search folders of one row do not reach the
    // next.
    zor::KZorSdkManager manager;
};

// brick.png exists in both folders, so getting the one in textures shows that the first folder
// wins, while only_here.png can be found in more alone. The row with dot segments folds to plain
// brick.png, so the sub folder plays no part in the result.
const ResolveRow kResolveRows[] = {
    {"AbsolutePathOfAFile", TestData("more/brick.png"), Normal(TestData("more/brick.png"))},
    {"AbsolutePathOfNoFile", TestData("more/missing.png"), "(unresolved)"},
    {"AbsolutePathOfAFolder", TestData("textures"), "(unresolved)"},
    {"FileUri", "file://" + TestData("more/brick.png"), Normal(TestData("more/brick.png"))},
    {"FileUriWithLocalHost", "file://localhost" + TestData("more/brick.png"),
     Normal(TestData("more/brick.png"))},
    {"FileUriWithEscapes", "file://" + TestData("more/with%20space.png"),
     Normal(TestData("more/with space.png"))},
    {"RelativeInTheFirstFolder", "brick.png", Normal(TestData("textures/brick.png"))},
    {"RelativeOnlyInTheSecondFolder", "only_here.png", Normal(TestData("more/only_here.png"))},
    {"RelativeWithDotSegments", "./sub/../brick.png", Normal(TestData("textures/brick.png"))},
    {"RelativeFileUri", "file://only_here.png", Normal(TestData("more/only_here.png"))},
    {"RelativeInNoFolder", "missing.png", "(unresolved)"},
    {"OtherScheme", "http://example.com/brick.png", "(unresolved)"},
    {"Empty", "", "(unresolved)"},
};

TEST_P(PathResolverTest, Resolves) {
    EXPECT_EQ(Resolve(GetParam().uri), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Uris, PathResolverTest, ::testing::ValuesIn(kResolveRows),
                         [](const ::testing::TestParamInfo<ResolveRow>& info) {
                             return std::string(info.param.name);
                         });

// Libraries are searched in the order they were made, and only while they live.
TEST(PathResolverOrderTest, SearchesTheLiveLibrariesInTheOrderTheyWereMade) {
    zor::KZorSdkManager manager;
    assets::AssetLibrary* first = assets::AssetLibrary::LoadFromText(
        manager, LibraryWithFolders(R"(["more"])"), "first", TestData(""));
    assets::AssetLibrary::LoadFromText(manager, LibraryWithFolders(R"(["textures"])"), "second",
                                       TestData(""));
    // Both libraries could supply this file; the one made first decides.
    EXPECT_EQ(Resolve("brick.png"), Normal(TestData("more/brick.png")));
    EXPECT_EQ(Resolve("only_here.png"), Normal(TestData("more/only_here.png")));
    // Its folder leaves the search with it, so brick.png now comes from the second library and
    // only_here.png is found nowhere.
    first->Destroy();
    EXPECT_EQ(Resolve("brick.png"), Normal(TestData("textures/brick.png")));
    EXPECT_EQ(Resolve("only_here.png"), "(unresolved)");
}

TEST(PathResolverOrderTest, FoldersAddedLaterAreSearchedAfterTheOthers) {
    zor::KZorSdkManager manager;
    assets::AssetLibrary* library =
        assets::AssetLibrary::LoadFromText(manager, LibraryWithFolders("[]"), "none", TestData(""));
    EXPECT_EQ(Resolve("only_here.png"), "(unresolved)");
    // One folder is given relative to the library's base and the other as a full path. Both are
    // reported in full, normalized form, in the order they were added.
    library->AddSearchFolder("textures");
    library->AddSearchFolder(TestData("more"));
    EXPECT_EQ(library->GetSearchFolders(),
              (std::vector<std::string>{Normal(TestData("textures")), Normal(TestData("more"))}));
    EXPECT_EQ(Resolve("brick.png"), Normal(TestData("textures/brick.png")));
    EXPECT_EQ(Resolve("only_here.png"), Normal(TestData("more/only_here.png")));
}

TEST(PathResolverOrderTest, ResolvesNothingRelativeWithoutLibraries) {
    EXPECT_EQ(Resolve("brick.png"), "(unresolved)");
    // An absolute path needs no search folder, so it resolves without a library.
    EXPECT_EQ(Resolve(TestData("textures/brick.png")), Normal(TestData("textures/brick.png")));
}

}  // namespace
}  // namespace velorin::platform::assets::testing
