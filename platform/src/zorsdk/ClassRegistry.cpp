/*
 * Holds the records that class ids point at and answers questions about them: name, parent,
 * ancestry and registration with a manager. Built-in records are globals linked by parent
 * pointers; custom ones come from NewCustomClassInfo, which keeps them in an owning store and
 * finds them again through an index by name. A class id is a pointer to a record, so identity is
 * the record's address, and a record must neither move nor be freed while ids may refer to it.
 */
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "SdkInternal.h"

namespace zorsdk_cm_infra {

namespace {

// The built-in classes. Constant-initialised (no constructor runs), so the static ClassId
// members below hold valid ids before any code of the process runs.
#define ZORSDK_CLASS_INFO(Class, Parent)                                                \
    KZorClassInfo g##Class {                                                            \
#Class, Parent, &Class::SdkManagerCreate, nullptr, nullptr, true, nullptr, true \
    }

// The macro fills the fields by position, in the order KZorClassInfo declares them, so a change to
// that order must be made in the macro too. Each parent is a global defined further up. A new
// built-in class needs a line here, a ClassId definition below and an entry in BuiltInClasses.
ZORSDK_CLASS_INFO(KZorObject, nullptr);
ZORSDK_CLASS_INFO(KZorDocument, &gKZorObject);
ZORSDK_CLASS_INFO(KZorScene, &gKZorDocument);
ZORSDK_CLASS_INFO(KZorLibrary, &gKZorDocument);
ZORSDK_CLASS_INFO(KZorDocumentInfo, &gKZorObject);
ZORSDK_CLASS_INFO(KZorNode, &gKZorObject);
ZORSDK_CLASS_INFO(KZorNodeAttribute, &gKZorObject);
ZORSDK_CLASS_INFO(KZorNull, &gKZorNodeAttribute);
ZORSDK_CLASS_INFO(KZorLight, &gKZorNodeAttribute);
ZORSDK_CLASS_INFO(KZorLayerContainer, &gKZorNodeAttribute);
ZORSDK_CLASS_INFO(KZorGeometry, &gKZorLayerContainer);
ZORSDK_CLASS_INFO(KZorMesh, &gKZorGeometry);
ZORSDK_CLASS_INFO(KZorSurfaceMaterial, &gKZorObject);
ZORSDK_CLASS_INFO(KZorSurfaceLambert, &gKZorSurfaceMaterial);
ZORSDK_CLASS_INFO(KZorSurfacePhong, &gKZorSurfaceLambert);
ZORSDK_CLASS_INFO(KZorTexture, &gKZorObject);
ZORSDK_CLASS_INFO(KZorEnvironment, &gKZorObject);
ZORSDK_CLASS_INFO(KZorProceduralGeometry, &gKZorObject);
ZORSDK_CLASS_INFO(KZorSwatchScene, &gKZorObject);
ZORSDK_CLASS_INFO(KZorSceneEffect, &gKZorObject);
ZORSDK_CLASS_INFO(KZorImageProcess, &gKZorObject);
ZORSDK_CLASS_INFO(KZorImageProcessSimpleToneMapper, &gKZorImageProcess);
ZORSDK_CLASS_INFO(KZorExposureControl, &gKZorObject);
ZORSDK_CLASS_INFO(KZorBindingTableBase, &gKZorObject);
ZORSDK_CLASS_INFO(KZorBindingTable, &gKZorBindingTableBase);
ZORSDK_CLASS_INFO(KZorImplementation, &gKZorObject);

#undef ZORSDK_CLASS_INFO

// Owns the text that the base's const char* fields point into. Copying or moving an info would
// leave those pointers aimed at the old strings, so infos are made on the heap and stay at one
// address.
struct CustomClassInfo : KZorClassInfo {
    std::string nameText;
    std::string fileTypeText;
    std::string fileSubTypeText;
    // These two flags keep an absent file type (null) apart from an empty one, which the strings
    // alone could not do.
    bool hasFileType = false;
    bool hasFileSubType = false;
};

// Custom infos outlive their managers: objects of a class that was unregistered (or whose
// manager is gone) may still be asked for their class. The store is reachable from a static
// pointer until the process ends and is never destroyed, so no exit-time order can break it.
std::vector<std::unique_ptr<CustomClassInfo>>& CustomStore() {
    // The vector holds owning pointers, so when it grows only the pointers move and the infos keep
    // their addresses.
    static auto* store = new std::vector<std::unique_ptr<CustomClassInfo>>();
    return *store;
}

// The custom infos by name. A registration takes an unregistered info of the same name, parent,
// callback and file types when there is one, so that a host that registers and unregisters a
// class on manager after manager keeps a bounded number of infos.
std::unordered_multimap<std::string, CustomClassInfo*>& CustomByName() {
    // A multimap, because several infos may share a name while differing in parent, callback, file
    // types or owner. The plain pointers stay good because nothing is taken out of CustomStore.
    static auto* byName = new std::unordered_multimap<std::string, CustomClassInfo*>();
    return *byName;
}

bool SameText(const char* given, bool has, const std::string& kept) {
    // Null equals only an absent text; anything else is compared by content. A null given against
    // a kept "obj" is false, and so is "obj" given against an absent text.
    return given == nullptr ? !has : has && kept == given;
}

}  // namespace

kZorClassId KZorObject::ClassId{&gKZorObject};
kZorClassId KZorDocument::ClassId{&gKZorDocument};
kZorClassId KZorScene::ClassId{&gKZorScene};
kZorClassId KZorLibrary::ClassId{&gKZorLibrary};
kZorClassId KZorDocumentInfo::ClassId{&gKZorDocumentInfo};
kZorClassId KZorNode::ClassId{&gKZorNode};
kZorClassId KZorNodeAttribute::ClassId{&gKZorNodeAttribute};
kZorClassId KZorNull::ClassId{&gKZorNull};
kZorClassId KZorLight::ClassId{&gKZorLight};
kZorClassId KZorLayerContainer::ClassId{&gKZorLayerContainer};
kZorClassId KZorGeometry::ClassId{&gKZorGeometry};
kZorClassId KZorMesh::ClassId{&gKZorMesh};
kZorClassId KZorSurfaceMaterial::ClassId{&gKZorSurfaceMaterial};
kZorClassId KZorSurfaceLambert::ClassId{&gKZorSurfaceLambert};
kZorClassId KZorSurfacePhong::ClassId{&gKZorSurfacePhong};
kZorClassId KZorTexture::ClassId{&gKZorTexture};
kZorClassId KZorEnvironment::ClassId{&gKZorEnvironment};
kZorClassId KZorProceduralGeometry::ClassId{&gKZorProceduralGeometry};
kZorClassId KZorSwatchScene::ClassId{&gKZorSwatchScene};
kZorClassId KZorSceneEffect::ClassId{&gKZorSceneEffect};
kZorClassId KZorImageProcess::ClassId{&gKZorImageProcess};
kZorClassId KZorImageProcessSimpleToneMapper::ClassId{&gKZorImageProcessSimpleToneMapper};
kZorClassId KZorExposureControl::ClassId{&gKZorExposureControl};
kZorClassId KZorBindingTableBase::ClassId{&gKZorBindingTableBase};
kZorClassId KZorBindingTable::ClassId{&gKZorBindingTable};
kZorClassId KZorImplementation::ClassId{&gKZorImplementation};

namespace detail {

// Built on the first call, since a vector needs a constructor to run. A walk from front to back
// meets each parent before its children, so new entries must keep that order.
const std::vector<KZorClassInfo*>& BuiltInClasses() {
    static const std::vector<KZorClassInfo*> classes = {
        &gKZorObject,          &gKZorDocument,
        &gKZorScene,           &gKZorLibrary,
        &gKZorDocumentInfo,    &gKZorNode,
        &gKZorNodeAttribute,   &gKZorNull,
        &gKZorLight,           &gKZorLayerContainer,
        &gKZorGeometry,        &gKZorMesh,
        &gKZorSurfaceMaterial, &gKZorSurfaceLambert,
        &gKZorSurfacePhong,    &gKZorTexture,
        &gKZorEnvironment,     &gKZorProceduralGeometry,
        &gKZorSwatchScene,     &gKZorSceneEffect,
        &gKZorImageProcess,    &gKZorImageProcessSimpleToneMapper,
        &gKZorExposureControl, &gKZorBindingTableBase,
        &gKZorBindingTable,    &gKZorImplementation,
    };
    return classes;
}

// The name must not be null, as it becomes a std::string key; the file types may be null. Returns
// either a revived info or a new one, in both cases marked as registered with owner.
KZorClassInfo* NewCustomClassInfo(const char* name, KZorClassInfo* parent,
                                  kZorObjectCreateProc createProc, const char* fileType,
                                  const char* fileSubType, KZorSdkManager* owner) {
    const auto same = CustomByName().equal_range(name);
    for (auto it = same.first; it != same.second; ++it) {
        CustomClassInfo* kept = it->second;
        // An info has room for one owner, so one that is still registered is passed over even when
        // all else agrees. If managers A and B both register the same class, B gets a second info;
        // if A had unregistered first, B would take over A's.
        if (kept->registered || kept->parent != parent || kept->createProc != createProc ||
            !SameText(fileType, kept->hasFileType, kept->fileTypeText) ||
            !SameText(fileSubType, kept->hasFileSubType, kept->fileSubTypeText))
            continue;
        // Ids kept from the earlier registration point at this same info, so they become valid for
        // the new owner as well.
        kept->owner = owner;
        kept->registered = true;
        return kept;
    }
    auto info = std::make_unique<CustomClassInfo>();
    info->nameText = name;
    info->hasFileType = fileType != nullptr;
    info->hasFileSubType = fileSubType != nullptr;
    if (fileType) info->fileTypeText = fileType;
    if (fileSubType) info->fileSubTypeText = fileSubType;
    // The pointers are taken only after the strings have their final text, because an assignment
    // can reallocate a string's buffer.
    info->name = info->nameText.c_str();
    info->parent = parent;
    info->createProc = createProc;
    info->fileType = info->hasFileType ? info->fileTypeText.c_str() : nullptr;
    info->fileSubType = info->hasFileSubType ? info->fileSubTypeText.c_str() : nullptr;
    info->builtIn = false;
    info->owner = owner;
    info->registered = true;
    // The index entry is made while info still owns the record; after the move below, info.get()
    // would be null.
    CustomByName().emplace(info->nameText, info.get());
    CustomStore().push_back(std::move(info));
    return CustomStore().back().get();
}

bool IsRegisteredWith(const KZorSdkManager* manager, const KZorClassInfo* info) {
    // Built-in classes count as registered with any manager that is not null. A custom class
    // counts only for its owner, and only while its registered flag is set.
    if (info == nullptr || manager == nullptr) return false;
    return info->builtIn || (info->registered && info->owner == manager);
}

}  // namespace detail

bool kZorClassId::IsValid() const {
    return mInfo != nullptr;
}

const char* kZorClassId::GetName() const {
    return mInfo ? mInfo->name : "";
}

kZorClassId kZorClassId::GetParent() const {
    // The parent of a root class is null, which gives an invalid id, so a walk up the parents can
    // stop at IsValid().
    return mInfo ? kZorClassId(mInfo->parent) : kZorClassId();
}

bool kZorClassId::Is(const kZorClassId& other) const {
    if (mInfo == nullptr || other.mInfo == nullptr) return false;
    // Starts with the class itself, so a class is its own kind. KZorSurfacePhong is a
    // KZorSurfaceLambert after one step up; the other way round, the walk goes from Lambert
    // through KZorSurfaceMaterial and KZorObject to null and gives false. Infos are compared by
    // address, so two custom classes of one name stay distinct.
    for (const KZorClassInfo* info = mInfo; info != nullptr; info = info->parent)
        if (info == other.mInfo) return true;
    return false;
}

}  // namespace zorsdk_cm_infra
