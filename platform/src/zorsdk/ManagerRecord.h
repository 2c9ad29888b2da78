#pragma once

// The record behind a KZorSdkManager: its classes, its objects and documents, and the indexes of
// its objects by class.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ClassInfo.h"
#include "ObjectRecord.h"
#include "SlotList.h"

namespace zorsdk_cm_infra {
namespace detail {

/// The owned objects of one class (derived classes included), in creation order, for
/// GetOwnedObject. Made on the first look-up of the class and then caught up on each look-up
/// with the objects made since (the manager's lists are in creation order, which is the order
/// of unique ids); objects that go leave it at once.
struct ClassIndex {
    MemberSlots members;  // first, so that a moved member finds its index from the list
    std::unordered_map<const KZorObjectData*, std::size_t> slotOf;
    std::uint64_t syncedId = 0;  // every listed object up to this unique id is classified
};

}  // namespace detail

struct KZorSdkManagerData {
    KZorSdkManagerData();
    std::vector<KZorClassInfo*> classes;  // registration order
    /// The keys view the class infos' own names, which live as long as the process.
    std::unordered_map<std::string_view, KZorClassInfo*> classByName;
    detail::ManagedSlots objects;
    detail::DocumentSlots documents;
    /// See ClassIndex; keyed by the class looked up.
    std::unordered_map<const KZorClassInfo*, std::unique_ptr<detail::ClassIndex>> byClass;
    std::uint64_t maxSyncedId = 0;  // the highest syncedId of any class index
    /// The room of its objects' property records (see RecordPool).
    detail::PoolReference<detail::PropertyPool> propertyPool;
    /// Connections of its objects whose other end was not one of its listed objects when they
    /// were made (another manager's, or a copy it does not list). While there are none, and no
    /// object refused to go, the manager's end frees its plain objects in bulk.
    std::size_t outsideEdges = 0;
    /// Set while the manager ends: objects still listed go in bulk, their connections without
    /// updating their ends (all of them go).
    bool freeingInBulk = false;
    /// Set while the manager ends: the objects of its own classes that are still to be destroyed
    /// (see TearDown in SdkManager.cpp).
    bool tearingDown = false;
    std::unordered_set<const KZorObjectData*> pendingTeardown;
};

}  // namespace zorsdk_cm_infra
