#include <vector>

#include "SdkInternal.h"

namespace zorsdk_cm_infra {

namespace detail {

void ManagedRelocator::Moved(KZorObjectData* data, const void*, std::size_t slot) {
    data->managerSlot = static_cast<std::uint32_t>(slot);
}

void DocumentRelocator::Moved(KZorObjectData* data, const void*, std::size_t slot) {
    data->documentSlot = static_cast<std::uint32_t>(slot);
}

void MemberRelocator::Moved(KZorObjectData* data, const void* list, std::size_t slot) {
    // The list is the first member of its index.
    auto* index = const_cast<ClassIndex*>(static_cast<const ClassIndex*>(list));
    index->slotOf[data] = slot;
}

}  // namespace detail

namespace {

// Classifies the objects listed since the index was last used: they are at the end of the
// list, newest last, so walking back to the first one already seen finds them all.
template <class List>
void CatchUp(KZorSdkManagerData& records, const List& list, const kZorClassId& classId,
             detail::ClassIndex& index) {
    std::vector<KZorObjectData*> fresh;
    for (std::size_t slot = list.SlotCount(); slot-- > 0;) {
        KZorObjectData* data = list.AtSlot(slot);
        if (data == nullptr) continue;
        if (data->uniqueId <= index.syncedId) break;
        fresh.push_back(data);
    }
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
        KZorObjectData* data = *it;
        index.syncedId = data->uniqueId;
        if (!data->self->Is(classId)) continue;
        index.slotOf[data] = index.members.Append(data);
    }
    if (index.syncedId > records.maxSyncedId) records.maxSyncedId = index.syncedId;
}

detail::ClassIndex& IndexFor(const KZorSdkManager& manager, const kZorClassId& classId) {
    KZorSdkManagerData& records = *manager.GetData();
    std::unique_ptr<detail::ClassIndex>& index = records.byClass[classId.GetInfo()];
    if (!index) index = std::make_unique<detail::ClassIndex>();
    if (classId.Is(KZorDocument::ClassId))
        CatchUp(records, records.documents, classId, *index);
    else
        CatchUp(records, records.objects, classId, *index);
    return *index;
}

}  // namespace

namespace detail {

void LeaveClassIndexes(KZorSdkManagerData& records, const KZorObjectData& data) {
    if (data.uniqueId > records.maxSyncedId) return;
    for (auto& entry : records.byClass) {
        ClassIndex& index = *entry.second;
        const auto found = index.slotOf.find(&data);
        if (found == index.slotOf.end()) continue;
        const std::size_t slot = found->second;
        index.slotOf.erase(found);
        index.members.Remove(slot);
    }
}

}  // namespace detail

KZorSdkManagerData::KZorSdkManagerData() {
    propertyPool.Adopt(detail::PropertyPool::Create());
}

namespace detail {

void AdoptObject(KZorObjectData& data) {
    if (data.owned || data.manager == nullptr) return;
    data.managerSlot = static_cast<std::uint32_t>(data.manager->GetData()->objects.Append(&data));
    data.owned = true;
}

void ListDocument(KZorObjectData& data) {
    if (!data.owned || data.listedAsDocument) return;
    data.documentSlot =
        static_cast<std::uint32_t>(data.manager->GetData()->documents.Append(&data));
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

namespace {

// Objects of the SDK's own classes: made by a built-in class's factory, so of exactly that C++
// class, whose destruction touches nothing but its own records and its ties.
bool IsPlain(const KZorObjectData& data) {
    return data.runtimeClass != nullptr && data.runtimeClass->builtIn;
}

// Destroys one listed object; one whose class's Destroy does not destroy it is dropped from the
// lists instead, so that the manager's end cannot spin on it. Returns false then.
bool DestroyListed(KZorSdkManagerData& records, KZorObjectData* data) {
    const std::size_t before = records.objects.Count();
    data->self->Destroy(false, false);
    if (records.objects.Count() != before) return true;
    detail::LeaveClassIndexes(records, *data);
    records.objects.Remove(data->managerSlot);
    if (data->listedAsDocument) records.documents.Remove(data->documentSlot);
    data->owned = false;
    data->listedAsDocument = false;
    data->manager = nullptr;
    return false;
}

// Destroys the objects of classes other than the SDK's own first, newest first, while every
// object they may reach in their destruction is still there; those made meanwhile go too.
// Returns false when one of them would not go.
bool DestroyOthers(KZorSdkManagerData& records) {
    bool allWent = true;
    for (;;) {
        std::vector<KZorObjectData*> others;
        records.objects.ForEach([&](KZorObjectData* data) {
            if (!IsPlain(*data)) others.push_back(data);
        });
        if (others.empty()) return allWent;
        records.pendingTeardown.insert(others.begin(), others.end());
        for (auto it = others.rbegin(); it != others.rend(); ++it)
            if (records.pendingTeardown.count(*it) != 0 && !DestroyListed(records, *it)) {
                records.pendingTeardown.erase(*it);
                allWent = false;
            }
    }
}

// Frees every listed object at once. Every edge of theirs joins two of them, so each is freed
// from its source's end only and no list is updated; the objects then go newest first, their
// slots in the emptied lists and the class indexes no longer looked at.
void FreeInBulk(KZorSdkManagerData& records) {
    const std::vector<KZorObjectData*> objects = records.objects.Snapshot();
    records.objects.Clear();
    records.documents.Clear();
    records.byClass.clear();
    records.maxSyncedId = 0;
    records.freeingInBulk = true;
    for (KZorObjectData* data : objects) {
        detail::ForEachRecord(*data, [](KZorPropertyData* record) {
            for (auto kind : {detail::kDstObjectList, detail::kDstPropertyList})
                if (detail::EdgeList* list = record->List(kind))
                    list->all.ForEach([](detail::Edge* edge) { delete edge; });
        });
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) (*it)->self->Destroy(false, false);
    records.freeingInBulk = false;
}

// The end of a manager: every object it lists is destroyed.
void TearDown(KZorSdkManagerData& records) {
    records.byClass.clear();  // nothing will be classified again unless asked
    records.maxSyncedId = 0;
    records.tearingDown = true;
    const bool allWent = DestroyOthers(records);
    records.tearingDown = false;
    if (allWent && records.outsideEdges == 0) FreeInBulk(records);
    // Newest first, so that objects made while constructing others go before them.
    while (!records.objects.Empty())
        DestroyListed(records, records.objects.At(records.objects.Count() - 1));
}

}  // namespace

KZorSdkManager::~KZorSdkManager() {
    TearDown(*mData);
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
    detail::ForgetClassCursors(&data->root);
    // Classified before its class was known (a look-up while it was being made): start afresh.
    if (data->uniqueId <= mData->maxSyncedId) {
        mData->byClass.clear();
        mData->maxSyncedId = 0;
    }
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
    if (!classId.IsValid()) return 0;
    return static_cast<int>(IndexFor(*this, classId).members.Count());
}

KZorObject* KZorSdkManager::GetOwnedObject(const kZorClassId& classId, int index) const {
    if (index < 0 || !classId.IsValid()) return nullptr;
    KZorObjectData* data = IndexFor(*this, classId).members.At(static_cast<std::size_t>(index));
    return data ? data->self : nullptr;
}

std::size_t KZorSdkManager::GetOutsideConnectionCount() const {
    return mData->outsideEdges;
}

}  // namespace zorsdk_cm_infra
