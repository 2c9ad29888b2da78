#pragma once

// Checks the invariants that every SDK operation must keep, so that tests, fuzz targets and the
// tool can ask after any operation whether the scene is still sound.

#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

#if defined(ZORINVARIANTS_BUILDING)
#define ZORINVARIANTS_API __attribute__((visibility("default")))
#else
#define ZORINVARIANTS_API
#endif

namespace velorin::platform::invariants {

/// Walks every object the manager owns and gives one plain message per broken invariant, in the
/// order of the manager's objects (empty when all hold):
/// - every connection is seen from both ends: each edge sits in the lists of both its source and
///   its destination, at the slots it records, and leads to a property of a live object;
/// - no object reachable from a document (through connections, references and scene root nodes)
///   was destroyed;
/// - every property handle resolves: each record of an object's tree is found again by its path,
///   sits under its parent and in its object's creation order, and array items and detached
///   records belong to their owner;
/// - every asset library's ledger is balanced: no definition reference, collection or iterator
///   is outstanding, no misuse was counted, and every reference on a live asset instance is held
///   by a connection to a property or by a library's saved instances.
/// Reading builds nothing: deferred property trees stay deferred and no view or index is made.
/// Cost is linear in the objects, properties and connections.
ZORINVARIANTS_API std::vector<std::string> CheckInvariants(
    zorsdk_cm_infra::KZorSdkManager& manager);

}  // namespace velorin::platform::invariants
