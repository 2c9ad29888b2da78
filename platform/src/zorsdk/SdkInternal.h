#pragma once

// The SDK's own records behind the public handles: class infos, objects, properties and the
// connection edges between them. Nothing here is part of the public headers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra {

/// One class of the registry. Built-in infos are constant-initialised globals, so the static
/// ClassId members that point at them are usable before main; custom infos are allocated on
/// registration and kept for the life of the process, so a class id never dangles.
struct KZorClassInfo {
    const char* name;
    KZorClassInfo* parent;
    kZorObjectCreateProc createProc;
    const char* fileType;
    const char* fileSubType;
    bool builtIn;
    KZorSdkManager* owner;  // the manager a custom class was registered with
    bool registered;        // a custom class still registered with its owner
};

namespace detail {

/// The built-in classes, parents before children.
const std::vector<KZorClassInfo*>& BuiltInClasses();
/// A new custom class info; it stays allocated until the process ends.
KZorClassInfo* NewCustomClassInfo(const char* name, KZorClassInfo* parent,
                                  kZorObjectCreateProc createProc, const char* fileType,
                                  const char* fileSubType, KZorSdkManager* owner);

// ---------------------------------------------------------------------------------------------
/// The physical slots of a SlotList: most lists hold one entry (an object's document, a
/// property's texture), so one slot is kept inline and more go to the heap, growing by half.
template <class T>
class InlineSlots {
public:
    InlineSlots() = default;
    InlineSlots(const InlineSlots&) = delete;
    InlineSlots& operator=(const InlineSlots&) = delete;
    ~InlineSlots() {
        if (mCapacity > 1) delete[] mHeap;
    }

    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    T* data() { return mCapacity > 1 ? mHeap : &mInline; }
    const T* data() const { return mCapacity > 1 ? mHeap : &mInline; }
    T& operator[](std::size_t index) { return data()[index]; }
    const T& operator[](std::size_t index) const { return data()[index]; }
    T& back() { return data()[mSize - 1]; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + mSize; }
    void push_back(T item) {
        if (mSize == mCapacity) Grow();
        data()[mSize++] = item;
    }
    void pop_back() { --mSize; }
    /// Drops the entries past count (the room stays).
    void shrink(std::size_t count) { mSize = static_cast<std::uint32_t>(count); }

private:
    void Grow() {
        const std::uint32_t capacity = mCapacity < 4 ? 4 : mCapacity + mCapacity / 2;
        T* heap = new T[capacity];
        for (std::uint32_t i = 0; i < mSize; ++i) heap[i] = data()[i];
        if (mCapacity > 1) delete[] mHeap;
        mHeap = heap;
        mCapacity = capacity;
    }

    union {
        T mInline = nullptr;
        T* mHeap;
    };
    std::uint32_t mSize = 0;
    std::uint32_t mCapacity = 1;  // 1: the inline slot
};

// ---------------------------------------------------------------------------------------------
// An ordered list of non-null pointers with O(1) append and O(1) removal by slot. Removed slots
// become tombstones; they are trimmed at the end and compacted away when they outnumber the live
// entries, and Relocator::Moved(item, list, slot) tells each moved item its new slot (a type,
// not a stored callback, so that the many short lists stay small). A cursor (a physical slot and
// the number of live entries before it) makes sequential access by logical index, and access
// near the last position used, O(1) amortised even with tombstones about.
template <class T, class Relocator>
class SlotList {
public:
    SlotList() = default;
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;

    std::size_t Count() const { return mLive; }
    bool Empty() const { return mLive == 0; }
    /// The item in a physical slot (null for a tombstone or past the end), for consistency checks.
    T AtSlot(std::size_t slot) const { return slot < mSlots.size() ? mSlots[slot] : nullptr; }
    /// The number of physical slots, tombstones included.
    std::size_t SlotCount() const { return mSlots.size(); }

    /// Appends and returns the item's slot.
    std::size_t Append(T item) {
        mSlots.push_back(item);
        ++mLive;
        return mSlots.size() - 1;
    }

    void Remove(std::size_t slot) {
        if (slot >= mSlots.size() || mSlots[slot] == nullptr) return;
        mSlots[slot] = nullptr;
        --mLive;
        if (slot < mCursorSlot) --mCursorIndex;
        while (!mSlots.empty() && mSlots.back() == nullptr) mSlots.pop_back();
        if (mCursorSlot > mSlots.size()) {
            mCursorSlot = static_cast<std::uint32_t>(mSlots.size());
            mCursorIndex = mLive;
        }
        const std::size_t dead = mSlots.size() - mLive;
        if (dead > kMinTombstones && dead > mLive) Compact();
    }

    /// The item at a logical index, or null when out of range.
    T At(std::size_t index) const {
        if (index >= mLive) return nullptr;
        if (mLive == mSlots.size()) return mSlots[index];
        // Start from whichever known position is nearest: the cursor, the front or the back.
        const std::size_t fromCursor =
            index >= mCursorIndex ? index - mCursorIndex : mCursorIndex - index;
        if (index < fromCursor) {
            mCursorSlot = 0;
            mCursorIndex = 0;
        } else if (mLive - index < fromCursor) {
            mCursorSlot = static_cast<std::uint32_t>(mSlots.size());
            mCursorIndex = mLive;
        }
        if (index >= mCursorIndex) {
            for (;;) {
                T item = mSlots[mCursorSlot];
                if (item != nullptr) {
                    if (mCursorIndex == index) return item;
                    ++mCursorIndex;
                }
                ++mCursorSlot;
            }
        }
        for (;;) {
            --mCursorSlot;
            T item = mSlots[mCursorSlot];
            if (item != nullptr) {
                --mCursorIndex;
                if (mCursorIndex == index) return item;
            }
        }
    }

    /// The live items in order (a copy, so callers may remove while walking it).
    std::vector<T> Snapshot() const {
        std::vector<T> items;
        items.reserve(mLive);
        for (T item : mSlots)
            if (item != nullptr) items.push_back(item);
        return items;
    }

    template <class F>
    void ForEach(F&& visit) const {
        for (T item : mSlots)
            if (item != nullptr) visit(item);
    }

private:
    static constexpr std::size_t kMinTombstones = 16;

    void Compact() {
        std::size_t write = 0;
        for (std::size_t read = 0; read < mSlots.size(); ++read) {
            T item = mSlots[read];
            if (item == nullptr) continue;
            if (write != read) {
                mSlots[write] = item;
                Relocator::Moved(item, this, write);
            }
            ++write;
        }
        mSlots.shrink(write);
        // The live entries before the cursor now fill the slots before it.
        mCursorSlot = mCursorIndex;
    }

    // 32-bit counts keep the many short lists small; no list comes near four billion entries.
    InlineSlots<T> mSlots;
    std::uint32_t mLive = 0;
    mutable std::uint32_t mCursorSlot = 0;
    mutable std::uint32_t mCursorIndex = 0;
};

// The lists of objects, each telling an object its slot in a field of its own.
struct ZORSDK_API ReferrerRelocator {
    static void Moved(KZorObjectData* data, const void* list, std::size_t slot);
};
struct ZORSDK_API ManagedRelocator {
    static void Moved(KZorObjectData* data, const void* list, std::size_t slot);
};
struct ZORSDK_API DocumentRelocator {
    static void Moved(KZorObjectData* data, const void* list, std::size_t slot);
};
struct ZORSDK_API MemberRelocator {
    static void Moved(KZorObjectData* data, const void* list, std::size_t slot);
};
using ReferrerSlots = SlotList<KZorObjectData*, ReferrerRelocator>;
using ManagedSlots = SlotList<KZorObjectData*, ManagedRelocator>;
using DocumentSlots = SlotList<KZorObjectData*, DocumentRelocator>;
using MemberSlots = SlotList<KZorObjectData*, MemberRelocator>;

// ---------------------------------------------------------------------------------------------
// Values

/// A value kept on the heap, for the few kinds larger than the rest (a 4x4 matrix, a distance
/// with its unit), so that a value (and every property record) stays small.
template <class T>
class Boxed {
public:
    Boxed() : mValue(std::make_unique<T>()) {}
    explicit Boxed(const T& value) : mValue(std::make_unique<T>(value)) {}
    Boxed(const Boxed& other) : mValue(std::make_unique<T>(*other.mValue)) {}
    Boxed& operator=(const Boxed& other) {
        *mValue = *other.mValue;
        return *this;
    }
    const T& Get() const { return *mValue; }
    friend bool operator==(const Boxed& a, const Boxed& b) { return *a.mValue == *b.mValue; }

private:
    std::unique_ptr<T> mValue;  // never null
};
using BoxedMatrix = Boxed<zorDouble44>;
using BoxedDistance = Boxed<zorDistance>;

using Value = std::variant<std::monostate, bool, int, float, double, zorDouble2, zorDouble3,
                           zorDouble4, BoxedMatrix, KString, zorBlob, BoxedDistance, zorURI,
                           zorStringList, zorColor4List, zorScalarList, zorIntegerList>;

/// The value a new property of that data type starts with (nothing for references and compounds).
Value DefaultValue(const KZorDataType& type);
/// Reads a caller's value of the type code; false for codes that carry no value.
bool ReadRaw(const void* data, EZorType code, Value& out);
/// Writes a value held for the type code into the caller's variable.
bool WriteRaw(const Value& value, EZorType code, void* data);
/// Whether the value is held in the alternative that the type code calls for.
bool HoldsValueFor(const Value& value, EZorType code);
/// Converts a value held for one code into a value for another. toColour says that the target
/// is a colour (three doubles then gain an alpha of 1); previous, when given, is the target's
/// current value (a distance keeps its unit).
bool ConvertValue(const Value& in, EZorType from, Value& out, EZorType to, bool toColour,
                  const Value* previous = nullptr);

// ---------------------------------------------------------------------------------------------
// Connections

struct Edge;
struct EdgeList;
/// Tells an edge its new slot in one of its lists (its source's, its destination's or a view).
struct ZORSDK_API EdgeRelocator {
    static void Moved(Edge* edge, const void* list, std::size_t slot);
};
using EdgeSlots = SlotList<Edge*, EdgeRelocator>;

/// Which list of an endpoint an edge sits in.
enum EdgeListKind {
    kSrcObjectList = 0,
    kSrcPropertyList = 1,
    kDstObjectList = 2,
    kDstPropertyList = 3
};

/// A filter compiled from a class id or a query, kept by a filtered view to test new edges.
struct Matcher {
    enum Kind { kNothing, kClass, kAnd, kOr, kQuery };
    Kind kind = kNothing;
    const KZorClassInfo* info = nullptr;
    std::unique_ptr<Matcher> left, right;
    KZorQuery* query = nullptr;  // holds one reference

    Matcher() = default;
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;
    ~Matcher();
    bool Matches(const KZorObject* object) const;
};

/// The edges of a list whose far object passes a filter, kept up to date on connect and
/// disconnect.
struct FilterView {
    explicit FilterView(std::string viewKey);
    std::string key;
    std::unique_ptr<Matcher> matcher;
    EdgeSlots slots;
};

/// One of the four connection lists of an endpoint.
struct EdgeList {
    explicit EdgeList(EdgeListKind listKind) : kind(listKind) {}
    EdgeSlots all;
    EdgeListKind kind;
    // Filtered views, made by the first filtered look-up on a long list.
    std::unique_ptr<std::vector<std::unique_ptr<FilterView>>> views;
    // The edges by their far endpoint; made when a look-up meets a long list, then kept up to date.
    std::unique_ptr<std::unordered_map<const KZorPropertyData*, Edge*>> byFar;

    bool HasViews() const { return views && !views->empty(); }

    bool Incoming() const { return kind == kSrcObjectList || kind == kSrcPropertyList; }
    /// The endpoint at the other end of an edge of this list.
    KZorPropertyData* Far(const Edge* edge) const;
};

/// The slots of an edge in filtered views. Most edges are in at most one view, which is kept
/// inline so that building a view allocates nothing per edge.
class ViewSlotSet {
public:
    struct Entry {
        const EdgeSlots* view = nullptr;
        std::size_t slot = 0;
    };
    void Add(const EdgeSlots* view, std::size_t slot) {
        if (mFirstView == nullptr) {
            mFirstView = view;
            mFirstSlot = static_cast<std::uint32_t>(slot);
            return;
        }
        if (!mMore) mMore = std::make_unique<std::vector<Entry>>();
        mMore->push_back({view, slot});
    }
    /// Records the view's new slot; false when the edge is not in that view.
    bool Move(const EdgeSlots* view, std::size_t slot) {
        if (mFirstView == view) {
            mFirstSlot = static_cast<std::uint32_t>(slot);
            return true;
        }
        if (mMore)
            for (Entry& entry : *mMore)
                if (entry.view == view) {
                    entry.slot = slot;
                    return true;
                }
        return false;
    }
    template <class F>
    void ForEach(F&& visit) const {
        if (mFirstView != nullptr) visit(Entry{mFirstView, mFirstSlot});
        if (mMore)
            for (const Entry& entry : *mMore) visit(entry);
    }
    void Clear() {
        mFirstView = nullptr;
        mFirstSlot = 0;
        mMore.reset();
    }
    /// Room for a four-byte field of the owner, which would otherwise be padding.
    std::uint32_t spare = 0;

private:
    std::uint32_t mFirstSlot = 0;
    const EdgeSlots* mFirstView = nullptr;
    std::unique_ptr<std::vector<Entry>> mMore;
};

/// A connection. Its two lists follow from its ends: the source's list of destinations of the
/// destination's kind, and the destination's list of sources of the source's kind.
struct Edge {
    KZorPropertyData* src = nullptr;
    KZorPropertyData* dst = nullptr;
    std::uint32_t srcSlot = 0;
    std::uint32_t dstSlot = 0;
    ViewSlotSet viewSlots;  // its spare field holds the connection type

    EZorConnectionType Type() const { return static_cast<EZorConnectionType>(viewSlots.spare); }
    void SetType(EZorConnectionType type) { viewSlots.spare = static_cast<std::uint32_t>(type); }
    EdgeList* SrcList() const;  // the source's list of destinations
    EdgeList* DstList() const;  // the destination's list of sources
};

inline KZorPropertyData* EdgeList::Far(const Edge* edge) const {
    return Incoming() ? edge->src : edge->dst;
}

/// Connects src to dst; true when connected afterwards (also when already connected).
bool Connect(KZorPropertyData* src, KZorPropertyData* dst, EZorConnectionType type);
/// Removes the connection from src to dst; false when there was none.
bool Disconnect(KZorPropertyData* src, KZorPropertyData* dst);
Edge* FindEdge(const KZorPropertyData* src, const KZorPropertyData* dst);
void RemoveEdge(Edge* edge);
/// Removes every edge of every list of the endpoint.
void RemoveAllEdges(KZorPropertyData* endpoint);
/// Removes the edges of one list.
void RemoveListEdges(KZorPropertyData* endpoint, EdgeListKind kind);

/// A filter for enumerating object connections: everything, a class, or criteria.
struct ObjectFilter {
    enum Kind { kAll, kClass, kCriteria };
    Kind kind = kAll;
    const KZorClassInfo* info = nullptr;
    KZorQuery* query = nullptr;
    static ObjectFilter For(const kZorClassId& classId);
    static ObjectFilter For(const KZorCriteria& criteria);
};

std::size_t ListCount(const KZorPropertyData* endpoint, EdgeListKind kind,
                      const ObjectFilter& filter);
/// The far endpoint of the index-th edge that passes the filter, or null.
KZorPropertyData* ListAt(const KZorPropertyData* endpoint, EdgeListKind kind,
                         const ObjectFilter& filter, std::size_t index);

// ---------------------------------------------------------------------------------------------
// Records

/// A property's name or label. Records of many objects carry the same few names, so each
/// distinct text is kept once, shared by every record that holds it and freed with the last;
/// a name is one pointer, and copying it allocates nothing. The SDK is used from one thread at
/// a time, so the counts need no lock.
class ZORSDK_API Name {
public:
    struct Entry {
        std::size_t references;
        std::size_t length;
        char text[1];  // length characters and a terminating NUL
    };

    Name() = default;
    explicit Name(std::string_view text) : mEntry(Acquire(text)) {}
    Name(const Name& other) : mEntry(other.mEntry) {
        if (mEntry) ++mEntry->references;
    }
    Name(Name&& other) noexcept : mEntry(other.mEntry) { other.mEntry = nullptr; }
    Name& operator=(Name other) noexcept {
        std::swap(mEntry, other.mEntry);
        return *this;
    }
    ~Name() { Drop(mEntry); }

    std::string_view View() const {
        return mEntry ? std::string_view(mEntry->text, mEntry->length) : std::string_view();
    }
    const char* CStr() const { return mEntry ? mEntry->text : ""; }
    bool Empty() const { return mEntry == nullptr; }

private:
    static Entry* Acquire(std::string_view text);
    static void Drop(Entry* entry);
    Entry* mEntry = nullptr;
};

/// The hash of property paths: FNV-1a over the ASCII-case-folded bytes. A record keeps the
/// running state for its own path, so that a child's follows from its parent's and its name
/// without the path ever being spelt out.
struct PathHash {
    static constexpr std::uint32_t kSeed = 2166136261u;
    static std::uint32_t Continue(std::uint32_t state, std::string_view text) {
        for (char c : text) {
            const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            state ^= static_cast<unsigned char>(folded);
            state *= 16777619u;
        }
        return state;
    }
    static std::uint32_t Of(std::string_view path) { return Continue(kSeed, path); }
    /// The state of a child named name under a parent (the root's state is the seed).
    static std::uint32_t Child(std::uint32_t parentState, bool parentIsRoot,
                               std::string_view name) {
        return Continue(parentIsRoot ? parentState : Continue(parentState, "|"), name);
    }
};

using PropertyRecords = std::vector<std::unique_ptr<KZorPropertyData>>;

/// An object's properties by path, exactly or regardless of ASCII case: open addressing over
/// the records' own path hashes, so that either look-up is one probe sequence. A slot is eight
/// bytes, the hash and the record's position in creation order, so that a probe past another
/// path touches no record. Made only once an object has more properties than a short
/// walk handles well; properties stay until their object goes, so nothing is ever removed.
class PathIndex {
public:
    void Reserve(std::size_t count, const PropertyRecords& records);
    void Insert(const KZorPropertyData& record, const PropertyRecords& records);
    /// Calls visit for each record whose path hash is hash, until visit returns true.
    template <class F>
    KZorPropertyData* Probe(std::uint32_t hash, const PropertyRecords& records, F&& visit) const;
    std::size_t Count() const { return mCount; }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = 0;  // the record's order plus one; 0: free
    };
    /// Spreads the hash's bits over the low ones that pick the slot.
    static std::size_t Mix(std::uint32_t hash) {
        return static_cast<std::size_t>(
            (static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> 32);
    }
    void Rehash(std::size_t slotCount, const PropertyRecords& records);
    void Place(std::uint32_t hash, std::uint32_t order);

    std::vector<Slot> mSlots;  // a power of two in size, at most three quarters full
    std::size_t mCount = 0;
};

/// A record's children in creation order. Most properties have none, so the list is one pointer
/// until the first child comes.
class ChildList {
public:
    std::size_t size() const { return mItems ? mItems->size() : 0; }
    bool empty() const { return size() == 0; }
    KZorPropertyData* operator[](std::size_t index) const { return (*mItems)[index]; }
    KZorPropertyData* back() const { return mItems->back(); }
    KZorPropertyData* const* begin() const { return mItems ? mItems->data() : nullptr; }
    KZorPropertyData* const* end() const {
        return mItems ? mItems->data() + mItems->size() : nullptr;
    }
    std::size_t capacity() const { return mItems ? mItems->capacity() : 0; }
    void reserve(std::size_t count) {
        if (count == 0) return;
        Make().reserve(count);
    }
    void push_back(KZorPropertyData* child) { Make().push_back(child); }
    void pop_back() { mItems->pop_back(); }
    std::vector<KZorPropertyData*> ToVector() const {
        return mItems ? *mItems : std::vector<KZorPropertyData*>();
    }

private:
    std::vector<KZorPropertyData*>& Make() {
        if (!mItems) mItems = std::make_unique<std::vector<KZorPropertyData*>>();
        return *mItems;
    }
    std::unique_ptr<std::vector<KZorPropertyData*>> mItems;
};

struct EdgeListSet {
    std::array<std::unique_ptr<EdgeList>, 4> lists;
};

}  // namespace detail

struct KZorObjectData;

struct ZORSDK_API KZorPropertyData {
    /// What few properties have: a label, array items.
    struct Rare {
        detail::Name label;
        std::vector<std::unique_ptr<KZorPropertyData>> items;
    };

    KZorObjectData* object = nullptr;
    KZorPropertyData* parent = nullptr;
    detail::Name name;               // empty for array items, which are named after their array
    const char* typeName = nullptr;  // the data type's name, as the data type holds it
    detail::ChildList children;
    std::unique_ptr<detail::EdgeListSet> lists;  // made with the first connection
    std::unique_ptr<Rare> rare;                  // made with the label or the first item
    detail::Value value;
    std::uint32_t pathHash = detail::PathHash::kSeed;  // see detail::PathHash
    /// The position in the object's creation-order list; an array item's index; a detached
    /// record's slot among the object's detached records.
    std::uint32_t order = 0;
    unsigned int flags = 0;
    unsigned int assetFlags = 0;
    EZorType typeCode = eZorUndefined;
    bool isRoot = false;
    bool isItem = false;

    KZorDataType Type() const { return KZorDataType(typeName, typeCode); }
    void SetType(const KZorDataType& type) {
        typeName = type.GetName();
        typeCode = type.GetType();
    }
    std::string_view Label() const { return rare ? rare->label.View() : std::string_view(); }
    const char* LabelText() const { return rare ? rare->label.CStr() : ""; }
    void SetLabel(const detail::Name& label) {
        if (!label.Empty() || rare) EnsureRare().label = label;
    }
    Rare& EnsureRare() {
        if (!rare) rare = std::make_unique<Rare>();
        return *rare;
    }
    KZorObject* Object() const;
    /// A record outside its object's tree (KZorObject::CreateDetachedProperty).
    bool IsDetached() const { return !isRoot && parent == nullptr; }
    detail::EdgeList* List(detail::EdgeListKind kind) const {
        return lists ? lists->lists[kind].get() : nullptr;
    }
    detail::EdgeList& EnsureList(detail::EdgeListKind kind);
    std::size_t ItemCount() const { return rare ? rare->items.size() : 0; }
    KZorPropertyData* Item(std::size_t index) const { return rare->items[index].get(); }
    /// The name as shown: an array item's is its array's with "[index]".
    std::string DisplayName() const;
    /// The "|"-joined names below the root, built on request (walking up, not recursing).
    std::string Path() const;
    /// Whether the path equals text exactly (or regardless of ASCII case), compared name by
    /// name from the end without building it.
    bool PathEquals(std::string_view text, bool caseSensitive) const;
};

struct ZORSDK_API KZorObjectData {
    // The fields that every walk over objects reads (the object, its class, its reference, its
    // flags) come first, with the root property right after them, so that meeting an object
    // costs one or two cache lines rather than one per field.
    KZorObject* self = nullptr;
    KZorSdkManager* manager = nullptr;
    KZorClassInfo* runtimeClass = nullptr;
    KZorObject* referenceTo = nullptr;
    std::uint64_t uniqueId = 0;
    std::uint32_t referenceSlot = 0;
    std::uint32_t managerSlot = 0;
    std::uint32_t documentSlot = 0;
    bool owned = false;  // listed by the manager
    bool listedAsDocument = false;
    bool destructed = false;
    bool propertiesDeferred = false;  // see KZorObject::SetPropertiesDeferred
    KZorPropertyData root;
    KString name;
    detail::PropertyRecords properties;  // creation order
    /// Properties by path, made when the object has more than a few (see PathIndex).
    std::unique_ptr<detail::PathIndex> index;
    /// Records outside the tree (KZorObject::CreateDetachedProperty), made with the first; a
    /// record's order is its slot here until it is attached, and an attached record leaves its
    /// slot empty.
    std::unique_ptr<std::vector<std::unique_ptr<KZorPropertyData>>> detached;

    KZorPropertyData* FindPath(std::string_view path) const;
    /// The first created of the properties whose path matches regardless of ASCII case (and
    /// whose parent is parent, when one is given).
    KZorPropertyData* FindPathNoCase(std::string_view path,
                                     const KZorPropertyData* parent = nullptr) const;
    /// The property whose path is parent's path joined with name, or null.
    KZorPropertyData* FindChildPath(const KZorPropertyData* parent, std::string_view name) const;

    /// What few objects have: made by the first use.
    struct Extras {
        std::unique_ptr<detail::ReferrerSlots> referencedBy;
        KZorObject* sceneRootNode = nullptr;        // scenes only
        std::vector<KZorObjectData*> rootOfScenes;  // the scenes whose root node this object is
        int bracketDepth = 0;
    };
    std::unique_ptr<Extras> extras;

    Extras& EnsureExtras() {
        if (!extras) extras = std::make_unique<Extras>();
        return *extras;
    }
    detail::ReferrerSlots* ReferencedBy() const {
        return extras ? extras->referencedBy.get() : nullptr;
    }
    KZorObject* SceneRootNode() const { return extras ? extras->sceneRootNode : nullptr; }
};

namespace detail {

inline EdgeListKind SourceListKind(const KZorPropertyData* src) {
    return src->isRoot ? kSrcObjectList : kSrcPropertyList;
}
inline EdgeListKind DestinationListKind(const KZorPropertyData* dst) {
    return dst->isRoot ? kDstObjectList : kDstPropertyList;
}
inline EdgeList* Edge::SrcList() const {
    return src->List(DestinationListKind(dst));
}
inline EdgeList* Edge::DstList() const {
    return dst->List(SourceListKind(src));
}

template <class F>
KZorPropertyData* PathIndex::Probe(std::uint32_t hash, const PropertyRecords& records,
                                   F&& visit) const {
    if (mSlots.empty()) return nullptr;
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t at = Mix(hash) & mask; mSlots[at].position != 0; at = (at + 1) & mask) {
        if (mSlots[at].hash != hash) continue;
        KZorPropertyData* record = records[mSlots[at].position - 1].get();
        if (visit(record)) return record;
    }
    return nullptr;
}

}  // namespace detail

namespace detail {

/// The owned objects of one class (derived classes included), in creation order, for
/// GetOwnedObject. Made on the first look-up of the class and then caught up on each look-up
/// with the objects made since (the manager's lists are in creation order, which is the order
/// of unique ids); objects that go leave it at once.
struct ClassIndex {
    MemberSlots members;  // first, so that a moved member finds its index from the list
    std::unordered_map<const KZorObjectData*, std::size_t> slotOf;
    std::uint64_t syncedId = 0;  // every listed object up to this unique id is classified
};

}  // namespace detail

struct KZorSdkManagerData {
    KZorSdkManagerData();
    std::vector<KZorClassInfo*> classes;  // registration order
    /// The keys view the class infos' own names, which live as long as the process.
    std::unordered_map<std::string_view, KZorClassInfo*> classByName;
    detail::ManagedSlots objects;
    detail::DocumentSlots documents;
    /// See ClassIndex; keyed by the class looked up.
    std::unordered_map<const KZorClassInfo*, std::unique_ptr<detail::ClassIndex>> byClass;
    std::uint64_t maxSyncedId = 0;  // the highest syncedId of any class index
};

namespace detail {

/// Creates a property under parent (never duplicating a name among its siblings).
KZorPropertyData* CreateProperty(KZorPropertyData* parent, const char* name,
                                 const KZorDataType& type, const char* label, bool* wasFound);
/// Puts a nameless record (made for parent's object) into the tree as parent's last child,
/// named name: no look-up, the caller knows the name is free.
KZorPropertyData* InsertProperty(KZorPropertyData* parent, std::unique_ptr<KZorPropertyData> record,
                                 const char* name);
/// Copies value, flags, asset flags and array items of src onto dst, converting the value
/// when the data types differ.
void CopyContents(KZorPropertyData* dst, const KZorPropertyData* src);
/// Makes dst's children like src's (creating those it lacks), recursively.
void CopyChildren(KZorPropertyData* dst, const KZorPropertyData* src);
/// Lists the object with its manager (objects made through a manager are owned by it).
void AdoptObject(KZorObjectData& data);
/// Everything Destruct does: connections, references, the manager's lists.
void ReleaseObject(KZorObjectData& data);
bool IsRegisteredWith(const KZorSdkManager* manager, const KZorClassInfo* info);
/// Takes an object that leaves its manager out of the class indexes (see ClassIndex).
void LeaveClassIndexes(KZorSdkManagerData& records, const KZorObjectData& data);
/// Lists a document with its manager (called by KZorDocument's constructor).
void ListDocument(KZorObjectData& data);
/// Makes node (or nothing) the scene's root node; the node knows the scenes it is root of, so
/// that its destruction clears them whether or not it is still their member.
void SetSceneRootNode(KZorObjectData& scene, KZorObject* node);

}  // namespace detail
}  // namespace zorsdk_cm_infra
