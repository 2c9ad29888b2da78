#pragma once

// Finding the light-appearance properties of a light being converted without a search by name
// for each one. Internal to the library.

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zorsdk/KZorObject.h"
#include "zorsdk/KZorProperty.h"

namespace vlrnasset_converters {

/// Where each top-level property of a definition stands among the definition's properties
/// (GetFirstProperty / GetNextProperty order). Made once per definition and walk: the walk
/// changes no definition.
class DefinitionProperties {
public:
    explicit DefinitionProperties(const zorsdk_cm_infra::KZorObject& definition);

    /// The position of the definition's top-level property of that name (compared with case),
    /// or -1 when it has none.
    int Find(const char* name) const;

private:
    std::deque<std::string> mNames;  // the keys' text; a deque keeps it in place as it grows
    std::unordered_map<std::string_view, int> mPositions;
};

/// Gives the target a property like each of the definition's, unless it has one of that name,
/// and hands back the target's property for each in copied (the definition's order; invalid
/// where none could be made).
void CopyDefinitionProperties(const zorsdk_cm_infra::KZorObject& definition,
                              zorsdk_cm_infra::KZorObject& target,
                              std::vector<zorsdk_cm_infra::KZorProperty>& copied);

/// The properties of one light by name (hierarchical, compared with case), as the light's own
/// look-up would find them. With the definition whose properties were just copied onto the
/// light, a name the definition holds at its top level is the property the copy handed back:
/// a top-level property of the definition is a top-level one of the light of the same name.
class LightProperties {
public:
    explicit LightProperties(zorsdk_cm_infra::KZorObject& light) : mLight(light) {}
    LightProperties(zorsdk_cm_infra::KZorObject& light, const DefinitionProperties& definition,
                    const std::vector<zorsdk_cm_infra::KZorProperty>& copied)
        : mLight(light), mDefinition(&definition), mCopied(&copied) {}

    zorsdk_cm_infra::KZorObject& GetLight() const { return mLight; }
    /// The light's property of that name; invalid when it has none.
    zorsdk_cm_infra::KZorProperty Find(const char* name) const;

private:
    zorsdk_cm_infra::KZorObject& mLight;
    const DefinitionProperties* mDefinition = nullptr;
    const std::vector<zorsdk_cm_infra::KZorProperty>* mCopied = nullptr;
};

}  // namespace vlrnasset_converters
