// Writing a scene file: a walk that numbers the objects and writes each object's lines (its
// properties, layer elements and entries) as it visits it, then one line per connection.
//
// Object numbering. The walk starts at the scene and the extra documents and goes breadth first
// through every connection of every end of an object (its root property first, then its
// properties in creation order; for each end its source objects, source properties, destination
// objects and destination properties, each in index order), then through the object's
// reference and implementations. Ids are handed out in the order objects are met, so they
// depend only on the SDK's enumeration orders.
//
// Connection order. Each end keeps four ordered lists of connections (source objects, source
// properties, destination objects, destination properties); connecting appends to the list at
// both ends. The file lists the connections in an order in which making them one after the
// other appends every list in its current order: a topological order of the constraints "comes
// before the next entry of the same list", taking the earliest-gathered connection whenever
// several are free.
//
// Threads. The walk, which numbers the objects and gathers the connections, runs on the
// calling thread; so does the connection order. The lines of the objects are made in blocks
// on worker threads behind the walk, and then those of the connections (OrderedBlocks.h):
// a worker reads only what the walk recorded for its block and the SDK's objects, through
// reads that change nothing, and the blocks are handed on in order, so the text is the same
// bytes whatever the number of threads. The walk's own SDK reads that do change something
// (list cursors, lazily made look-up maps and views) touch connection lists, which the workers
// never read; a deferred property tree, whose building changes tables every reader uses, is
// built only once the workers have finished. A large scene written to a sink (a file) hands the
// finished text to the sink from a thread of its own (SinkAside): writing hundreds of megabytes
// into a file costs the system about as long as the walk, and the two now overlap.

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <queue>
#include <system_error>
#include <typeinfo>
#include <unordered_map>

#include "OrderedBlocks.h"
#include "SceneFileFormat.h"
#include "SceneFileOutput.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "zorscene/SceneFile.h"

namespace velorin::platform::scenefile {

using namespace zorsdk_cm_infra;
using detail::BlockPipeline;
using detail::CurrentWriteThreading;
using detail::EncodeInOrder;
using detail::EncodeInteger;
using detail::EncodeString;
using detail::Quote;
using detail::TextOutput;
using detail::WriteThreading;

namespace {

namespace assets = velorin::platform::assets;

/// What the writer needs to know of an object's C++ type: whether it belongs to an asset
/// library (whose objects have their own files and are never written into a scene file), and
/// which of the records with lists of their own it is. Scenes hold a few C++ types and
/// documents over many objects, so the answers of the casts are kept per dynamic type (by the
/// address of its type information: a type seen through two addresses is only asked twice)
/// and per document.
class ObjectKinds {
public:
    enum Kind : unsigned {
        kAssetObject = 1,
        kScene = 2,
        kLayerContainer = 4,
        kBindingTable = 8,
    };

    unsigned Of(const KZorObject& object) {
        const std::type_info* type = &typeid(object);
        for (const auto& [known, kind] : mTypes)
            if (known == type) return kind;
        mTypes.emplace_back(type, Classify(object));
        return mTypes.back().second;
    }

    bool IsAssetObject(const KZorObject& object) {
        if (Of(object) & kAssetObject) return true;
        const KZorDocument* document = object.GetDocument();
        if (!document) return false;
        const auto found = mLibraryDocuments.find(document);
        if (found != mLibraryDocuments.end()) return found->second;
        const bool library = dynamic_cast<const assets::IAssetLibrary*>(document) != nullptr;
        mLibraryDocuments.emplace(document, library);
        return library;
    }

private:
    static unsigned Classify(const KZorObject& object) {
        unsigned kind = 0;
        if (dynamic_cast<const assets::IAssetInstance*>(&object) ||
            dynamic_cast<const assets::IAssetDefinition*>(&object) ||
            dynamic_cast<const assets::IAssetLibrary*>(&object))
            kind |= kAssetObject;
        if (dynamic_cast<const KZorScene*>(&object)) kind |= kScene;
        if (dynamic_cast<const KZorLayerContainer*>(&object)) kind |= kLayerContainer;
        if (dynamic_cast<const KZorBindingTableBase*>(&object)) kind |= kBindingTable;
        return kind;
    }

    std::vector<std::pair<const std::type_info*, unsigned>> mTypes;
    std::unordered_map<const KZorDocument*, bool> mLibraryDocuments;
};

std::string Describe(const KZorObject& object) {
    return std::string(object.GetRuntimeClassId().GetName()) + " " + Quote(object.GetName());
}

/// A list that grows in fixed chunks: it never moves what it holds, so that growing it never
/// holds an old and a new copy at once (a scene's connections run into the millions).
template <class T>
class ChunkedList {
public:
    std::size_t size() const { return mSize; }
    T& operator[](std::size_t index) { return mChunks[index / kChunk][index % kChunk]; }
    const T& operator[](std::size_t index) const { return mChunks[index / kChunk][index % kChunk]; }
    T& emplace_back() {
        if (mSize == mChunks.size() * kChunk) mChunks.push_back(std::make_unique<T[]>(kChunk));
        return (*this)[mSize++];
    }
    T& back() { return (*this)[mSize - 1]; }
    template <class F>
    void ForEach(F&& visit) const {
        for (std::size_t i = 0; i < mSize; ++i) visit((*this)[i]);
    }

private:
    static constexpr std::size_t kChunk = 4096;
    std::vector<std::unique_ptr<T[]>> mChunks;
    std::size_t mSize = 0;
};

/// One connection: its two ends (an object's root property stands for the object) and its
/// place among the constraints of the connection order.
struct Connection {
    const KZorPropertyData* source = nullptr;
    const KZorPropertyData* destination = nullptr;
    int sourceObject = 0;  // ids
    int destinationObject = 0;
    int type = 0;
    std::uint32_t next[2] = {0, 0};  // connections that must come after this one
    // Each connection is an entry of two lists, so it has at most two successors and two
    // predecessors: the counts are two bits each, which keeps the record at 40 bytes. The list
    // value-initialises its items, so every count starts at zero.
    std::uint8_t nextCount : 2;
    std::uint8_t sightings : 2;  // from how many ends it was met (2 unless an end is an item)
    std::uint8_t blockers : 2;
    std::uint8_t sourceIsRoot : 1;
    std::uint8_t destinationIsRoot : 1;
    bool seenFromSource = false;  // first met in a list of the source end
};
static_assert(sizeof(Connection) <= 40, "a connection record stays small");

/// The connections gathered, found again when met from their second end. The walk visits the
/// objects in id order, so a connection is first met in the visit of the one of its two objects
/// with the lower id, and again (if both ends are properties of the objects' trees) in the visit
/// of the other. A connection first met toward an object not visited yet waits in that object's
/// list of waiting connections; the visit of the object starts by putting its waiting
/// connections into a small table by their ends, where it looks up the connections it meets
/// toward objects visited before it and within itself. Related objects have near ids, so most
/// connections a visit finds were made shortly before and are still in the caches, and the
/// table is as small as one object's connections: one table over every connection made each
/// look-up a random access into tens of megabytes.
class ConnectionTable {
public:
    ChunkedList<Connection> connections;

    /// Starts the visit of the object here (its id): its waiting connections go into the table.
    void BeginVisit(int here) {
        mHere = here;
        // A table grown for one object of many connections is not kept for the small ones
        // after it (they would probe a table far larger than the caches).
        if (mSlots.size() >= kShrinkFrom && mUsed < mSlots.size() / 16)
            std::vector<Slot>(kSmallTable).swap(mSlots);
        ++mVisit;
        mUsed = 0;
        const auto at = static_cast<std::size_t>(here - 1);
        if (at >= mWaiting.size()) return;
        for (std::uint32_t entry = std::exchange(mWaiting[at], 0); entry != 0;) {
            Connection& c = connections[entry - 1];
            // While waiting, a connection has no second successor (that comes from the list of
            // its end here, walked by this visit), so the second place links the waiting list.
            const std::uint32_t next = std::exchange(c.next[1], 0);
            Place(c.source, c.destination, entry - 1);
            entry = next;
        }
    }

    /// The index of the connection between the ends, one of them a property of the object
    /// visited and the other of the object far (its id), and whether it was new.
    std::pair<std::uint32_t, bool> Find(const KZorPropertyData* source,
                                        const KZorPropertyData* destination, int far) {
        if (far > mHere) {
            // Met first from here: the far object's visit meets it again.
            const std::uint32_t index = Make(source, destination);
            const auto at = static_cast<std::size_t>(far - 1);
            if (at >= mWaiting.size()) mWaiting.resize(std::max(at + 1, 2 * mWaiting.size()), 0);
            connections[index].next[1] = mWaiting[at];
            mWaiting[at] = index + 1;
            return {index, true};
        }
        if (const std::uint32_t found = Look(source, destination)) return {found - 1, false};
        // Toward an object visited before, whose visit did not meet it (its end there is no
        // property of the tree), or the first end within this object.
        const std::uint32_t index = Make(source, destination);
        if (far == mHere) Place(source, destination, index);
        return {index, true};
    }

    /// The table is only needed while gathering.
    void Release() {
        std::vector<Slot>().swap(mSlots);
        std::vector<std::uint32_t>().swap(mWaiting);
    }

private:
    struct Slot {
        const KZorPropertyData* source = nullptr;
        const KZorPropertyData* destination = nullptr;
        std::uint32_t entry = 0;  // the connection's index plus one
        std::uint32_t visit = 0;  // the visit it was filled in; others count as free
    };
    static constexpr std::size_t kSmallTable = 64;
    static constexpr std::size_t kShrinkFrom = 4096;

    std::uint32_t Make(const KZorPropertyData* source, const KZorPropertyData* destination) {
        Connection& c = connections.emplace_back();
        c.source = source;
        c.destination = destination;
        return static_cast<std::uint32_t>(connections.size() - 1);
    }

    static std::size_t Hash(const void* a, const void* b) {
        auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(a));
        auto y = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(b));
        std::uint64_t h = x * 0x9E3779B97F4A7C15ULL ^ (y + 0x632BE59BD9B4E019ULL + (x << 6));
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 32;
        return static_cast<std::size_t>(h);
    }

    /// The entry of the connection between the ends in this visit's table, 0 for none.
    std::uint32_t Look(const KZorPropertyData* source, const KZorPropertyData* destination) const {
        if (mUsed == 0) return 0;
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t at = Hash(source, destination) & mask;; at = (at + 1) & mask) {
            const Slot& slot = mSlots[at];
            if (slot.visit != mVisit) return 0;
            if (slot.source == source && slot.destination == destination) return slot.entry;
        }
    }

    void Place(const KZorPropertyData* source, const KZorPropertyData* destination,
               std::uint32_t index) {
        if (2 * (mUsed + 1) > mSlots.size()) Grow();
        Fill(mSlots, Slot{source, destination, index + 1, mVisit});
        ++mUsed;
    }

    static void Fill(std::vector<Slot>& slots, const Slot& filled) {
        const std::size_t mask = slots.size() - 1;
        std::size_t at = Hash(filled.source, filled.destination) & mask;
        while (slots[at].visit == filled.visit) at = (at + 1) & mask;
        slots[at] = filled;
    }

    void Grow() {
        std::vector<Slot> slots(std::max(kSmallTable, 2 * mSlots.size()));
        for (const Slot& slot : mSlots)
            if (slot.visit == mVisit) Fill(slots, slot);
        mSlots.swap(slots);
    }

    std::vector<Slot> mSlots = std::vector<Slot>(kSmallTable);
    std::size_t mUsed = 0;  // slots of this visit
    std::uint32_t mVisit = 0;
    int mHere = 0;
    std::vector<std::uint32_t> mWaiting;  // by id - 1: the last connection waiting, plus one
};

/// Ids by object address, in an open-addressing table.
class IdsByAddress {
public:
    int Find(const KZorObject* object) const {
        if (mSlots.empty()) return 0;
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t slot = Hash(object) & mask;; slot = (slot + 1) & mask) {
            if (mSlots[slot].object == object) return mSlots[slot].id;
            if (mSlots[slot].object == nullptr) return 0;
        }
    }

    void Insert(const KZorObject* object, int id) {
        if (2 * (mCount + 1) > mSlots.size()) Grow();
        Place(mSlots, object, id);
        ++mCount;
    }

private:
    struct Slot {
        const KZorObject* object = nullptr;
        int id = 0;
    };

    static std::size_t Hash(const KZorObject* object) {
        auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33;
        return static_cast<std::size_t>(h);
    }

    static void Place(std::vector<Slot>& slots, const KZorObject* object, int id) {
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = Hash(object) & mask;
        while (slots[slot].object != nullptr) slot = (slot + 1) & mask;
        slots[slot] = Slot{object, id};
    }

    void Grow() {
        std::vector<Slot> slots(std::max<std::size_t>(64, mSlots.size() * 2));
        for (const Slot& slot : mSlots)
            if (slot.object) Place(slots, slot.object, slot.id);
        mSlots.swap(slots);
    }

    std::vector<Slot> mSlots;
    std::size_t mCount = 0;
};

/// The ids of the objects met by the walk: -1 for objects that are not written (so that each
/// is looked at once), 0 for objects not met yet. The SDK's unique ids count up as objects are
/// made, so the objects of a scene cover a dense range of them, and objects made together
/// (a material and its textures) sit side by side: the ids live in a flat table over that
/// range. A range far wider than the objects met (a scene of objects of very different ages)
/// moves them to a table by address for good.
class ObjectIds {
public:
    /// written: the writer's objects by id - 1, which the table keeps ids of.
    explicit ObjectIds(const std::vector<const KZorObject*>& written) : mWritten(written) {}

    int Find(const KZorObject* object) const {
        return mByAddress ? mByAddress->Find(object) : FindDense(object);
    }

    void Insert(const KZorObject* object, int id) {
        if (id < 0) mUnwritten.push_back(object);
        if (!mByAddress && !Cover(object->GetUniqueID())) MoveToAddresses();
        if (mByAddress)
            mByAddress->Insert(object, id);
        else
            mDense[static_cast<std::size_t>(object->GetUniqueID() - mBase)] = id;
    }

private:
    /// Widens the flat table to hold unique, at least doubling it; false when it would grow
    /// far beyond the objects it holds.
    bool Cover(std::uint64_t unique) {
        const std::uint64_t size = mDense.size();
        if (size == 0) mBase = unique;
        if (unique >= mBase && unique - mBase < size) return true;
        const std::uint64_t low = std::min(unique, mBase);
        const std::uint64_t high = std::max(unique + 1, mBase + size);
        const std::uint64_t objects = mWritten.size() + mUnwritten.size() + 1;
        const std::uint64_t limit = 8 * objects + 4096;
        if (high - low > limit) return false;
        const std::uint64_t grown = std::min(std::max(high - low, 2 * size), limit);
        // Grow toward the side that unique lies on.
        const std::uint64_t base = unique < mBase ? std::max(high, grown) - grown : mBase;
        std::vector<int> dense(static_cast<std::size_t>(grown), 0);
        std::copy(mDense.begin(), mDense.end(),
                  dense.begin() + static_cast<std::ptrdiff_t>(mBase - base));
        mDense.swap(dense);
        mBase = base;
        return true;
    }

    int FindDense(const KZorObject* object) const {
        const std::uint64_t unique = object->GetUniqueID();
        if (unique < mBase || unique - mBase >= mDense.size()) return 0;
        return mDense[static_cast<std::size_t>(unique - mBase)];
    }

    /// Moves every id held so far (not yet the one being inserted) to a table by address.
    void MoveToAddresses() {
        auto byAddress = std::make_unique<IdsByAddress>();
        for (std::size_t i = 0; i < mWritten.size(); ++i)
            if (FindDense(mWritten[i]) > 0) byAddress->Insert(mWritten[i], static_cast<int>(i) + 1);
        for (const KZorObject* object : mUnwritten)
            if (FindDense(object) < 0) byAddress->Insert(object, -1);
        mByAddress = std::move(byAddress);
        std::vector<int>().swap(mDense);
    }

    const std::vector<const KZorObject*>& mWritten;
    std::vector<const KZorObject*> mUnwritten;
    std::vector<int> mDense;  // ids by unique id - mBase
    std::uint64_t mBase = 0;
    std::unique_ptr<IdsByAddress> mByAddress;
};

/// The hierarchical names of one object's properties, built as the properties are written:
/// a property's path is its parent's, kept from a moment before, with its name, so that no
/// path is spelt out by walking up the tree (and allocated) once per property. The strings
/// are kept from object to object and assigned again. Two properties of one path are refused:
/// the few paths of most objects are compared one by one; past a handful, through an
/// open-addressing table of their hashes, whose slots carry the number of the object they were
/// filled for, so that moving on to the next object clears nothing.
class PropertyPaths {
public:
    /// Starts the next object.
    void Clear() {
        mUsed = 0;
        mChain.clear();
        ++mObject;
    }

    /// The path of the object's next property; false when the object has that path already.
    bool Add(const KZorProperty& property, const std::string& name) {
        if (mUsed == mPaths.size()) mPaths.emplace_back();
        std::string& path = mPaths[mUsed];
        const KZorProperty parent = property.GetParent();
        if (parent.IsRoot()) {
            mChain.clear();
            path.assign(name);
        } else {
            // The chain holds the last property written and its ancestors.
            while (!mChain.empty() && mChain.back().first != parent.GetData()) mChain.pop_back();
            if (mChain.empty()) {
                path.assign(property.GetHierarchicalName().Str());
            } else {
                path.assign(mPaths[mChain.back().second]);
                path += '|';
                path += name;
            }
        }
        if (IsTaken(path)) return false;
        mChain.emplace_back(property.GetData(), static_cast<std::uint32_t>(mUsed++));
        return true;
    }

    /// The path Add gave last.
    const std::string& Last() const { return mPaths[mUsed - 1]; }
    /// The path Add refused last.
    const std::string& Refused() const { return mPaths[mUsed]; }

private:
    static constexpr std::size_t kLinearLimit = 8;

    struct Slot {
        std::size_t hash = 0;
        std::uint32_t object = 0;  // the object it was filled for; 0 for none
        std::uint32_t index = 0;   // into mPaths
    };

    /// Whether an earlier path of the object equals mPaths[mUsed]; notes it when not.
    bool IsTaken(const std::string& path) {
        if (mUsed < kLinearLimit) {
            for (std::size_t i = 0; i < mUsed; ++i)
                if (mPaths[i] == path) return true;
            return false;
        }
        if (mUsed == kLinearLimit)
            for (std::uint32_t i = 0; i < kLinearLimit; ++i) Place(HashOf(mPaths[i]), i);
        const std::size_t hash = HashOf(path);
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t at = hash & mask; mSlots[at].object == mObject; at = (at + 1) & mask)
            if (mSlots[at].hash == hash && mPaths[mSlots[at].index] == path) return true;
        Place(hash, static_cast<std::uint32_t>(mUsed));
        return false;
    }

    static std::size_t HashOf(const std::string& path) {
        return std::hash<std::string_view>()(path);
    }

    void Place(std::size_t hash, std::uint32_t index) {
        if (2 * (std::size_t(index) + 1) > mSlots.size()) Grow();
        Fill(hash, index);
    }

    void Fill(std::size_t hash, std::uint32_t index) {
        const std::size_t mask = mSlots.size() - 1;
        std::size_t at = hash & mask;
        while (mSlots[at].object == mObject) at = (at + 1) & mask;
        mSlots[at] = Slot{hash, mObject, index};
    }

    void Grow() {
        std::vector<Slot> slots(std::max<std::size_t>(64, mSlots.size() * 2));
        slots.swap(mSlots);
        for (const Slot& slot : slots)
            if (slot.object == mObject) Fill(slot.hash, slot.index);
    }

    std::vector<std::string> mPaths;  // the first mUsed are the object's, in the order added
    std::size_t mUsed = 0;
    std::vector<std::pair<const KZorPropertyData*, std::uint32_t>> mChain;  // record, path
    std::vector<Slot> mSlots;
    std::uint32_t mObject = 1;
};

/// Hands out the connections in a topological order of "comes before the next entry of the
/// same list", taking the earliest-gathered connection whenever several are free. Those free
/// from the start are taken by a scan in index order. Placing a connection mostly frees the
/// next one gathered, which is then the earliest free: the connection freed last is held
/// aside, and only the others wait in a heap.
class ConnectionOrdering {
public:
    explicit ConnectionOrdering(ChunkedList<Connection>& connections)
        : mConnections(connections), mPlaced(connections.size(), false) {}

    std::vector<std::uint32_t> Order() {
        std::vector<std::uint32_t> order;
        order.reserve(mConnections.size());
        while (order.size() < mConnections.size()) {
            const std::uint32_t c = Next();
            mPlaced[c] = true;
            order.push_back(c);
            const Connection& placed = mConnections[c];
            for (std::uint8_t k = 0; k < placed.nextCount; ++k) {
                const std::uint32_t n = placed.next[k];
                if (--mConnections[n].blockers == 0 && !mPlaced[n]) Free(n);
            }
        }
        return order;
    }

private:
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);

    void Free(std::uint32_t c) {
        if (mHeld != kNone) mFreed.push(std::max(mHeld, c));
        mHeld = mHeld == kNone ? c : std::min(mHeld, c);
    }

    /// The earliest free connection not placed yet. A connection can be both scanned and
    /// freed; whichever way it is taken, the other finds it placed and drops it.
    std::uint32_t Next() {
        const std::size_t count = mConnections.size();
        while (mScan < count && (mPlaced[mScan] || mConnections[mScan].blockers != 0)) ++mScan;
        while (!mFreed.empty() && mPlaced[mFreed.top()]) mFreed.pop();
        if (mHeld != kNone && mPlaced[mHeld]) mHeld = kNone;
        std::size_t earliest = mScan;
        if (mHeld != kNone && mHeld < earliest) earliest = mHeld;
        if (!mFreed.empty() && mFreed.top() < earliest) {
            earliest = mFreed.top();
            mFreed.pop();
        }
        if (earliest < count) return static_cast<std::uint32_t>(earliest);
        // Only lists that no sequence of appends can give lead here; take the earliest
        // connection left so the file is still written, in a fixed order.
        while (mPlaced[mStalled]) ++mStalled;
        return static_cast<std::uint32_t>(mStalled);
    }

    ChunkedList<Connection>& mConnections;
    std::vector<bool> mPlaced;
    std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> mFreed;
    std::uint32_t mHeld = kNone;  // a free connection outside the heap
    std::size_t mScan = 0;        // no connection before it is free from the start and unplaced
    std::size_t mStalled = 0;     // every connection before it is placed
};

/// Where the walk stands: the object it visits and that object's id.
struct Visit {
    const KZorObject* object;
    int id;
};

/// What an object's line takes from the walk: the object, its kind and the ids it names, read
/// once the walk is far enough for the one-pass writer to write the line.
struct LineOfObject {
    const KZorObject* object = nullptr;
    std::size_t index = 0;  // id - 1
    unsigned kind = 0;      // ObjectKinds::Of
    int reference = 0;      // the id of the object referred to, 0 for none
    int rootNode = 0;       // a scene's root node's id, 0 for none
};

/// The lines of consecutive objects, made as one block.
using ObjectBlock = std::vector<LineOfObject>;

/// Writes the lines of objects the walk has numbered. It reads nothing of the walk's but the
/// line's record, and the objects through reads that change nothing of the SDK's (the walk has
/// built every deferred tree of them), and keeps the paths of the object it writes: each thread
/// writing objects has one of its own.
class ObjectLines {
public:
    void WriteObject(const LineOfObject& line, TextOutput& out) {
        const KZorObject& object = *line.object;
        out.Append("{\"id\": ");
        EncodeInteger(static_cast<long long>(line.index) + 1, out);
        out.Append(", \"class\": ");
        EncodeString(object.GetRuntimeClassId().GetName(), out);
        out.Append(", \"name\": ");
        EncodeString(object.GetName(), out);
        if (line.reference) {
            out.Append(", \"referenceTo\": ");
            EncodeInteger(line.reference, out);
        }
        if (line.rootNode) {
            out.Append(", \"rootNode\": ");
            EncodeInteger(line.rootNode, out);
        }
        WriteProperties(object, out);
        if (line.kind & ObjectKinds::kLayerContainer)
            WriteLayers(dynamic_cast<const KZorLayerContainer&>(object), out);
        if (line.kind & ObjectKinds::kBindingTable)
            WriteEntries(dynamic_cast<const KZorBindingTableBase&>(object), out);
        out.Append('}');
    }

private:
    static void WriteValue(const KZorObject& object, const KZorProperty& property,
                           TextOutput& out) {
        if (!detail::EncodePropertyValue(property, property.GetPropertyDataType().GetType(), out))
            throw SceneFileError(Describe(object) + ": the value of " +
                                 Quote(property.GetHierarchicalName().Str()) + " cannot be read");
    }

    /// The property's path, refused when the file could not tell it from another.
    const std::string& CheckedPath(const KZorObject& object, const KZorProperty& p) {
        const KString name = p.GetName();
        // The path joins the names with "|".
        if (name.Str().find('|') != std::string::npos)
            throw SceneFileError(Describe(object) + ": the property name " + Quote(name.Str()) +
                                 " contains \"|\", which scene files use between levels");
        if (!mPaths.Add(p, name.Str()))
            throw SceneFileError(Describe(object) + ": two properties are named " +
                                 Quote(mPaths.Refused()) +
                                 "; a scene file needs unique property paths");
        return mPaths.Last();
    }

    void WriteProperty(const KZorObject& object, const KZorProperty& p, TextOutput& out) {
        out.Append("{\"path\": ");
        EncodeString(CheckedPath(object, p), out);
        const KZorDataType type = p.GetPropertyDataType();
        out.Append(", \"type\": ");
        EncodeString(type.GetName(), out);
        const KString label = p.GetLabel();
        if (!label.IsEmpty()) {
            out.Append(", \"label\": ");
            EncodeString(label.Str(), out);
        }
        if (detail::HoldsValue(type)) {
            out.Append(", \"value\": ");
            WriteValue(object, p, out);
        }
        if (const unsigned int flags = p.GetFlags()) {
            out.Append(", \"flags\": ");
            EncodeInteger(flags, out);
        }
        if (const unsigned int flags = p.GetTesselPropFlags()) {
            out.Append(", \"assetFlags\": ");
            EncodeInteger(flags, out);
        }
        WriteArrayItems(object, p, out);
        out.Append('}');
    }

    /// The values of the items (null for data types without values).
    static void WriteArrayItems(const KZorObject& object, const KZorProperty& p, TextOutput& out) {
        const int items = p.GetArraySize();
        if (items <= 0) return;
        out.Append(", \"array\": [");
        for (int i = 0; i < items; ++i) {
            if (i) out.Append(", ");
            WriteValue(object, p.GetArrayItem(i), out);
        }
        out.Append(']');
    }

    /// Opens a list member of an object line; the items follow on lines of their own.
    static void ListItem(std::string_view key, bool first, TextOutput& out) {
        if (first) {
            out.Append(", \"");
            out.Append(key);
            out.Append("\": [");
        } else {
            out.Append(',');
        }
        out.Append("\n      ");
    }

    static void EndList(bool any, TextOutput& out) {
        if (any) out.Append("\n    ]");
    }

    void WriteProperties(const KZorObject& object, TextOutput& out) {
        mPaths.Clear();
        bool first = true;
        for (KZorProperty p = object.GetFirstProperty(); p.IsValid();
             p = object.GetNextProperty(p)) {
            ListItem("properties", first, out);
            first = false;
            WriteProperty(object, p, out);
        }
        EndList(!first, out);
    }

    static void WriteLayerElement(const KZorLayerElementMaterial& element, TextOutput& out) {
        out.Append("{\"name\": ");
        EncodeString(element.GetName(), out);
        out.Append(", \"mapping\": ");
        EncodeInteger(static_cast<int>(element.GetMappingMode()), out);
        out.Append(", \"reference\": ");
        EncodeInteger(static_cast<int>(element.GetReferenceMode()), out);
        out.Append(", \"indices\": [");
        bool first = true;
        for (int value : element.GetIndexArray().Items()) {
            if (!first) out.Append(", ");
            first = false;
            EncodeInteger(value, out);
        }
        out.Append("]}");
    }

    /// The layer elements, then the layers, which name their element by its index.
    static void WriteLayers(const KZorLayerContainer& container, TextOutput& out) {
        std::unordered_map<const KZorLayerElementMaterial*, int> elementIndex;
        const int elements = container.GetLayerElementCount();
        for (int i = 0; i < elements; ++i) {
            const KZorLayerElementMaterial* element = container.GetLayerElement(i);
            elementIndex.emplace(element, i);
            ListItem("layerElements", i == 0, out);
            WriteLayerElement(*element, out);
        }
        EndList(elements > 0, out);
        const int layers = container.GetLayerCount();
        for (int i = 0; i < layers; ++i) {
            const KZorLayerElementMaterial* materials = container.GetLayer(i)->GetMaterials();
            ListItem("layers", i == 0, out);
            if (!materials) {
                out.Append("{}");
                continue;
            }
            const auto found = elementIndex.find(materials);
            if (found == elementIndex.end())
                throw SceneFileError(Describe(container) + ": layer " + std::to_string(i) +
                                     " uses a layer element of another container");
            out.Append("{\"materials\": ");
            EncodeInteger(found->second, out);
            out.Append('}');
        }
        EndList(layers > 0, out);
    }

    static void WriteEntries(const KZorBindingTableBase& table, TextOutput& out) {
        const int entries = table.GetEntryCount();
        for (int i = 0; i < entries; ++i) {
            const KZorBindingTableEntry& entry = table.GetEntry(i);
            ListItem("entries", i == 0, out);
            out.Append("{\"source\": ");
            EncodeString(entry.GetSource(), out);
            out.Append(", \"sourceType\": ");
            EncodeString(entry.GetEntryType(true), out);
            out.Append(", \"destination\": ");
            EncodeString(entry.GetDestination(), out);
            out.Append(", \"destinationType\": ");
            EncodeString(entry.GetEntryType(false), out);
            out.Append('}');
        }
        EndList(entries > 0, out);
    }

    PropertyPaths mPaths;
};

/// Whether any connection ends at the property: an entry in one of its four lists.
bool HasConnections(const KZorProperty& p) {
    return p.GetSrcObjectCount() > 0 || p.GetSrcPropertyCount() > 0 || p.GetDstObjectCount() > 0 ||
           p.GetDstPropertyCount() > 0;
}

/// The properties with connections of runs of objects the walk has queued and not visited
/// yet, found ahead of it on worker threads. Most properties have none, and looking at each
/// property of the scene is most of what the walk reads: this way the walk itself visits only
/// the ends it gathers from. The counts read are plain reads of the SDK's lists; the walk's
/// own reads by index move the lists' cursors, so they stay on the walk's thread. While the
/// walk visits one run, the next is searched aside: the walk reads nothing the search reads
/// but through reads that change nothing, and waits for the search before it builds a deferred
/// tree (the build changes tables every reader uses).
class ConnectedEnds {
public:
    ConnectedEnds() = default;
    ConnectedEnds(const ConnectedEnds&) = delete;
    ConnectedEnds& operator=(const ConnectedEnds&) = delete;
    ~ConnectedEnds() {
        if (mSearch.valid()) mSearch.wait();
    }

    bool Covers(std::size_t index) const { return mCurrent.Covers(index); }
    const std::vector<KZorPropertyData*>& Of(std::size_t index) const {
        return mCurrent.ends[index - mCurrent.begin];
    }

    /// Where the runs found or being found end: the next run starts there.
    std::size_t Reach() const { return mNext.Empty() ? mCurrent.End() : mNext.End(); }

    /// Makes the run found aside the current one when it covers index (waiting for its
    /// search); gives back whether the current run covers index then.
    bool Reach(std::size_t index) {
        if (mCurrent.Covers(index)) return true;
        if (!mNext.Covers(index)) return false;
        Wait();
        mCurrent = std::move(mNext);
        mNext = Run();
        return true;
    }

    /// Whether a run is being found aside or waits to be walked.
    bool HasNext() const { return !mNext.Empty(); }

    /// Finds them for objects[begin] to objects[end - 1]: aside (the next run), or before
    /// returning (the current run; a run found aside is dropped). beforeBuilding runs before
    /// the first deferred tree is built.
    void Find(const std::vector<const KZorObject*>& objects, std::size_t begin, std::size_t end,
              unsigned threads, std::size_t perBlock, const std::function<void()>& beforeBuilding,
              bool aside) {
        Wait();
        // Building a deferred property tree changes the SDK's shared tables: it is done here,
        // on this thread, before the workers read the trees.
        bool building = false;
        for (std::size_t i = begin; i < end; ++i) {
            if (!objects[i]->HasDeferredProperties()) continue;
            if (!building) beforeBuilding();
            building = true;
            objects[i]->EnsureProperties();
        }
        Run& run = aside ? mNext : mCurrent;
        run.begin = begin;
        run.ends.assign(end - begin, {});
        // The walk's queue grows while the search runs: the search has the run's own copy.
        run.objects.assign(objects.begin() + static_cast<std::ptrdiff_t>(begin),
                           objects.begin() + static_cast<std::ptrdiff_t>(end));
        if (!aside) mNext = Run();
        auto search = [&run, threads, perBlock] {
            const std::size_t count = run.objects.size();
            detail::RunInBlocks((count + perBlock - 1) / perBlock, threads, [&](std::size_t block) {
                const std::size_t last = std::min(count, (block + 1) * perBlock);
                for (std::size_t i = block * perBlock; i < last; ++i)
                    Collect(*run.objects[i], run.ends[i]);
            });
        };
        if (aside) {
            try {
                mSearch = std::async(std::launch::async, search);
                return;
            } catch (const std::system_error&) {
                // No thread for it: found now.
            }
        }
        search();
    }

    /// Waits for the search aside, if one runs (before the SDK's tables change).
    void Wait() {
        if (mSearch.valid()) mSearch.get();
    }

    void Release() {
        Wait();
        mCurrent = Run();
        mNext = Run();
    }

private:
    struct Run {
        std::size_t begin = 0;
        std::vector<const KZorObject*> objects;
        std::vector<std::vector<KZorPropertyData*>> ends;  // by object index - begin

        bool Empty() const { return ends.empty(); }
        std::size_t End() const { return begin + ends.size(); }
        bool Covers(std::size_t index) const {
            return index >= begin && index - begin < ends.size();
        }
    };

    static void Collect(const KZorObject& object, std::vector<KZorPropertyData*>& ends) {
        for (KZorProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p))
            if (HasConnections(p)) ends.push_back(p.GetData());
    }

    Run mCurrent;
    Run mNext;
    std::future<void> mSearch;  // the search of mNext while it runs; last, so it ends first
};

/// How many objects ahead of its visit, and entries ahead in a list of source objects, the walk
/// asks an object and its record into the cache: the objects it visits and meets were made long
/// before, each in memory of its own, so that each would otherwise be a wait for memory.
constexpr std::size_t kFetchAhead = 8;

/// The blocks of objects whose connected properties one search finds ahead of the walk.
constexpr std::size_t kEndsAheadBlocks = 32;

class SceneWriter {
public:
    SceneWriter(const KZorScene& scene, const std::vector<KZorDocument*>& extraDocuments)
        : mThreading(CurrentWriteThreading()) {
        Admit(&scene);
        for (const KZorDocument* document : extraDocuments) Admit(document);
    }

    /// Takes each block of the text: reads it and clears the output, or takes its buffer.
    using BlockSink = std::function<void(TextOutput&)>;

    /// Writes the text, handing it to sink in blocks of about kBlock characters. sinkReads:
    /// the sink only reads the blocks (it takes no buffer).
    void Write(const BlockSink& sink, bool sinkReads) {
        mSinkReads = sinkReads;
        TextOutput out(kBlock + kBlock / 4);
        out.Append("{\n  \"format\": ");
        EncodeString(SceneFile::kFormatName, out);
        out.Append(",\n  \"version\": ");
        EncodeInteger(SceneFile::kFormatVersion, out);
        out.Append(",\n  \"scene\": 1,\n  \"objects\": [");
        WriteObjects(out, sink);
        out.Append("\n  ],\n  \"connections\": [");
        const std::vector<std::uint32_t> order = ConnectionOrdering(mTable.connections).Order();
        WriteConnections(order, out, sink);
        if (order.empty())
            out.Append("]\n}\n");
        else
            out.Append("\n  ]\n}\n");
        Flush(out, sink);
    }

private:
    static constexpr std::size_t kBlock = 1 << 20;

    static void Flush(TextOutput& out, const BlockSink& sink) {
        sink(out);
        out.Clear();
    }

    /// Hands on a block made by EncodeInOrder. A sink that only reads the blocks gets each
    /// block as it was made, without a copy; one that takes their buffers gets them joined into
    /// blocks of kBlock characters, whose buffers are about their size.
    void Pass(TextOutput& block, TextOutput& out, const BlockSink& sink) const {
        if (mSinkReads && block.Size() >= kBlock / 4) {
            if (out.Size() > 0) Flush(out, sink);
            sink(block);
            return;
        }
        out.Append(block.View());
        if (out.Size() >= kBlock) Flush(out, sink);
    }

    /// The blocks of count items of per items each.
    static std::size_t BlockCount(std::size_t count, std::size_t per) {
        return (count + per - 1) / per;
    }

    /// Starts the next item of the objects or connections list on a line of its own.
    static void NextLine(bool first, TextOutput& out) {
        if (!first) out.Append(',');
        out.Append("\n    ");
    }

    /// The id of an object met by the walk, handed out in the order objects are met; 0 for
    /// objects that are not written.
    int Admit(const KZorObject* object) {
        if (!object) return 0;
        const int known = mIds.Find(object);
        if (known != 0) return std::max(known, 0);
        if (mKinds.IsAssetObject(*object)) {
            mIds.Insert(object, -1);
            return 0;
        }
        mObjects.push_back(object);
        mObjectKinds.push_back(mKinds.Of(*object));
        const int id = static_cast<int>(mObjects.size());
        mIds.Insert(object, id);
        return id;
    }

    /// Meets a connection from one of its ends, in the gathering order, as the next entry of a
    /// connection list whose previous entry was previous (or none).
    template <class TypeOf>
    void Sight(const KZorProperty& source, int sourceId, const KZorProperty& destination,
               int destinationId, bool fromSource, const TypeOf& type, std::int64_t& previous) {
        const auto [index, isNew] = mTable.Find(source.GetData(), destination.GetData(),
                                                fromSource ? destinationId : sourceId);
        Connection& c = mTable.connections[index];
        if (isNew) {
            c.sourceObject = sourceId;
            c.destinationObject = destinationId;
            c.sourceIsRoot = source.IsRoot();
            c.destinationIsRoot = destination.IsRoot();
            c.seenFromSource = fromSource;
            c.type = type();
        }
        if (c.sightings < 2) ++c.sightings;
        if (previous >= 0) {
            Connection& before = mTable.connections[static_cast<std::size_t>(previous)];
            // Each connection is an entry of two lists, one at each end, so it has at most two
            // successors.
            if (before.nextCount == 2)
                throw SceneFileError("the connections of " +
                                     Describe(*mObjects[static_cast<std::size_t>(sourceId - 1)]) +
                                     " cannot be ordered");
            before.next[before.nextCount++] = index;
            ++c.blockers;
        }
        previous = index;
    }

    /// The walk and the objects' lines go together: once the walk is past a block of
    /// consecutive objects (as far as the one-pass writer would be when writing their lines),
    /// the block goes to the workers, which make its lines while the walk goes on, and the
    /// finished blocks are handed on in order. A fault of the walk is raised after the lines of
    /// the objects before that point, so that the first fault in the text's order wins.
    void WriteObjects(TextOutput& out, const BlockSink& sink) {
        std::vector<ObjectLines> writers(mThreading.threads);
        BlockPipeline<ObjectBlock> lines(
            mThreading.threads,
            [&](unsigned worker, ObjectBlock& block, TextOutput& text) {
                for (const LineOfObject& line : block) {
                    NextLine(line.index == 0, text);
                    writers[worker].WriteObject(line, text);
                }
            },
            [&](TextOutput& block) { Pass(block, out, sink); });
        mLines = &lines;
        std::exception_ptr walkFault;
        try {
            Walk(lines, walkFault);
        } catch (...) {
            mLines = nullptr;
            throw;
        }
        mLines = nullptr;
        lines.Drain();
        if (walkFault) std::rethrow_exception(walkFault);
    }

    /// One breadth-first walk numbers the objects and gathers the connections: mObjects is
    /// its queue, so objects are visited in id order and every end's lists in their order.
    /// The one-pass order of writing, which the walk keeps, writes each object right after
    /// its visit: the ids its line names (its reference) are handed out by its own visit.
    /// Only a scene's root node may be met later; such a scene waits for the rest of the walk.
    /// Hands lines the objects that writer would have written before the walk's fault (kept
    /// in fault), or all of them.
    void Walk(BlockPipeline<ObjectBlock>& lines, std::exception_ptr& fault) {
        const std::size_t per = mThreading.objectsPerBlock;
        ObjectBlock block;
        std::size_t visited = 0;
        for (std::size_t o = 0; o < mObjects.size(); ++o) {
            try {
                if (visited + kFetchAhead < mObjects.size())
                    mObjects[visited + kFetchAhead]->Internal_Prefetch();
                if (visited == o) VisitObject(visited++);
                if (NamesObjectNotMetYet(o))
                    while (visited < mObjects.size()) VisitObject(visited++);
            } catch (...) {
                fault = std::current_exception();
                break;
            }
            block.push_back(LineOf(o));
            if (block.size() == per) lines.Add(std::exchange(block, ObjectBlock()));
        }
        if (!block.empty()) lines.Add(std::move(block));
        if (fault) return;
        try {
            mTable.Release();
            mEnds.Release();
            RefuseOneSidedConnections();
        } catch (...) {
            fault = std::current_exception();
        }
    }

    /// What the object's line takes from the walk, read where the one-pass writer wrote it.
    LineOfObject LineOf(std::size_t index) const {
        LineOfObject line;
        line.object = mObjects[index];
        line.index = index;
        line.kind = mObjectKinds[index];
        line.reference = IdOf(line.object->GetReferenceTo());
        if (line.kind & ObjectKinds::kScene)
            line.rootNode = IdOf(dynamic_cast<const KZorScene&>(*line.object).GetRootNode());
        return line;
    }

    int IdOf(const KZorObject* object) const {
        if (!object) return 0;
        return std::max(mIds.Find(object), 0);
    }

    /// The object's root. An object whose tree is still deferred gets it built first, which
    /// changes tables of the SDK that the workers read: they finish their blocks, and the
    /// search aside its run, before.
    KZorProperty RootOf(const KZorObject* object) {
        if (object->HasDeferredProperties()) {
            if (mLines) mLines->Drain();
            mEnds.Wait();
        }
        return object->GetRootProperty();
    }

    /// The connections in their order, in blocks made as the objects' lines are.
    void WriteConnections(const std::vector<std::uint32_t>& order, TextOutput& out,
                          const BlockSink& sink) {
        const std::size_t per = mThreading.connectionsPerBlock;
        EncodeInOrder(
            BlockCount(order.size(), per), mThreading.threads,
            [&](unsigned, std::size_t block, TextOutput& text) {
                const std::size_t end = std::min(order.size(), (block + 1) * per);
                for (std::size_t i = block * per; i < end; ++i) {
                    NextLine(i == 0, text);
                    WriteConnection(mTable.connections[order[i]], text);
                }
            },
            [&](TextOutput& block) { Pass(block, out, sink); });
    }

    /// Numbers the objects that the object's connections and reference lead to, and gathers
    /// its connections.
    void VisitObject(std::size_t index) {
        const Visit here{mObjects[index], static_cast<int>(index) + 1};
        const KZorProperty root = RootOf(here.object);
        mTable.BeginVisit(here.id);
        GatherEnd(root, true, here);
        FindEndsAhead(index);
        if (mEnds.Covers(index)) {
            for (KZorPropertyData* p : mEnds.Of(index)) GatherEnd(KZorProperty(p), false, here);
        } else {
            for (KZorProperty p = here.object->GetFirstProperty(); p.IsValid();
                 p = here.object->GetNextProperty(p))
                GatherEnd(p, false, here);
        }
        // Its implementations are source objects of its root, met above.
        Admit(here.object->GetReferenceTo());
    }

    /// Finds the connected properties of the objects queued from index on, when they are
    /// enough to share among the threads and the last search does not cover index. A search
    /// covers kEndsAheadBlocks blocks at most: the first lines reach the sink sooner (a scene's
    /// members are queued all at once, by its visit), and the later searches run while the
    /// sink writes what came before.
    void FindEndsAhead(std::size_t index) {
        const std::size_t per = mThreading.objectsPerBlock;
        if (mThreading.threads < 2) return;
        const auto drain = [this] {
            if (mLines) mLines->Drain();
        };
        if (!mEnds.Reach(index)) {
            if (mObjects.size() - index < detail::kMinBlocks * per) return;
            mEnds.Find(mObjects, index, std::min(mObjects.size(), index + kEndsAheadBlocks * per),
                       mThreading.threads, per, drain, false);
        }
        // The next run is searched while this one is walked.
        const std::size_t next = mEnds.Reach();
        if (mEnds.HasNext() || mObjects.size() - next < detail::kMinBlocks * per) return;
        mEnds.Find(mObjects, next, std::min(mObjects.size(), next + kEndsAheadBlocks * per),
                   mThreading.threads, per, drain, true);
    }

    /// Whether the object is a scene whose root node the walk has not met (yet).
    bool NamesObjectNotMetYet(std::size_t index) {
        const KZorObject& object = *mObjects[index];
        if (!(mKinds.Of(object) & ObjectKinds::kScene)) return false;
        const KZorNode* root = dynamic_cast<const KZorScene&>(object).GetRootNode();
        return root && mIds.Find(root) == 0;
    }

    /// Gathers the four connection lists of one end of the object visited, each in its order.
    void GatherEnd(const KZorProperty& end, bool root, const Visit& here) {
        GatherSourceObjects(end, here);
        GatherSourceProperties(end, here);
        GatherDestinationObjects(end, root, here);
        GatherDestinationProperties(end, root, here);
    }

    void GatherSourceObjects(const KZorProperty& end, const Visit& here) {
        std::int64_t previous = -1;
        for (int i = 0, n = end.GetSrcObjectCount(); i < n; ++i) {
            // A document's list of members is long, and the members were made far apart.
            if (static_cast<std::size_t>(i) + kFetchAhead < static_cast<std::size_t>(n))
                end.GetSrcObject(i + static_cast<int>(kFetchAhead))->Internal_Prefetch();
            const KZorObject* source = end.GetSrcObject(i);
            const int id = Admit(source);
            if (id == 0) continue;
            Sight(
                RootOf(source), id, end, here.id, false,
                [&] { return static_cast<int>(end.GetSrcObjectConnectionType(source)); }, previous);
        }
    }

    void GatherSourceProperties(const KZorProperty& end, const Visit& here) {
        std::int64_t previous = -1;
        for (int i = 0, n = end.GetSrcPropertyCount(); i < n; ++i) {
            const KZorProperty source = end.GetSrcProperty(i);
            const int id = Admit(source.GetZorObject());
            if (id == 0) continue;
            Sight(
                source, id, end, here.id, false, [] { return 0; }, previous);
        }
    }

    // Connection types belong to connections from an object: from the visited object's root.
    void GatherDestinationObjects(const KZorProperty& end, bool root, const Visit& here) {
        std::int64_t previous = -1;
        for (int i = 0, n = end.GetDstObjectCount(); i < n; ++i) {
            const KZorObject* destination = end.GetDstObject(i);
            const int id = Admit(destination);
            if (id == 0) continue;
            const KZorProperty destinationRoot = RootOf(destination);
            Sight(
                end, here.id, destinationRoot, id, true,
                [&] { return root ? TypeFrom(here.object, destinationRoot) : 0; }, previous);
        }
    }

    void GatherDestinationProperties(const KZorProperty& end, bool root, const Visit& here) {
        std::int64_t previous = -1;
        for (int i = 0, n = end.GetDstPropertyCount(); i < n; ++i) {
            const KZorProperty destination = end.GetDstProperty(i);
            const int id = Admit(destination.GetZorObject());
            if (id == 0) continue;
            Sight(
                end, here.id, destination, id, true,
                [&] { return root ? TypeFrom(here.object, destination) : 0; }, previous);
        }
    }

    static int TypeFrom(const KZorObject* source, const KZorProperty& destination) {
        return static_cast<int>(destination.GetSrcObjectConnectionType(source));
    }

    /// A connection met from one end only ends, at the other, at an array item: items are no
    /// properties of the object's tree, so nothing can name them.
    void RefuseOneSidedConnections() const {
        mTable.connections.ForEach([](const Connection& c) {
            if (c.sightings >= 2) return;
            const KZorProperty item(
                const_cast<KZorPropertyData*>(c.seenFromSource ? c.destination : c.source));
            throw SceneFileError(
                Describe(*item.GetZorObject()) + ": a connection ends at an array item of " +
                Quote(item.GetHierarchicalName().Str()) + ", which a scene file cannot name");
        });
    }

    static void AppendPath(const KZorPropertyData* end, TextOutput& out) {
        EncodeString(KZorProperty(const_cast<KZorPropertyData*>(end)).GetHierarchicalName().Str(),
                     out);
    }

    static void WriteConnection(const Connection& c, TextOutput& out) {
        out.Append("{\"src\": ");
        EncodeInteger(c.sourceObject, out);
        if (!c.sourceIsRoot) {
            out.Append(", \"srcProperty\": ");
            AppendPath(c.source, out);
        }
        out.Append(", \"dst\": ");
        EncodeInteger(c.destinationObject, out);
        if (!c.destinationIsRoot) {
            out.Append(", \"dstProperty\": ");
            AppendPath(c.destination, out);
        }
        if (c.type != 0) {
            out.Append(", \"type\": ");
            EncodeInteger(c.type, out);
        }
        out.Append('}');
    }

    const WriteThreading mThreading;
    bool mSinkReads = false;
    std::vector<const KZorObject*> mObjects;  // by id - 1
    std::vector<unsigned> mObjectKinds;       // ObjectKinds::Of the objects, by id - 1
    ObjectIds mIds{mObjects};
    ObjectKinds mKinds;
    ConnectionTable mTable;
    ConnectedEnds mEnds;
    BlockPipeline<ObjectBlock>* mLines = nullptr;  // while the walk runs
};

template <class Action>
auto Writing(const KZorScene& scene, Action action) {
    try {
        return action();
    } catch (const detail::TextFault& e) {
        throw SceneFileError(std::string("scene ") + Quote(scene.GetName()) +
                             " cannot be written: " + e.what());
    }
}

/// The members of the documents written, which the scene's objects are mostly.
std::size_t MemberCount(const KZorScene& scene, const std::vector<KZorDocument*>& extraDocuments) {
    auto count = static_cast<std::size_t>(scene.GetSrcObjectCount());
    for (const KZorDocument* document : extraDocuments)
        if (document) count += static_cast<std::size_t>(document->GetSrcObjectCount());
    return count;
}

/// Writes the text to a sink that reads it. A large scene's text goes to sink from a thread of
/// its own while this thread goes on making it: the sink's writes (a file's pages made and
/// filled by the system) then no longer wait for the walk, nor the walk for them. The walk
/// stays on this thread, whose allocator holds the memory the loading freed: a new thread's
/// would fault all of its memory in afresh. The text is the same.
void WriteToSink(const KZorScene& scene, const std::vector<KZorDocument*>& extraDocuments,
                 const detail::TextSink& sink) {
    const WriteThreading threading = CurrentWriteThreading();
    if (threading.threads < 2 || MemberCount(scene, extraDocuments) < threading.relayFrom) {
        SceneWriter(scene, extraDocuments).Write([&](TextOutput& out) { sink(out.View()); }, true);
        return;
    }
    detail::SinkAside(
        [&](const detail::BlockTaker& put) { SceneWriter(scene, extraDocuments).Write(put, true); },
        sink);
}

}  // namespace

void SceneFile::Write(const KZorScene& scene, const std::function<void(std::string_view)>& sink,
                      const std::vector<KZorDocument*>& extraDocuments) {
    Writing(scene, [&] {
        WriteToSink(scene, extraDocuments, sink);
        return 0;
    });
}

std::string SceneFile::ToText(const KZorScene& scene,
                              const std::vector<KZorDocument*>& extraDocuments) {
    // Written in blocks, whose buffers are kept, and joined once the size is known: a string
    // grown as it goes would hold its old and its new buffer at once each time it grows, up
    // to twice the text.
    std::vector<TextOutput::Text> blocks;
    std::size_t size = 0;
    Writing(scene, [&] {
        SceneWriter(scene, extraDocuments)
            .Write(
                [&](TextOutput& out) {
                    size += out.Size();
                    blocks.push_back(out.Take());
                },
                false);
        return 0;
    });
    std::string out;
    out.reserve(size);
    for (TextOutput::Text& block : blocks) {
        out.append(block.data.get(), block.size);
        block.data.reset();
    }
    return out;
}

void SceneFile::Save(const KZorScene& scene, const std::string& path,
                     const std::vector<KZorDocument*>& extraDocuments) {
    // The text goes to a temporary file block by block, which replaces path only once the whole
    // scene was written; a scene that cannot be written leaves no trace.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        // A pipe or a terminal cannot be replaced: it gets the text only once all of it is made.
        WriteFileAtomically(path, ToText(scene, extraDocuments));
        return;
    }
    Writing(scene, [&] {
        detail::OutputFile file(path);
        WriteToSink(scene, extraDocuments, [&](std::string_view text) { file.Write(text); });
        file.Commit();
        return 0;
    });
}

}  // namespace velorin::platform::scenefile
