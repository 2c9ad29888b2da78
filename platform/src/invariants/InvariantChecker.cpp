/*
 * Checks that the links between a manager's records agree from both ends and returns one message
 * for each disagreement found. Checker::Run first gathers the listed objects and their property
 * records into sets. The later passes over properties, connections, references, reachability and
 * asset reference counts use those sets to tell records of live objects from stale addresses, so
 * the gathering has to come first. The messages build up in one list, in the order of the passes.
 */
#include "zorinvariants/InvariantChecker.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AssetInstanceObject.h"
#include "LibraryCore.h"
#include "SdkInternal.h"
#include "TextCoding.h"
#include "vlrnassetapi/AssetLibrary.h"

namespace velorin::platform::invariants {

namespace {

using zorsdk_cm_infra::KZorObjectData;
using zorsdk_cm_infra::KZorPropertyData;
using zorsdk_cm_infra::KZorSdkManager;
using zorsdk_cm_infra::KZorSdkManagerData;
using zorsdk_cm_infra::detail::Edge;
using zorsdk_cm_infra::detail::EdgeList;
using zorsdk_cm_infra::detail::EdgeListKind;

// CheckConnections and CheckReachable both loop over this table, so a kind left out here would be
// neither checked nor followed.
constexpr EdgeListKind kListKinds[] = {
    zorsdk_cm_infra::detail::kSrcObjectList,
    zorsdk_cm_infra::detail::kSrcPropertyList,
    zorsdk_cm_infra::detail::kDstObjectList,
    zorsdk_cm_infra::detail::kDstPropertyList,
};

using core::text::Quote;

// Inside Checker the member function Describe hides this one, which is why calls there spell out
// invariants::Describe.
std::string Describe(const KZorObjectData& object) {
    return "object " + Quote(object.name.CStr());
}

// One run over one manager. The sets hold raw pointers to the manager's records, so no object or
// property may be created or destroyed while a Checker is at work.
class Checker {
public:
    explicit Checker(KZorSdkManager& manager) : mManager(manager), mRecords(*manager.GetData()) {}

    // GatherObjects fills mOrder, mLive and mAllRecords, which the other passes read. Each pass
    // goes through the objects before the next pass starts, so the messages are grouped by kind of
    // check and, within a pass, follow the manager's order.
    std::vector<std::string> Run() {
        GatherObjects();
        for (const KZorObjectData* object : mOrder) CheckProperties(*object);
        for (const KZorObjectData* object : mOrder) CheckConnections(*object);
        for (const KZorObjectData* object : mOrder) CheckReferences(*object);
        CheckReachable();
        CheckLedgers();
        // Moves the messages out of the member. A second Run on the same Checker would find mLive
        // already filled and report each object as listed twice, so a Checker serves one Run.
        return std::move(mMessages);
    }

private:
    void Report(std::string message) { mMessages.push_back(std::move(message)); }

    std::string Describe(const KZorPropertyData* record) const {
        // Only records of live objects are dereferenced; anything else is a bare address.
        if (mAllRecords.count(record) == 0) return "a property of no live object";
        std::string owner = invariants::Describe(*record->object);
        // The root record stands for the object itself, so it is named as the object. A detached
        // record is named by its owner alone, without a path.
        if (record->isRoot) return owner;
        if (record->IsDetached()) return "a detached property of " + owner;
        return "property " + Quote(record->Path()) + " of " + owner;
    }

    template <class F>
    static void ForEachRecord(const KZorObjectData& object, F&& visit) {
        // Visits the root, then each tree property followed by its array items, then the detached
        // records. GatherObjects fills mAllRecords through this function, so a kind of record left
        // out here would later be taken for a property of no live object. Empty places are
        // skipped; CheckProperties and CheckTreeProperty report those in the tree.
        visit(&object.root);
        for (const auto& property : object.properties) {
            if (!property) continue;
            visit(property.get());
            for (std::size_t i = 0; i < property->ItemCount(); ++i)
                if (property->Item(i)) visit(property->Item(i));
        }
        if (object.detached)
            for (const auto& record : *object.detached)
                if (record) visit(record.get());
    }

    // The manager's lists: every listed object is live, knows its slot and belongs here.
    void GatherObjects() {
        // Slots can be empty, so `slot` walks the positions while `seen` counts the objects found.
        // With A, an empty slot and B, Count() is 2 and the loop ends after slot 2, when `seen`
        // reaches 2.
        std::size_t slot = 0;
        std::size_t seen = 0;
        while (seen < mRecords.objects.Count()) {
            KZorObjectData* object = mRecords.objects.AtSlot(slot);
            const std::size_t at = slot++;
            if (object == nullptr) continue;
            ++seen;
            // A repeated object is reported and not added to mOrder again, so the later passes
            // handle it once.
            if (!mLive.insert(object).second) {
                Report(invariants::Describe(*object) + " is listed twice by the manager");
                continue;
            }
            mOrder.push_back(object);
            // A destroyed object that is still listed stays in mOrder and mLive, so the later
            // passes go on to check its record as well.
            if (object->destructed)
                Report(invariants::Describe(*object) +
                       " was destroyed but is still listed by the manager");
            // The slot the object has stored must be the one it was found in, and its back pointer
            // must name this manager.
            if (!object->owned || object->managerSlot != at || object->manager != &mManager)
                Report(invariants::Describe(*object) + " does not know its place in the manager");
            ForEachRecord(*object,
                          [&](const KZorPropertyData* record) { mAllRecords.insert(record); });
        }
        // The object loop has filled mLive by now, so a document that is not in it can be reported
        // by address alone, without reading it.
        mRecords.documents.ForEach([&](KZorObjectData* document) {
            if (mLive.count(document) == 0) {
                Report("a document listed by the manager is not one of its live objects");
                return;
            }
            // The stored slot has to lead back to the same document, which fails if the document
            // was moved or replaced without updating its slot.
            if (!document->listedAsDocument ||
                mRecords.documents.AtSlot(document->documentSlot) != document)
                Report("document " + Quote(document->name.CStr()) +
                       " does not know its place in the manager's documents");
        });
    }

    // The tree: every record sits under its parent, in creation order, and is found by its path.
    void CheckProperties(const KZorObjectData& object) {
        const std::string owner = invariants::Describe(object);
        // The object and its record must point at each other. A null `self` is tested first, since
        // GetData is called through it.
        if (object.self == nullptr || object.self->GetData() != &object)
            Report(owner + " is not the record of its own object");
        if (object.root.object != &object || !object.root.isRoot || object.root.parent != nullptr)
            Report("the root property of " + owner + " does not belong to it");

        // Holds the root and all non-empty properties before any of them is checked, so that a
        // parent or child pointer can be looked up by address, wherever it stands in the list.
        std::unordered_set<const KZorPropertyData*> tree;
        tree.insert(&object.root);
        for (const auto& property : object.properties)
            if (property) tree.insert(property.get());

        for (std::size_t at = 0; at < object.properties.size(); ++at) {
            const KZorPropertyData* property = object.properties[at].get();
            if (property == nullptr)
                Report(owner + " lists an empty property record");
            else
                CheckTreeProperty(object, *property, at, tree);
        }
        CheckChildren(object, tree);
        // The index may be absent, and then there is nothing to compare. Only the number of
        // entries is tested here; CheckTreeProperty looks up the single paths.
        if (object.index && object.index->Count() != object.properties.size())
            Report("the path index of " + owner + " does not hold each property once");
        CheckDetached(object);
    }

    // One named property of the tree, the `at`th made, and its array items.
    void CheckTreeProperty(const KZorObjectData& object, const KZorPropertyData& property,
                           std::size_t at,
                           const std::unordered_set<const KZorPropertyData*>& tree) {
        const std::string path = property.Path();
        const std::string name = "property " + Quote(path) + " of " + invariants::Describe(object);
        if (property.object != &object) Report(name + " belongs to another object");
        // A property's `order` is its position in the object's list, so removing one from the
        // middle means renumbering those after it.
        if (property.order != at) Report(name + " is out of its place in creation order");
        if (property.isRoot || property.isItem || property.name.Empty())
            Report(name + " is not a named tree property");
        // The hash is compared only when the parent is in the tree, because the expected value is
        // built from the parent's stored hash and this property's name. A wrong hash is therefore
        // reported where it first goes wrong: children that were derived from it still agree with
        // it.
        if (property.parent == nullptr || tree.count(property.parent) == 0) {
            Report(name + " has no parent in its object's tree");
        } else if (property.pathHash !=
                   zorsdk_cm_infra::detail::PathHash::Child(
                       property.parent->pathHash, property.parent->isRoot, property.name.View())) {
            Report(name + " has a path hash that does not follow from its parent and name");
        }
        // Deferred objects keep their tree for later; looking the path up would build it.
        if (!object.propertiesDeferred && object.self &&
            object.self->FindPropertyHierarchical(path.c_str()).GetData() != &property)
            Report(name + " is not found by its path");
        // Array items hang from their property through Item() and are not part of the `tree` set.
        // Their `order` is the position in the array, and the null test comes first because the
        // others read the item.
        for (std::size_t i = 0; i < property.ItemCount(); ++i) {
            const KZorPropertyData* item = property.Item(i);
            if (item == nullptr || item->parent != &property || !item->isItem ||
                item->object != &object || item->order != i)
                Report("array item " + std::to_string(i) + " of " + name +
                       " does not belong to it");
        }
    }

    // Every property is the child of exactly one record, its parent. The records are walked in
    // creation order, root first, so that the messages come in an order of the scene's own.
    void CheckChildren(const KZorObjectData& object,
                       const std::unordered_set<const KZorPropertyData*>& tree) {
        const std::string owner = invariants::Describe(object);
        // Collects the children accepted so far under all parents. A property listed twice by its
        // own parent fails the second insert, and one listed by another record fails the
        // comparison of parents before it.
        std::unordered_set<const KZorPropertyData*> children;
        // Counts each listing, the wrong ones included, for the comparison at the end.
        std::size_t childCount = 0;
        auto checkChildrenOf = [&](const KZorPropertyData* parent) {
            for (const KZorPropertyData* child : parent->children) {
                ++childCount;
                // Looked up before it is read, so a stale child pointer is reported without being
                // followed. The root is in the set too but can be nobody's child.
                if (tree.count(child) == 0 || child->isRoot) {
                    Report(owner + " has a child property outside its tree");
                    continue;
                }
                if (child->parent != parent || !children.insert(child).second)
                    Report("property " + Quote(child->Path()) + " of " + owner +
                           " is listed as the child of a record that is not its parent");
            }
        };
        // The root is not in the object's property list, so its children are walked separately.
        checkChildrenOf(&object.root);
        for (const auto& property : object.properties)
            if (property) checkChildrenOf(property.get());
        // Finds properties that no record lists, which the walk over children cannot see. With
        // three properties, one under the root and one under that, two are listed and the third is
        // missing.
        if (childCount != object.properties.size())
            Report(owner + " has " + std::to_string(object.properties.size()) +
                   " properties but lists " + std::to_string(childCount) + " as children");
    }

    void CheckDetached(const KZorObjectData& object) {
        if (!object.detached) return;
        const auto& detached = *object.detached;
        for (std::size_t i = 0; i < detached.size(); ++i) {
            const KZorPropertyData* record = detached[i].get();
            // An empty place is accepted here, unlike in the tree. The other records must sit at
            // the position stored in `order`, belong to this object and be marked as detached.
            if (record != nullptr && (record->object != &object || record->order != i ||
                                      !record->IsDetached() || record->isItem))
                Report("detached property " + std::to_string(i) + " of " +
                       invariants::Describe(object) + " does not belong to it");
        }
    }

    // Connections: each edge is in the list of both ends, at the slots it records.
    void CheckConnections(const KZorObjectData& object) {
        // A connection between two live records is examined once from each end, so one that a
        // single end still lists is found from that end.
        ForEachRecord(object, [&](const KZorPropertyData* record) {
            for (EdgeListKind kind : kListKinds) {
                const EdgeList* list = record->List(kind);
                if (list != nullptr) CheckList(record, kind, *list);
            }
        });
    }

    void CheckList(const KZorPropertyData* near, EdgeListKind kind, const EdgeList& list) {
        using zorsdk_cm_infra::detail::DestinationListKind;
        using zorsdk_cm_infra::detail::SourceListKind;
        if (list.kind != kind)
            Report("a connection list of " + Describe(near) + " is filed as another kind");
        // `near` is the record that holds the list and `far` the other end of an edge. In an
        // incoming list the near end is the edge's destination, in an outgoing list its source,
        // and each choice of end or slot below turns on this flag.
        const bool incoming = list.Incoming();
        std::size_t slot = 0;
        std::size_t seen = 0;
        // Walks over empty slots in the same way as GatherObjects.
        while (seen < list.all.Count()) {
            const Edge* edge = list.all.AtSlot(slot);
            const std::size_t at = slot++;
            if (edge == nullptr) continue;
            ++seen;
            const KZorPropertyData* nearEnd = incoming ? edge->dst : edge->src;
            const std::size_t nearSlot = incoming ? edge->dstSlot : edge->srcSlot;
            // An edge that does not name this record and this slot is not followed to its far end,
            // since the comparisons below assume that the near end is right.
            if (nearEnd != near || nearSlot != at) {
                Report("a connection listed by " + Describe(near) + " does not lead from it");
                continue;
            }
            const KZorPropertyData* far = incoming ? edge->src : edge->dst;
            // The far end may be gone, so its address is looked up before anything is read through
            // it.
            if (mAllRecords.count(far) == 0) {
                Report("a connection of " + Describe(near) +
                       " leads to a property of no live object");
                continue;
            }
            // This end files the edge by what the far end is, and the far end by what this is.
            const bool kindFits =
                kind == (incoming ? SourceListKind(far) : DestinationListKind(far));
            // Take a connection from object A to property P. Seen from P it is incoming and the
            // far end is an object, so it belongs in P's source object list. A must then hold the
            // same edge in its destination property list, at the edge's srcSlot.
            const EdgeList* farList =
                far->List(incoming ? DestinationListKind(near) : SourceListKind(near));
            const std::size_t farSlot = incoming ? edge->srcSlot : edge->dstSlot;
            // A missing far list is tested before its slot is read. The message names the ends by
            // the direction of the edge, not by which end is being checked, so both ends describe
            // the connection alike.
            if (!kindFits || farList == nullptr || farList->all.AtSlot(farSlot) != edge) {
                const std::string from = Describe(incoming ? far : near);
                const std::string to = Describe(incoming ? near : far);
                Report("the connection from " + from + " to " + to + " is not seen from " +
                       (incoming ? "its source" : "its destination"));
            }
            // The look-up is optional. When it is there, it maps a far record to its edge, and it
            // must give this very edge for it.
            if (list.byFar) {
                const auto found = list.byFar->find(far);
                if (found == list.byFar->end() || found->second != edge)
                    Report("the look-up of connections of " + Describe(near) + " misses one");
            }
        }
        // The loop has looked up each edge, so a larger look-up means leftovers: two edges with
        // three entries leave one entry for a connection that is no longer listed.
        if (list.byFar && list.byFar->size() != list.all.Count())
            Report("the look-up of connections of " + Describe(near) +
                   " holds connections that are gone");
        // The views are optional as well, and nothing after this applies without them.
        if (!list.views) return;
        for (const auto& view : *list.views) {
            view->slots.ForEach([&](const Edge* edge) {
                if ((incoming ? edge->dst : edge->src) != near)
                    Report("a filtered view of the connections of " + Describe(near) +
                           " holds a connection that is not in the list");
            });
            // A view is a selection from the list, so it may hold fewer edges but not more: four
            // in a view over a list of three is reported.
            if (view->slots.Count() > list.all.Count())
                Report("a filtered view of the connections of " + Describe(near) +
                       " holds more than the list");
        }
    }

    // References and scene root nodes point at live objects, and both ends know each other.
    void CheckReferences(const KZorObjectData& object) {
        const std::string owner = invariants::Describe(object);
        if (object.referenceTo != nullptr) {
            // The stored pointer may be stale, so DataOf compares it as an address and gives a
            // record only for a live object.
            const KZorObjectData* target = DataOf(object.referenceTo);
            if (target == nullptr)
                Report(owner + " refers to an object that was destroyed");
            else if (!target->ReferencedBy() ||
                     target->ReferencedBy()->AtSlot(object.referenceSlot) != &object)
                Report(owner + " refers to " + invariants::Describe(*target) +
                       ", which does not list it");
        }
        // The same link from the other end. Each referrer is looked up in mLive before its fields
        // are read, and it must refer back to this object.
        if (object.ReferencedBy())
            object.ReferencedBy()->ForEach([&](const KZorObjectData* referrer) {
                if (mLive.count(referrer) == 0)
                    Report(owner + " is referred to by an object that was destroyed");
                else if (referrer->referenceTo != object.self)
                    Report(owner + " lists " + invariants::Describe(*referrer) +
                           " as referring to it, which it does not");
            });
        // A scene root node is tested for being alive only; no link back is expected from it.
        if (object.SceneRootNode() != nullptr && DataOf(object.SceneRootNode()) == nullptr)
            Report(owner + " has a root node that was destroyed");
    }

    /// The record of a live object, or null (without touching the object) for any other pointer.
    const KZorObjectData* DataOf(const zorsdk_cm_infra::KZorObject* object) const {
        // Built on the first call from mOrder, so GatherObjects must have finished before anything
        // calls this. With no live objects the map stays empty and the answer is null.
        if (mLiveSelves.empty())
            for (const KZorObjectData* live : mOrder) mLiveSelves.emplace(live->self, live);
        const auto found = mLiveSelves.find(object);
        return found == mLiveSelves.end() ? nullptr : found->second;
    }

    // From each document, everything connected to it, directly or not, must be alive. The walk
    // keeps its own stack, so a hierarchy of any depth is walked in constant native stack.
    void CheckReachable() {
        // Shared by all documents, so an object is expanded once and a problem is reported under
        // the first document that reaches it.
        std::unordered_set<const KZorObjectData*> visited;
        std::vector<const KZorObjectData*> pending;
        mRecords.documents.ForEach([&](KZorObjectData* document) {
            // A document that is not live was already reported by GatherObjects. One that an
            // earlier document reached has been walked already.
            if (mLive.count(document) == 0 || !visited.insert(document).second) return;
            const std::string from = "document " + Quote(document->name.CStr());
            pending.push_back(document);
            while (!pending.empty()) {
                const KZorObjectData* object = pending.back();
                pending.pop_back();
                if (object->destructed)
                    Report(invariants::Describe(*object) + ", reachable from " + from +
                           ", was destroyed");
                auto follow = [&](const KZorObjectData* next) {
                    // Objects are marked when they are pushed, not when they are popped, so each
                    // enters the stack at most once and cycles end. If A leads to B and B back to
                    // A, the second insert of A fails and nothing is pushed.
                    if (visited.insert(next).second) pending.push_back(next);
                };
                ForEachRecord(*object, [&](const KZorPropertyData* record) {
                    // Takes all the list kinds, so the walk goes both to sources and to
                    // destinations.
                    for (EdgeListKind kind : kListKinds) {
                        const EdgeList* list = record->List(kind);
                        if (list == nullptr) continue;
                        list->all.ForEach([&](const Edge* edge) {
                            const KZorPropertyData* far = list->Far(edge);
                            // The owner is read through the far record, so the record must first
                            // be known to belong to a live object.
                            if (mAllRecords.count(far) == 0)
                                Report("an object reachable from " + from +
                                       " through a connection of " + Describe(record) +
                                       " was destroyed");
                            else
                                follow(far->object);
                        });
                    }
                });
                // A reference and a scene root node are plain object pointers, not connections, so
                // the lists above do not lead to them.
                for (const zorsdk_cm_infra::KZorObject* tied :
                     {object->referenceTo, object->SceneRootNode()}) {
                    if (tied == nullptr) continue;
                    if (const KZorObjectData* next = DataOf(tied))
                        follow(next);
                    else
                        Report("an object reachable from " + from + " through " +
                               invariants::Describe(*object) + " was destroyed");
                }
            }
        });
    }

    // Asset libraries: nothing handed out is outstanding, and every reference on a live
    // instance has a holder.
    void CheckLedgers() {
        using assets::AssetLibrary;
        using assets::detail::AssetInstanceObject;
        // Taken from mOrder rather than from the manager's document list, so only objects gathered
        // as live are cast, and the libraries come in the manager's order.
        std::vector<const AssetLibrary*> libraries;
        for (const KZorObjectData* object : mOrder)
            if (object->listedAsDocument)
                if (const auto* library = dynamic_cast<const AssetLibrary*>(object->self))
                    libraries.push_back(library);

        // The number of holders found for each instance: one for each saved instance entry, then
        // one for each connection to a property.
        std::unordered_map<const AssetInstanceObject*, int> held;
        for (const AssetLibrary* library : libraries) {
            const std::string name = "asset library " + Quote(library->GetName());
            const assets::AssetLedger ledger = library->GetLedger();
            struct Count {
                int value;
                const char* what;
            };
            // Anything other than zero is reported, so the caller should have released its
            // definitions and given back its collections and iterators before running the check.
            const Count outstanding[] = {
                {ledger.definitionReferences, "definition references are not released"},
                {ledger.openCollections, "collections are not given back"},
                {ledger.openIterators, "property iterators are not given back"},
                {ledger.overReleases, "releases went past zero"},
                {ledger.invalidCollectionReleases, "collections were given back wrongly"},
                {ledger.invalidIteratorReleases, "iterators were given back wrongly"},
            };
            for (const Count& count : outstanding)
                if (count.value != 0)
                    Report(name + ": " + std::to_string(count.value) + " " + count.what);
            // An instance that is saved in two places is counted twice, as each entry stands for
            // one reference.
            for (int i = 0; i < library->GetSavedInstanceCount(); ++i)
                if (const auto* saved =
                        dynamic_cast<const AssetInstanceObject*>(library->GetSavedInstance(i)))
                    ++held[saved];
        }

        // A connection from an instance to a property holds one reference on the instance.
        std::vector<const AssetInstanceObject*> instances;
        for (const KZorObjectData* object : mOrder) {
            const auto* instance = dynamic_cast<const AssetInstanceObject*>(object->self);
            if (instance == nullptr) continue;
            instances.push_back(instance);
            // The list is null when the root has none of this kind, which adds no holders. An
            // instance connected to two properties and saved once reaches three, and its reference
            // count must then be three.
            const EdgeList* holders = object->root.List(zorsdk_cm_infra::detail::kDstPropertyList);
            if (holders) held[instance] += static_cast<int>(holders->all.Count());
        }
        // Goes through the vector and not the hash map, so that the messages come in the manager's
        // order and instances without any holder are compared too.
        for (const AssetInstanceObject* instance : instances) {
            const int references = instance->GetReferenceCount();
            // For an instance that was not counted this creates an entry of zero, so any reference
            // it still has is reported.
            const int holders = held[instance];
            if (references == holders) continue;
            // The core handle or its library may be null; the message then leaves the library out.
            const auto& core = instance->GetCoreHandle();
            const AssetLibrary* library = core ? core->GetLibrary() : nullptr;
            Report("asset instance " + Quote(instance->GetName()) +
                   (library ? " of asset library " + Quote(library->GetName()) : std::string()) +
                   " has " + std::to_string(references) + " references but " +
                   std::to_string(holders) + " held by connections and saved instances");
        }
    }

    KZorSdkManager& mManager;
    const KZorSdkManagerData& mRecords;
    std::vector<const KZorObjectData*> mOrder;  // the manager's live objects, in its order
    // For testing an object's address before reading it.
    std::unordered_set<const KZorObjectData*> mLive;
    // Holds what ForEachRecord visits for the live objects, and serves to test a property's
    // address before reading it.
    std::unordered_set<const KZorPropertyData*> mAllRecords;
    // Maps an object's own address to its record. It is mutable because DataOf is const and fills
    // it on first use.
    mutable std::unordered_map<const zorsdk_cm_infra::KZorObject*, const KZorObjectData*>
        mLiveSelves;
    std::vector<std::string> mMessages;
};

}  // namespace

// Makes a new Checker for each call, so nothing gathered earlier is reused. The result is empty
// when no check fails.
std::vector<std::string> CheckInvariants(zorsdk_cm_infra::KZorSdkManager& manager) {
    return Checker(manager).Run();
}

}  // namespace velorin::platform::invariants
