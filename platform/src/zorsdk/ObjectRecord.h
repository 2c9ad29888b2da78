#pragma once

// The record behind a KZorObject: its identity, its place in its manager's lists, its property
// tree and what few objects have (references, scene roots).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ClassInfo.h"
#include "PathIndex.h"
#include "PropertyRecord.h"
#include "SlotList.h"
#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra {
namespace detail {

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

/// An object's name: its text in the record itself up to kInline characters (almost every
/// name a scene holds), so that reading it costs no load beyond the record's own line; longer
/// texts are allocated. The text always ends with a NUL.
class ZORSDK_API ObjectName {
public:
    static constexpr std::size_t kInline = 39;

    ObjectName() { mInline[0] = '\0'; }
    ObjectName(const ObjectName&) = delete;
    ObjectName& operator=(const ObjectName&) = delete;
    ~ObjectName() { Release(); }

    const char* CStr() const { return mText; }
    void Assign(const char* text);

private:
    void Release() {
        if (mText != mInline) delete[] mText;
    }

    char* mText = mInline;
    char mInline[kInline + 1];
};

}  // namespace detail

struct ZORSDK_API KZorObjectData {
    // The record usually shares one allocation with its object and sits right before it (see
    // KZorObject::operator new), so the fields a walk over objects reads (the object, its
    // class, its name) come last, next to the object's own first bytes: meeting an object
    // then costs one or two adjacent cache lines rather than one per allocation.
    KZorPropertyData root;
    /// Where its property records are made: its manager's pool (none without a manager). Held
    /// before the records, so that it outlives them.
    detail::PoolReference<detail::PropertyPool> pool;
    detail::PropertyRecords properties;  // creation order
    /// Properties by path, made when the object has more than a few (see PathIndex).
    std::unique_ptr<detail::PathIndex> index;
    /// Records outside the tree (KZorObject::CreateDetachedProperty), made with the first; a
    /// record's order is its slot here until it is attached, and an attached record leaves its
    /// slot empty.
    std::unique_ptr<std::vector<detail::RecordPtr>> detached;
    KZorPropertyData* FindPath(std::string_view path) const;
    /// The first created of the properties whose path matches regardless of ASCII case (and
    /// whose parent is parent, when one is given).
    KZorPropertyData* FindPathNoCase(std::string_view path,
                                     const KZorPropertyData* parent = nullptr) const;
    /// The property whose path is parent's path joined with name, or null.
    KZorPropertyData* FindChildPath(const KZorPropertyData* parent, std::string_view name) const;
    /// The same, given the path hash that such a child has (PathHash::Child).
    KZorPropertyData* FindChildPath(const KZorPropertyData* parent, std::string_view name,
                                    std::uint32_t hash) const;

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

    KZorSdkManager* manager = nullptr;
    KZorObject* referenceTo = nullptr;
    std::uint64_t uniqueId = 0;
    std::uint32_t referenceSlot = 0;
    std::uint32_t managerSlot = 0;
    std::uint32_t documentSlot = 0;
    bool owned = false;  // listed by the manager
    bool listedAsDocument = false;
    bool destructed = false;
    bool propertiesDeferred = false;  // see KZorObject::SetPropertiesDeferred
    bool inObjectRoom = false;        // made in its object's allocation (see MakeObjectData)
    KZorClassInfo* runtimeClass = nullptr;
    KZorObject* self = nullptr;
    detail::ObjectName name;
};

namespace detail {

/// The record of an object being constructed at self: in the room its class's operator new
/// left before it when self is that allocation, else an allocation of its own. FreeObjectData
/// ends either.
ZORSDK_API KZorObjectData* MakeObjectData(const KZorObject* self);
ZORSDK_API void FreeObjectData(KZorObjectData* data);

}  // namespace detail

}  // namespace zorsdk_cm_infra
