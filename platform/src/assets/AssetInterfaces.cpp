#include "vlrnassetapi/AssetInterfaces.h"

#include "AssetPathResolver.h"

namespace velorin::platform::assets {

// The interfaces' destructors are defined here, once, so that their type information lives in
// this library and run-time casts agree on it everywhere.
IValue::~IValue() = default;
IProperty::~IProperty() = default;
IPropertyIterator::~IPropertyIterator() = default;
IAssetSchema::~IAssetSchema() = default;
IAssetInstance::~IAssetInstance() = default;
IAssetDefinition::~IAssetDefinition() = default;
IAssetDefinitionCollection::~IAssetDefinitionCollection() = default;
IAssetLibrary::~IAssetLibrary() = default;
IAssetPathResolver::~IAssetPathResolver() = default;
IAssetLibraryManager::~IAssetLibraryManager() = default;

namespace {

class AssetLibraryManager final : public IAssetLibraryManager {
public:
    IAssetPathResolver* GetPathResolver() override { return &mResolver; }

private:
    detail::AssetPathResolver mResolver;
};

}  // namespace

IAssetLibraryManager* GetIAssetLibraryManager() {
    // Never destroyed: hosts may resolve paths while their own statics are torn down.
    static AssetLibraryManager* manager = new AssetLibraryManager;
    return manager;
}

}  // namespace velorin::platform::assets
