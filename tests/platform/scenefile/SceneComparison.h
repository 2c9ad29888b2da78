#pragma once

// Compares two scenes as graphs through the scene SDK, independently of the scene file code:
// both scenes are walked side by side along the same connection indices, pairing the objects
// met at the same place, and every difference is recorded with where it was found.

#include <functional>
#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace velorin::platform::scenefile::testing {

/// Objects for which this gives true are left out of both walks (with their connections).
using ObjectFilter = std::function<bool(const zorsdk_cm_infra::KZorObject&)>;

/// Every difference between the graphs reached from a and b (and from each pair of extra
/// documents); empty when they are equal. Compared: class, name, the property tree (names,
/// data types, labels, values, flags, asset flag words, array items), every connection list of
/// every end in its order with connection types, references, the root node, layers and layer
/// elements, binding table entries and implementations.
std::vector<std::string> CompareScenes(
    const zorsdk_cm_infra::KZorScene& a, const zorsdk_cm_infra::KZorScene& b,
    const std::vector<std::pair<const zorsdk_cm_infra::KZorDocument*,
                                const zorsdk_cm_infra::KZorDocument*>>& extraDocuments = {},
    const ObjectFilter& leaveOut = {});

/// The number of objects reached from the scene (with the same walk).
int CountReachableObjects(const zorsdk_cm_infra::KZorScene& scene,
                          const ObjectFilter& leaveOut = {});

}  // namespace velorin::platform::scenefile::testing
