#include "LightProperties.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace vlrnasset_converters {

using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;

DestinationPositions::DestinationPositions(const KZorObject& definition,
                                           const std::vector<const char*>& names) {
    std::unordered_map<std::string_view, int> byName;
    for (const char* name : names) byName.emplace(name, -1);
    int position = 0;
    for (KZorProperty property = definition.GetFirstProperty(); property.IsValid();
         property = definition.GetNextProperty(property), ++position) {
        if (!property.GetParent().IsRoot()) continue;
        const auto found = byName.find(property.GetName().Buffer());
        // The first of a name stays.
        if (found != byName.end() && found->second < 0) found->second = position;
    }
    // A name holding the separator could spell a path below another property as well: there
    // are none among the destinations, and such a name would stay -1 (the light's own look-up).
    mPositions.reserve(names.size());
    for (const char* name : names) {
        const std::string_view text(name);
        mPositions.push_back(text.find('|') == std::string_view::npos ? byName.at(text) : -1);
    }
}

void CopyDefinitionProperties(const KZorObject& definition, KZorObject& target,
                              std::vector<KZorProperty>& copied) {
    KZorProperty::CreateAll(&target, definition, copied);
}

KZorProperty LightProperties::Find(std::size_t slot, const char* name) const {
    if (mPositions) {
        const int position = mPositions->At(slot);
        if (position >= 0 && static_cast<std::size_t>(position) < mCopied->size()) {
            const KZorProperty& copied = (*mCopied)[static_cast<std::size_t>(position)];
            if (copied.IsValid()) return copied;
        }
    }
    return mLight.FindPropertyHierarchical(name, true);
}

}  // namespace vlrnasset_converters
