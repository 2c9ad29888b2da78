#include "RecordPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::detail::testing {
namespace {

using Pool = RecordPool<24, 8>;

// Fills the room with its own number, so that rooms that overlap show.
void Stamp(void* room, std::uint64_t number) {
    for (std::size_t i = 0; i < 3; ++i) std::memcpy(static_cast<char*>(room) + 8 * i, &number, 8);
}
bool HasStamp(const void* room, std::uint64_t number) {
    for (std::size_t i = 0; i < 3; ++i) {
        std::uint64_t held = 0;
        std::memcpy(&held, static_cast<const char*>(room) + 8 * i, 8);
        if (held != number) return false;
    }
    return true;
}

TEST(RecordPoolTest, RoomsAreAlignedAndApartAcrossChunks) {
    PoolReference<Pool> pool;
    pool.Adopt(Pool::Create());
    std::vector<void*> rooms;
    for (std::uint64_t i = 0; i < 10000; ++i) {
        void* room = pool.Get()->Take();
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(room) % 8, 0u);
        Stamp(room, i);
        rooms.push_back(room);
    }
    EXPECT_GE(pool.Get()->Capacity(), 10000u * 24);
    for (std::uint64_t i = 0; i < rooms.size(); ++i) ASSERT_TRUE(HasStamp(rooms[i], i)) << i;
    for (void* room : rooms) pool.Get()->Give(room);
}

TEST(RecordPoolTest, GivenRoomIsTakenAgainBeforeTheChunksGrow) {
    PoolReference<Pool> pool;
    pool.Adopt(Pool::Create());
    std::vector<void*> rooms;
    for (int i = 0; i < 100; ++i) rooms.push_back(pool.Get()->Take());
    const std::size_t capacity = pool.Get()->Capacity();
    const std::set<void*> given(rooms.begin(), rooms.end());
    for (void* room : rooms) pool.Get()->Give(room);
    // Taken again, last given first, and nothing new is allocated for them.
    EXPECT_EQ(pool.Get()->Take(), rooms.back());
    std::set<void*> again{rooms.back()};
    for (int i = 1; i < 100; ++i) again.insert(pool.Get()->Take());
    EXPECT_EQ(again, given);
    EXPECT_EQ(pool.Get()->Capacity(), capacity);
    for (void* room : again) pool.Get()->Give(room);
}

TEST(RecordPoolTest, EachReferenceKeepsThePool) {
    Pool* pool = Pool::Create();
    void* room = nullptr;
    {
        PoolReference<Pool> holder(pool);  // a reference of its own
        pool->Unref();                     // the creator's goes
        room = holder.Get()->Take();
        Stamp(room, 7);
        PoolReference<Pool> other;
        other.Reset(holder.Get());
        holder.Reset(nullptr);
        // Still alive through the other (AddressSanitizer reports a use after free otherwise).
        EXPECT_TRUE(HasStamp(room, 7));
        other.Get()->Give(room);
    }
}

// A copy made outside the manager keeps the pool its records come from, so that it may go
// after the manager does.
class PlainCopy : public KZorObject {
public:
    explicit PlainCopy(const KZorObject& other) : KZorObject(other) {}
};

// The process-wide pools of the connection records: freed room is the next taken, and room is
// only ever given for the type's own size (a larger derived type would overrun it).
TEST(RecordPoolTest, ASmallRecordPoolReusesRoomOfItsTypeOnly) {
    struct Sample {
        std::uint64_t first;
        std::uint64_t second;
    };
    using Samples = SmallRecordPool<Sample>;
    void* one = Samples::Take(sizeof(Sample));
    void* two = Samples::Take(sizeof(Sample));
    EXPECT_NE(one, two);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(one) % alignof(Sample), 0u);
    Samples::Give(one);
    EXPECT_EQ(Samples::Take(sizeof(Sample)), one);
    EXPECT_THROW(Samples::Take(sizeof(Sample) + 8), std::bad_alloc);
    Samples::Give(nullptr);  // as delete of a null pointer: nothing
    Samples::Give(two);
    Samples::Give(one);
}

TEST(RecordPoolTest, ACopyOutlivingItsManagerKeepsItsRecords) {
    auto* manager = KZorSdkManager::Create();
    KZorObject* original = KZorObject::Create(manager, "original");
    KZorProperty::Create(original, "Text", DTString).Set(KString("kept"));
    for (int i = 0; i < 40; ++i)
        KZorProperty::Create(original, ("p" + std::to_string(i)).c_str(), DTInteger).Set(i);
    auto* copy = new PlainCopy(*original);
    manager->Destroy();
    EXPECT_EQ(copy->FindProperty("Text").Get<KString>(), "kept");
    EXPECT_EQ(copy->FindPropertyHierarchical("p39").Get<int>(), 39);
    EXPECT_EQ(copy->GetPropertyCount(), 41);
    delete copy;
}

}  // namespace
}  // namespace zorsdk_cm_infra::detail::testing
