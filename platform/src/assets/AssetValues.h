#pragma once

// The typed values of the asset face (IScalarValue, IIntegerValue, ...). Each reads and writes
// the scene property of its AssetProperty, converting between the scene data type chosen for
// the property (SceneShape) and the element-wise view of the asset API.

#include <cstddef>

#include "LibraryModel.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "zorsdk/zorsdk.h"

namespace velorin::platform::assets::detail {

class AssetProperty;

/// The scene data type that carries values of this shape.
const zorsdk_cm_infra::KZorDataType& SceneDataType(SceneShape shape);
/// Room for the typed value of any kind, so that a property keeps its value object inside.
inline constexpr std::size_t kValueStorageSize = 48;
/// Makes the typed value of the property's kind in storage (kValueStorageSize bytes, aligned
/// for any object) and gives it; null for references, which have no value (nothing is made).
/// The caller ends it with its virtual destructor.
IValue* MakeValueIn(AssetProperty& property, void* storage);
/// Writes a whole value to the property's scene face (and its boolean tail).
void StoreSceneValue(AssetProperty& property, const ValueModel& value);
/// Reads a whole value from the property's scene face (and its boolean tail).
ValueModel LoadSceneValue(const AssetProperty& property);
/// For a property whose scene face the SDK has copied from another property of the same layout:
/// what StoreSceneValue(property, LoadSceneValue(property)) does, without the round trip when it
/// would write the value unchanged. It changes only text that the asset face cannot carry (an
/// embedded NUL, or a URI that is not valid UTF-8) and a distance in another unit than the
/// property's own.
void SettleCopiedValue(AssetProperty& property);

}  // namespace velorin::platform::assets::detail
