/*
 * Checks the rename table that maps legacy texture property names to texture_ names, and the
 * look-up that searches it. The expected content is not typed out as a list: ExpectedRenames
 * builds it by crossing the texture kinds with a grid of suffixes and applying a few exceptions.
 * The table's rows and the look-up results are then compared with that map. The grid itself is
 * checked against key counts per kind and against a separate list of the group's property names. A
 * last table of single names covers near misses, letter case, empty and null input.
 */
#include "TexturePropertyRenames.h"

#include <gtest/gtest.h>

#include <cstring>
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

// One row of the grid: a suffix and the kinds that have a key ending in it.
struct SuffixRow {
    const char* suffix;
    // Must hold as many characters as kKinds has entries, now nine, because the loops index it up
    // to kKinds.size(). A new kind therefore needs one more mark in each row, at the matching
    // position.
    const char* kindMarks;  // one character per kind in kKinds order: 'x' has a key
};

// Reading a row: "xx.x....." for MapChannel_ID_Advanced marks checker, gradient and unifiedbitmap
// and skips tile. The marks add up to 104 keys.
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

// Crosses kinds and suffixes into a map from legacy to new name. For example, checker with UOffset
// gives checker_UOffset and "texture_UOffset", whereas checker_RepeatX is found among the
// exceptions and gives "texture_URepeat".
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

// The figures the rules give per kind, a check of the grid's transcription: a mark misplaced in
// both the grid and the table would match row for row.
TEST(TexturePropertyRenamesTest, SuffixGridHasTheKeysPerKindTheRulesGive) {
    // For example, tile has 15 keys, one fewer than checker: it lacks the two MapChannel suffixes
    // that end in _Advanced and has MapChannel_UVWSource instead.
    const std::map<std::string, int> expectedPerKind = {
        {"checker", 16},       {"gradient", 16}, {"tile", 15},
        {"unifiedbitmap", 17}, {"marble", 8},    {"noise", 8},
        {"speckle", 8},        {"wave", 8},      {"wood", 8}};
    std::map<std::string, int> perKind;
    for (const SuffixRow& row : kSuffixGrid)
        for (std::size_t k = 0; k < kKinds.size(); ++k)
            if (row.kindMarks[k] == 'x') ++perKind[kKinds[k]];
    EXPECT_EQ(perKind, expectedPerKind);
}

// The rows hold the grid's keys and names, each key in one row only, in byte-wise order (which
// the look-up's binary search depends on).
TEST(TexturePropertyRenamesTest, TableHoldsExactlyTheKeysOfTheSuffixGridInOrder) {
    // Repeated keys would collapse in this map and go unnoticed in the final comparison; the
    // strict order check in the loop is what catches them. It compares neighbours, so it starts
    // with the second row.
    std::map<std::string, std::string> table;
    for (std::size_t i = 0; i < TexturePropertyRenames::GetRowCount(); ++i) {
        const TexturePropertyRename& row = TexturePropertyRenames::GetRow(i);
        table[row.legacyName] = row.newName;
        if (i > 0) {
            const char* previous = TexturePropertyRenames::GetRow(i - 1).legacyName;
            EXPECT_LT(std::strcmp(previous, row.legacyName), 0)
                << "row " << i << " " << row.legacyName << " after " << previous;
        }
    }
    // Comparing whole maps reports missing keys, surplus keys and wrong new names alike.
    EXPECT_EQ(table, ExpectedRenames());
}

// The names the Tessel 2 texture group has, listed apart from the grid: a suffix misspelt in
// both the grid and the table names no property of the group.
TEST(TexturePropertyRenamesTest, NewNamesAreTheTextureGroupsProperties) {
    // These are 22 names for 25 suffixes: RepeatX, RepeatY and MapChannel_UVWSource have no name
    // of their own here, since their keys are renamed to URepeat, VRepeat and
    // MapChannel_UVWSource_Advanced.
    const std::set<std::string> groupNames = {
        "texture_UVScale",
        "texture_UScale",
        "texture_VScale",
        "texture_ScaleLock",
        "texture_WAngle",
        "texture_UOffset",
        "texture_VOffset",
        "texture_OffsetLock",
        "texture_RealWorldScaleX",
        "texture_RealWorldScaleY",
        "texture_RealWorldOffsetX",
        "texture_RealWorldOffsetY",
        "texture_RealWorldOffsetZ",
        "texture_MapChannel",
        "texture_MapChannel_ID_Advanced",
        "texture_MapChannel_UVWSource_Advanced",
        "texture_LinkTextureTransforms",
        "texture_URepeat",
        "texture_VRepeat",
        "texture_Offset",
        "texture_Tiling",
        "texture_Angle",
    };
    // Many rows share a new name, and the set reduces them to one entry each. Equality then works
    // both ways: no row may use a name outside the group, and no group name may be left without a
    // row.
    std::set<std::string> newNames;
    for (std::size_t i = 0; i < TexturePropertyRenames::GetRowCount(); ++i)
        newNames.insert(TexturePropertyRenames::GetRow(i).newName);
    EXPECT_EQ(newNames, groupNames);
}

// Every kind with every suffix of the grid: the look-up finds the marked ones and no other.
TEST(TexturePropertyRenamesTest, FindsNoKeyOutsideTheGrid) {
    // Of the 225 combinations of kind and suffix, 104 are keys and the other 121 must give null.
    // Presence alone is compared here; the new names are checked in the next test.
    const std::map<std::string, std::string> expected = ExpectedRenames();
    for (const SuffixRow& row : kSuffixGrid) {
        for (const std::string& kind : kKinds) {
            const std::string key = kind + "_" + row.suffix;
            SCOPED_TRACE(key);
            const char* found = TexturePropertyRenames::Find(key.c_str());
            EXPECT_EQ(found != nullptr, expected.count(key) == 1);
        }
    }
}

TEST(TexturePropertyRenamesTest, EveryKeyIsFoundWithItsNewName) {
    for (const auto& [key, newName] : ExpectedRenames()) {
        SCOPED_TRACE(key);
        const char* found = TexturePropertyRenames::Find(key.c_str());
        // An ASSERT, because the next line builds a std::string, which must not be given a null
        // pointer.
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

// The null expectation has its own branch because EXPECT_STREQ is meant for the found names. The
// streamed text is evaluated just when the check fails, and then found is not null.
TEST_P(TexturePropertyRenameLookupTest, FindsExactKeysOnly) {
    const char* found = TexturePropertyRenames::Find(GetParam().legacyName);
    if (!GetParam().expected) {
        EXPECT_EQ(found, nullptr) << found;
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found, GetParam().expected);
    }
}

// The near misses matter for a binary search: "checker_Repeat" sorts directly before
// checker_RepeatX, and "checker_RepeatXY" directly after it. A search that took the nearest row
// without testing for equality would return a name for them.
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
