#pragma once

// The concrete asset library of this platform: a KZorLibrary document of an SDK manager that is
// at the same time an IAssetLibrary. Its definitions and instances are SDK objects as well.
// Libraries are read from and written to JSON library files; the default library is compiled
// in. Host-side operations (loading, saving) throw AssetLibraryError; the IAssetLibrary
// operations never throw.
//
// Two faces, one value. A definition or instance is a KZorObject (dynamic_cast between
// KZorObject* and IAssetDefinition* / IAssetInstance*) with one scene property per asset
// property, of the same name. The scene property holds the value and the flag word, so what is
// written through either face reads back through the other. Scene data types: blob DTBlob;
// strings DTString, lists DTStringList; URI DTXRefUri (one element per URI); boolean DTBool
// (a boolean list shows element 0 there, the SDK having no boolean list type); integer
// DTInteger, enumeration DTEnum, lists of either DTIntegerList; scalar DTDistance when its unit
// is a length and flag 0x400 is set, else by element count DTDouble, DTDouble2, DTDouble3,
// DTDouble4 or DTDouble44, lists DTScalarList; colour DTColor4, lists DTColor4List; reference
// DTReference. The type code, unit code, text attributes and connection state live on the asset
// face only.
//
// Connected instances are the asset instances among the scene property's source objects, in
// connection order; each connection holds one reference on its instance. SetConnectedInstance
// takes that reference and drops those of the instances it replaces; destroying the owning
// instance drops them all. Connecting or disconnecting through the scene face
// (KZorProperty::ConnectSrcObject, DisconnectSrcObject) changes the list but no reference count:
// whoever connects that way adds the connection's reference (AddRef), and whoever disconnects
// that way releases it. An instance whose last reference goes is destroyed through its scene
// face, and so disconnected from everything; releasing a connected instance's reference on the
// property's behalf therefore leaves nothing stale behind. Source objects that are not asset
// instances (a KZorTexture, say) are no connected instances and are left alone.
//
// IAssetInstance::Clone copies the values, flags and connection states and shares the connected
// instances: each property of the copy connects the same instances, with references of its own.
// A scene-face copy (KZorObject::Clone) copies the values but, like every SDK copy, no
// connections; it starts with one reference, its maker's. IAssetInstance::TranslateToGeneric
// calls the hook installed with SetTranslateToGenericHook and gives null without one (or when
// the hook throws).
//
// The ledger catches a definition released past zero, a collection given back twice or to
// another library, and an iterator given back twice or to another instance, by address only:
// given-back collections and iterators are kept (emptied) while the library's objects live, so
// their addresses are never reused. An instance is gone with its last reference, so releasing it
// once more is a use after free that no ledger can see; the sanitizer build reports it.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vlrnassetapi/AssetInterfaces.h"
#include "vlrnassetapi/AssetLedger.h"
#include "vlrnassetapi/Export.h"
#include "zorsdk/zorsdk.h"

namespace velorin::platform::assets {

/// A library file that cannot be read, or cannot be written. The message names the file, the
/// place in it (JSON path, and line and column for syntax errors) and what is wrong.
class VLRN_ASSETAPI_API AssetLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Ownership: a library is a document of the manager it was loaded into. The manager owns it
/// and destroys it with itself (or earlier through Destroy); nobody deletes it. Processors and
/// converters only borrow it, so it must outlive their work.
class VLRN_ASSETAPI_API AssetLibrary : public zorsdk_cm_infra::KZorLibrary, public IAssetLibrary {
public:
    /// Reads a library file into a new library document of the manager. Relative search
    /// folders of the file are taken against the file's folder. Throws AssetLibraryError and
    /// leaves the manager as it was when the file cannot be read.
    static AssetLibrary* Load(zorsdk_cm_infra::KZorSdkManager& manager, const std::string& path);
    /// The same from text; sourceName names the text in messages, baseFolder anchors relative
    /// search folders (empty: the current folder).
    static AssetLibrary* LoadFromText(zorsdk_cm_infra::KZorSdkManager& manager,
                                      const std::string& text, const std::string& sourceName,
                                      const std::string& baseFolder = "");
    /// The embedded default library, holding every definition the converters use: a new library
    /// document of the manager on each call, owned by the manager like any loaded library.
    static AssetLibrary* LoadDefault(zorsdk_cm_infra::KZorSdkManager& manager);
    /// The JSON text of the embedded default library.
    static const std::string& GetDefaultLibraryText();

    /// Writes the library in the file format; loading the result gives an equal library.
    /// Throws AssetLibraryError when the file cannot be written.
    void Save(const std::string& path) const;
    /// The text Save writes.
    std::string ToText() const;

    /// What the library has handed out and not had back, counted now (see AssetLedger). A host
    /// takes one before a conversion and compares after it: balanced means nothing leaked.
    AssetLedger GetLedger() const;

    /// Folders that the path resolver searches for relative URIs, in order (absolute paths).
    const std::vector<std::string>& GetSearchFolders() const;
    /// Appends a folder; a relative one is taken against the library's base folder (its file's
    /// folder). Save writes it as given.
    void AddSearchFolder(const std::string& folder);

    /// Installs what IAssetInstance::TranslateToGeneric does for this library's instances.
    /// Without a hook it gives null.
    using TranslateToGenericHook = std::function<IAssetInstance*(IAssetInstance& material)>;
    void SetTranslateToGenericHook(TranslateToGenericHook hook);

    /// Definitions in file order; borrowed (no reference is handed out); null out of range.
    int GetDefinitionCount() const;
    IAssetDefinition* GetDefinition(int index) const;
    /// Adds an instance to the library's saved instances (written by Save and made again by
    /// Load; the library holds a reference). Tools use this to write translated materials.
    /// An instance already saved, or one not made by an asset library, is not added again.
    /// Adding, counting and reading saved instances take constant time; an instance destroyed
    /// through its scene face leaves the list.
    void AddSavedInstance(IAssetInstance* instance);
    /// The saved instances in the order added; borrowed, null out of range.
    int GetSavedInstanceCount() const;
    IAssetInstance* GetSavedInstance(int index) const;
    /// Tells the processor that the saved instance at index is read soon, so that the memory it
    /// reads is on its way meanwhile; changes nothing. Stage 0 asks for the instance's list of
    /// properties, stage 1 (given some time after stage 0) for the properties, stage 2 for
    /// their values. A caller that reads saved instance after saved instance asks a few
    /// instances ahead, each stage one instance nearer than the one before.
    void PrefetchSavedInstance(int index, int stage) const;

    // IAssetLibrary. The finds give the library's definitions in file order; names and asset
    // types match exactly. CreateInstance accepts any definition of an asset library.
    IAssetDefinitionCollection* FindDefinitionsByAssetType(
        const UTF8String& assetType) const override;
    void ReleaseCollection(IAssetDefinitionCollection* collection) const override;
    IAssetInstance* CreateInstance(IAssetDefinition* definition) const override;
    IAssetDefinitionCollection* FindDefinitionsByName(const UTF8String& name) const override;

    /// The class registered as "VLRNAssetLibrary" with the library's manager.
    zorsdk_cm_infra::kZorClassId GetClassId() const override;

    /// Run by the manager when it destroys the document.
    ~AssetLibrary() override;

protected:
    /// Libraries are made by the Load functions only.
    AssetLibrary(zorsdk_cm_infra::KZorSdkManager& manager, const char* name);
    /// Destroying the library document destroys its definitions (and their implementations)
    /// and releases its saved instances; other instances stay alive, without a definition.
    void Destruct(bool recursive, bool dependents) override;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    friend struct AssetLibraryAccess;
};

}  // namespace velorin::platform::assets
