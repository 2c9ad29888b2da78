/*
 * Checks SlotList by running it beside a plain vector of the entries it should hold, in order. An
 * entry has a logical index, its place among the live entries, and a physical slot, which it
 * stores itself so that it can be removed directly. The two drift apart once a removal leaves a
 * tombstone, and compaction brings them together again by reporting new slots through
 * ItemRelocator. The fixture changes list and vector together, and ExpectMatchesModel then
 * compares them through each way of reading. The last test covers InlineSlots on its own.
 */
#include "SlotList.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace zorsdk_cm_infra::detail::testing {
namespace {

// An entry that keeps its own slot, as objects and edges do.
struct Item {
    int id = 0;
    std::size_t slot = 0;
};

// The list calls this when it moves an entry to another slot. Without the update the entry would
// keep a stale slot, and the next RemoveAt would hit a tombstone or a different entry.
struct ItemRelocator {
    static void Moved(Item* item, const void*, std::size_t slot) { item->slot = slot; }
};

using Items = SlotList<Item*, ItemRelocator>;

// A list beside the entries it should hold in order, checked against each other.
class SlotListTest : public ::testing::Test {
protected:
    // Sized once, up front: list and model hold pointers into this vector, which a later growth
    // would invalidate.
    void SetUp() override { mPool.resize(kPool); }

    // The id doubles as the index into mPool, so it must be below kPool and must not belong to an
    // entry that is still listed.
    Item* Append(int id) {
        Item* item = &mPool[static_cast<std::size_t>(id)];
        item->id = id;
        item->slot = mList.Append(item);
        mModel.push_back(item);
        return item;
    }
    // Takes a logical index and looks up the slot in the model, so the list has to go first: after
    // the erase, mModel[index] would be the following entry.
    void RemoveAt(std::size_t index) {
        mList.Remove(mModel[index]->slot);
        mModel.erase(mModel.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // Every entry at its logical index, knowing its physical slot, and nothing else listed.
    void ExpectMatchesModel(const char* when) {
        ASSERT_EQ(mList.Count(), mModel.size()) << when;
        EXPECT_EQ(mList.Empty(), mModel.empty()) << when;
        for (std::size_t i = 0; i < mModel.size(); ++i) {
            ASSERT_EQ(mList.At(i), mModel[i]) << when << ", index " << i;
            ASSERT_EQ(mList.AtSlot(mModel[i]->slot), mModel[i]) << when << ", index " << i;
        }
        EXPECT_EQ(mList.At(mModel.size()), nullptr) << when;
        EXPECT_EQ(mList.Snapshot(), mModel) << when;
        std::size_t live = 0;
        // Each modelled entry was found at its slot above, so an equal count of occupied slots
        // proves that no removed entry is still listed.
        for (std::size_t slot = 0; slot < mList.SlotCount(); ++slot)
            if (mList.AtSlot(slot) != nullptr) ++live;
        EXPECT_EQ(live, mModel.size()) << when;
        // Tombstones never end the list.
        if (mList.SlotCount() > 0) {
            EXPECT_NE(mList.AtSlot(mList.SlotCount() - 1), nullptr) << when;
        }
    }

    static constexpr std::size_t kPool = 4000;
    std::vector<Item> mPool;
    Items mList;
    std::vector<Item*> mModel;
};

TEST_F(SlotListTest, AppendKeepsOrderFromTheInlineSlotOnToTheHeap) {
    for (int id = 0; id < 50; ++id) {
        Append(id);
        ExpectMatchesModel("after an append");
    }
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(mModel[i]->slot, i);
}

TEST_F(SlotListTest, RemovalKeepsTheOrderOfTheRest) {
    struct Row {
        const char* name;
        std::vector<std::size_t> removeAt;  // logical indexes, one after the other
    };
    // Each index applies to what the earlier removals left. In "alternate", removing 0 leaves 1 to
    // 9, where index 1 is id 2, then index 2 is id 4, and so on, leaving the odd ids.
    const Row rows[] = {
        {"first", {0}},
        {"last", {9}},
        {"middle", {4}},
        {"a run from the back", {9, 8, 7}},
        {"alternate", {0, 1, 2, 3, 4}},
        {"all from the front", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        while (!mModel.empty()) RemoveAt(0);
        for (int id = 0; id < 10; ++id) Append(id);
        for (std::size_t index : row.removeAt) {
            RemoveAt(index);
            ExpectMatchesModel(row.name);
        }
    }
}

TEST_F(SlotListTest, RemovingAnEmptyOrUnknownSlotChangesNothing) {
    for (int id = 0; id < 5; ++id) Append(id);
    // Read before RemoveAt drops the entry from the model. Slot 2 must still be a tombstone
    // afterwards: had one removal out of five compacted the list, id 3 would sit there and the
    // second Remove would take it.
    const std::size_t slot = mModel[2]->slot;
    RemoveAt(2);
    mList.Remove(slot);  // its tombstone
    mList.Remove(100);   // past the end
    ExpectMatchesModel("after removing twice");
}

TEST_F(SlotListTest, CompactionMovesEveryLiveEntryAndTellsItsNewSlot) {
    for (int id = 0; id < 200; ++id) Append(id);
    // Removing every other entry from the front leaves tombstones that outnumber the live ones.
    for (std::size_t i = 0; i < 120; ++i) RemoveAt(i < mModel.size() ? i : 0);
    ExpectMatchesModel("after the removals");
    // The first 100 removals take ids 0, 2, up to 198, and the other 20 take the front entry, so
    // 80 remain and the limit is 180. Without compaction there would be 200 slots, because id 199
    // is live in the last one.
    EXPECT_LT(mList.SlotCount(), 2 * mList.Count() + 20) << "tombstones were never compacted";
}

TEST_F(SlotListTest, SlotsAreReusedOnceEverythingIsGone) {
    for (int id = 0; id < 30; ++id) Append(id);
    while (!mModel.empty()) RemoveAt(mModel.size() / 2);
    ExpectMatchesModel("when empty");
    EXPECT_EQ(mList.SlotCount(), 0u);
    Append(31);
    EXPECT_EQ(mModel.back()->slot, 0u);
    ExpectMatchesModel("after appending again");
}

TEST_F(SlotListTest, AccessInAnyOrderAgreesWithThePlainList) {
    // Appends, removals and look-ups at random (a fixed seed), the look-ups forwards, backwards
    // and jumping, so that the cursor starts from each of its three places.
    std::mt19937 random(20261225);
    int next = 0;
    for (int step = 0; step < 3000; ++step) {
        // Of the ten values, 0 to 4 append, 5 to 7 remove and 8 or 9 look up, so the list tends to
        // grow; an empty list gets an append whatever the value. At most 3000 ids are used, which
        // stays within kPool.
        const unsigned choice = random() % 10;
        if ((choice < 5 || mModel.empty()) && static_cast<std::size_t>(next) < kPool) {
            Append(next++);
        } else if (choice < 8 && !mModel.empty()) {
            RemoveAt(random() % mModel.size());
        } else if (!mModel.empty()) {
            const std::size_t index = random() % mModel.size();
            ASSERT_EQ(mList.At(index), mModel[index]) << "step " << step;
            for (std::size_t i = mModel.size(); i-- > 0;) ASSERT_EQ(mList.At(i), mModel[i]);
        }
        if (step % 100 == 0) ExpectMatchesModel("during the random steps");
    }
    ExpectMatchesModel("at the end");
}

TEST(InlineSlotsTest, GrowsFromTheInlineSlotKeepingEntries) {
    InlineSlots<int*> slots;
    std::vector<int> values(40);
    for (std::size_t i = 0; i < values.size(); ++i) {
        slots.push_back(&values[i]);
        ASSERT_EQ(slots.size(), i + 1);
        // Rereading all earlier entries after each push shows a growth step that loses or reorders
        // them at the push that caused it.
        for (std::size_t j = 0; j <= i; ++j) ASSERT_EQ(slots[j], &values[j]);
    }
    // shrink takes the size to keep, not the number to drop: entries 0 to 2 stay.
    slots.shrink(3);
    EXPECT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots.back(), &values[2]);
    slots.pop_back();
    EXPECT_EQ(slots.size(), 2u);
}

}  // namespace
}  // namespace zorsdk_cm_infra::detail::testing
