/*
 * Turns library text into live SDK objects and back again. Loading parses the text into a plain
 * model, then builds from it in a fixed order: schemas, definitions, search folders, instances; a
 * failure on the way destroys the half-made library. Saving walks the live objects into the same
 * kind of model and writes that as text. The library's state sits in a LibraryCore shared with its
 * instances, so they can outlive the library document. Saved instances are held by reference, and
 * destruction gives those references up before it destroys the definitions.
 */
#include "vlrnassetapi/AssetLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "AssetDefinitionObject.h"
#include "AssetInstanceObject.h"
#include "DefaultLibraryText.h"
#include "LibraryCore.h"
#include "LibraryFile.h"
#include "LibraryRegistry.h"

namespace velorin::platform::assets {

namespace zor = zorsdk_cm_infra;
namespace fs = std::filesystem;
using detail::AssetDefinitionObject;
using detail::AssetInstanceObject;
using detail::AssetProperty;
using detail::LibraryCore;

struct AssetLibrary::Impl {
    // Shared ownership: instances keep the core too, so it stays valid for them after the library
    // is destroyed.
    std::shared_ptr<LibraryCore> core;
    zor::kZorClassId classId;
    std::string baseFolder;  // anchors relative search folders
    // Runs parallel to searchFolders. The original spelling is what ToText writes, so a relative
    // folder stays relative when the file moves.
    std::vector<std::string> searchFoldersAsWritten;
    std::vector<std::string> searchFolders;  // absolute
    // Set by whichever comes first, Destruct or the destructor, so that the folders are
    // unregistered and the core is detached once.
    bool destructed = false;
};

// Lets the creation callback and the free functions below reach the library's constructor and its
// Impl.
struct AssetLibraryAccess {
    static zor::KZorObject* Create(zor::KZorSdkManager* manager, const char* name,
                                   const zor::KZorObject* source, const char*, const char*) {
        if (!manager) return nullptr;
        auto* library = new AssetLibrary(*manager, name);
        library->Construct(source);
        return library;
    }

    static AssetLibrary::Impl& GetImpl(AssetLibrary& library) { return *library.mImpl; }
};

namespace detail {

// Can be called repeatedly for one manager: classes found from an earlier call are reused, and
// only those that are absent get registered. On a name clash it returns default ids, which
// BuildLibrary checks for and turns into an error.
AssetClassIds RegisterAssetClasses(zor::KZorSdkManager& manager) {
    struct ClassEntry {
        const char* name;
        zor::kZorClassId parent;
        zor::kZorObjectCreateProc create;
        zor::kZorClassId AssetClassIds::*id;
    };
    const ClassEntry entries[] = {
        {kLibraryClassName, zor::KZorLibrary::ClassId, &AssetLibraryAccess::Create,
         &AssetClassIds::library},
        {kDefinitionClassName, zor::KZorObject::ClassId, &AssetDefinitionObject::SdkManagerCreate,
         &AssetClassIds::definition},
        {kInstanceClassName, zor::KZorObject::ClassId, &AssetInstanceObject::SdkManagerCreate,
         &AssetClassIds::instance},
    };
    // A class of one of these names that is not ours (another parent) makes the manager unusable
    // for asset libraries; nothing is registered then.
    for (const ClassEntry& entry : entries) {
        const zor::kZorClassId found = manager.FindClass(entry.name);
        if (found.IsValid() && found.GetParent() != entry.parent) return AssetClassIds();
    }
    AssetClassIds ids;
    for (const ClassEntry& entry : entries) {
        const zor::kZorClassId found = manager.FindClass(entry.name);
        ids.*entry.id = found.IsValid() ? found
                                        : manager.Internal_RegisterZorClass(
                                              entry.name, entry.parent, entry.create);
    }
    return ids;
}

}  // namespace detail

namespace {

std::string ReadStringProperty(const zor::KZorObject& object, const char* name) {
    return object.FindProperty(name, true).Get<zor::KString>().Str();
}

// One instance of a checked model; those it connects are made already (made, by model position).
AssetInstanceObject* MakeModelInstance(LibraryCore& core, const detail::InstanceModel& model,
                                       const std::vector<detail::HeldReference>& made) {
    // A name stands for the first definition that carries it, the same rule InstanceModelBuilder
    // applies when it writes an instance.
    AssetDefinitionObject* definition = core.FindFirstDefinition(model.definition);
    AssetInstanceObject* instance = definition ? definition->MakeInstance() : nullptr;
    if (!instance) return nullptr;
    instance->SetName(model.name.c_str());
    // The instance starts with its definition's defaults, and these values replace them. A name
    // the definition does not have is passed over.
    for (const auto& value : model.values)
        if (AssetProperty* property = instance->GetProperties().Find(value.first))
            property->StoreValue(value.second);
    for (const auto& state : model.connectionEnabled)
        if (AssetProperty* property = instance->GetProperties().Find(state.first))
            property->SetConnectionEnabled(state.second);
    for (const auto& list : model.connected) {
        AssetProperty* property = instance->GetProperties().Find(list.first);
        if (!property) continue;
        // The listed connections replace whatever the new instance started with. An empty list
        // therefore still has an effect: it leaves the property with no connected instances.
        property->ClearConnectedInstances();
        for (std::size_t position : list.second) {
            // Positions point backwards only: while the instance at position 2 is made, made holds
            // entries 0 and 1. A position whose instance could not be made holds null and is
            // skipped.
            AssetInstanceObject* connected = made[position].instance;
            if (!connected) continue;
            connected->AddRef();
            property->AdoptConnectedInstance(connected);
        }
    }
    return instance;
}

// Makes the model's instances in model order and saves the saved ones. The reference each
// instance is made with is given up at the end, when the properties that connect it and the
// saved list hold their own.
void MakeInstances(LibraryCore& core, const std::shared_ptr<LibraryCore>& handle,
                   const detail::LibraryModel& model) {
    std::vector<detail::HeldReference> made;
    // A destructor does the release so that it also happens when an SDK call throws halfway. It is
    // declared after made and so runs while the vector still exists.
    struct GiveUp {
        ~GiveUp() { detail::ReleaseHeld(*made); }
        std::vector<detail::HeldReference>* made;
    } giveUp{&made};
    made.reserve(model.instances.size());
    for (const detail::InstanceModel& instanceModel : model.instances) {
        AssetInstanceObject* instance = MakeModelInstance(core, instanceModel, made);
        // An empty entry is added on failure as well; without it, each later position would be off
        // by one and connect the wrong instance.
        made.push_back(instance ? detail::HeldReference::Of(instance) : detail::HeldReference());
    }
    for (std::size_t position : model.saved) {
        AssetInstanceObject* instance = made[position].instance;
        // The saved list needs a reference of its own, taken only if the core accepted the entry.
        // An instance that is saved and connected once goes from 1 to 3 references, and back to 2
        // when made is released. One that is neither drops to 0 and is destroyed.
        if (instance && core.AddSavedInstance(instance, handle)) instance->AddRef();
    }
}

// Makes the library's objects from a checked model. Nothing here can fail on the file's
// account; a failure of the SDK throws and the caller destroys the half-made library.
void Populate(AssetLibrary& library, const detail::LibraryModel& model,
              const std::string& baseFolder, const detail::AssetClassIds& ids) {
    auto& impl = AssetLibraryAccess::GetImpl(library);
    LibraryCore& core = *impl.core;
    std::map<std::string, detail::AssetSchema*> schemas;
    for (const detail::SchemaModel& schema : model.schemas)
        schemas[schema.name] = core.AddSchema(schema.name, schema.assetType);
    // Parents are linked in a second pass because a schema may name a parent that stands later in
    // the list. The lookups rely on the checked model: each parent name must be among the schemas
    // just made.
    for (const detail::SchemaModel& schema : model.schemas)
        if (!schema.parent.empty()) schemas[schema.name]->SetParent(schemas[schema.parent]);

    zor::KZorSdkManager* manager = library.GetZorSdkManager();
    for (const detail::DefinitionModel& definitionModel : model.definitions) {
        // The library is passed as the container, which makes the definition a member of this
        // document.
        zor::KZorObject* object =
            manager->CreateClass(&library, ids.definition, definitionModel.name.c_str());
        auto* definition = dynamic_cast<AssetDefinitionObject*>(object);
        if (!definition) {
            // The manager may return an object of some other class; it is destroyed here so that
            // it does not stay behind in the library.
            if (object) object->Destroy();
            throw AssetLibraryError("the SDK manager could not make the definition \"" +
                                    definitionModel.name + "\"");
        }
        definition->Setup(impl.core, schemas[definitionModel.schema], definitionModel);
    }

    std::error_code error;
    // Has to be set before the first AddSearchFolder, which resolves relative folders against it.
    // The error code overloads keep a file system failure from throwing.
    impl.baseFolder = baseFolder.empty() ? fs::current_path(error).string()
                                         : fs::absolute(baseFolder, error).string();
    for (const std::string& folder : model.searchFolders) library.AddSearchFolder(folder);
    // AddSearchFolder registers after each folder, but a model without folders never gets there;
    // this call registers the library in that case too.
    detail::RegisterLibraryFolders(&library, impl.searchFolders);

    // Comes last because each instance looks its definition up by name in the core.
    MakeInstances(core, impl.core, model);
}

// Returns a complete library or throws, leaving no half-made one with the manager. Messages from
// Populate carry no source, so the source name is put in front of them here.
AssetLibrary* BuildLibrary(zor::KZorSdkManager& manager, const detail::LibraryModel& model,
                           const std::string& baseFolder, const std::string& sourceName) {
    const detail::AssetClassIds ids = detail::RegisterAssetClasses(manager);
    if (!ids.library.IsValid() || !ids.definition.IsValid() || !ids.instance.IsValid())
        throw AssetLibraryError(
            sourceName + ": the SDK manager has a class \"" + detail::kLibraryClassName + "\", \"" +
            detail::kDefinitionClassName + "\" or \"" + detail::kInstanceClassName +
            "\" of its own, not the asset library's");
    zor::KZorObject* object = manager.CreateClass(ids.library, model.name.c_str());
    auto* library = dynamic_cast<AssetLibrary*>(object);
    if (!library) {
        if (object) object->Destroy();
        throw AssetLibraryError(sourceName +
                                ": the SDK manager could not make the library document");
    }
    try {
        Populate(*library, model, baseFolder, ids);
    } catch (const AssetLibraryError& failure) {
        // Destroyed before the new error is raised, since the caller never receives a pointer it
        // could clean up with.
        library->Destroy();
        throw AssetLibraryError(sourceName + ": " + failure.what());
    } catch (...) {
        library->Destroy();
        throw;
    }
    return library;
}

detail::PropertyModel PropertyModelOf(const AssetProperty& property) {
    const detail::PropertyLayout& layout = property.GetLayout();
    detail::PropertyModel model;
    model.name = layout.name;
    model.type = layout.type;
    model.flags = property.GetFlags();
    model.unit = layout.unit;
    // The layout's unit is only the starting point; for a scalar, the unit its value holds now
    // takes its place, so a changed unit is the one written.
    if (const auto* scalar = dynamic_cast<const IScalarValue*>(property.GetValue()))
        model.unit = scalar->GetUnit();
    model.value = property.LoadValue();
    model.textAttributes = layout.textAttributes;
    model.connected = layout.connectedDefinitions;
    model.connectionEnabled = property.IsConnectionEnabled();
    return model;
}

detail::ImplementationModel ImplementationModelOf(const zor::KZorImplementation& implementation) {
    detail::ImplementationModel model;
    model.name = implementation.GetName();
    model.language = ReadStringProperty(implementation, "Language");
    model.languageVersion = ReadStringProperty(implementation, "LanguageVersion");
    model.renderAPI = ReadStringProperty(implementation, "RenderAPI");
    model.renderAPIVersion = ReadStringProperty(implementation, "RenderAPIVersion");
    for (int t = 0; t < implementation.GetTableCount(); ++t) {
        const zor::KZorBindingTable* table = implementation.GetTable(t);
        if (!table) continue;
        detail::BindingTableModel tableModel;
        tableModel.name = table->GetName();
        tableModel.targetName = ReadStringProperty(*table, "TargetName");
        tableModel.targetType = ReadStringProperty(*table, "TargetType");
        for (int e = 0; e < table->GetEntryCount(); ++e) {
            const zor::KZorBindingTableEntry& entry = table->GetEntry(e);
            // Each entry is stored as source name, source type, destination name, destination
            // type; the flag given to GetEntryType selects the side, true for the source.
            tableModel.entries.push_back({entry.GetSource(), entry.GetEntryType(true),
                                          entry.GetDestination(), entry.GetEntryType(false)});
        }
        model.tables.push_back(std::move(tableModel));
    }
    return model;
}

detail::DefinitionModel DefinitionModelOf(const AssetDefinitionObject& definition) {
    detail::DefinitionModel model;
    model.name = definition.zor::KZorObject::GetName();
    // A definition without a schema leaves the model's schema name empty.
    if (definition.GetSchema()) model.schema = definition.GetSchema()->GetNameText();
    for (const auto& property : definition.GetProperties().All())
        model.properties.push_back(PropertyModelOf(*property));
    for (int i = 0; i < definition.GetImplementationCount(); ++i)
        if (const zor::KZorImplementation* implementation = definition.GetImplementation(i))
            model.implementations.push_back(ImplementationModelOf(*implementation));
    return model;
}

// Adds the saved instances and every instance they connect to the model, each once and after
// those it connects. The walk goes depth first with an explicit stack (instances may connect as
// deep as a file made them); an instance on the current path is marked as such, so a loop is
// seen at once.
class InstanceModelBuilder {
public:
    InstanceModelBuilder(const LibraryCore& core, detail::LibraryModel& model)
        : mCore(core), mModel(model) {}

    /// The model position of the instance, added with those it connects unless already there.
    std::size_t Add(const AssetInstanceObject& root) {
        // Lookup is by object, so an instance reached twice, whether saved or connected, is added
        // once and shares one position. Take A connecting B and C, and B connecting C: C gets
        // position 0, B 1 and A 2, with A's list reading 1, 0. MakeInstances depends on this
        // order.
        const auto known = mPositions.find(&root);
        if (known != mPositions.end()) return known->second;
        Begin(root);
        std::size_t position = 0;
        while (!mStack.empty()) {
            Frame& frame = mStack.back();
            // list and child form the frame's cursor. It stays on the same list while a child is
            // being added, so the walk resumes exactly where it left off.
            if (frame.list < frame.lists.size()) {
                const auto& children = frame.lists[frame.list];
                if (frame.child == children.size()) {
                    ++frame.list;
                    frame.child = 0;
                    continue;
                }
                // The cursor moves on before Begin can push a frame; otherwise the same child
                // would be visited again after the return.
                const AssetInstanceObject* child = children[frame.child++];
                const auto found = mPositions.find(child);
                if (found == mPositions.end()) {
                    Begin(*child);  // frame may move; it is not used again this round
                } else if (found->second == kOnPath) {
                    throw AssetLibraryError("the saved instance \"" +
                                            std::string(child->zor::KZorObject::GetName()) +
                                            "\" leads back to itself through its connected "
                                            "instances");
                } else {
                    frame.entry.connected[frame.list].second.push_back(found->second);
                }
                continue;
            }
            // All lists are done, so everything this instance connects already has a lower
            // position. The entry is moved out before its frame is popped.
            position = mModel.instances.size();
            mPositions[frame.instance] = position;
            mModel.instances.push_back(std::move(frame.entry));
            mStack.pop_back();
            if (!mStack.empty()) {
                Frame& parent = mStack.back();
                // The position goes into the list the parent was reading when it came upon this
                // child, which keeps the connections in their original order.
                parent.entry.connected[parent.list].second.push_back(position);
            }
        }
        // The root's frame is the last one popped, so position now holds the root's place.
        return position;
    }

private:
    // The largest size_t value, which no real position in the vector reaches.
    static constexpr std::size_t kOnPath = static_cast<std::size_t>(-1);

    // One instance being added: its values are read at once, its connected lists walked one by
    // one.
    struct Frame {
        const AssetInstanceObject* instance;
        detail::InstanceModel entry;
        // Has one list for each element of entry.connected, at the same index; Begin fills both
        // together and Add relies on the match.
        std::vector<std::vector<AssetInstanceObject*>> lists;  // by entry.connected
        std::size_t list = 0;
        std::size_t child = 0;
    };

    // Every check that can throw a library error comes before the instance is marked and pushed.
    // Once Add has thrown, the ancestors are still marked, so the builder is not fit for further
    // use; ToText abandons it.
    void Begin(const AssetInstanceObject& instance) {
        const std::string name = instance.zor::KZorObject::GetName();
        const AssetDefinitionObject* definition = instance.GetLiveDefinition();
        if (!definition)
            throw AssetLibraryError("the saved instance \"" + name + "\" has lost its definition");
        Frame frame{&instance, {}, {}, 0, 0};
        detail::InstanceModel& model = frame.entry;
        model.name = name;
        model.definition = definition->zor::KZorObject::GetName();
        // A file names definitions, and a name stands for the library's first definition of it.
        const AssetDefinitionObject* named = mCore.FindFirstDefinition(model.definition);
        if (!named)
            throw AssetLibraryError("the saved instance \"" + name + "\" is of definition \"" +
                                    model.definition + "\", which the library does not hold");
        for (const auto& property : instance.GetProperties().All()) {
            const detail::PropertyLayout& layout = property->GetLayout();
            const AssetProperty* declared = named->GetProperties().Find(layout.name);
            if (!declared)
                throw AssetLibraryError("the saved instance \"" + name + "\" has a property \"" +
                                        layout.name + "\" that definition \"" + model.definition +
                                        "\" lacks");
            // A reference property has no value to write; its content is the connected list
            // further down.
            if (layout.shape != detail::SceneShape::Reference)
                model.values.emplace_back(layout.name, property->LoadValue());
            // Only a state that differs from the definition's is written, since an instance made
            // on loading starts with the definition's state.
            if (declared->IsConnectionEnabled() != property->IsConnectionEnabled())
                model.connectionEnabled.emplace_back(layout.name, property->IsConnectionEnabled());
            std::vector<AssetInstanceObject*> connected = property->GetConnectedInstances();
            // An empty list is written when the definition declares connections: without it,
            // loading would leave the declared ones in place instead of clearing them. If neither
            // side has any, nothing is written.
            if (!connected.empty() || !declared->GetLayout().connectedDefinitions.empty()) {
                model.connected.emplace_back(layout.name, std::vector<std::size_t>());
                model.connected.back().second.reserve(connected.size());
                frame.lists.push_back(std::move(connected));
            }
        }
        // Marked before its children are visited, so meeting it again below itself shows a loop.
        // Add replaces the mark with the position when the instance is finished.
        mPositions[&instance] = kOnPath;
        mStack.push_back(std::move(frame));
    }

    const LibraryCore& mCore;
    detail::LibraryModel& mModel;
    std::unordered_map<const AssetInstanceObject*, std::size_t> mPositions;  // or kOnPath
    std::vector<Frame> mStack;
};

}  // namespace

AssetLibrary::AssetLibrary(zor::KZorSdkManager& manager, const char* name)
    : zor::KZorLibrary(manager, name), mImpl(std::make_unique<Impl>()) {
    mImpl->core = std::make_shared<LibraryCore>(manager);
    // The core points back to the library without owning it, so both Destruct and the destructor
    // have to reset this pointer.
    mImpl->core->SetLibrary(this);
    mImpl->classId = manager.FindClass(detail::kLibraryClassName);
}

AssetLibrary::~AssetLibrary() {
    // Reached without Destruct only when the SDK frees the document on its own.
    if (!mImpl->destructed) {
        mImpl->destructed = true;
        detail::UnregisterLibrary(this);
        mImpl->core->SetLibrary(nullptr);
    }
}

zor::kZorClassId AssetLibrary::GetClassId() const {
    return mImpl->classId.IsValid() ? mImpl->classId : zor::KZorLibrary::ClassId;
}

// Order matters here. The folders are unregistered first, so path resolution no longer finds a
// library in teardown. Saved instances are released next, while their definitions still live, and
// then the definitions are destroyed. Instances that clients still hold survive with the core and
// from then on report no live definition.
void AssetLibrary::Destruct(bool recursive, bool dependents) {
    if (!mImpl->destructed) {
        mImpl->destructed = true;
        detail::UnregisterLibrary(this);
        LibraryCore& core = *mImpl->core;
        detail::ReleaseHeld(core.TakeSavedInstances());
        // Taken first, so that each definition destroyed leaves nothing to search.
        const std::vector<AssetDefinitionObject*> definitions = core.TakeDefinitions();
        for (AssetDefinitionObject* definition : definitions)
            if (core.IsLiveDefinition(definition)) definition->Destroy();
        core.SetLibrary(nullptr);
    }
    zor::KZorLibrary::Destruct(recursive, dependents);
}

AssetLibrary* AssetLibrary::Load(zor::KZorSdkManager& manager, const std::string& path) {
    std::error_code error;
    // Checked separately because on some platforms a folder opens like a file and fails only when
    // it is read, which would give a less helpful message.
    if (fs::is_directory(path, error)) throw AssetLibraryError(path + ": is a folder, not a file");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw AssetLibraryError(path + ": cannot be opened: " + std::strerror(errno));
    std::stringstream text;
    text << file.rdbuf();
    if (file.bad()) throw AssetLibraryError(path + ": cannot be read: " + std::strerror(errno));
    // The file's own folder becomes the base, so relative search folders inside it do not depend
    // on the current directory.
    return LoadFromText(manager, text.str(), path,
                        fs::absolute(path, error).parent_path().string());
}

AssetLibrary* AssetLibrary::LoadFromText(zor::KZorSdkManager& manager, const std::string& text,
                                         const std::string& sourceName,
                                         const std::string& baseFolder) {
    try {
        // The text is read into a model before the manager is touched, so a malformed file creates
        // no SDK objects.
        const detail::LibraryModel model = detail::ReadLibraryText(text, sourceName);
        return BuildLibrary(manager, model, baseFolder, sourceName);
    } catch (const AssetLibraryError&) {
        // Passed on unchanged, as BuildLibrary has already put the source name in front; the
        // handler below would add it twice.
        throw;
    } catch (const std::exception& failure) {
        // Whatever else making the library raised (the half-made library is gone by now).
        throw AssetLibraryError(sourceName + ": cannot be read: " + failure.what());
    }
}

AssetLibrary* AssetLibrary::LoadDefault(zor::KZorSdkManager& manager) {
    return LoadFromText(manager, GetDefaultLibraryText(), "default_library.json");
}

const std::string& AssetLibrary::GetDefaultLibraryText() {
    // Built on the first call and kept, so the returned reference stays valid. The length is given
    // explicitly and does not rely on a terminating zero.
    static const std::string text(reinterpret_cast<const char*>(detail::kDefaultLibraryText),
                                  detail::kDefaultLibraryTextSize);
    return text;
}

// Gathers the live state into a model and writes it. It throws if a saved instance cannot be
// expressed by name, for example when its definition is gone or its connections form a loop.
std::string AssetLibrary::ToText() const {
    const LibraryCore& core = *mImpl->core;
    detail::LibraryModel model;
    model.name = GetName();
    model.searchFolders = mImpl->searchFoldersAsWritten;
    for (const auto& schema : core.GetSchemas())
        model.schemas.push_back({schema->GetNameText(), schema->GetAssetTypeText(),
                                 schema->GetParent() ? schema->GetParent()->GetNameText() : ""});
    for (const AssetDefinitionObject* definition : core.GetDefinitions())
        model.definitions.push_back(DefinitionModelOf(*definition));
    try {
        InstanceModelBuilder instances(core, model);
        // One builder serves all saved instances, so those that share a connected instance refer
        // to a single entry. The saved list stores positions, not copies.
        for (const detail::HeldReference& saved : mImpl->core->GetSavedInstances())
            model.saved.push_back(instances.Add(*saved.instance));
        return detail::WriteLibraryText(model);
    } catch (const AssetLibraryError& failure) {
        throw AssetLibraryError(std::string(GetName()) + ": " + failure.what());
    }
}

void AssetLibrary::Save(const std::string& path) const {
    // Done before any file is opened, so a library that cannot be written leaves the disk as it
    // was.
    const std::string text = ToText();
    // Written beside the target and renamed over it, so a failure never leaves half a file.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) throw AssetLibraryError(path + ": cannot be written: " + std::strerror(errno));
        file << text;
        // Closed explicitly because buffered text may reach the disk only now; a full disk can
        // show up here and not at the write above. The file also has to be closed before it is
        // renamed.
        file.close();
        if (!file) {
            std::remove(temporary.c_str());
            throw AssetLibraryError(path + ": cannot be written: " + std::strerror(errno));
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        // The old target is still in place at this point; only the temporary file is cleared away.
        std::remove(temporary.c_str());
        throw AssetLibraryError(path + ": cannot be written: " + error.message());
    }
}

AssetLedger AssetLibrary::GetLedger() const {
    return mImpl->core->ComputeLedger();
}

const std::vector<std::string>& AssetLibrary::GetSearchFolders() const {
    return mImpl->searchFolders;
}

// Keeps the folder in both forms. With base folder /assets, the folder ../textures is stored as
// written for saving and resolved to /textures for searching. The normalising works on the text
// alone, so the folder need not exist and links are not followed. A folder given twice is listed
// twice.
void AssetLibrary::AddSearchFolder(const std::string& folder) {
    fs::path resolved(folder);
    if (resolved.is_relative()) resolved = fs::path(mImpl->baseFolder) / resolved;
    mImpl->searchFoldersAsWritten.push_back(folder);
    mImpl->searchFolders.push_back(resolved.lexically_normal().string());
    // The whole list is handed over again after each addition. After destruction has begun this is
    // skipped, as it would enter a library that has just been unregistered.
    if (!mImpl->destructed) detail::RegisterLibraryFolders(this, mImpl->searchFolders);
}

void AssetLibrary::SetTranslateToGenericHook(TranslateToGenericHook hook) {
    // Stored in the core and not in the instances, so it also applies to those made earlier. An
    // empty hook makes TranslateToGeneric return null.
    mImpl->core->GetTranslateHook() = std::move(hook);
}

int AssetLibrary::GetDefinitionCount() const {
    return static_cast<int>(mImpl->core->GetDefinitions().size());
}

// Returns null for an index out of range. No reference is added, unlike
// AssetInstanceObject::GetDefinition, so the caller has none to release.
IAssetDefinition* AssetLibrary::GetDefinition(int index) const {
    const auto& definitions = mImpl->core->GetDefinitions();
    return index >= 0 && static_cast<std::size_t>(index) < definitions.size()
               ? definitions[static_cast<std::size_t>(index)]
               : nullptr;
}

void AssetLibrary::AddSavedInstance(IAssetInstance* instance) {
    auto* saved = dynamic_cast<AssetInstanceObject*>(instance);
    // Null and other implementations of the interface are ignored. So is any call after
    // destruction has begun, because the saved references have been given up by then and a new one
    // would stay.
    if (!saved || mImpl->destructed) return;
    // The reference is tied to a new entry in the list: when the core reports that it added
    // nothing, none is taken, and the count matches what Destruct releases.
    if (mImpl->core->AddSavedInstance(saved, mImpl->core)) saved->AddRef();
}

int AssetLibrary::GetSavedInstanceCount() const {
    return static_cast<int>(mImpl->core->GetSavedInstanceCount());
}

IAssetInstance* AssetLibrary::GetSavedInstance(int index) const {
    // The sign is checked before the cast, which would turn -1 into a huge index. The result
    // carries no reference for the caller.
    return index >= 0 ? mImpl->core->GetSavedInstance(static_cast<std::size_t>(index)) : nullptr;
}

void AssetLibrary::PrefetchSavedInstance(int index, int stage) const {
    if (index < 0) return;
    const auto& saved = mImpl->core->GetSavedInstances();
    // A prefetch is only a hint, so an index past the end is dropped without an error.
    if (static_cast<std::size_t>(index) >= saved.size()) return;
    const detail::HeldReference& held = saved[static_cast<std::size_t>(index)];
    // Only an instance that lives is read; the check reads the core's list, not the instance.
    if (held.IsLive()) held.instance->GetProperties().Prefetch(stage);
}

IAssetDefinitionCollection* AssetLibrary::FindDefinitionsByAssetType(
    const UTF8String& assetType) const {
    std::vector<AssetDefinitionObject*> found;
    // Compares the exact type text of a definition's own schema. Parent schemas are not consulted,
    // and definitions without a schema never match.
    for (AssetDefinitionObject* definition : mImpl->core->GetDefinitions())
        if (definition->GetSchema() &&
            definition->GetSchema()->GetAssetTypeText() == assetType.str())
            found.push_back(definition);
    // The core opens the collection, even for an empty result, and it is to be handed back through
    // ReleaseCollection.
    return mImpl->core->OpenCollection(found);
}

IAssetDefinitionCollection* AssetLibrary::FindDefinitionsByName(const UTF8String& name) const {
    return mImpl->core->OpenCollection(mImpl->core->FindDefinitions(name.str()));
}

void AssetLibrary::ReleaseCollection(IAssetDefinitionCollection* collection) const {
    mImpl->core->CloseCollection(collection);
}

IAssetInstance* AssetLibrary::CreateInstance(IAssetDefinition* definition) const {
    auto* asset = dynamic_cast<AssetDefinitionObject*>(definition);
    // Gives null for a null definition or one of another implementation. A new instance starts
    // with one reference, which is the caller's to release.
    return asset ? asset->MakeInstance() : nullptr;
}

}  // namespace velorin::platform::assets
