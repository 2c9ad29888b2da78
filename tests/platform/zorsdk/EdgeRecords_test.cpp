#include "EdgeRecords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "ObjectRecord.h"
#include "PropertyRecord.h"
#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::detail::testing {
namespace {

const EdgeListKind kKinds[] = {kSrcObjectList, kSrcPropertyList, kDstObjectList, kDstPropertyList};

// A hub with many sources (nodes and textures, past the lengths at which lists get views and
// maps), a property of the hub with sources of its own, and checks of the edge records of every
// endpoint: each edge sits in the list of both its ends at the slots it records, each list holds
// only edges of its own endpoint, and each view slot an edge records holds that edge.
class EdgeRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mManager = KZorSdkManager::Create();
        mHub = KZorObject::Create(mManager, "hub");
        mValue = KZorProperty::Create(mHub, "Value", DTDouble);
        for (int i = 0; i < 80; ++i) {
            const std::string name = "source" + std::to_string(i);
            KZorObject* source =
                i % 2 == 0 ? static_cast<KZorObject*>(KZorNode::Create(mManager, name.c_str()))
                           : KZorTexture::Create(mManager, name.c_str());
            mSources.push_back(source);
            mHub->ConnectSrcObject(source);
            if (i % 4 == 0) {
                KZorProperty amount = KZorProperty::Create(source, "Amount", DTDouble);
                mValue.ConnectSrcProperty(amount);
                mAmounts.push_back(amount);
            }
        }
    }
    void TearDown() override { mManager->Destroy(); }

    std::vector<const KZorPropertyData*> Endpoints() const {
        std::vector<const KZorPropertyData*> endpoints{&mHub->GetData()->root, mValue.GetData()};
        for (KZorObject* source : mSources)
            if (source) endpoints.push_back(&source->GetData()->root);
        for (const KZorProperty& amount : mAmounts)
            if (amount.IsValid()) endpoints.push_back(amount.GetData());
        return endpoints;
    }

    // Returns the number of edges seen from their source ends.
    std::size_t ExpectBothEndsAgree(const char* when) const {
        std::size_t edges = 0;
        for (const KZorPropertyData* endpoint : Endpoints()) {
            for (EdgeListKind kind : kKinds) {
                const EdgeList* list = endpoint->List(kind);
                if (list == nullptr) continue;
                EXPECT_EQ(list->kind, kind) << when;
                list->all.ForEach([&](Edge* edge) {
                    const bool incoming = list->Incoming();
                    EXPECT_EQ(incoming ? edge->dst : edge->src, endpoint) << when;
                    EXPECT_EQ(edge->SrcList()->all.AtSlot(edge->srcSlot), edge) << when;
                    EXPECT_EQ(edge->DstList()->all.AtSlot(edge->dstSlot), edge) << when;
                    EXPECT_EQ(incoming ? edge->DstList() : edge->SrcList(), list) << when;
                    edge->viewSlots.ForEach([&](const ViewSlotSet::Entry& entry) {
                        EXPECT_EQ(entry.view->AtSlot(entry.slot), edge) << when;
                    });
                    if (!incoming) ++edges;
                });
            }
        }
        return edges;
    }

    std::set<std::string> SourceNames(const kZorClassId& classId) const {
        std::set<std::string> names;
        for (int i = 0; i < mHub->GetSrcObjectCount(classId); ++i)
            names.insert(mHub->GetSrcObject(classId, i)->GetName());
        return names;
    }

    KZorSdkManager* mManager = nullptr;
    KZorObject* mHub = nullptr;
    KZorProperty mValue;
    std::vector<KZorObject*> mSources;
    std::vector<KZorProperty> mAmounts;
};

TEST_F(EdgeRecordsTest, BothEndsAgreeAfterConnecting) {
    EXPECT_EQ(ExpectBothEndsAgree("after connecting"), 80u + 20u);
    EXPECT_EQ(mHub->GetData()->root.List(kSrcObjectList)->all.Count(), 80u);
    EXPECT_EQ(mValue.GetData()->List(kSrcPropertyList)->all.Count(), 20u);
}

TEST_F(EdgeRecordsTest, BothEndsAgreeAsEdgesGoOneByOneWithViewsAbout) {
    // Filtered look-ups make the hub's views, so that removals also move view slots.
    EXPECT_EQ(SourceNames(KZorNode::ClassId).size(), 40u);
    EXPECT_EQ(SourceNames(KZorTexture::ClassId).size(), 40u);
    for (std::size_t i = 0; i < mSources.size(); i += 3) {
        mHub->DisconnectSrcObject(mSources[i]);
        ExpectBothEndsAgree("after a disconnection");
    }
    for (std::size_t i = 1; i < mSources.size(); i += 3) {
        if (i % 4 == 0) mAmounts[i / 4] = KZorProperty();
        mSources[i]->Destroy();
        mSources[i] = nullptr;
        ExpectBothEndsAgree("after destroying a source");
    }
    // What is left is what every step should have left, in the filtered views as well.
    std::set<std::string> nodes;
    for (std::size_t i = 2; i < mSources.size(); i += 3)
        if (i % 2 == 0) nodes.insert(mSources[i]->GetName());
    EXPECT_EQ(SourceNames(KZorNode::ClassId), nodes);
    EXPECT_EQ(ExpectBothEndsAgree("at the end"), 80u - 27u - 27u + 20u - 7u);
}

TEST_F(EdgeRecordsTest, DestroyingTheHubLeavesNoEdgeAtItsSources) {
    mHub->Destroy();
    mHub = KZorObject::Create(mManager, "other hub");
    mValue = KZorProperty::Create(mHub, "Value", DTDouble);
    for (KZorObject* source : mSources)
        for (EdgeListKind kind : kKinds) {
            const EdgeList* list = source->GetData()->root.List(kind);
            EXPECT_TRUE(list == nullptr || list->all.Empty());
        }
    for (const KZorProperty& amount : mAmounts) {
        const EdgeList* list = amount.GetData()->List(kDstPropertyList);
        EXPECT_TRUE(list == nullptr || list->all.Empty());
    }
    EXPECT_EQ(ExpectBothEndsAgree("after destroying the hub"), 0u);
}

}  // namespace
}  // namespace zorsdk_cm_infra::detail::testing
