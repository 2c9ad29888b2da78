#include "LightProperties.h"

#include <cstddef>
#include <utility>

namespace vlrnasset_converters {

using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;

DefinitionProperties::DefinitionProperties(const KZorObject& definition) {
    int position = 0;
    for (KZorProperty property = definition.GetFirstProperty(); property.IsValid();
         property = definition.GetNextProperty(property), ++position) {
        if (!property.GetParent().IsRoot()) continue;
        // A name holding the separator could spell a path below another property as well; such a
        // name is left to the light's own look-up.
        std::string name = property.GetName().Buffer();
        if (name.find('|') != std::string::npos || mPositions.count(name) != 0) continue;
        mNames.push_back(std::move(name));
        mPositions.emplace(mNames.back(), position);  // the first of a name stays
    }
}

int DefinitionProperties::Find(const char* name) const {
    const auto found = mPositions.find(name);
    return found == mPositions.end() ? -1 : found->second;
}

void CopyDefinitionProperties(const KZorObject& definition, KZorObject& target,
                              std::vector<KZorProperty>& copied) {
    copied.clear();
    for (KZorProperty property = definition.GetFirstProperty(); property.IsValid();
         property = definition.GetNextProperty(property))
        copied.push_back(KZorProperty::Create(&target, property, true));
}

KZorProperty LightProperties::Find(const char* name) const {
    if (mDefinition) {
        const int position = mDefinition->Find(name);
        if (position >= 0 && static_cast<std::size_t>(position) < mCopied->size()) {
            const KZorProperty& copied = (*mCopied)[static_cast<std::size_t>(position)];
            if (copied.IsValid()) return copied;
        }
    }
    return mLight.FindPropertyHierarchical(name, true);
}

}  // namespace vlrnasset_converters
