#include "SdkInternal.h"

namespace zorsdk_cm_infra {

namespace {

void RelocateManaged(KZorObjectData* data, const detail::SlotList<KZorObjectData*>*,
                     std::size_t slot) {
    data->managerSlot = slot;
}

void RelocateDocument(KZorObjectData* data, const detail::SlotList<KZorObjectData*>*,
                      std::size_t slot) {
    data->documentSlot = slot;
}

}  // namespace

KZorSdkManagerData::KZorSdkManagerData()
    : objects(&RelocateManaged), documents(&RelocateDocument) {}

namespace detail {

void AdoptObject(KZorObjectData& data) {
    if (data.owned || data.manager == nullptr) return;
    data.managerSlot = data.manager->GetData()->objects.Append(&data);
    data.owned = true;
}

void ListDocument(KZorObjectData& data) {
    if (!data.owned || data.listedAsDocument) return;
    data.documentSlot = data.manager->GetData()->documents.Append(&data);
    data.listedAsDocument = true;
}

}  // namespace detail

KZorSdkManager* KZorSdkManager::Create() {
    return new KZorSdkManager();
}

void KZorSdkManager::Destroy() {
    delete this;
}

KZorSdkManager::KZorSdkManager() : mData(std::make_unique<KZorSdkManagerData>()) {
    for (KZorClassInfo* info : detail::BuiltInClasses()) {
        mData->classes.push_back(info);
        mData->classByName.emplace(info->name, info);
    }
}

KZorSdkManager::~KZorSdkManager() {
    // Newest first, so that objects made while constructing others go before them.
    while (!mData->objects.Empty()) {
        const std::size_t before = mData->objects.Count();
        KZorObjectData* last = mData->objects.At(before - 1);
        last->self->Destroy(false, false);
        // A class whose Destroy does not destroy must not make this loop spin: drop it.
        if (mData->objects.Count() == before) {
            mData->objects.Remove(last->managerSlot);
            if (last->listedAsDocument) mData->documents.Remove(last->documentSlot);
            last->owned = false;
            last->listedAsDocument = false;
            last->manager = nullptr;
        }
    }
    for (KZorClassInfo* info : mData->classes)
        if (!info->builtIn && info->owner == this) info->registered = false;
}

kZorClassId KZorSdkManager::Internal_RegisterZorClass(const char* className,
                                                      const kZorClassId& parentClassId,
                                                      kZorObjectCreateProc createProc,
                                                      const char* fileTypeName,
                                                      const char* fileSubTypeName) {
    if (className == nullptr || *className == '\0' || !parentClassId.IsValid() ||
        createProc == nullptr)
        return kZorClassId();
    if (mData->classByName.count(className) != 0) return kZorClassId();
    KZorClassInfo* info = detail::NewCustomClassInfo(className, parentClassId.GetInfo(), createProc,
                                                     fileTypeName, fileSubTypeName, this);
    mData->classes.push_back(info);
    mData->classByName.emplace(info->name, info);
    return kZorClassId(info);
}

bool KZorSdkManager::Internal_UnregisterZorClass(const kZorClassId& classId) {
    KZorClassInfo* info = classId.GetInfo();
    if (info == nullptr || info->builtIn || info->owner != this || !info->registered) return false;
    info->registered = false;
    mData->classByName.erase(info->name);
    for (auto it = mData->classes.begin(); it != mData->classes.end(); ++it) {
        if (*it == info) {
            mData->classes.erase(it);
            break;
        }
    }
    return true;
}

kZorClassId KZorSdkManager::FindClass(const char* className) const {
    if (className == nullptr) return kZorClassId();
    const auto found = mData->classByName.find(className);
    return found == mData->classByName.end() ? kZorClassId() : kZorClassId(found->second);
}

int KZorSdkManager::GetClassCount() const {
    return static_cast<int>(mData->classes.size());
}

kZorClassId KZorSdkManager::GetClass(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= mData->classes.size()) return kZorClassId();
    return kZorClassId(mData->classes[static_cast<std::size_t>(index)]);
}

KZorObject* KZorSdkManager::CreateClass(const kZorClassId& classId, const char* name,
                                        const char* fileType, const char* fileSubType) {
    return CreateClassFrom(classId, name, nullptr, fileType, fileSubType);
}

KZorObject* KZorSdkManager::CreateClass(KZorObject* container, const kZorClassId& classId,
                                        const char* name, const char* fileType,
                                        const char* fileSubType) {
    KZorObject* object = CreateClassFrom(classId, name, nullptr, fileType, fileSubType);
    if (object && container) container->ConnectSrcObject(object);
    return object;
}

KZorObject* KZorSdkManager::CreateClassFrom(const kZorClassId& classId, const char* name,
                                            const KZorObject* source, const char* fileType,
                                            const char* fileSubType) {
    KZorClassInfo* info = classId.GetInfo();
    if (!detail::IsRegisteredWith(this, info)) return nullptr;
    KZorObject* object = info->createProc(this, name ? name : "", source, fileType, fileSubType);
    if (object == nullptr) return nullptr;
    KZorObjectData* data = object->GetData();
    data->runtimeClass = info;
    detail::AdoptObject(*data);
    return object;
}

int KZorSdkManager::GetObjectCount() const {
    return static_cast<int>(mData->objects.Count());
}

KZorObject* KZorSdkManager::GetObject(int index) const {
    if (index < 0) return nullptr;
    KZorObjectData* data = mData->objects.At(static_cast<std::size_t>(index));
    return data ? data->self : nullptr;
}

int KZorSdkManager::GetDocumentCount() const {
    return static_cast<int>(mData->documents.Count());
}

KZorDocument* KZorSdkManager::GetDocument(int index) const {
    if (index < 0) return nullptr;
    KZorObjectData* data = mData->documents.At(static_cast<std::size_t>(index));
    return data ? static_cast<KZorDocument*>(data->self) : nullptr;
}

int KZorSdkManager::GetOwnedObjectCount(const kZorClassId& classId) const {
    const auto& list = classId.Is(KZorDocument::ClassId) ? mData->documents : mData->objects;
    int count = 0;
    list.ForEach([&](KZorObjectData* data) {
        if (data->self->Is(classId)) ++count;
    });
    return count;
}

KZorObject* KZorSdkManager::GetOwnedObject(const kZorClassId& classId, int index) const {
    if (index < 0) return nullptr;
    const auto& list = classId.Is(KZorDocument::ClassId) ? mData->documents : mData->objects;
    int seen = 0;
    KZorObject* found = nullptr;
    list.ForEach([&](KZorObjectData* data) {
        if (found == nullptr && data->self->Is(classId) && seen++ == index) found = data->self;
    });
    return found;
}

}  // namespace zorsdk_cm_infra
