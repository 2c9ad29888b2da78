#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ObjectRecord.h"
#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

// A class of the tests' own, so that objects can be made in ways the SDK's classes are not.
class Loose : public KZorObject {
public:
    static kZorClassId ClassId;
    kZorClassId GetClassId() const override { return ClassId; }
    Loose(KZorSdkManager& manager, const char* name) : KZorObject(manager, name) {}
};
kZorClassId Loose::ClassId;

const std::string kNames[] = {
    "",
    "a",
    std::string(detail::ObjectName::kInline, 'x'),      // the longest kept in the record
    std::string(detail::ObjectName::kInline + 1, 'y'),  // the shortest kept apart
    std::string(300, 'z'),
};

TEST(ObjectRoom, NamesOfEveryLengthReadBackAfterEachRename) {
    auto manager = std::unique_ptr<KZorSdkManager>(KZorSdkManager::Create());
    for (const std::string& first : kNames) {
        KZorNode* node = KZorNode::Create(manager.get(), first.c_str());
        EXPECT_EQ(node->GetName(), first);
        for (const std::string& next : kNames) {
            node->SetName(next.c_str());
            EXPECT_EQ(node->GetName(), next);
            node->SetName(node->GetName());  // its own text
            EXPECT_EQ(node->GetName(), next);
        }
        node->SetName(nullptr);
        EXPECT_STREQ(node->GetName(), "");
        node->Destroy();
    }
}

TEST(ObjectRoom, ObjectsMadeWithNewShareTheirRecordsAllocation) {
    auto manager = std::unique_ptr<KZorSdkManager>(KZorSdkManager::Create());
    KZorNode* node = KZorNode::Create(manager.get(), "node");
    const auto* object = reinterpret_cast<const char*>(node);
    const auto* record = reinterpret_cast<const char*>(node->GetData());
    EXPECT_TRUE(node->GetData()->inObjectRoom);
    EXPECT_LT(record, object);
    EXPECT_LE(object - record, static_cast<std::ptrdiff_t>(sizeof(KZorObjectData) + 16));
}

TEST(ObjectRoom, ObjectsMadeOtherwiseKeepARecordOfTheirOwn) {
    auto manager = std::unique_ptr<KZorSdkManager>(KZorSdkManager::Create());
    {
        Loose onStack(*manager, std::string(80, 's').c_str());
        EXPECT_FALSE(onStack.GetData()->inObjectRoom);
        EXPECT_EQ(onStack.GetName(), std::string(80, 's'));
        ASSERT_EQ(manager->GetObjectCount(), 1);
        EXPECT_EQ(manager->GetObject(0), &onStack);
        KZorProperty value = KZorProperty::Create(&onStack, "Value", DTDouble);
        value.Set(2.5);
        EXPECT_DOUBLE_EQ(onStack.FindProperty("Value").Get<double>(), 2.5);
    }
    EXPECT_EQ(manager->GetObjectCount(), 0);

    std::vector<std::unique_ptr<Loose>> owned;
    owned.push_back(std::make_unique<Loose>(*manager, "made by new"));
    EXPECT_TRUE(owned.back()->GetData()->inObjectRoom);
    owned.clear();
    EXPECT_EQ(manager->GetObjectCount(), 0);
}

// The arguments of a new-expression are evaluated after its allocation: an object made while
// evaluating them takes the room operator new prepared last, and the outer object gets its
// record apart. Both read and go as usual.
TEST(ObjectRoom, AnObjectMadeBetweenAnotherOnesAllocationAndConstruction) {
    auto manager = std::unique_ptr<KZorSdkManager>(KZorSdkManager::Create());
    KZorNode* inner = nullptr;
    // A plain new-expression on purpose: make_unique would evaluate the arguments first.
    auto outer = std::unique_ptr<Loose>(  // NOLINT(modernize-make-unique)
        new Loose(*manager, (inner = KZorNode::Create(manager.get(), "inner name"))->GetName()));
    EXPECT_STREQ(outer->GetName(), "inner name");
    EXPECT_TRUE(inner->GetData()->inObjectRoom);
    EXPECT_FALSE(outer->GetData()->inObjectRoom);
    EXPECT_EQ(manager->GetObjectCount(), 2);
    outer.reset();
    inner->Destroy();
    EXPECT_EQ(manager->GetObjectCount(), 0);
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
