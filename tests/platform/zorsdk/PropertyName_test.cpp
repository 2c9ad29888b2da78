#include "PropertyName.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zorsdk_cm_infra::detail::testing {
namespace {

TEST(PropertyNameTest, OneTextIsKeptOnceAndKeepsItsPathHash) {
    const Name first("Diffuse");
    const Name second(std::string("Diff") + "use");
    const Name other("diffuse");
    EXPECT_EQ(first.CStr(), second.CStr());  // one shared entry
    EXPECT_NE(first.CStr(), other.CStr());   // names compare exactly, whatever the hash says
    EXPECT_EQ(first.View(), "Diffuse");
    EXPECT_EQ(other.View(), "diffuse");
    EXPECT_EQ(first.Hash(), PathHash::Of("Diffuse"));
    EXPECT_EQ(first.Hash(), other.Hash());  // the path hash ignores case
    const Name given("Diffuse", PathHash::Of("Diffuse"));
    EXPECT_EQ(given.CStr(), first.CStr());

    const Name empty("");
    EXPECT_TRUE(empty.Empty());
    EXPECT_STREQ(empty.CStr(), "");
    EXPECT_EQ(empty.Hash(), PathHash::kSeed);
    EXPECT_EQ(Name().Hash(), PathHash::Of(""));
}

TEST(PropertyNameTest, ALastNameGoneFreesItsTextAndANewOneStartsAfresh) {
    std::string text;
    {
        const Name only("a name held once");
        text = only.CStr();
    }
    const Name again("a name held once");
    EXPECT_EQ(again.View(), text);
    EXPECT_EQ(again.Hash(), PathHash::Of(text));
}

// Names come and go in any order; the table removes entries without tombstones by moving
// later ones of the same run back, so every name still held must stay found (the same entry)
// through thousands of removals, with runs long enough to wrap around the table's end.
TEST(PropertyNameTest, EveryHeldNameStaysFoundWhileOthersGo) {
    constexpr std::size_t kCount = 6000;
    std::vector<std::unique_ptr<Name>> names;
    std::vector<const char*> entries;
    for (std::size_t i = 0; i < kCount; ++i) {
        names.push_back(std::make_unique<Name>("name " + std::to_string(i)));
        entries.push_back(names.back()->CStr());
    }
    // A fixed permutation (a multiplier prime to the count) drops two thirds of them.
    for (std::size_t step = 0; step < kCount * 2 / 3; ++step) {
        const std::size_t at = step * 7919 % kCount;
        names[at].reset();
        if (step % 500 != 0) continue;
        for (std::size_t i = 0; i < kCount; ++i) {
            if (!names[i]) continue;
            const Name lookUp("name " + std::to_string(i));
            ASSERT_EQ(lookUp.CStr(), entries[i]) << "name " << i << " after " << step;
        }
    }
    for (std::size_t i = 0; i < kCount; ++i) {
        const Name lookUp("name " + std::to_string(i));
        if (names[i]) {
            ASSERT_EQ(lookUp.CStr(), entries[i]) << "name " << i;
        } else {
            // Gone: made afresh, with its text, and held by this name only.
            EXPECT_EQ(lookUp.View(), "name " + std::to_string(i));
            const Name twice("name " + std::to_string(i));
            EXPECT_EQ(twice.CStr(), lookUp.CStr());
        }
    }
}

}  // namespace
}  // namespace zorsdk_cm_infra::detail::testing
