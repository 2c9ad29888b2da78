#pragma once

// The record behind a KZorProperty: one node of an object's property tree (or its root, or an
// array item, or a detached record).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "EdgeRecords.h"
#include "PathIndex.h"
#include "PropertyName.h"
#include "PropertyValue.h"
#include "RecordPool.h"
#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra {

struct KZorObjectData;

namespace detail {

/// Ends a property record: one from its object's pool goes back to the pool, any other is
/// deleted.
struct ZORSDK_API RecordDisposer {
    void operator()(KZorPropertyData* record) const;
};
using RecordPtr = std::unique_ptr<KZorPropertyData, RecordDisposer>;

/// A record's children in creation order. Most properties have none, so the list is one pointer
/// until the first child comes; then its counts and its entries share one allocation.
class ChildList {
public:
    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ~ChildList() { std::free(mBlock); }

    std::size_t size() const { return mBlock ? mBlock->size : 0; }
    bool empty() const { return size() == 0; }
    KZorPropertyData* operator[](std::size_t index) const { return Items()[index]; }
    KZorPropertyData* back() const { return Items()[mBlock->size - 1]; }
    KZorPropertyData* const* begin() const { return mBlock ? Items() : nullptr; }
    KZorPropertyData* const* end() const { return mBlock ? Items() + mBlock->size : nullptr; }
    std::size_t capacity() const { return mBlock ? mBlock->capacity : 0; }
    /// Makes room for count entries in all (never less room than there is).
    void reserve(std::size_t count) {
        if (count > capacity()) Resize(count);
    }
    void push_back(KZorPropertyData* child) {
        const std::size_t room = capacity();
        if (size() == room) Resize(room < 4 ? 4 : room + room / 2);
        Items()[mBlock->size++] = child;
    }
    void pop_back() { --mBlock->size; }
    std::vector<KZorPropertyData*> ToVector() const { return {begin(), end()}; }

private:
    // The entries follow the counts in the same allocation.
    struct Block {
        std::uint32_t size;
        std::uint32_t capacity;
    };
    // An entry is an object pointer, the size and alignment of any other.
    static constexpr std::size_t kEntryBytes = sizeof(void*);
    static_assert(sizeof(Block) % alignof(void*) == 0, "entries must stay aligned");

    KZorPropertyData** Items() const { return reinterpret_cast<KZorPropertyData**>(mBlock + 1); }
    void Resize(std::size_t count) {
        if (count > UINT32_MAX) throw std::length_error("too many child properties");
        // A fresh block and a copy: growing in place rarely succeeds between records, and
        // realloc's attempt costs more than the copy of a few pointers.
        const std::uint32_t kept = mBlock ? mBlock->size : 0;
        void* memory = std::malloc(sizeof(Block) + count * kEntryBytes);
        if (memory == nullptr) throw std::bad_alloc();
        auto* block = static_cast<Block*>(memory);
        block->size = kept;
        block->capacity = static_cast<std::uint32_t>(count);
        if (kept != 0)
            std::copy(Items(), Items() + kept, reinterpret_cast<KZorPropertyData**>(block + 1));
        std::free(mBlock);
        mBlock = block;
    }

    Block* mBlock = nullptr;
};

}  // namespace detail

/// A scene has millions of records, so each byte counts. The record derives from its value so
/// that its small fields take the room the value leaves after the index of its alternative,
/// which as a member would be padding.
struct ZORSDK_API KZorPropertyData : detail::Value {
    /// What fewer still have: a label, array items, asset flags.
    struct Extra {
        detail::Name label;
        std::vector<detail::RecordPtr> items;
        unsigned int assetFlags = 0;
    };
    /// What few properties have: connections (an object's root mostly), and the rarer extras.
    /// The lists come first so that they go last, after the items; five pointers take the same
    /// room from the allocator as the lists alone would.
    struct ZORSDK_API Rare {
        // From a pool of their own (see detail::SmallRecordPool).
        static void* operator new(std::size_t size);
        static void operator delete(void* room);

        detail::EdgeListSet lists;  // each list made with its first connection
        std::unique_ptr<Extra> extra;
    };

    KZorPropertyData() : typeCode(eZorUndefined), isRoot(false), isItem(false), inPool(false) {}

    // The type code's enumeration spans five bits; the marks fill the byte.
    EZorType typeCode : 5;
    bool isRoot : 1;
    bool isItem : 1;
    bool inPool : 1;             // its room is from its object's pool
    std::uint16_t typeName = 0;  // the data type's name (see detail::TypeNames)
    std::uint32_t pathHash = detail::PathHash::kSeed;  // see detail::PathHash
    /// The position in the object's creation-order list; an array item's index; a detached
    /// record's slot among the object's detached records.
    std::uint32_t order = 0;
    unsigned int flags = 0;
    KZorObjectData* object = nullptr;
    KZorPropertyData* parent = nullptr;
    detail::Name name;  // empty for array items, which are named after their array
    detail::ChildList children;
    std::unique_ptr<Rare> rare;  // made with the first connection, label, item or asset flag

    detail::Value& HeldValue() { return *this; }
    const detail::Value& HeldValue() const { return *this; }
    KZorDataType Type() const {
        return KZorDataType(detail::TypeNames::NameAt(typeName), typeCode);
    }
    void SetType(const KZorDataType& type) {
        typeName = detail::TypeNames::SlotOf(type.GetName());
        typeCode = type.GetType();
    }
    const Extra* ExtraPart() const { return rare ? rare->extra.get() : nullptr; }
    Extra& EnsureExtra() {
        Rare& part = EnsureRare();
        if (!part.extra) part.extra = std::make_unique<Extra>();
        return *part.extra;
    }
    std::string_view Label() const {
        return ExtraPart() ? ExtraPart()->label.View() : std::string_view();
    }
    const char* LabelText() const { return ExtraPart() ? ExtraPart()->label.CStr() : ""; }
    detail::Name LabelName() const { return ExtraPart() ? ExtraPart()->label : detail::Name(); }
    void SetLabel(const detail::Name& label) {
        if (!label.Empty() || ExtraPart()) EnsureExtra().label = label;
    }
    Rare& EnsureRare() {
        if (!rare) rare = std::make_unique<Rare>();
        return *rare;
    }
    KZorObject* Object() const;
    /// A record outside its object's tree (KZorObject::CreateDetachedProperty).
    bool IsDetached() const { return !isRoot && parent == nullptr; }
    detail::EdgeList* List(detail::EdgeListKind kind) const {
        return rare ? rare->lists.lists[kind].get() : nullptr;
    }
    detail::EdgeList& EnsureList(detail::EdgeListKind kind);
    unsigned int AssetFlags() const { return ExtraPart() ? ExtraPart()->assetFlags : 0; }
    void SetAssetFlags(unsigned int assetFlags) {
        if (assetFlags != 0 || ExtraPart()) EnsureExtra().assetFlags = assetFlags;
    }
    std::size_t ItemCount() const { return ExtraPart() ? ExtraPart()->items.size() : 0; }
    KZorPropertyData* Item(std::size_t index) const { return rare->extra->items[index].get(); }
    /// The name as shown: an array item's is its array's with "[index]".
    std::string DisplayName() const;
    /// The "|"-joined names below the root, built on request (walking up, not recursing).
    std::string Path() const;
    /// Whether the path equals text exactly (or regardless of ASCII case), compared name by
    /// name from the end without building it.
    bool PathEquals(std::string_view text, bool caseSensitive) const;
};

// A scene holds millions of these: a field added here costs megabytes.
static_assert(sizeof(KZorPropertyData) <= 88, "a property record grew");
static_assert(sizeof(KZorPropertyData::Rare) <= 5 * sizeof(void*), "the rare part grew");

namespace detail {

using PropertyRecords = std::vector<RecordPtr>;
using PropertyPool = RecordPool<sizeof(KZorPropertyData), alignof(KZorPropertyData)>;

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

}  // namespace detail
}  // namespace zorsdk_cm_infra
