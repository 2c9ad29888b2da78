#include <cstring>
#include <string>

#include "SdkInternal.h"

namespace zorsdk_cm_infra {

using detail::EdgeListKind;
using detail::ObjectFilter;

KZorObject* KZorPropertyData::Object() const {
    return object ? object->self : nullptr;
}

KZorPropertyData* KZorObjectData::FindPath(std::string_view path) const {
    return index ? index->Find(path) : nullptr;
}

KZorPropertyData* KZorObjectData::FindPathNoCase(std::string_view path,
                                                 const KZorPropertyData* parent) const {
    return index ? index->FindNoCase(path, parent) : nullptr;
}

detail::EdgeList& KZorPropertyData::EnsureList(EdgeListKind kind) {
    if (!lists[kind]) lists[kind] = std::make_unique<detail::EdgeList>(this, kind);
    return *lists[kind];
}

namespace detail {

namespace {

constexpr std::size_t kInitialProperties = 8;

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

}  // namespace

std::size_t PathIndex::FoldedHash(std::string_view text) {
    // FNV-1a over the case-folded bytes, so that paths differing only in case share a hash.
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(FoldAscii(c));
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

void PathIndex::Reserve(std::size_t count) {
    // At most half full, so that probe sequences, including those of paths that are absent,
    // stay short.
    std::size_t slotCount = mSlots.empty() ? 16 : mSlots.size();
    while (count * 2 > slotCount) slotCount *= 2;
    if (slotCount != mSlots.size()) Rehash(slotCount);
}

void PathIndex::Rehash(std::size_t slotCount) {
    std::vector<Slot> old(slotCount);
    old.swap(mSlots);
    for (const Slot& slot : old)
        if (slot.record) Place(slot);
}

void PathIndex::Place(const Slot& slot) {
    const std::size_t mask = mSlots.size() - 1;
    std::size_t at = slot.hash & mask;
    while (mSlots[at].record) at = (at + 1) & mask;
    mSlots[at] = slot;
}

void PathIndex::Insert(KZorPropertyData* record) {
    Reserve(mCount + 1);
    Place({FoldedHash(record->path.Str()), record});
    ++mCount;
}

KZorPropertyData* PathIndex::Find(std::string_view path) const {
    if (mSlots.empty()) return nullptr;
    const std::size_t hash = FoldedHash(path);
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t at = hash & mask; mSlots[at].record; at = (at + 1) & mask)
        if (mSlots[at].hash == hash && mSlots[at].record->path.Str() == path)
            return mSlots[at].record;
    return nullptr;
}

KZorPropertyData* PathIndex::FindNoCase(std::string_view path,
                                        const KZorPropertyData* parent) const {
    if (mSlots.empty()) return nullptr;
    const std::size_t hash = FoldedHash(path);
    const std::size_t mask = mSlots.size() - 1;
    KZorPropertyData* first = nullptr;
    for (std::size_t at = hash & mask; mSlots[at].record; at = (at + 1) & mask) {
        KZorPropertyData* record = mSlots[at].record;
        if (mSlots[at].hash != hash || (parent && record->parent != parent)) continue;
        // Most look-ups name the property in its own case.
        const std::string& text = record->path.Str();
        if (text != path && !EqualNoCase(text, path)) continue;
        if (!first || record->order < first->order) first = record;
    }
    return first;
}

namespace {

std::string ChildPath(const KZorPropertyData* parent, const char* name) {
    if (parent->isRoot) return std::string(name);
    std::string path = parent->path.Str();
    path += '|';
    path += name;
    return path;
}

std::unique_ptr<KZorPropertyData> MakeItem(KZorPropertyData* array, std::size_t index) {
    auto item = std::make_unique<KZorPropertyData>();
    item->object = array->object;
    item->parent = array;
    item->isItem = true;
    item->type = array->type;
    item->value = DefaultValue(array->type);
    item->name = KString(array->name.Str() + "[" + std::to_string(index) + "]");
    item->path = KString(array->path.Str() + "[" + std::to_string(index) + "]");
    return item;
}

void ResizeItems(KZorPropertyData* array, std::size_t size) {
    while (array->items.size() > size) {
        RemoveAllEdges(array->items.back().get());
        array->items.pop_back();
    }
    while (array->items.size() < size) array->items.push_back(MakeItem(array, array->items.size()));
}

}  // namespace

KZorPropertyData* CreateProperty(KZorPropertyData* parent, const char* name,
                                 const KZorDataType& type, const char* label, bool* wasFound) {
    if (wasFound) *wasFound = false;
    if (parent == nullptr || parent->isItem || parent->IsDetached() || name == nullptr ||
        *name == '\0' || !type.IsValid())
        return nullptr;
    KZorObjectData& object = *parent->object;
    std::string path = ChildPath(parent, name);
    if (KZorPropertyData* existing = object.FindPath(path)) {
        if (wasFound) *wasFound = true;
        return existing;
    }
    auto record = std::make_unique<KZorPropertyData>();
    record->object = &object;
    record->label = KString(label ? label : "");
    record->type = type;
    record->value = DefaultValue(type);
    return InsertProperty(parent, std::move(record), name, std::move(path));
}

KZorPropertyData* InsertProperty(KZorPropertyData* parent, std::unique_ptr<KZorPropertyData> record,
                                 const char* name, std::string path) {
    KZorObjectData& object = *parent->object;
    record->parent = parent;
    record->name = KString(name);
    record->path = KString(std::move(path));
    record->order = object.properties.size();
    KZorPropertyData* made = record.get();
    // Objects are mostly given their properties one by one: start with room for several.
    if (object.properties.capacity() == 0) object.properties.reserve(kInitialProperties);
    if (parent->children.capacity() == 0)
        parent->children.reserve(parent->isRoot ? kInitialProperties : 2);
    object.properties.push_back(std::move(record));
    parent->children.push_back(made);
    if (!object.index) object.index = std::make_unique<PathIndex>();
    object.index->Insert(made);
    return made;
}

void CopyContents(KZorPropertyData* dst, const KZorPropertyData* src) {
    if (dst == nullptr || src == nullptr || dst == src) return;
    const EZorType to = dst->type.GetType();
    if (dst->type.Is(src->type)) {
        dst->value = src->value;
    } else {
        Value converted;
        if (ConvertValue(src->value, src->type.GetType(), converted, to, dst->type.Is(DTColor4),
                         &dst->value))
            dst->value = std::move(converted);
    }
    dst->flags = src->flags;
    dst->assetFlags = src->assetFlags;
    ResizeItems(dst, src->items.size());
    for (std::size_t i = 0; i < src->items.size(); ++i)
        CopyContents(dst->items[i].get(), src->items[i].get());
}

namespace {

void CopyChildList(KZorPropertyData* dst, const std::vector<KZorPropertyData*>& children) {
    for (const KZorPropertyData* child : children) {
        KZorPropertyData* made =
            CreateProperty(dst, child->name.Buffer(), child->type, child->label.Buffer(), nullptr);
        if (made == nullptr) continue;
        CopyContents(made, child);
        CopyChildren(made, child);
    }
}

}  // namespace

void CopyChildren(KZorPropertyData* dst, const KZorPropertyData* src) {
    if (dst == nullptr || src == nullptr || dst == src) return;
    if (dst->object == src->object) {
        // Children may be added to src while walking it when dst is below src; walk a copy.
        CopyChildList(dst, std::vector<KZorPropertyData*>(src->children));
        return;
    }
    // Copying onto another object adds nothing to src.
    if (src->isRoot) {
        // A whole object's properties: make room for them at once.
        KZorObjectData& target = *dst->object;
        const std::size_t incoming = src->object->properties.size();
        if (incoming > 0) {
            target.properties.reserve(target.properties.size() + incoming);
            if (!target.index) target.index = std::make_unique<PathIndex>();
            target.index->Reserve(target.properties.size() + incoming);
        }
    }
    dst->children.reserve(dst->children.size() + src->children.size());
    CopyChildList(dst, src->children);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// KZorProperty

KZorProperty KZorProperty::Create(KZorObject* object, const char* name,
                                  const KZorDataType& dataType, const char* label,
                                  bool /*checkForDuplicate*/, bool* wasFound) {
    if (wasFound) *wasFound = false;
    if (object == nullptr) return KZorProperty();
    object->EnsureProperties();
    return KZorProperty(
        detail::CreateProperty(&object->GetData()->root, name, dataType, label, wasFound));
}

KZorProperty KZorProperty::Create(const KZorProperty& parent, const char* name,
                                  const KZorDataType& dataType, const char* label,
                                  bool /*checkForDuplicate*/, bool* wasFound) {
    if (wasFound) *wasFound = false;
    return KZorProperty(detail::CreateProperty(parent.mData, name, dataType, label, wasFound));
}

KZorProperty KZorProperty::Create(KZorObject* object, const KZorProperty& templateProperty,
                                  bool /*checkForDuplicate*/) {
    const KZorPropertyData* source = templateProperty.mData;
    if (object == nullptr || source == nullptr || source->isRoot) return KZorProperty();
    object->EnsureProperties();
    bool found = false;
    KZorPropertyData* made = detail::CreateProperty(&object->GetData()->root, source->name.Buffer(),
                                                    source->type, source->label.Buffer(), &found);
    if (made == nullptr || found) return KZorProperty(made);
    detail::CopyContents(made, source);
    detail::CopyChildren(made, source);
    return KZorProperty(made);
}

bool KZorProperty::IsValid() const {
    return mData != nullptr;
}
bool KZorProperty::IsRoot() const {
    return mData && mData->isRoot;
}
KZorObject* KZorProperty::GetZorObject() const {
    return mData ? mData->Object() : nullptr;
}
KString KZorProperty::GetName() const {
    return mData ? mData->name : KString();
}
KString KZorProperty::GetHierarchicalName() const {
    return mData ? mData->path : KString();
}
KString KZorProperty::GetLabel() const {
    return mData ? mData->label : KString();
}
KZorDataType KZorProperty::GetPropertyDataType() const {
    return mData ? mData->type : KZorDataType();
}
KZorProperty KZorProperty::GetParent() const {
    return KZorProperty(mData ? mData->parent : nullptr);
}
int KZorProperty::GetChildCount() const {
    return mData ? static_cast<int>(mData->children.size()) : 0;
}

KZorProperty KZorProperty::GetChild(int index) const {
    if (!mData || index < 0 || static_cast<std::size_t>(index) >= mData->children.size())
        return KZorProperty();
    return KZorProperty(mData->children[static_cast<std::size_t>(index)]);
}

KZorProperty KZorProperty::FindChild(const char* name, bool caseSensitive) const {
    if (!mData || mData->isItem || name == nullptr || *name == '\0') return KZorProperty();
    const KZorObjectData& object = *mData->object;
    const std::string path = mData->isRoot ? std::string(name) : mData->path.Str() + "|" + name;
    KZorPropertyData* found =
        caseSensitive ? object.FindPath(path) : object.FindPathNoCase(path, mData);
    return KZorProperty(found && found->parent == mData ? found : nullptr);
}

bool KZorProperty::Get(void* value, EZorType valueType) const {
    if (!mData || value == nullptr) return false;
    // Read as the type it is held for, the value needs no converted copy.
    if (valueType == mData->type.GetType()) return detail::WriteRaw(mData->value, valueType, value);
    detail::Value converted;
    if (!detail::ConvertValue(mData->value, mData->type.GetType(), converted, valueType, false))
        return false;
    return detail::WriteRaw(converted, valueType, value);
}

bool KZorProperty::Set(const void* value, EZorType valueType, bool /*checkForValueEquality*/) {
    if (!mData || value == nullptr) return false;
    detail::Value given;
    if (!detail::ReadRaw(value, valueType, given)) return false;
    // Given as the type the property holds, the value is taken as it is.
    if (valueType == mData->type.GetType()) {
        mData->value = std::move(given);
        return true;
    }
    detail::Value converted;
    if (!detail::ConvertValue(given, valueType, converted, mData->type.GetType(),
                              mData->type.Is(DTColor4), &mData->value))
        return false;
    mData->value = std::move(converted);
    return true;
}

bool KZorProperty::CompareValue(const KZorProperty& other) const {
    if (!mData || !other.mData) return false;
    const EZorType from = other.mData->type.GetType();
    // Values held for the same type code compare as they are.
    if (from == mData->type.GetType())
        return detail::HoldsValueFor(other.mData->value, from) &&
               other.mData->value == mData->value;
    detail::Value converted;
    if (!detail::ConvertValue(other.mData->value, other.mData->type.GetType(), converted,
                              mData->type.GetType(), mData->type.Is(DTColor4), &mData->value))
        return false;
    return converted == mData->value;
}

bool KZorProperty::CopyValue(const KZorProperty& other) {
    if (!mData || !other.mData) return false;
    if (mData == other.mData) return !std::holds_alternative<std::monostate>(mData->value);
    detail::Value converted;
    if (!detail::ConvertValue(other.mData->value, other.mData->type.GetType(), converted,
                              mData->type.GetType(), mData->type.Is(DTColor4), &mData->value))
        return false;
    mData->value = std::move(converted);
    return true;
}

bool KZorProperty::ModifyFlag(unsigned int flag, bool value) {
    if (!mData) return false;
    mData->flags = value ? (mData->flags | flag) : (mData->flags & ~flag);
    return true;
}

bool KZorProperty::GetFlag(unsigned int flag) const {
    return mData && (mData->flags & flag) != 0;
}
unsigned int KZorProperty::GetFlags() const {
    return mData ? mData->flags : 0;
}

void KZorProperty::SetTesselPropFlags(unsigned int flags) {
    if (mData) mData->assetFlags = flags;
}

unsigned int KZorProperty::GetTesselPropFlags() const {
    return mData ? mData->assetFlags : 0;
}

bool KZorProperty::SetArraySize(int size, bool /*variableArray*/) {
    if (!mData || mData->isRoot || mData->isItem || mData->IsDetached() || size < 0) return false;
    detail::ResizeItems(mData, static_cast<std::size_t>(size));
    return true;
}

int KZorProperty::GetArraySize() const {
    return mData ? static_cast<int>(mData->items.size()) : 0;
}

KZorProperty KZorProperty::GetArrayItem(int index) const {
    if (!mData || index < 0 || static_cast<std::size_t>(index) >= mData->items.size())
        return KZorProperty();
    return KZorProperty(mData->items[static_cast<std::size_t>(index)].get());
}

bool KZorProperty::BeginCreateOrFindProperty() {
    if (!mData) return false;
    ++mData->object->bracketDepth;
    return true;
}

bool KZorProperty::EndCreateOrFindProperty() {
    if (!mData || mData->object->bracketDepth <= 0) return false;
    --mData->object->bracketDepth;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Connections

namespace {

KZorPropertyData* RootOf(const KZorObject* object) {
    return object ? &object->GetData()->root : nullptr;
}

KZorObject* ObjectAt(const KZorPropertyData* endpoint, EdgeListKind kind,
                     const ObjectFilter& filter, int index) {
    if (index < 0) return nullptr;
    KZorPropertyData* far = detail::ListAt(endpoint, kind, filter, static_cast<std::size_t>(index));
    return far ? far->Object() : nullptr;
}

int CountOf(const KZorPropertyData* endpoint, EdgeListKind kind, const ObjectFilter& filter) {
    return static_cast<int>(detail::ListCount(endpoint, kind, filter));
}

KZorObject* FindByName(const KZorPropertyData* endpoint, EdgeListKind kind, const char* name,
                       int startIndex) {
    const detail::EdgeList* list = endpoint ? endpoint->List(kind) : nullptr;
    if (list == nullptr || name == nullptr) return nullptr;
    for (std::size_t i = startIndex < 0 ? 0 : static_cast<std::size_t>(startIndex);
         i < list->all.Count(); ++i) {
        KZorObject* object = list->Far(list->all.At(i))->Object();
        if (object && std::strcmp(object->GetName(), name) == 0) return object;
    }
    return nullptr;
}

}  // namespace

bool KZorProperty::ConnectSrcObject(KZorObject* object, EZorConnectionType type) {
    return mData && detail::Connect(RootOf(object), mData, type);
}

bool KZorProperty::IsConnectedSrcObject(const KZorObject* object) const {
    return mData && detail::FindEdge(RootOf(object), mData) != nullptr;
}

bool KZorProperty::DisconnectSrcObject(KZorObject* object) {
    return mData && detail::Disconnect(RootOf(object), mData);
}

int KZorProperty::GetSrcObjectCount() const {
    return CountOf(mData, detail::kSrcObjectList, ObjectFilter());
}
int KZorProperty::GetSrcObjectCount(const kZorClassId& classId) const {
    return CountOf(mData, detail::kSrcObjectList, ObjectFilter::For(classId));
}
int KZorProperty::GetSrcObjectCount(const KZorCriteria& criteria) const {
    return CountOf(mData, detail::kSrcObjectList, ObjectFilter::For(criteria));
}
KZorObject* KZorProperty::GetSrcObject(int index) const {
    return ObjectAt(mData, detail::kSrcObjectList, ObjectFilter(), index);
}
KZorObject* KZorProperty::GetSrcObject(const kZorClassId& classId, int index) const {
    return ObjectAt(mData, detail::kSrcObjectList, ObjectFilter::For(classId), index);
}
KZorObject* KZorProperty::GetSrcObject(const KZorCriteria& criteria, int index) const {
    return ObjectAt(mData, detail::kSrcObjectList, ObjectFilter::For(criteria), index);
}
KZorObject* KZorProperty::FindSrcObject(const char* name, int startIndex) const {
    return FindByName(mData, detail::kSrcObjectList, name, startIndex);
}

bool KZorProperty::ConnectDstObject(KZorObject* object, EZorConnectionType type) {
    return mData && detail::Connect(mData, RootOf(object), type);
}

bool KZorProperty::IsConnectedDstObject(const KZorObject* object) const {
    return mData && detail::FindEdge(mData, RootOf(object)) != nullptr;
}

bool KZorProperty::DisconnectDstObject(KZorObject* object) {
    return mData && detail::Disconnect(mData, RootOf(object));
}

int KZorProperty::GetDstObjectCount() const {
    return CountOf(mData, detail::kDstObjectList, ObjectFilter());
}
int KZorProperty::GetDstObjectCount(const kZorClassId& classId) const {
    return CountOf(mData, detail::kDstObjectList, ObjectFilter::For(classId));
}
int KZorProperty::GetDstObjectCount(const KZorCriteria& criteria) const {
    return CountOf(mData, detail::kDstObjectList, ObjectFilter::For(criteria));
}
KZorObject* KZorProperty::GetDstObject(int index) const {
    return ObjectAt(mData, detail::kDstObjectList, ObjectFilter(), index);
}
KZorObject* KZorProperty::GetDstObject(const kZorClassId& classId, int index) const {
    return ObjectAt(mData, detail::kDstObjectList, ObjectFilter::For(classId), index);
}
KZorObject* KZorProperty::GetDstObject(const KZorCriteria& criteria, int index) const {
    return ObjectAt(mData, detail::kDstObjectList, ObjectFilter::For(criteria), index);
}
KZorObject* KZorProperty::FindDstObject(const char* name, int startIndex) const {
    return FindByName(mData, detail::kDstObjectList, name, startIndex);
}

bool KZorProperty::ConnectSrcProperty(const KZorProperty& property) {
    if (!mData || !property.mData || property.mData->isRoot) return false;
    return detail::Connect(property.mData, mData, eZorConnectionNone);
}

bool KZorProperty::DisconnectSrcProperty(const KZorProperty& property) {
    if (!mData || !property.mData || property.mData->isRoot) return false;
    return detail::Disconnect(property.mData, mData);
}

int KZorProperty::GetSrcPropertyCount() const {
    return CountOf(mData, detail::kSrcPropertyList, ObjectFilter());
}

KZorProperty KZorProperty::GetSrcProperty(int index) const {
    if (index < 0) return KZorProperty();
    return KZorProperty(detail::ListAt(mData, detail::kSrcPropertyList, ObjectFilter(),
                                       static_cast<std::size_t>(index)));
}

bool KZorProperty::ConnectDstProperty(const KZorProperty& property) {
    if (!mData || !property.mData || property.mData->isRoot) return false;
    return detail::Connect(mData, property.mData, eZorConnectionNone);
}

bool KZorProperty::DisconnectDstProperty(const KZorProperty& property) {
    if (!mData || !property.mData || property.mData->isRoot) return false;
    return detail::Disconnect(mData, property.mData);
}

int KZorProperty::GetDstPropertyCount() const {
    return CountOf(mData, detail::kDstPropertyList, ObjectFilter());
}

KZorProperty KZorProperty::GetDstProperty(int index) const {
    if (index < 0) return KZorProperty();
    return KZorProperty(detail::ListAt(mData, detail::kDstPropertyList, ObjectFilter(),
                                       static_cast<std::size_t>(index)));
}

EZorConnectionType KZorProperty::GetSrcObjectConnectionType(const KZorObject* object) const {
    const detail::Edge* edge = mData ? detail::FindEdge(RootOf(object), mData) : nullptr;
    return edge ? edge->type : eZorConnectionNone;
}

}  // namespace zorsdk_cm_infra
