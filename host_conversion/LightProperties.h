#pragma once

// Finding the light-appearance properties of a light being converted without a search by name
// for each one. Internal to the library.

#include <cstddef>
#include <vector>

#include "zorsdk/KZorObject.h"
#include "zorsdk/KZorProperty.h"

namespace vlrnasset_converters {

/// For each destination of a transfer (its slot: the position of its name in the list the
/// transfer gives), where the definition's top-level property of that name (compared with case)
/// stands among the definition's properties in GetFirstProperty / GetNextProperty order; -1
/// when the definition has none. Made once per definition and walk: the walk changes no
/// definition.
class DestinationPositions {
public:
    DestinationPositions(const zorsdk_cm_infra::KZorObject& definition,
                         const std::vector<const char*>& names);

    int At(std::size_t slot) const { return slot < mPositions.size() ? mPositions[slot] : -1; }

private:
    std::vector<int> mPositions;
};

/// Gives the target a property like each of the definition's, unless it has one of that name,
/// and hands back the target's property for each in copied (the definition's order; invalid
/// where none could be made).
void CopyDefinitionProperties(const zorsdk_cm_infra::KZorObject& definition,
                              zorsdk_cm_infra::KZorObject& target,
                              std::vector<zorsdk_cm_infra::KZorProperty>& copied);

/// The properties of one light by name (hierarchical, compared with case), as the light's own
/// look-up would find them. With the definition whose properties were just copied onto the
/// light, a destination the definition holds at its top level is the property the copy handed
/// back: a top-level property of the definition is the top-level one of the light of that name.
class LightProperties {
public:
    explicit LightProperties(zorsdk_cm_infra::KZorObject& light) : mLight(light) {}
    LightProperties(zorsdk_cm_infra::KZorObject& light, const DestinationPositions& positions,
                    const std::vector<zorsdk_cm_infra::KZorProperty>& copied)
        : mLight(light), mPositions(&positions), mCopied(&copied) {}

    /// The light's property of that name, which is the destination of that slot; invalid when
    /// the light has none.
    zorsdk_cm_infra::KZorProperty Find(std::size_t slot, const char* name) const;

private:
    zorsdk_cm_infra::KZorObject& mLight;
    const DestinationPositions* mPositions = nullptr;
    const std::vector<zorsdk_cm_infra::KZorProperty>* mCopied = nullptr;
};

}  // namespace vlrnasset_converters
