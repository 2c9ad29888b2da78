#include <cstring>
#include <string>

#include "SdkInternal.h"

namespace zorsdk_cm_infra {

using detail::EdgeListKind;
using detail::ObjectFilter;

KZorObject* KZorPropertyData::Object() const {
    return object ? object->self : nullptr;
}

void* KZorPropertyData::Rare::operator new(std::size_t size) {
    return detail::SmallRecordPool<Rare>::Take(size);
}
void KZorPropertyData::Rare::operator delete(void* room) {
    detail::SmallRecordPool<Rare>::Give(room);
}

namespace {

// Objects with up to this many properties are searched by walking their creation-order list
// (comparing the records' path hashes first); larger ones get a path index.
constexpr std::size_t kIndexThreshold = 8;
// New property and child lists start with room for this many, then grow by half.
constexpr std::size_t kInitialChildren = 4;

template <class List>
void MakeRoomForOneMore(List& list) {
    const std::size_t capacity = list.capacity();
    if (list.size() < capacity) return;
    list.reserve(capacity == 0 ? kInitialChildren : capacity + capacity / 2);
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// Calls visit for each property of the object whose path hash is hash, in creation order for
// small objects, until visit returns true.
template <class F>
KZorPropertyData* ProbeObject(const KZorObjectData& object, std::uint32_t hash, F&& visit) {
    if (object.index) {
        const std::uint32_t position = object.index->Probe(
            hash, [&](std::uint32_t at) { return visit(object.properties[at].get()); });
        return position == detail::PathIndex::kNone ? nullptr : object.properties[position].get();
    }
    for (const auto& record : object.properties)
        if (record->pathHash == hash && visit(record.get())) return record.get();
    return nullptr;
}

}  // namespace

std::string KZorPropertyData::DisplayName() const {
    if (!isItem) return std::string(name.View());
    return parent->DisplayName() + "[" + std::to_string(order) + "]";
}

std::string KZorPropertyData::Path() const {
    if (isRoot || IsDetached()) return std::string();
    const KZorPropertyData* named = isItem ? parent : this;
    // Most properties sit right under the root: their path is their name.
    if (!isItem && parent && parent->isRoot) return std::string(name.View());
    std::vector<std::string_view> names;
    std::size_t length = 0;
    for (const KZorPropertyData* at = named; at && !at->isRoot; at = at->parent) {
        names.push_back(at->name.View());
        length += at->name.View().size() + 1;
    }
    std::string path;
    path.reserve(length + 16);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty() || it != names.rbegin()) path += '|';
        path += *it;
    }
    if (isItem) path += "[" + std::to_string(order) + "]";
    return path;
}

bool KZorPropertyData::PathEquals(std::string_view text, bool caseSensitive) const {
    if (isRoot || isItem || IsDetached()) return false;
    std::size_t end = text.size();
    for (const KZorPropertyData* at = this;; at = at->parent) {
        const std::string_view part = at->name.View();
        if (end < part.size()) return false;
        const std::string_view tail = text.substr(end - part.size(), part.size());
        if (caseSensitive ? tail != part : !EqualNoCase(tail, part)) return false;
        end -= part.size();
        if (at->parent == nullptr) return false;
        if (at->parent->isRoot) return end == 0;
        if (end == 0 || text[end - 1] != '|') return false;
        --end;
    }
}

KZorPropertyData* KZorObjectData::FindPath(std::string_view path) const {
    return ProbeObject(*this, detail::PathHash::Of(path), [&](const KZorPropertyData* record) {
        return record->PathEquals(path, true);
    });
}

KZorPropertyData* KZorObjectData::FindPathNoCase(std::string_view path,
                                                 const KZorPropertyData* parent) const {
    KZorPropertyData* first = nullptr;
    ProbeObject(*this, detail::PathHash::Of(path), [&](KZorPropertyData* record) {
        if ((parent && record->parent != parent) || (first && record->order > first->order))
            return false;
        if (record->PathEquals(path, false)) first = record;
        return false;
    });
    return first;
}

KZorPropertyData* KZorObjectData::FindChildPath(const KZorPropertyData* parent,
                                                std::string_view name) const {
    return FindChildPath(parent, name,
                         detail::PathHash::Child(parent->pathHash, parent->isRoot, name));
}

KZorPropertyData* KZorObjectData::FindChildPath(const KZorPropertyData* parent,
                                                std::string_view name, std::uint32_t hash) const {
    return ProbeObject(*this, hash, [&](const KZorPropertyData* record) {
        if (record->parent == parent && record->name.View() == name) return true;
        // A name holding "|" can spell the same path under another parent: compare the text.
        std::string path = parent->Path();
        if (!parent->isRoot) path += '|';
        path += name;
        return record->PathEquals(path, true);
    });
}

detail::EdgeList& KZorPropertyData::EnsureList(EdgeListKind kind) {
    std::unique_ptr<detail::EdgeList>& list = EnsureRare().lists.lists[kind];
    if (!list) list = std::make_unique<detail::EdgeList>(kind);
    return *list;
}

namespace detail {

namespace {

RecordPtr MakeItem(KZorPropertyData* array, std::size_t index) {
    RecordPtr item = NewRecord(*array->object);
    item->parent = array;
    item->isItem = true;
    item->typeName = array->typeName;
    item->typeCode = array->typeCode;
    item->HeldValue() = DefaultValue(array->Type());
    item->order = static_cast<std::uint32_t>(index);
    return item;
}

// Gives the object a path index holding its properties, with room for count.
void IndexAll(KZorObjectData& object, std::size_t count) {
    object.index = std::make_unique<PathIndex>();
    object.index->Reserve(count);
    for (const auto& property : object.properties)
        object.index->Insert(property->pathHash, property->order);
}

void ResizeItems(KZorPropertyData* array, std::size_t size) {
    if (size == array->ItemCount()) return;
    auto& items = array->EnsureExtra().items;
    while (items.size() > size) {
        RemoveAllEdges(items.back().get());
        items.pop_back();
    }
    items.reserve(size);
    while (items.size() < size) items.push_back(MakeItem(array, items.size()));
    if (items.empty()) items.shrink_to_fit();
}

// The name of a child of parent spelt text whose path hash is hash: under the root the path
// hash is the text's own, which the names' table keys by, so the text is hashed only once.
Name NameOf(const KZorPropertyData* parent, std::string_view text, std::uint32_t hash) {
    return parent->isRoot && parent->pathHash == PathHash::kSeed ? Name(text, hash) : Name(text);
}

// The path hash of a child of parent named like from. A name keeps its text's hash, which is
// the path hash under a root; under a parent whose hash state is that of from's parent, the
// child's is from's own. Only a child of another compound hashes its name again.
std::uint32_t ChildHash(const KZorPropertyData* parent, const KZorPropertyData& from) {
    if (parent->isRoot && parent->pathHash == PathHash::kSeed) return from.name.Hash();
    const KZorPropertyData* fromParent = from.parent;
    if (fromParent && !fromParent->isRoot && fromParent->pathHash == parent->pathHash)
        return from.pathHash;
    return PathHash::Child(parent->pathHash, parent->isRoot, from.name.View());
}

}  // namespace

KZorPropertyData* CreateProperty(KZorPropertyData* parent, const char* name,
                                 const KZorDataType& type, const char* label, bool* wasFound) {
    if (wasFound) *wasFound = false;
    if (parent == nullptr || parent->isItem || parent->IsDetached() || name == nullptr ||
        *name == '\0' || !type.IsValid())
        return nullptr;
    KZorObjectData& object = *parent->object;
    const std::string_view text(name);
    // The path hash is worked out once, for the look-up and the new record alike; under the
    // root it is also the hash that the name's table keys the text by.
    const std::uint32_t hash = PathHash::Child(parent->pathHash, parent->isRoot, text);
    if (KZorPropertyData* existing = object.FindChildPath(parent, text, hash)) {
        if (wasFound) *wasFound = true;
        return existing;
    }
    RecordPtr record = NewRecord(object);
    if (label && *label) record->SetLabel(Name(label));
    record->SetType(type);
    record->HeldValue() = DefaultValue(type);
    return InsertProperty(parent, std::move(record), NameOf(parent, text, hash), hash);
}

RecordPtr NewRecord(KZorObjectData& object) {
    PropertyPool* pool = object.pool.Get();
    auto* record = pool ? new (pool->Take()) KZorPropertyData() : new KZorPropertyData();
    record->object = &object;
    record->inPool = pool != nullptr;
    return RecordPtr(record);
}

void RecordDisposer::operator()(KZorPropertyData* record) const {
    if (!record->inPool) {
        delete record;
        return;
    }
    PropertyPool* pool = record->object->pool.Get();
    record->~KZorPropertyData();
    pool->Give(record);
}

KZorPropertyData* InsertProperty(KZorPropertyData* parent, RecordPtr record, const char* name) {
    const std::string_view text(name);
    const std::uint32_t hash = PathHash::Child(parent->pathHash, parent->isRoot, text);
    return InsertProperty(parent, std::move(record), NameOf(parent, text, hash), hash);
}

KZorPropertyData* InsertProperty(KZorPropertyData* parent, RecordPtr record, const Name& name) {
    return InsertProperty(parent, std::move(record), name,
                          PathHash::Child(parent->pathHash, parent->isRoot, name.View()));
}

KZorPropertyData* CopyProperty(KZorPropertyData* parent, const KZorPropertyData& from,
                               bool* wasFound) {
    if (wasFound) *wasFound = false;
    if (parent == nullptr || parent->isItem || parent->IsDetached() || from.name.Empty())
        return nullptr;
    KZorObjectData& object = *parent->object;
    const std::uint32_t hash = ChildHash(parent, from);
    if (KZorPropertyData* existing = object.FindChildPath(parent, from.name.View(), hash)) {
        if (wasFound) *wasFound = true;
        return existing;
    }
    RecordPtr record = NewRecord(object);
    record->SetLabel(from.LabelName());
    record->typeName = from.typeName;
    record->typeCode = from.typeCode;
    return InsertProperty(parent, std::move(record), from.name, hash);
}

KZorPropertyData* InsertProperty(KZorPropertyData* parent, RecordPtr record, const Name& name,
                                 std::uint32_t hash) {
    KZorObjectData& object = *parent->object;
    record->parent = parent;
    record->name = name;
    record->pathHash = hash;
    record->order = static_cast<std::uint32_t>(object.properties.size());
    KZorPropertyData* made = record.get();
    // Objects are mostly given their properties one by one: grow by half, not double.
    MakeRoomForOneMore(object.properties);
    MakeRoomForOneMore(parent->children);
    object.properties.push_back(std::move(record));
    parent->children.push_back(made);
    if (object.index) {
        object.index->Insert(made->pathHash, made->order);
    } else if (object.properties.size() > kIndexThreshold) {
        IndexAll(object, object.properties.size());
    }
    return made;
}

void CopyContents(KZorPropertyData* dst, const KZorPropertyData* src) {
    if (dst == nullptr || src == nullptr || dst == src) return;
    const EZorType to = dst->Type().GetType();
    // Records of one data type share its name's slot; only different slots compare names.
    if (dst->typeName == src->typeName || dst->Type().Is(src->Type())) {
        dst->HeldValue() = src->HeldValue();
    } else {
        Value converted;
        if (ConvertValue(src->HeldValue(), src->Type().GetType(), converted, to,
                         dst->Type().Is(DTColor4), &dst->HeldValue()))
            dst->HeldValue() = std::move(converted);
    }
    dst->flags = src->flags;
    dst->SetAssetFlags(src->AssetFlags());
    // Array items hold no items of their own, so this goes one level down at most.
    ResizeItems(dst, src->ItemCount());
    for (std::size_t i = 0; i < src->ItemCount(); ++i) CopyContents(dst->Item(i), src->Item(i));
}

namespace {

// Makes room in the target for a whole object's properties at once.
void MakeRoomForObject(KZorObjectData& target, std::size_t incoming) {
    const std::size_t total = target.properties.size() + incoming;
    target.properties.reserve(total);
    if (total <= kIndexThreshold) return;
    if (!target.index)
        IndexAll(target, total);
    else
        target.index->Reserve(total);
}

// What a fresh record takes from the record it copies when their data types agree: its label,
// data type, value and flags. Inlined, since it runs for every record a copy makes.
[[gnu::always_inline]] inline void TakeOwnParts(KZorPropertyData& record,
                                                const KZorPropertyData& from) {
    record.SetLabel(from.LabelName());
    record.typeName = from.typeName;
    record.typeCode = from.typeCode;
    record.HeldValue() = from.HeldValue();
    record.flags = from.flags;
    record.SetAssetFlags(from.AssetFlags());
}

// Gives made as many array items as from has, each with its item's contents.
// Most records have none: the count is read once and nothing else is done then.
void CopyItems(KZorPropertyData* made, const KZorPropertyData& from) {
    const std::size_t items = from.ItemCount();
    if (items == 0) return;
    ResizeItems(made, items);
    for (std::size_t i = 0; i < items; ++i) CopyContents(made->Item(i), from.Item(i));
}

// A copy of from as parent's last child in target. The copy's path is from's (the whole tree is
// copied, root to root), so its name and path hash are taken as they are, and the value as it
// is since the data types agree.
KZorPropertyData* CopyRecord(KZorObjectData& target, KZorPropertyData* parent,
                             const KZorPropertyData& from) {
    RecordPtr record = NewRecord(target);
    record->parent = parent;
    record->name = from.name;
    TakeOwnParts(*record, from);
    record->pathHash = from.pathHash;
    record->order = static_cast<std::uint32_t>(target.properties.size());
    KZorPropertyData* made = record.get();
    target.properties.push_back(std::move(record));
    parent->children.push_back(made);
    CopyItems(made, from);
    return made;
}

// Whether the target, a copy of the source's tree, can take the source's path index as it is:
// the one IndexAll would make for it. That holds when the copy has the source's path hashes at
// the same positions and the source's index was filled in position order (as IndexAll fills
// one) at the size IndexAll gives.
bool CanShareIndexLayout(const KZorObjectData& target, const KZorObjectData& source) {
    const std::size_t count = target.properties.size();
    const PathIndex* index = source.index.get();
    if (index == nullptr || !index->InInsertionOrder() || index->Count() != count ||
        source.properties.size() != count || index->SlotCount() != PathIndex::SlotCountFor(count))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (target.properties[i]->pathHash != source.properties[i]->pathHash) return false;
    return true;
}

// Copies a whole object's tree into an object that has no properties yet, in the order the
// general copy makes them (depth first, children in order). Every copied path is one of the
// source's, and those are distinct, so no look-up can find a property already there; the path
// index is made once at the end (a copy of the source's when that is the same).
void CopyTree(KZorObjectData& target, const KZorObjectData& source) {
    target.properties.reserve(source.properties.size());
    struct Level {
        KZorPropertyData* dst;
        const KZorPropertyData* src;
        std::size_t next;
    };
    std::vector<Level> stack{{&target.root, &source.root, 0}};
    target.root.children.reserve(source.root.children.size());
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.src->children.size()) {
            stack.pop_back();
            continue;
        }
        const KZorPropertyData* child = level.src->children[level.next++];
        if (child->name.Empty()) continue;  // the general copy refuses a nameless one too
        KZorPropertyData* made = CopyRecord(target, level.dst, *child);
        if (child->children.empty()) continue;
        made->children.reserve(child->children.size());
        stack.push_back({made, child, 0});  // invalidates level
    }
    if (target.properties.size() <= kIndexThreshold) return;
    if (CanShareIndexLayout(target, source))
        target.index = std::make_unique<PathIndex>(*source.index);
    else
        IndexAll(target, target.properties.size());
}

// Makes dst's children like src's, creating those it lacks, depth first with a stack of its
// own so that a compound of any depth is copied in constant native stack. Copying within one
// object adds children to src's tree while it is walked (dst may be below src), so each level
// walks a copy of its child list then.
void MergeChildren(KZorPropertyData* dst, const KZorPropertyData* src) {
    // Most properties copied are leaves: no stack to make.
    if (src->children.empty()) return;
    const bool sameObject = dst->object == src->object;
    struct Level {
        KZorPropertyData* dst;
        std::vector<KZorPropertyData*> copied;  // same object only
        const ChildList* children;
        std::size_t next;
    };
    std::vector<Level> stack;
    auto push = [&](KZorPropertyData* to, const KZorPropertyData* from) {
        Level level{to, {}, &from->children, 0};
        if (sameObject) {
            level.copied = from->children.ToVector();
            level.children = nullptr;
        }
        if (!sameObject) to->children.reserve(to->children.size() + from->children.size());
        stack.push_back(std::move(level));
    };
    push(dst, src);
    while (!stack.empty()) {
        Level& level = stack.back();
        const std::size_t count = level.children ? level.children->size() : level.copied.size();
        if (level.next == count) {
            stack.pop_back();
            continue;
        }
        const std::size_t at = level.next++;
        const KZorPropertyData* child = level.children ? (*level.children)[at] : level.copied[at];
        KZorPropertyData* made = CopyProperty(level.dst, *child, nullptr);
        if (made == nullptr) continue;
        CopyContents(made, child);
        if (!child->children.empty()) push(made, child);  // invalidates level
    }
}

// Whether Create(object, property) of a property of another object may go the way of
// CopyTopLevelLeaf: a named property right under its root, with no children, copied under a
// root whose path hash is the seed (so the copy's path hash is the name's own).
bool IsTopLevelLeaf(const KZorPropertyData& from, const KZorPropertyData& targetRoot) {
    return from.parent != nullptr && from.parent->isRoot && !from.isItem && !from.name.Empty() &&
           from.children.empty() && targetRoot.pathHash == PathHash::kSeed;
}

// What Create(object, property) makes of a property of another object that IsTopLevelLeaf:
// the target's property of that path when it has one, unchanged; otherwise a copy as its last
// property. The data types agree, so the value is taken as it is, and there are no children
// to merge: the general copy's steps for those are left out.
KZorPropertyData* CopyTopLevelLeaf(KZorObjectData& target, const KZorPropertyData& from) {
    KZorPropertyData* root = &target.root;
    const std::uint32_t hash = from.name.Hash();
    if (KZorPropertyData* existing = target.FindChildPath(root, from.name.View(), hash))
        return existing;
    RecordPtr record = NewRecord(target);
    TakeOwnParts(*record, from);
    KZorPropertyData* made = InsertProperty(root, std::move(record), from.name, hash);
    CopyItems(made, from);
    return made;
}

}  // namespace

void CopyChildren(KZorPropertyData* dst, const KZorPropertyData* src) {
    if (dst == nullptr || src == nullptr || dst == src) return;
    const bool wholeObject = src->isRoot && dst->object != src->object;
    if (wholeObject && dst->isRoot && dst->object->properties.empty()) {
        CopyTree(*dst->object, *src->object);
        return;
    }
    if (wholeObject) MakeRoomForObject(*dst->object, src->object->properties.size());
    MergeChildren(dst, src);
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
    KZorPropertyData* root = &object->GetData()->root;
    // An array item is copied under its display name ("list[1]").
    KZorPropertyData* made =
        source->isItem ? detail::CreateProperty(root, source->DisplayName().c_str(), source->Type(),
                                                source->LabelText(), &found)
                       : detail::CopyProperty(root, *source, &found);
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
    return mData ? KString(mData->DisplayName()) : KString();
}
KString KZorProperty::GetHierarchicalName() const {
    return mData ? KString(mData->Path()) : KString();
}
KString KZorProperty::GetLabel() const {
    return mData ? KString(std::string(mData->Label())) : KString();
}
KZorDataType KZorProperty::GetPropertyDataType() const {
    return mData ? mData->Type() : KZorDataType();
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
    if (caseSensitive) {
        KZorPropertyData* found = object.FindChildPath(mData, name);
        return KZorProperty(found && found->parent == mData ? found : nullptr);
    }
    std::string path = mData->isRoot ? std::string() : mData->Path() + "|";
    path += name;
    return KZorProperty(object.FindPathNoCase(path, mData));
}

bool KZorProperty::Get(void* value, EZorType valueType) const {
    if (!mData || value == nullptr) return false;
    // Read as the type it is held for, the value needs no converted copy.
    if (valueType == mData->Type().GetType())
        return detail::WriteRaw(mData->HeldValue(), valueType, value);
    detail::Value converted;
    if (!detail::ConvertValue(mData->HeldValue(), mData->Type().GetType(), converted, valueType,
                              false))
        return false;
    return detail::WriteRaw(converted, valueType, value);
}

namespace {

// When the record holds a value of T already, gives it the caller's T in place: what reading the
// value into a new one and moving that over the held one gives, without either step.
template <class T>
bool AssignHeld(detail::Value& held, const void* value) {
    T* current = std::get_if<T>(&held);
    if (current == nullptr) return false;
    *current = *static_cast<const T*>(value);
    return true;
}

// The same for the plain kinds that the type code holds as they are; false for the others.
bool AssignHeldPlain(detail::Value& held, const void* value, EZorType code) {
    switch (code) {
        case eZorBool: return AssignHeld<bool>(held, value);
        case eZorInt:
        case eZorEnum: return AssignHeld<int>(held, value);
        case eZorFloat: return AssignHeld<float>(held, value);
        case eZorDouble: return AssignHeld<double>(held, value);
        default: return false;
    }
}

}  // namespace

bool KZorProperty::Set(const void* value, EZorType valueType, bool /*checkForValueEquality*/) {
    if (!mData || value == nullptr) return false;
    if (valueType == mData->typeCode && AssignHeldPlain(mData->HeldValue(), value, valueType))
        return true;
    detail::Value given;
    if (!detail::ReadRaw(value, valueType, given)) return false;
    // Given as the type the property holds, the value is taken as it is.
    if (valueType == mData->Type().GetType()) {
        mData->HeldValue() = std::move(given);
        return true;
    }
    detail::Value converted;
    if (!detail::ConvertValue(given, valueType, converted, mData->Type().GetType(),
                              mData->Type().Is(DTColor4), &mData->HeldValue()))
        return false;
    mData->HeldValue() = std::move(converted);
    return true;
}

bool KZorProperty::CompareValue(const KZorProperty& other) const {
    if (!mData || !other.mData) return false;
    const EZorType from = other.mData->Type().GetType();
    // Values held for the same type code compare as they are.
    if (from == mData->Type().GetType())
        return detail::HoldsValueFor(other.mData->HeldValue(), from) &&
               other.mData->HeldValue() == mData->HeldValue();
    detail::Value converted;
    if (!detail::ConvertValue(other.mData->HeldValue(), other.mData->Type().GetType(), converted,
                              mData->Type().GetType(), mData->Type().Is(DTColor4),
                              &mData->HeldValue()))
        return false;
    return converted == mData->HeldValue();
}

bool KZorProperty::CopyValue(const KZorProperty& other) {
    if (!mData || !other.mData) return false;
    if (mData == other.mData) return !std::holds_alternative<std::monostate>(mData->HeldValue());
    // A value held for the same type code is taken as it is, without a converted copy first.
    const EZorType from = other.mData->Type().GetType();
    if (from == mData->Type().GetType()) {
        if (!detail::HoldsValueFor(other.mData->HeldValue(), from)) return false;
        mData->HeldValue() = other.mData->HeldValue();
        return true;
    }
    detail::Value converted;
    if (!detail::ConvertValue(other.mData->HeldValue(), other.mData->Type().GetType(), converted,
                              mData->Type().GetType(), mData->Type().Is(DTColor4),
                              &mData->HeldValue()))
        return false;
    mData->HeldValue() = std::move(converted);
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
    if (mData) mData->SetAssetFlags(flags);
}

unsigned int KZorProperty::GetTesselPropFlags() const {
    return mData ? mData->AssetFlags() : 0;
}

bool KZorProperty::SetArraySize(int size, bool /*variableArray*/) {
    if (!mData || mData->isRoot || mData->isItem || mData->IsDetached() || size < 0) return false;
    detail::ResizeItems(mData, static_cast<std::size_t>(size));
    return true;
}

int KZorProperty::GetArraySize() const {
    return mData ? static_cast<int>(mData->ItemCount()) : 0;
}

KZorProperty KZorProperty::GetArrayItem(int index) const {
    if (!mData || index < 0 || static_cast<std::size_t>(index) >= mData->ItemCount())
        return KZorProperty();
    return KZorProperty(mData->Item(static_cast<std::size_t>(index)));
}

bool KZorProperty::BeginCreateOrFindProperty() {
    if (!mData) return false;
    ++mData->object->EnsureExtras().bracketDepth;
    return true;
}

bool KZorProperty::EndCreateOrFindProperty() {
    if (!mData || !mData->object->extras || mData->object->extras->bracketDepth <= 0) return false;
    --mData->object->extras->bracketDepth;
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

// Every list's own count, as the writer asks of every property: no filter to consult.
int CountAll(const KZorPropertyData* endpoint, EdgeListKind kind) {
    const detail::EdgeList* list = endpoint ? endpoint->List(kind) : nullptr;
    return list ? static_cast<int>(list->all.Count()) : 0;
}

KZorObject* FindByName(const KZorPropertyData* endpoint, EdgeListKind kind, const char* name,
                       int startIndex) {
    detail::EdgeList* list = endpoint ? endpoint->List(kind) : nullptr;
    if (list == nullptr || name == nullptr) return nullptr;
    if (startIndex <= 0) return detail::FindFarByName(*list, name);
    for (auto i = static_cast<std::size_t>(startIndex); i < list->all.Count(); ++i) {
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
    return CountAll(mData, detail::kSrcObjectList);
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
    return CountAll(mData, detail::kDstObjectList);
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
    return CountAll(mData, detail::kSrcPropertyList);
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
    return CountAll(mData, detail::kDstPropertyList);
}

KZorProperty KZorProperty::GetDstProperty(int index) const {
    if (index < 0) return KZorProperty();
    return KZorProperty(detail::ListAt(mData, detail::kDstPropertyList, ObjectFilter(),
                                       static_cast<std::size_t>(index)));
}

EZorConnectionType KZorProperty::GetSrcObjectConnectionType(const KZorObject* object) const {
    const detail::Edge* edge = mData ? detail::FindEdge(RootOf(object), mData) : nullptr;
    return edge ? edge->Type() : eZorConnectionNone;
}

bool KZorProperty::HasHierarchicalName(const char* path) const {
    if (!mData || path == nullptr) return false;
    // The record compares its path part by part; the root, items and detached records are
    // not below the root, so their own path is compared as a whole.
    if (mData->isRoot || mData->isItem || mData->IsDetached()) return mData->Path() == path;
    // Most properties sit right under the root: their path is their name.
    if (mData->parent->isRoot) return mData->name.View() == std::string_view(path);
    return mData->PathEquals(path, true);
}

bool KZorProperty::CopyValueWhenDifferent(const KZorProperty& other) {
    if (!mData || !other.mData) return false;
    const EZorType from = other.mData->Type().GetType();
    const EZorType to = mData->Type().GetType();
    const detail::Value& given = other.mData->HeldValue();
    // A value held for the same type code is compared and taken as it is.
    if (from == to) {
        if (!detail::HoldsValueFor(given, from) || given == mData->HeldValue()) return false;
        mData->HeldValue() = given;
        return true;
    }
    detail::Value converted;
    if (!detail::ConvertValue(given, from, converted, to, mData->Type().Is(DTColor4),
                              &mData->HeldValue()) ||
        converted == mData->HeldValue())
        return false;
    mData->HeldValue() = std::move(converted);
    return true;
}

KZorProperty KZorProperty::Internal_CreateUnique(const KZorProperty& parent, const char* name,
                                                 std::size_t length, const KZorDataType& dataType,
                                                 const char* label) {
    bool valueTaken = false;
    return Internal_CreateUnique(parent, name, length, dataType, label, nullptr, eZorUndefined,
                                 valueTaken);
}

KZorProperty KZorProperty::Internal_CreateUnique(const KZorProperty& parent, const char* name,
                                                 std::size_t length, const KZorDataType& dataType,
                                                 const char* label, const void* value,
                                                 EZorType valueType, bool& valueTaken) {
    valueTaken = false;
    KZorPropertyData* under = parent.mData;
    if (under == nullptr || under->isItem || under->IsDetached() || name == nullptr ||
        length == 0 || !dataType.IsValid())
        return KZorProperty();
    // As CreateProperty, without the look-up of an existing child of that name.
    const std::string_view text(name, length);
    const std::uint32_t hash = detail::PathHash::Child(under->pathHash, under->isRoot, text);
    detail::RecordPtr record = detail::NewRecord(*under->object);
    if (label && *label) record->SetLabel(detail::Name(label));
    record->SetType(dataType);
    // A value of the property's own type code is what Set would keep as it is: the record
    // takes it at once instead of a default that Set would replace.
    valueTaken =
        valueType == dataType.GetType() && detail::ReadRaw(value, valueType, record->HeldValue());
    if (!valueTaken) record->HeldValue() = detail::DefaultValue(dataType);
    const detail::Name named = under->isRoot && under->pathHash == detail::PathHash::kSeed
                                   ? detail::Name(text, hash)
                                   : detail::Name(text);
    return KZorProperty(detail::InsertProperty(under, std::move(record), named, hash));
}

void KZorProperty::CreateAll(KZorObject* object, const KZorObject& templateObject,
                             std::vector<KZorProperty>& made) {
    made.clear();
    if (object == nullptr) return;
    templateObject.EnsureProperties();
    object->EnsureProperties();
    const std::size_t count = templateObject.GetData()->properties.size();
    made.reserve(count);
    // Room made for every property at once rather than grown one creation after the other; the
    // room does not change which property a look-up finds (paths are unique in an object).
    if (object != &templateObject) {
        KZorObjectData& target = *object->GetData();
        detail::MakeRoomForObject(target, count);
        target.root.children.reserve(target.root.children.size() + count);
    }
    if (object == &templateObject) {
        for (KZorProperty property = templateObject.GetFirstProperty(); property.IsValid();
             property = templateObject.GetNextProperty(property))
            made.push_back(Create(object, property, true));
        return;
    }
    // The template's list is not changed by the copies (they go to another object), so it is
    // walked as it is; most templates are flat, and their leaves take the short way.
    KZorObjectData& target = *object->GetData();
    for (const detail::RecordPtr& record : templateObject.GetData()->properties) {
        const KZorPropertyData& from = *record;
        made.push_back(
            detail::IsTopLevelLeaf(from, target.root)
                ? KZorProperty(detail::CopyTopLevelLeaf(target, from))
                : Create(object, KZorProperty(const_cast<KZorPropertyData*>(&from)), true));
    }
}

bool KZorProperty::HasName(const char* name) const {
    if (!mData || name == nullptr) return false;
    if (mData->isItem) return mData->DisplayName() == name;
    return mData->name.View() == std::string_view(name);
}

}  // namespace zorsdk_cm_infra
