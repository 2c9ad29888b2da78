/*
 * Makes, finds, replaces, removes and enumerates the connections between property records. Connect
 * files one edge in two lists, the source's list of destinations and the destination's list of
 * sources, and the edge remembers its slot in each so that removal needs no search. Short lists
 * are filtered by walking them with a cursor; long ones get filtered views and maps when a look-up
 * first needs them, and later changes to a list update or drop these. An edge also carries marks
 * saying which managers count it, and those counts are taken back before its ends change or it is
 * deleted.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "SdkInternal.h"

namespace zorsdk_cm_infra::detail {

// The list is recognised by its address: the edge's own source or destination list sets that slot,
// and any other address is taken for a filtered view. SrcList and DstList follow from the edge's
// present ends, so src and dst must still name the lists that hold the edge whenever a slot moves.
void EdgeRelocator::Moved(Edge* edge, const void* list, std::size_t slot) {
    if (list == &edge->SrcList()->all) {
        edge->srcSlot = static_cast<std::uint32_t>(slot);
    } else if (list == &edge->DstList()->all) {
        edge->dstSlot = static_cast<std::uint32_t>(slot);
    } else {
        edge->viewSlots.Move(static_cast<const EdgeSlots*>(list), slot);
    }
}

void* Edge::operator new(std::size_t size) {
    return SmallRecordPool<Edge>::Take(size);
}
void Edge::operator delete(void* room) {
    SmallRecordPool<Edge>::Give(room);
}
void* EdgeList::operator new(std::size_t size) {
    return SmallRecordPool<EdgeList>::Take(size);
}
void EdgeList::operator delete(void* room) {
    SmallRecordPool<EdgeList>::Give(room);
}

namespace {

// Lists shorter than this are filtered and searched by walking them; longer ones get a
// filtered view or a map by far endpoint.
constexpr std::size_t kViewThreshold = 32;
constexpr std::size_t kMapThreshold = 32;

// The kind of the far end picks the list. An edge from an object's root to a plain property sits
// in the root's kDstPropertyList and in the property's kSrcObjectList.
EdgeList* ListBetween(const KZorPropertyData* src, const KZorPropertyData* dst, bool atSource) {
    if (atSource) return src->List(dst->isRoot ? kDstObjectList : kDstPropertyList);
    return dst->List(src->isRoot ? kSrcObjectList : kSrcPropertyList);
}

// The edge of the list whose far end is far. A connection is looked up from whichever end has
// the shorter list, so that a hub with many sources is never searched for one of them.
Edge* FindInList(EdgeList& list, const KZorPropertyData* far) {
    if (list.byFar) {
        const auto found = list.byFar->find(far);
        return found == list.byFar->end() ? nullptr : found->second;
    }
    // At 32 entries the map is built and the call repeated, which then takes the branch above.
    // Connect allows one edge per pair of ends, so far endpoints are unique keys. The map stays in
    // use if the list shrinks, until the list is empty.
    if (list.all.Count() >= kMapThreshold) {
        list.byFar = std::make_unique<std::unordered_map<const KZorPropertyData*, Edge*>>();
        list.byFar->reserve(list.all.Count());
        list.all.ForEach([&](Edge* edge) { list.byFar->emplace(list.Far(edge), edge); });
        return FindInList(list, far);
    }
    Edge* match = nullptr;
    list.all.ForEach([&](Edge* edge) {
        if (list.Far(edge) == far) match = edge;
    });
    return match;
}

const char* FarName(const EdgeList& list, const Edge* edge) {
    const KZorObject* far = list.Far(edge)->Object();
    return far ? far->GetName() : "";
}

// Appends the edge and writes its place through slot, which is the edge's own srcSlot or dstSlot.
// The edge's ends must be set before the call, as Far and FarName read them. Maps that exist gain
// the edge; missing ones are left for a look-up to build.
void AddToList(EdgeList& list, Edge* edge, std::uint32_t& slot) {
    if (list.Incoming()) {
        list.settledClass = nullptr;
    } else if (list.kind == kDstObjectList && !list.all.Empty()) {
        // The entry that was last is last no more.
        EdgeList* before = list.all.AtSlot(list.all.SlotCount() - 1)->DstList();
        if (before->kind == kSrcObjectList) before->settledClass = nullptr;
    }
    slot = static_cast<std::uint32_t>(list.all.Append(edge));
    list.cursor.Clear();
    if (list.byFar) list.byFar->emplace(list.Far(edge), edge);
    if (list.byName) (*list.byName)[FarName(list, edge)].push_back(edge);
}

void RemoveFromList(EdgeList& list, const Edge* edge, std::size_t slot) {
    list.all.Remove(slot);
    // The cursor's position and count describe the list as it was before the removal.
    list.cursor.Clear();
    if (list.byFar) list.byFar->erase(list.Far(edge));
    if (list.byName) {
        // Looks the edge up under its far object's present name, which must therefore be the one
        // it was indexed under; ForgetNameIndexes keeps this true across a rename.
        const auto named = list.byName->find(FarName(list, edge));
        if (named != list.byName->end()) {
            std::vector<Edge*>& edges = named->second;
            // Erasing keeps the others in order, so the front stays the first edge of that name in
            // the list, which is what FindFarByName returns.
            edges.erase(std::find(edges.begin(), edges.end(), edge));
            if (edges.empty()) list.byName->erase(named);
        }
    }
    // An empty list drops its views (and the query references they hold) and its maps.
    if (list.all.Empty()) {
        list.views.reset();
        list.byFar.reset();
        list.byName.reset();
    }
}

void AppendPointer(std::string& key, const void* pointer) {
    char bytes[sizeof(pointer)];
    std::memcpy(bytes, &pointer, sizeof(pointer));
    key.append(bytes, sizeof(bytes));
}

// A key that is equal for queries that select alike, so that criteria made afresh for each
// call share one view. Queries of unknown kinds are keyed by their address.
void AppendQueryKey(std::string& key, const KZorQuery* query) {
    // Writes the query tree with each operator before its operands and a fixed number of bytes
    // after each tag, so different trees cannot run together into one key. A OR B gives '|', 'C',
    // A's info address, 'C', B's info address. B OR A gives a different key and so gets a view of
    // its own.
    if (query == nullptr) {
        key += '0';
    } else if (const auto* byClass = dynamic_cast<const KZorQueryClassId*>(query)) {
        key += 'C';
        AppendPointer(key, byClass->GetClassId().GetInfo());
    } else if (const auto* op = dynamic_cast<const KZorQueryOperator*>(query)) {
        // An operator with a missing operand matches nothing, whatever the other operand is.
        if (op->GetLeft() == nullptr || op->GetRight() == nullptr) {
            key += '0';
            return;
        }
        key += op->GetOperator() == KZorQueryOperator::eOR ? '|' : '&';
        AppendQueryKey(key, op->GetLeft());
        AppendQueryKey(key, op->GetRight());
    } else {
        key += 'Q';
        // The view's matcher holds a reference to the query, so its address cannot pass to another
        // query while the view and its key exist.
        AppendPointer(key, query);
    }
}

std::string FilterKey(const ObjectFilter& filter) {
    std::string key;
    if (filter.kind == ObjectFilter::kClass) {
        // These are the same bytes AppendQueryKey writes for a class query, so a class filter and
        // criteria for that class share one view.
        key += 'C';
        AppendPointer(key, filter.info);
    } else {
        AppendQueryKey(key, filter.query);
    }
    return key;
}

// Turns the query into a tree of matchers. It must sort queries into the same cases as
// AppendQueryKey, because queries with equal keys are answered by whichever matcher was compiled
// first.
std::unique_ptr<Matcher> CompileQuery(KZorQuery* query) {
    auto matcher = std::make_unique<Matcher>();
    if (query == nullptr) {
        matcher->kind = Matcher::kNothing;
    } else if (const auto* byClass = dynamic_cast<const KZorQueryClassId*>(query)) {
        matcher->kind = Matcher::kClass;
        matcher->info = byClass->GetClassId().GetInfo();
    } else if (const auto* op = dynamic_cast<const KZorQueryOperator*>(query)) {
        if (op->GetLeft() == nullptr || op->GetRight() == nullptr)
            return matcher;  // matches nothing
        // Set only once both operands are known to be there, so Matcher::Matches can follow left
        // and right without testing for null.
        matcher->kind = op->GetOperator() == KZorQueryOperator::eOR ? Matcher::kOr : Matcher::kAnd;
        matcher->left = CompileQuery(op->GetLeft());
        matcher->right = CompileQuery(op->GetRight());
    } else {
        matcher->kind = Matcher::kQuery;
        matcher->query = query;
        // Keeps the query alive for as long as the view may test new edges with it; the matcher's
        // destructor gives the reference back.
        query->Ref();
    }
    return matcher;
}

std::unique_ptr<Matcher> CompileFilter(const ObjectFilter& filter) {
    if (filter.kind == ObjectFilter::kClass) {
        auto matcher = std::make_unique<Matcher>();
        matcher->kind = Matcher::kClass;
        matcher->info = filter.info;
        return matcher;
    }
    return CompileQuery(filter.query);
}

// The test used while a list is short: it asks the query directly, with nothing compiled and no
// reference taken.
bool FilterMatches(const ObjectFilter& filter, const KZorObject* object) {
    if (object == nullptr) return false;
    switch (filter.kind) {
        case ObjectFilter::kAll: return true;
        case ObjectFilter::kClass:
            return object->Is(kZorClassId(const_cast<KZorClassInfo*>(filter.info)));
        case ObjectFilter::kCriteria: return filter.query ? filter.query->IsValid(object) : true;
    }
    return false;
}

void AddToViews(EdgeList& list, Edge* edge) {
    if (!list.HasViews()) return;
    const KZorObject* far = list.Far(edge)->Object();
    for (auto& view : *list.views)
        if (view->matcher->Matches(far))
            edge->viewSlots.Add(&view->slots, view->slots.Append(edge));
}

FilterView* FindOrMakeView(EdgeList& list, const ObjectFilter& filter) {
    std::string key = FilterKey(filter);
    if (!list.views) list.views = std::make_unique<std::vector<std::unique_ptr<FilterView>>>();
    for (auto& view : *list.views)
        if (view->key == key) return view.get();
    auto view = std::make_unique<FilterView>(std::move(key));
    view->matcher = CompileFilter(filter);
    FilterView* made = view.get();
    // The edges store the address of made->slots. The vector owns the views through pointers, so
    // adding more views later does not move this one.
    list.views->push_back(std::move(view));
    // Filled in list order, and later edges are appended to the list and its views alike, so the
    // n-th slot of a view is the edge that a filtered walk of the list would reach n-th.
    list.all.ForEach([&](Edge* edge) {
        if (made->matcher->Matches(list.Far(edge)->Object()))
            edge->viewSlots.Add(&made->slots, made->slots.Append(edge));
    });
    return made;
}

// Marks a new edge between two objects listed by one manager; otherwise counts it with the
// manager of each end that is listed, as reaching outside.
void NoteNewEdge(Edge& edge) {
    const KZorObjectData& src = *edge.src->object;
    const KZorObjectData& dst = *edge.dst->object;
    // With src listed by manager A and dst by manager B, both counts go up by one and both marks
    // are set. If dst is not listed, only A counts the edge.
    if (src.owned && dst.owned && src.manager == dst.manager) {
        edge.Mark(Edge::kWithin);
        return;
    }
    if (src.owned) {
        edge.Mark(Edge::kCountedAtSrc);
        ++src.manager->GetData()->outsideEdges;
    }
    if (dst.owned) {
        edge.Mark(Edge::kCountedAtDst);
        ++dst.manager->GetData()->outsideEdges;
    }
}

// Takes back what NoteNewEdge counted (an end's manager is gone when it dropped the object).
void NoteEdgeGone(const Edge& edge) {
    if (edge.Has(Edge::kWithin)) return;
    for (const KZorPropertyData* end : {edge.src, edge.dst}) {
        // Connect refuses an edge from a record to itself, so comparing with edge.src tells the
        // two ends apart. The marks decide what is taken back, not the objects' present state,
        // which may have changed since the edge was made.
        const std::uint32_t mark = end == edge.src ? Edge::kCountedAtSrc : Edge::kCountedAtDst;
        KZorSdkManager* manager = end->object->manager;
        if (edge.Has(mark) && manager) --manager->GetData()->outsideEdges;
    }
}

}  // namespace

Matcher::~Matcher() {
    if (query) query->Unref();
}

bool Matcher::Matches(const KZorObject* object) const {
    if (object == nullptr) return false;
    switch (kind) {
        case kNothing: return false;
        case kClass: return object->Is(kZorClassId(const_cast<KZorClassInfo*>(info)));
        case kAnd: return left->Matches(object) && right->Matches(object);
        case kOr: return left->Matches(object) || right->Matches(object);
        case kQuery: return query->IsValid(object);
    }
    return false;
}

FilterView::FilterView(std::string viewKey) : key(std::move(viewKey)) {}

Edge* FindEdge(const KZorPropertyData* src, const KZorPropertyData* dst) {
    if (src == nullptr || dst == nullptr) return nullptr;
    EdgeList* outgoing = ListBetween(src, dst, true);
    EdgeList* incoming = ListBetween(src, dst, false);
    // Connect makes both lists before it files an edge, so if either is missing the two ends are
    // not connected.
    if (outgoing == nullptr || incoming == nullptr) return nullptr;
    // For a source with 1 destination and a destination with 5000 sources, only the source's
    // single entry is examined.
    if (outgoing->all.Count() <= incoming->all.Count()) return FindInList(*outgoing, dst);
    return FindInList(*incoming, src);
}

bool Connect(KZorPropertyData* src, KZorPropertyData* dst, EZorConnectionType type) {
    if (src == nullptr || dst == nullptr || src == dst) return false;
    // An existing edge is left as it is, so its type does not change to the one given here.
    if (FindEdge(src, dst) != nullptr) return true;
    auto* edge = new Edge();
    edge->src = src;
    edge->dst = dst;
    edge->SetType(type);
    NoteNewEdge(*edge);
    EdgeList& srcList = src->EnsureList(DestinationListKind(dst));
    EdgeList& dstList = dst->EnsureList(SourceListKind(src));
    AddToList(srcList, edge, edge->srcSlot);
    AddToList(dstList, edge, edge->dstSlot);
    AddToViews(srcList, edge);
    AddToViews(dstList, edge);
    return true;
}

void RemoveEdge(Edge* edge) {
    if (edge == nullptr) return;
    // The views come first: taking the last edge out of a list destroys that list's views, and the
    // entries recorded here would then point at freed slots.
    edge->viewSlots.ForEach([](const ViewSlotSet::Entry& entry) {
        const_cast<EdgeSlots*>(entry.view)->Remove(entry.slot);
    });
    // Clear leaves the spare field alone, so the marks are still there for NoteEdgeGone to read.
    edge->viewSlots.Clear();
    NoteEdgeGone(*edge);
    RemoveFromList(*edge->SrcList(), edge, edge->srcSlot);
    RemoveFromList(*edge->DstList(), edge, edge->dstSlot);
    delete edge;
}

bool ReplaceSourceInPlace(Edge* edge, KZorPropertyData* newSrc, EZorConnectionType type) {
    KZorPropertyData* oldSrc = edge->src;
    KZorPropertyData* dst = edge->dst;
    // With both sources being roots, the edge belongs in the same one of dst's lists before and
    // after, which is what lets it keep its slot there.
    if (newSrc == nullptr || newSrc == dst || !oldSrc->isRoot || !newSrc->isRoot) return false;
    EdgeList& oldList = *edge->SrcList();
    EdgeList& dstList = *edge->DstList();
    EdgeList* newList = newSrc->List(DestinationListKind(dst));
    // The edge's view slots are then all in views of the destination's list, where it stays.
    if (oldList.HasViews() || (newList && newList->HasViews())) return false;
    if (FindEdge(newSrc, dst) != nullptr) return false;
    if (dstList.HasViews()) {
        const KZorObject* before = oldSrc->Object();
        const KZorObject* after = newSrc->Object();
        // If a view selects lights and only one of the two sources is a light, the edge would have
        // to enter or leave that view, so the replacement is refused.
        for (const auto& view : *dstList.views)
            if (view->matcher->Matches(before) != view->matcher->Matches(after)) return false;
    }
    NoteEdgeGone(*edge);
    // Mark only sets bits, so a kWithin left from the old source would make NoteEdgeGone skip
    // counts that NoteNewEdge adds below. The type bits survive this line and are replaced by
    // SetType.
    edge->viewSlots.spare &= ~Edge::kMarks;
    // Done while edge->src still names the old source, so that the edge and the list it is leaving
    // agree.
    RemoveFromList(oldList, edge, edge->srcSlot);
    edge->src = newSrc;
    edge->SetType(type);
    NoteNewEdge(*edge);
    AddToList(newSrc->EnsureList(DestinationListKind(dst)), edge, edge->srcSlot);
    // The new source may be of another class, which would make the cursor's count and position
    // wrong although no slot has moved.
    dstList.cursor.Clear();
    dstList.byName.reset();  // the entry's name changed in place: made again when asked
    if (dstList.byFar) {
        dstList.byFar->erase(oldSrc);
        dstList.byFar->emplace(newSrc, edge);
    }
    return true;
}

bool Disconnect(KZorPropertyData* src, KZorPropertyData* dst) {
    Edge* edge = FindEdge(src, dst);
    if (edge == nullptr) return false;
    RemoveEdge(edge);
    return true;
}

void RemoveListEdges(KZorPropertyData* endpoint, EdgeListKind kind) {
    EdgeList* list = endpoint ? endpoint->List(kind) : nullptr;
    if (list == nullptr) return;
    // From the back, so no tombstones pile up in this list.
    while (!list->all.Empty()) RemoveEdge(list->all.At(list->all.Count() - 1));
}

void RemoveAllEdges(KZorPropertyData* endpoint) {
    // Covers the four EdgeListKind values, 0 to 3; a null endpoint is dealt with in
    // RemoveListEdges.
    for (int kind = 0; kind < 4; ++kind) RemoveListEdges(endpoint, static_cast<EdgeListKind>(kind));
}

ObjectFilter ObjectFilter::For(const kZorClassId& classId) {
    ObjectFilter filter;
    filter.kind = kClass;
    filter.info = classId.GetInfo();
    return filter;
}

ObjectFilter ObjectFilter::For(const KZorCriteria& criteria) {
    ObjectFilter filter;
    filter.query = criteria.GetQuery();
    // Criteria without a query mean everything, so they take the unfiltered path, and a kCriteria
    // filter made here has a query.
    filter.kind = filter.query ? kCriteria : kAll;
    return filter;
}

namespace {

bool IsShort(const EdgeList& list) {
    // Once a list has views it is not short again, even with fewer than 32 edges, until its last
    // edge goes and the views with it.
    return list.all.Count() < kViewThreshold && !list.HasViews();
}

// Counts the entries of a short list that pass the filter, walking it; a class's count is kept.
std::size_t CountShort(EdgeList& list, const ObjectFilter& filter) {
    ClassCursor& cursor = list.cursor;
    const bool byClass = filter.kind == ObjectFilter::kClass;
    // A cleared cursor has a null info, which equals that of an invalid class id, so the test
    // against kUnknown is needed as well.
    if (byClass && cursor.info == filter.info && cursor.count != ClassCursor::kUnknown)
        return cursor.count;
    std::size_t count = 0;
    list.all.ForEach([&](Edge* edge) {
        if (FilterMatches(filter, list.Far(edge)->Object())) ++count;
    });
    if (byClass) {
        // Another class makes the old position meaningless, so the cursor starts afresh. For the
        // same class, the position AtShort left is kept.
        if (cursor.info != filter.info) cursor = ClassCursor{filter.info};
        // A short list has fewer than 32 entries, so the count fits in 16 bits and cannot be
        // mistaken for kUnknown.
        cursor.count = static_cast<std::uint16_t>(count);
    }
    return count;
}

// The index-th entry of a short list that passes the filter. Looking up a class's entries in
// order continues from the last one found.
Edge* AtShort(EdgeList& list, const ObjectFilter& filter, std::size_t index) {
    ClassCursor& cursor = list.cursor;
    const bool byClass = filter.kind == ObjectFilter::kClass;
    std::size_t seen = 0;
    std::size_t position = 0;
    // Suppose the cursor says entry 2 of the class is at position 5. Asking for entry 3 starts at
    // position 5 with seen at 2, counts that entry again and returns the next match. Asking for
    // entry 1 starts from the front, as the walk only goes forwards.
    if (byClass && cursor.info == filter.info && cursor.index <= index) {
        seen = cursor.index;
        position = cursor.position;
    }
    for (const std::size_t n = list.all.Count(); position < n; ++position) {
        Edge* candidate = list.all.At(position);
        if (!FilterMatches(filter, list.Far(candidate)->Object())) continue;
        if (seen++ != index) continue;
        if (byClass) {
            if (cursor.info != filter.info) cursor = ClassCursor{filter.info};
            cursor.index = static_cast<std::uint16_t>(index);
            cursor.position = static_cast<std::uint16_t>(position);
        }
        return candidate;
    }
    return nullptr;
}

}  // namespace

namespace {

// The filtered look-ups, apart from the unfiltered ones so that those stay a few loads.
std::size_t CountFiltered(EdgeList& list, const ObjectFilter& filter) {
    if (IsShort(list)) return CountShort(list, filter);
    return FindOrMakeView(list, filter)->slots.Count();
}

Edge* AtFiltered(EdgeList& list, const ObjectFilter& filter, std::size_t index) {
    if (IsShort(list)) return AtShort(list, filter, index);
    return FindOrMakeView(list, filter)->slots.At(index);
}

}  // namespace

std::size_t ListCount(const KZorPropertyData* endpoint, EdgeListKind kind,
                      const ObjectFilter& filter) {
    EdgeList* list = endpoint ? endpoint->List(kind) : nullptr;
    if (list == nullptr) return 0;
    if (filter.kind == ObjectFilter::kAll) return list->all.Count();
    return CountFiltered(*list, filter);
}

KZorPropertyData* ListAt(const KZorPropertyData* endpoint, EdgeListKind kind,
                         const ObjectFilter& filter, std::size_t index) {
    EdgeList* list = endpoint ? endpoint->List(kind) : nullptr;
    if (list == nullptr) return nullptr;
    Edge* edge =
        filter.kind == ObjectFilter::kAll ? list->all.At(index) : AtFiltered(*list, filter, index);
    return edge ? list->Far(edge) : nullptr;
}

KZorObject* FindFarByName(EdgeList& list, const char* name) {
    if (list.all.Count() < kMapThreshold) {
        KZorObject* match = nullptr;
        list.all.ForEach([&](Edge* edge) {
            const KZorObject* far = list.Far(edge)->Object();
            // ForEach visits every entry, so the test on match is what keeps the first one found.
            if (match == nullptr && far && std::strcmp(far->GetName(), name) == 0)
                match = list.Far(edge)->Object();
        });
        return match;
    }
    if (!list.byName) {
        list.byName = std::make_unique<std::unordered_map<std::string, std::vector<Edge*>>>();
        list.all.ForEach([&](Edge* edge) { (*list.byName)[FarName(list, edge)].push_back(edge); });
    }
    const auto named = list.byName->find(name);
    // The front edge is the first of that name in list order, so a long list gives the same answer
    // as the walk above.
    return named == list.byName->end() ? nullptr : list.Far(named->second.front())->Object();
}

namespace {

// Calls visit with the list at the far end of each of the endpoint's edges: the lists that hold
// the endpoint's object as an entry.
template <class Visit>
void ForEachFarList(const KZorPropertyData* endpoint, Visit&& visit) {
    for (int kind = 0; kind < 4; ++kind) {
        const EdgeList* list = endpoint->List(static_cast<EdgeListKind>(kind));
        if (list == nullptr) continue;
        // The endpoint's object is an entry of the list at the other end: the source's list for an
        // incoming edge, the destination's for an outgoing one.
        list->all.ForEach(
            [&](Edge* edge) { visit(list->Incoming() ? *edge->SrcList() : *edge->DstList()); });
    }
}

}  // namespace

void ForgetNameIndexes(const KZorPropertyData* endpoint) {
    // The whole index is dropped rather than one entry refiled; the next look-up by name on a long
    // list builds it again in list order.
    ForEachFarList(endpoint, [](EdgeList& far) { far.byName.reset(); });
}

void ForgetClassCursors(const KZorPropertyData* endpoint) {
    ForEachFarList(endpoint, [](EdgeList& far) { far.cursor.Clear(); });
}

}  // namespace zorsdk_cm_infra::detail
