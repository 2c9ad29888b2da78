#pragma once

// Connections: the edge records between two property records (an object's root stands for the
// object) and the lists and filtered views that hold them at each end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ClassInfo.h"
#include "SlotList.h"
#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::detail {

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

/// Where the last look-up by index among the entries of one class ended on a short list (one
/// with no filtered view), and how many entries of that class the list has, so that walking
/// them in order, count and all, takes each step from where the last one ended instead of from
/// the front. Any change to the list clears it.
struct ClassCursor {
    static constexpr std::uint16_t kUnknown = 0xFFFF;
    const KZorClassInfo* info = nullptr;  // null: nothing known
    std::uint16_t index = 0;              // the index-th entry of the class...
    std::uint16_t position = 0;           // ...is the position-th entry of the list
    std::uint16_t count = kUnknown;       // the number of entries of the class

    void Clear() { *this = ClassCursor(); }
};

/// One of the four connection lists of an endpoint.
struct ZORSDK_API EdgeList {
    explicit EdgeList(EdgeListKind listKind) : kind(listKind) {}
    // From a pool of their own (see SmallRecordPool).
    static void* operator new(std::size_t size);
    static void operator delete(void* room);
    EdgeSlots all;
    EdgeListKind kind;
    ClassCursor cursor;
    // Filtered views, made by the first filtered look-up on a long list.
    std::unique_ptr<std::vector<std::unique_ptr<FilterView>>> views;
    // The edges by their far endpoint; made when a look-up meets a long list, then kept up to date.
    std::unique_ptr<std::unordered_map<const KZorPropertyData*, Edge*>> byFar;
    // The edges by their far object's name, each name's in list order; made when a look-up by
    // name meets a long list, then kept up to date, and dropped when a far object is renamed.
    std::unique_ptr<std::unordered_map<std::string, std::vector<Edge*>>> byName;
    /// Set on an object's list of source objects when the sources of this class follow all the
    /// others and each one's edge is the last of its own list of destination objects, made with
    /// no connection type: then removing them all and connecting them again in the same order
    /// changes nothing (KZorNode::ReplaceMaterial relies on it). Cleared when the list gains an
    /// entry, and when one of its sources gains a destination after it.
    const KZorClassInfo* settledClass = nullptr;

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
struct ZORSDK_API Edge {
    // From a pool of their own (see SmallRecordPool).
    static void* operator new(std::size_t size);
    static void operator delete(void* room);

    KZorPropertyData* src = nullptr;
    KZorPropertyData* dst = nullptr;
    std::uint32_t srcSlot = 0;
    std::uint32_t dstSlot = 0;
    ViewSlotSet viewSlots;  // its spare field holds the connection type and kWithin

    /// kWithin: both ends were listed by one manager when it was made, so that the manager's
    /// end may free it without updating its ends. Otherwise kCountedAtSrc and kCountedAtDst say
    /// which ends' managers count it among their outside edges (see
    /// KZorSdkManagerData::outsideEdges), so that removing it takes back exactly what was added.
    static constexpr std::uint32_t kWithin = 0x80000000u;
    static constexpr std::uint32_t kCountedAtSrc = 0x40000000u;
    static constexpr std::uint32_t kCountedAtDst = 0x20000000u;
    static constexpr std::uint32_t kMarks = kWithin | kCountedAtSrc | kCountedAtDst;

    EZorConnectionType Type() const {
        return static_cast<EZorConnectionType>(viewSlots.spare & ~kMarks);
    }
    void SetType(EZorConnectionType type) {
        viewSlots.spare = static_cast<std::uint32_t>(type) | (viewSlots.spare & kMarks);
    }
    bool Has(std::uint32_t mark) const { return (viewSlots.spare & mark) != 0; }
    void Mark(std::uint32_t mark) { viewSlots.spare |= mark; }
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
/// Gives a connection into an object's root a new source object root, keeping the edge's place
/// in its destination's list, as if the old one had been disconnected and the new one
/// connected at that place with type (the new source's list gains it last). Refused (false,
/// nothing changed) when either source's list has filtered views, when a view of the
/// destination's list tells the two sources apart, or when newSrc is connected there already.
bool ReplaceSourceInPlace(Edge* edge, KZorPropertyData* newSrc, EZorConnectionType type);
/// The far object of the list's first edge, in list order, whose name is name, or null; a long
/// list answers from its name index (made on the first look-up).
KZorObject* FindFarByName(EdgeList& list, const char* name);
/// Drops the name indexes of the lists at the far ends of the endpoint's edges, which list the
/// endpoint's object by its name: called before the name changes.
void ForgetNameIndexes(const KZorPropertyData* endpoint);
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
/// Clears what the lists at the far ends of the endpoint's edges know of their entries'
/// classes: called once an object's class is settled, which can differ from the class it
/// answered while it was being made.
void ForgetClassCursors(const KZorPropertyData* endpoint);

struct EdgeListSet {
    std::array<std::unique_ptr<EdgeList>, 4> lists;
};

}  // namespace zorsdk_cm_infra::detail
