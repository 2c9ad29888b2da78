#include "TexturePropertyRenames.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace vlrnasset_converters::testing {
namespace {

// The legacy texture kinds and, per placement suffix, which kinds have a key for it.
const std::vector<std::string> kKinds = {"checker", "gradient", "tile", "unifiedbitmap", "marble",
                                         "noise",   "speckle",  "wave", "wood"};

struct SuffixRow {
    const char* suffix;
    const char* kindMarks;  // one character per kind in kKinds order: 'x' has a key
};

const SuffixRow kSuffixGrid[] = {
    {"UVScale", "xxx......"},
    {"UScale", "...x....."},
    {"VScale", "...x....."},
    {"ScaleLock", "xxxx....."},
    {"WAngle", "xxxx....."},
    {"UOffset", "xxxx....."},
    {"VOffset", "xxxx....."},
    {"OffsetLock", "xxxxxxxxx"},
    {"RealWorldScaleX", "xxxx....."},
    {"RealWorldScaleY", "xxxx....."},
    {"RealWorldOffsetX", "xxxxxxxxx"},
    {"RealWorldOffsetY", "xxxxxxxxx"},
    {"RealWorldOffsetZ", "....xxxxx"},
    {"MapChannel", "xxxx....."},
    {"MapChannel_ID_Advanced", "xx.x....."},
    {"MapChannel_UVWSource_Advanced", "xx.x....."},
    {"MapChannel_UVWSource", "..x......"},
    {"LinkTextureTransforms", "xxxxxxxxx"},
    {"RepeatX", "xxx......"},
    {"RepeatY", "xxx......"},
    {"URepeat", "...x....."},
    {"VRepeat", "...x....."},
    {"Offset", "....xxxxx"},
    {"Tiling", "....xxxxx"},
    {"Angle", "....xxxxx"},
};

// The keys whose new name is not "texture_" plus the suffix.
const std::map<std::string, std::string> kExceptions = {
    {"checker_RepeatX", "texture_URepeat"},
    {"gradient_RepeatX", "texture_URepeat"},
    {"tile_RepeatX", "texture_URepeat"},
    {"checker_RepeatY", "texture_VRepeat"},
    {"gradient_RepeatY", "texture_VRepeat"},
    {"tile_RepeatY", "texture_VRepeat"},
    {"tile_MapChannel_UVWSource", "texture_MapChannel_UVWSource_Advanced"},
};

std::map<std::string, std::string> ExpectedRenames() {
    std::map<std::string, std::string> expected;
    for (const SuffixRow& row : kSuffixGrid) {
        for (std::size_t k = 0; k < kKinds.size(); ++k) {
            if (row.kindMarks[k] != 'x') continue;
            const std::string key = kKinds[k] + "_" + row.suffix;
            const auto exception = kExceptions.find(key);
            expected[key] = exception != kExceptions.end() ? exception->second
                                                           : "texture_" + std::string(row.suffix);
        }
    }
    return expected;
}

TEST(TexturePropertyRenamesTest, TableHoldsExactlyTheKeysOfTheSuffixGrid) {
    std::map<std::string, std::string> table;
    for (std::size_t i = 0; i < TexturePropertyRenames::GetRowCount(); ++i) {
        const TexturePropertyRename& row = TexturePropertyRenames::GetRow(i);
        table[row.legacyName] = row.newName;
    }
    EXPECT_EQ(TexturePropertyRenames::GetRowCount(), 104u);
    EXPECT_EQ(table, ExpectedRenames());
}

TEST(TexturePropertyRenamesTest, EachKindHasItsNumberOfKeys) {
    const std::map<std::string, int> expectedPerKind = {
        {"checker", 16},       {"gradient", 16}, {"tile", 15},
        {"unifiedbitmap", 17}, {"marble", 8},    {"noise", 8},
        {"speckle", 8},        {"wave", 8},      {"wood", 8}};
    std::map<std::string, int> perKind;
    for (std::size_t i = 0; i < TexturePropertyRenames::GetRowCount(); ++i) {
        const std::string key = TexturePropertyRenames::GetRow(i).legacyName;
        ++perKind[key.substr(0, key.find('_'))];
    }
    EXPECT_EQ(perKind, expectedPerKind);
}

TEST(TexturePropertyRenamesTest, EveryKeyIsFoundWithItsNewName) {
    for (const auto& [key, newName] : ExpectedRenames()) {
        SCOPED_TRACE(key);
        const char* found = TexturePropertyRenames::Find(key.c_str());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::string(found), newName);
    }
}

struct LookupCase {
    const char* name;
    const char* legacyName;
    const char* expected;  // null: not a key
};

// Names the row in failure messages.
void PrintTo(const LookupCase& row, std::ostream* os) {
    *os << row.name;
}

class TexturePropertyRenameLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(TexturePropertyRenameLookupTest, FindsExactKeysOnly) {
    const char* found = TexturePropertyRenames::Find(GetParam().legacyName);
    if (!GetParam().expected) {
        EXPECT_EQ(found, nullptr) << found;
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found, GetParam().expected);
    }
}

const LookupCase kLookupCases[] = {
    {"CheckerRepeatX", "checker_RepeatX", "texture_URepeat"},
    {"TileRepeatY", "tile_RepeatY", "texture_VRepeat"},
    {"TileUvwSource", "tile_MapChannel_UVWSource", "texture_MapChannel_UVWSource_Advanced"},
    {"TileHasNoIdAdvanced", "tile_MapChannel_ID_Advanced", nullptr},
    {"TileHasNoUvwSourceAdvanced", "tile_MapChannel_UVWSource_Advanced", nullptr},
    {"UnifiedBitmapRealWorldScaleX", "unifiedbitmap_RealWorldScaleX", "texture_RealWorldScaleX"},
    {"MarbleHasNoRealWorldScale", "marble_RealWorldScaleX", nullptr},
    {"WoodHasNoRealWorldScale", "wood_RealWorldScaleY", nullptr},
    {"WaveOffset", "wave_Offset", "texture_Offset"},
    {"WoodOffset", "wood_Offset", "texture_Offset"},
    {"UnifiedBitmapURepeat", "unifiedbitmap_URepeat", "texture_URepeat"},
    {"OtherLetterCase", "Checker_RepeatX", nullptr},
    {"SuffixInOtherLetterCase", "checker_repeatx", nullptr},
    {"AlreadyATextureName", "texture_UOffset", nullptr},
    {"PrefixOfAKey", "checker_Repeat", nullptr},
    {"KeyWithTrailingText", "checker_RepeatXY", nullptr},
    {"UnknownKind", "bitmap_UOffset", nullptr},
    {"Empty", "", nullptr},
    {"Null", nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(TexturePropertyRenames, TexturePropertyRenameLookupTest,
                         ::testing::ValuesIn(kLookupCases),
                         [](const ::testing::TestParamInfo<LookupCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vlrnasset_converters::testing
