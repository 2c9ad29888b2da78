// The scene walk's id set: membership through insertions, removals and growth.

#include "FlatIdSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

namespace vlrnasset_converters::testing {
namespace {

TEST(FlatIdSetTest, HoldsWhatWasInsertedAndNotErased) {
    FlatIdSet set;
    EXPECT_FALSE(set.Contains(7));
    set.Erase(7);  // nothing to take out, in an empty set
    EXPECT_TRUE(set.Insert(7));
    EXPECT_FALSE(set.Insert(7));
    EXPECT_TRUE(set.Contains(7));
    // The id 0 is an id like any other.
    EXPECT_FALSE(set.Contains(0));
    EXPECT_TRUE(set.Insert(0));
    EXPECT_FALSE(set.Insert(0));
    EXPECT_TRUE(set.Contains(0));
    EXPECT_EQ(set.Size(), 2u);
    set.Erase(0);
    EXPECT_FALSE(set.Contains(0));
    EXPECT_TRUE(set.Contains(7));
    set.Erase(7);
    EXPECT_FALSE(set.Contains(7));
    EXPECT_EQ(set.Size(), 0u);
}

// Many ids share probe runs in a table kept at most half full; removing one from the middle of
// a run must leave every other id of the run reachable. The same operations on std::set say
// what the answer must be.
TEST(FlatIdSetTest, AgreesWithAnOrderedSetThroughMixedOperations) {
    std::mt19937_64 random(15);
    for (const std::uint64_t range : {std::uint64_t{40}, std::uint64_t{5000}}) {
        SCOPED_TRACE(range);
        FlatIdSet set;
        std::set<std::uint64_t> model;
        for (int step = 0; step < 20000; ++step) {
            const std::uint64_t id = random() % range;
            switch (random() % 3) {
                case 0: EXPECT_EQ(set.Insert(id), model.insert(id).second); break;
                case 1:
                    set.Erase(id);
                    model.erase(id);
                    break;
                default: EXPECT_EQ(set.Contains(id), model.count(id) != 0); break;
            }
            ASSERT_EQ(set.Size(), model.size());
        }
        for (std::uint64_t id = 0; id < range; ++id)
            EXPECT_EQ(set.Contains(id), model.count(id) != 0) << id;
    }
}

}  // namespace
}  // namespace vlrnasset_converters::testing
