/*
 * Implements KZorObject as a thin front over its KZorObjectData record, which holds the name, id,
 * property tree, references and list slots. Constructors fill the record first, and an object made
 * for a manager is then adopted by it. Property lookups build a deferred tree before they read it,
 * while object and property connections are forwarded to the root property. Teardown runs through
 * ReleaseObject, whether it starts from Destruct or from the destructor, and unlinks the record
 * from both sides of its relations before the memory goes.
 */
#include <algorithm>
#include <atomic>
#include <cstring>

#include "SdkInternal.h"

namespace zorsdk_cm_infra {

using detail::EdgeListKind;
using detail::ObjectFilter;

namespace {

// One counter serves the whole process, so ids do not repeat between managers. It is atomic, so
// two threads creating objects still draw different values.
std::atomic<std::uint64_t> gNextUniqueId{1};

// Shared by both constructors, so a copy gets a fresh id rather than its source's. A null name is
// stored as an empty one, and without a manager the pool reference is empty.
void InitialiseData(KZorObjectData& data, KZorObject* self, KZorSdkManager* manager,
                    const char* name) {
    data.self = self;
    data.manager = manager;
    data.name.Assign(name ? name : "");
    data.pool.Reset(manager ? manager->GetData()->propertyPool.Get() : nullptr);
    // The post-increment returns the old value: the first object takes 1 and leaves 2 in the
    // counter.
    data.uniqueId = gNextUniqueId++;
    data.root.object = &data;
    data.root.isRoot = true;
    data.root.SetType(DTCompound);
}

// Takes the object out of its target's referrer list and forgets the target. referenceSlot means
// something only while referenceTo is set, so the removal has to come before referenceTo is
// cleared.
void ClearReference(KZorObjectData& data) {
    if (data.referenceTo == nullptr) return;
    KZorObjectData* target = data.referenceTo->GetData();
    if (detail::ReferrerSlots* referrers = target->ReferencedBy())
        referrers->Remove(data.referenceSlot);
    data.referenceTo = nullptr;
}

}  // namespace

namespace detail {

// Called when a referrer list places a record in another slot. Without this update the stored slot
// would go stale, and ClearReference would later remove some other object's entry.
void ReferrerRelocator::Moved(KZorObjectData* data, const void*, std::size_t slot) {
    data->referenceSlot = static_cast<std::uint32_t>(slot);
}

// Undoes the object's links in both directions. The destructed flag makes a second call return at
// once, which matters because Destroy reaches this through Destruct and then again through the
// destructor.
void ReleaseObject(KZorObjectData& data) {
    if (data.destructed) return;
    data.destructed = true;

    // A scene whose root node goes away keeps no pointer to it, and a node keeps none to a scene.
    while (data.extras && !data.extras->rootOfScenes.empty())
        SetSceneRootNode(*data.extras->rootOfScenes.back(), nullptr);
    // This is the other direction: here the dying object is the scene, and its root node must drop
    // it from rootOfScenes. The loop above ends because each call removes the scene it was given
    // from that same list.
    SetSceneRootNode(data, nullptr);

    // When the manager frees its objects in bulk, their edges are freed with them.
    KZorSdkManagerData* records = data.owned && data.manager ? data.manager->GetData() : nullptr;
    // An object that no manager lists has no records here, so its edges are removed one by one
    // even if its manager is freeing in bulk.
    if (records == nullptr || !records->freeingInBulk)
        ForEachRecord(data, [](KZorPropertyData* record) { RemoveAllEdges(record); });
    if (records && records->tearingDown) records->pendingTeardown.erase(&data);

    // Referrers are cleared directly rather than through ClearReference, which would alter the
    // list while it is being walked. The list itself is dropped afterwards.
    if (detail::ReferrerSlots* referrers = data.ReferencedBy()) {
        referrers->ForEach([](KZorObjectData* referrer) { referrer->referenceTo = nullptr; });
        data.extras->referencedBy.reset();
    }
    ClearReference(data);

    // Only an owned object sits in the manager's lists. The slots must still be current here, and
    // the flags are reset only after they have been used.
    if (records) {
        LeaveClassIndexes(*records, data);
        records->objects.Remove(data.managerSlot);
        if (data.listedAsDocument) records->documents.Remove(data.documentSlot);
    }
    data.owned = false;
    data.listedAsDocument = false;
}

// Keeps two links in step: the scene's sceneRootNode and the node's rootOfScenes. A previous node
// is certain to have extras, since it gained them when it was set here. The early return also
// avoids making extras for a scene that has no root node and is given none.
void SetSceneRootNode(KZorObjectData& scene, KZorObject* node) {
    KZorObject* previous = scene.SceneRootNode();
    if (previous == node) return;
    if (previous) {
        auto& scenes = previous->GetData()->extras->rootOfScenes;
        scenes.erase(std::remove(scenes.begin(), scenes.end(), &scene), scenes.end());
    }
    scene.EnsureExtras().sceneRootNode = node;
    if (node) node->GetData()->EnsureExtras().rootOfScenes.push_back(&scene);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Construction and destruction

KZorObject::KZorObject(KZorSdkManager& manager, const char* name)
    : mData(detail::MakeObjectData(this)) {
    InitialiseData(*mData, this, &manager, name);
    // Adoption comes after initialisation, when the record already has its manager, name and id.
    // The copy constructor leaves this step out, so its result is not listed by the manager.
    detail::AdoptObject(*mData);
}

KZorObject::KZorObject(const KZorObject& other)
    : KZorPlug(other), mData(detail::MakeObjectData(this)) {
    InitialiseData(*mData, this, other.mData->manager, other.mData->name.CStr());
    // The source builds its deferred tree first, otherwise the copy would miss the properties not
    // yet made.
    other.EnsureProperties();
    detail::CopyChildren(&mData->root, &other.mData->root);
}

KZorObject::~KZorObject() {
    // Objects freed without Destroy (detached copies, or a delete by an owner) clean up here.
    detail::ReleaseObject(*mData);
}

// Destruct runs while the object is still whole, and the object must not be touched after this
// call.
void KZorObject::Destroy(bool recursive, bool dependents) {
    Destruct(recursive, dependents);
    delete this;
}

void KZorObject::Destruct(bool /*recursive*/, bool /*dependents*/) {
    detail::ReleaseObject(*mData);
}

KZorSdkManager* KZorObject::GetZorSdkManager() const {
    return mData->manager;
}

bool KZorObject::Is(const kZorClassId& classId) const {
    return GetRuntimeClassId().Is(classId);
}

// A runtime class set on the record takes precedence over the class compiled into the type. Is and
// Clone both ask here, so they follow the same choice.
kZorClassId KZorObject::GetRuntimeClassId() const {
    return mData->runtimeClass ? kZorClassId(mData->runtimeClass) : GetClassId();
}

// Copies properties from source into this existing object, with both trees built beforehand. Name,
// id and connections are not handled here, and a null source or the object itself changes nothing.
void KZorObject::Construct(const KZorObject* source) {
    if (source == nullptr || source == this) return;
    EnsureProperties();
    source->EnsureProperties();
    detail::CopyChildren(&mData->root, &source->mData->root);
}

// Needs a manager, since the manager creates the clone from the runtime class, the name and this
// object as source. A given container receives the clone as a source object.
KZorObject* KZorObject::Clone(KZorObject* container, ECloneType /*cloneType*/) const {
    KZorSdkManager* manager = mData->manager;
    if (manager == nullptr) return nullptr;
    KZorObject* clone = manager->CreateClassFrom(GetRuntimeClassId(), GetName(), this);
    if (clone && container) container->ConnectSrcObject(clone);
    return clone;
}

const char* KZorObject::GetName() const {
    return mData->name.CStr();
}
void KZorObject::SetName(const char* name) {
    if (!name) name = "";
    // An unchanged name returns early and so keeps the name indexes.
    if (std::strcmp(mData->name.CStr(), name) == 0) return;
    // Lists that find this object by its name index it under the old one.
    detail::ForgetNameIndexes(&mData->root);
    // The text may lie inside the current name, because Assign copies it before releasing the old
    // storage. With the name "Node_01", passing GetName() + 5 leaves "01".
    mData->name.Assign(name);
}
std::uint64_t KZorObject::GetUniqueID() const {
    return mData->uniqueId;
}

// Returns the first document among the destination objects, or null. The class filter is what
// makes the static_cast valid.
KZorDocument* KZorObject::GetDocument() const {
    return static_cast<KZorDocument*>(GetDstObject(KZorDocument::ClassId, 0));
}

KZorObject* KZorObject::GetReferenceTo() const {
    return mData->referenceTo;
}

// Setting the current target again succeeds without change, and null just clears the link.
// Otherwise the old link goes first, because referenceSlot can describe a place in only one
// referrer list.
bool KZorObject::SetReferenceTo(KZorObject* object) {
    if (object == this) return false;
    if (object == mData->referenceTo) return true;
    ClearReference(*mData);
    if (object == nullptr) return true;
    KZorObjectData* target = object->mData.get();
    std::unique_ptr<detail::ReferrerSlots>& referrers = target->EnsureExtras().referencedBy;
    if (!referrers) referrers = std::make_unique<detail::ReferrerSlots>();
    mData->referenceSlot = static_cast<std::uint32_t>(referrers->Append(mData.get()));
    mData->referenceTo = object;
    return true;
}

int KZorObject::GetReferencedByCount() const {
    const detail::ReferrerSlots* referrers = mData->ReferencedBy();
    return referrers ? static_cast<int>(referrers->Count()) : 0;
}

KZorObject* KZorObject::GetReferencedBy(int index) const {
    const detail::ReferrerSlots* referrers = mData->ReferencedBy();
    if (!referrers || index < 0) return nullptr;
    KZorObjectData* referrer = referrers->At(static_cast<std::size_t>(index));
    return referrer ? referrer->self : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Properties

KZorProperty KZorObject::GetRootProperty() const {
    EnsureProperties();
    return KZorProperty(&mData->root);
}

// Gives the same handle as GetRootProperty but does not trigger the deferred build. The connection
// methods below use it, since they address the root itself and not its children.
KZorProperty KZorObject::Root() const {
    return KZorProperty(&mData->root);
}

KZorProperty KZorObject::FindProperty(const char* name, bool caseSensitive) const {
    return GetRootProperty().FindChild(name, caseSensitive);
}

KZorProperty KZorObject::FindPropertyHierarchical(const char* path, bool caseSensitive) const {
    if (path == nullptr || *path == '\0') return KZorProperty();
    EnsureProperties();
    return KZorProperty(caseSensitive ? mData->FindPath(path) : mData->FindPathNoCase(path));
}

KZorProperty KZorObject::GetFirstProperty() const {
    EnsureProperties();
    return KZorProperty(mData->properties.empty() ? nullptr : mData->properties.front().get());
}

// Steps through the list in creation order, in which a property's order is its index. With six
// properties, order 4 leads to 5, and order 5 gives 6, which is out of range and ends the walk.
// The root leads to the first property. Detached records are refused because their order indexes a
// different list.
KZorProperty KZorObject::GetNextProperty(const KZorProperty& property) const {
    const KZorPropertyData* current = property.GetData();
    if (current == nullptr || current->object != mData.get() || current->isItem ||
        current->IsDetached())
        return KZorProperty();
    if (current->isRoot) return GetFirstProperty();
    const std::size_t next = current->order + 1;
    return KZorProperty(next < mData->properties.size() ? mData->properties[next].get() : nullptr);
}

int KZorObject::GetPropertyCount() const {
    EnsureProperties();
    return static_cast<int>(mData->properties.size());
}

// Const lookups come through here, so the first read of a deferred object may run the build and
// add records.
void KZorObject::EnsureProperties() const {
    if (!mData->propertiesDeferred) return;
    // Cleared first: the build itself uses the tree.
    mData->propertiesDeferred = false;
    const_cast<KZorObject*>(this)->BuildDeferredProperties();
}

void KZorObject::SetPropertiesDeferred(bool deferred) {
    mData->propertiesDeferred = deferred;
}

bool KZorObject::HasDeferredProperties() const {
    return mData->propertiesDeferred;
}

// Makes a record outside the tree with the prototype's label, type, value and flags, but no name
// until AttachProperty gives one. Roots, array items and prototypes with children or items are
// refused, as only a single record is copied.
KZorProperty KZorObject::CreateDetachedProperty(const KZorProperty& prototype) {
    const KZorPropertyData* source = prototype.GetData();
    if (source == nullptr || source->isRoot || source->isItem || !source->children.empty() ||
        source->ItemCount() != 0)
        return KZorProperty();
    detail::RecordPtr record = detail::NewRecord(*mData);
    record->SetLabel(source->LabelName());
    record->typeName = source->typeName;
    record->typeCode = source->typeCode;
    record->HeldValue() = source->HeldValue();
    record->flags = source->flags;
    record->SetAssetFlags(source->AssetFlags());
    if (!mData->detached) {
        mData->detached = std::make_unique<std::vector<detail::RecordPtr>>();
        // A class that defers its tree makes all of its records at once.
        mData->detached->reserve(8);
    }
    std::vector<detail::RecordPtr>& detached = *mData->detached;
    // The order doubles as the slot in the detached list, which is how AttachProperty finds the
    // owning pointer again.
    record->order = static_cast<std::uint32_t>(detached.size());
    KZorPropertyData* made = record.get();
    detached.push_back(std::move(record));
    return KZorProperty(made);
}

// Moves a detached record of this object directly under the root. It fails, leaving the record
// detached, when the name is null, empty or already taken at that path.
bool KZorObject::AttachProperty(const KZorProperty& detached, const char* name) {
    KZorPropertyData* record = detached.GetData();
    if (record == nullptr || record->object != mData.get() || !record->IsDetached() ||
        name == nullptr || *name == '\0' || mData->FindPath(name) != nullptr)
        return false;
    std::vector<detail::RecordPtr>& records = *mData->detached;
    // The slot is emptied rather than erased, so the other detached records keep their orders.
    // From slots A, B, C, attaching B leaves A, empty, C; attaching C then trims two slots and
    // leaves A.
    detail::RecordPtr owned = std::move(records[record->order]);
    // Trailing empty slots go, so that attaching every record leaves nothing behind.
    while (!records.empty() && !records.back()) records.pop_back();
    detail::InsertProperty(&mData->root, std::move(owned), name);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Connections, through the root

bool KZorObject::ConnectSrcObject(KZorObject* object, EZorConnectionType type) {
    return Root().ConnectSrcObject(object, type);
}
bool KZorObject::IsConnectedSrcObject(const KZorObject* object) const {
    return Root().IsConnectedSrcObject(object);
}
bool KZorObject::DisconnectSrcObject(KZorObject* object) {
    return Root().DisconnectSrcObject(object);
}
bool KZorObject::DisconnectAllSrcObject() {
    // Drops only the source object list; the other lists of the root stay. The result is true even
    // if the list was empty.
    detail::RemoveListEdges(&mData->root, detail::kSrcObjectList);
    return true;
}
int KZorObject::GetSrcObjectCount() const {
    return Root().GetSrcObjectCount();
}
int KZorObject::GetSrcObjectCount(const kZorClassId& classId) const {
    return Root().GetSrcObjectCount(classId);
}
int KZorObject::GetSrcObjectCount(const KZorCriteria& criteria) const {
    return Root().GetSrcObjectCount(criteria);
}
KZorObject* KZorObject::GetSrcObject(int index) const {
    return Root().GetSrcObject(index);
}
KZorObject* KZorObject::GetSrcObject(const kZorClassId& classId, int index) const {
    return Root().GetSrcObject(classId, index);
}
KZorObject* KZorObject::GetSrcObject(const KZorCriteria& criteria, int index) const {
    return Root().GetSrcObject(criteria, index);
}
KZorObject* KZorObject::FindSrcObject(const char* name, int startIndex) const {
    return Root().FindSrcObject(name, startIndex);
}

bool KZorObject::ConnectDstObject(KZorObject* object, EZorConnectionType type) {
    return Root().ConnectDstObject(object, type);
}
bool KZorObject::IsConnectedDstObject(const KZorObject* object) const {
    return Root().IsConnectedDstObject(object);
}
bool KZorObject::DisconnectDstObject(KZorObject* object) {
    return Root().DisconnectDstObject(object);
}
bool KZorObject::DisconnectAllDstObject() {
    detail::RemoveListEdges(&mData->root, detail::kDstObjectList);
    return true;
}
int KZorObject::GetDstObjectCount() const {
    return Root().GetDstObjectCount();
}
int KZorObject::GetDstObjectCount(const kZorClassId& classId) const {
    return Root().GetDstObjectCount(classId);
}
int KZorObject::GetDstObjectCount(const KZorCriteria& criteria) const {
    return Root().GetDstObjectCount(criteria);
}
KZorObject* KZorObject::GetDstObject(int index) const {
    return Root().GetDstObject(index);
}
KZorObject* KZorObject::GetDstObject(const kZorClassId& classId, int index) const {
    return Root().GetDstObject(classId, index);
}
KZorObject* KZorObject::GetDstObject(const KZorCriteria& criteria, int index) const {
    return Root().GetDstObject(criteria, index);
}
KZorObject* KZorObject::FindDstObject(const char* name, int startIndex) const {
    return Root().FindDstObject(name, startIndex);
}

bool KZorObject::ConnectSrcProperty(const KZorProperty& property) {
    return Root().ConnectSrcProperty(property);
}
bool KZorObject::DisconnectSrcProperty(const KZorProperty& property) {
    return Root().DisconnectSrcProperty(property);
}
int KZorObject::GetSrcPropertyCount() const {
    return Root().GetSrcPropertyCount();
}
KZorProperty KZorObject::GetSrcProperty(int index) const {
    return Root().GetSrcProperty(index);
}
bool KZorObject::ConnectDstProperty(const KZorProperty& property) {
    return Root().ConnectDstProperty(property);
}
bool KZorObject::DisconnectDstProperty(const KZorProperty& property) {
    return Root().DisconnectDstProperty(property);
}
int KZorObject::GetDstPropertyCount() const {
    return Root().GetDstPropertyCount();
}
KZorProperty KZorObject::GetDstProperty(int index) const {
    return Root().GetDstProperty(index);
}

// ---------------------------------------------------------------------------------------------
// Implementations

int KZorObject::GetImplementationCount(const KZorCriteria* criteria) const {
    const int all = GetSrcObjectCount(KZorImplementation::ClassId);
    if (criteria == nullptr) return all;
    int count = 0;
    for (int i = 0; i < all; ++i)
        if (criteria->IsValid(GetSrcObject(KZorImplementation::ClassId, i))) ++count;
    return count;
}

KZorImplementation* KZorObject::GetImplementation(int index, const KZorCriteria* criteria) const {
    if (index < 0) return nullptr;
    if (criteria == nullptr)
        return static_cast<KZorImplementation*>(GetSrcObject(KZorImplementation::ClassId, index));
    const int all = GetSrcObjectCount(KZorImplementation::ClassId);
    int seen = 0;
    for (int i = 0; i < all; ++i) {
        KZorObject* candidate = GetSrcObject(KZorImplementation::ClassId, i);
        // The counter advances only for candidates that pass the criteria, so index counts
        // matches, not connections. If the candidates are rejected, accepted, accepted, then index
        // 1 returns the third.
        if (criteria->IsValid(candidate) && seen++ == index)
            return static_cast<KZorImplementation*>(candidate);
    }
    return nullptr;
}

bool KZorObject::AddImplementation(KZorImplementation* implementation) {
    return implementation != nullptr && ConnectSrcObject(implementation);
}

bool KZorObject::RemoveImplementation(KZorImplementation* implementation) {
    return implementation != nullptr && DisconnectSrcObject(implementation);
}

ZORSDK_OBJECT_IMPLEMENT(KZorObject)

std::uint64_t KZorObject::GetNextUniqueID() {
    // Reads the counter without advancing it. After three objects it gives 4, and another thread
    // may take that value before the caller creates an object.
    return gNextUniqueId.load();
}

}  // namespace zorsdk_cm_infra
