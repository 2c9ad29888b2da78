// Writing a scene file: a walk that numbers the objects, then one line per property, layer
// element, entry and connection.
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

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <queue>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "SceneFileFormat.h"
#include "SceneFileOutput.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "zorscene/SceneFile.h"

namespace velorin::platform::scenefile {

using namespace zorsdk_cm_infra;
using detail::EncodeInteger;
using detail::EncodeString;
using detail::Quote;

namespace {

namespace assets = velorin::platform::assets;

/// Objects of asset libraries have their own files and are never written into a scene file.
/// Scenes hold a few C++ types and documents over many objects, so the answers of the casts are
/// kept per dynamic type and per document.
class AssetObjects {
public:
    bool Contains(const KZorObject& object) {
        if (IsAssetType(object)) return true;
        const KZorDocument* document = object.GetDocument();
        if (!document) return false;
        const auto found = mLibraryDocuments.find(document);
        if (found != mLibraryDocuments.end()) return found->second;
        const bool library = dynamic_cast<const assets::IAssetLibrary*>(document) != nullptr;
        mLibraryDocuments.emplace(document, library);
        return library;
    }

private:
    bool IsAssetType(const KZorObject& object) {
        const std::type_index type(typeid(object));
        const auto found = mAssetTypes.find(type);
        if (found != mAssetTypes.end()) return found->second;
        const bool asset = dynamic_cast<const assets::IAssetInstance*>(&object) ||
                           dynamic_cast<const assets::IAssetDefinition*>(&object) ||
                           dynamic_cast<const assets::IAssetLibrary*>(&object);
        mAssetTypes.emplace(type, asset);
        return asset;
    }

    std::unordered_map<std::type_index, bool> mAssetTypes;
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

/// Connections by their two ends, in an open-addressing table of indices into the list.
class ConnectionTable {
public:
    ChunkedList<Connection> connections;

    /// The index of the connection between the ends, and whether it was new.
    std::pair<std::uint32_t, bool> Find(const KZorPropertyData* source,
                                        const KZorPropertyData* destination) {
        if (2 * (connections.size() + 1) > mSlots.size()) Grow();
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t slot = Hash(source, destination) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t entry = mSlots[slot];
            if (entry == 0) {
                connections.emplace_back();
                connections.back().source = source;
                connections.back().destination = destination;
                mSlots[slot] = static_cast<std::uint32_t>(connections.size());
                return {static_cast<std::uint32_t>(connections.size() - 1), true};
            }
            const Connection& c = connections[entry - 1];
            if (c.source == source && c.destination == destination) return {entry - 1, false};
        }
    }

    /// The table is only needed while gathering.
    void Release() { std::vector<std::uint32_t>().swap(mSlots); }

private:
    static std::size_t Hash(const void* a, const void* b) {
        auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(a));
        auto y = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(b));
        std::uint64_t h = x * 0x9E3779B97F4A7C15ULL ^ (y + 0x632BE59BD9B4E019ULL + (x << 6));
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 32;
        return static_cast<std::size_t>(h);
    }

    void Grow() {
        std::vector<std::uint32_t> slots(std::max<std::size_t>(64, mSlots.size() * 2), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            std::size_t slot = Hash(connections[i].source, connections[i].destination) & mask;
            while (slots[slot] != 0) slot = (slot + 1) & mask;
            slots[slot] = static_cast<std::uint32_t>(i + 1);
        }
        mSlots.swap(slots);
    }

    std::vector<std::uint32_t> mSlots;
};

/// The ids of the objects met by the walk, in an open-addressing table: -1 for objects that are
/// not written (so that each is looked at once), 0 for objects not met yet.
class ObjectIds {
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

/// The hierarchical names of one object's properties, to refuse two of one name. The strings
/// are kept from object to object and assigned again, so that checking allocates nothing once
/// they have grown to the longest paths met.
class NameCheck {
public:
    bool Add(const std::string& path) {
        if (mSet.empty()) {
            for (std::size_t i = 0; i < mUsed; ++i)
                if (mNames[i] == path) return false;
            if (mUsed < mNames.size())
                mNames[mUsed].assign(path);
            else
                mNames.push_back(path);
            ++mUsed;
            if (mUsed > kLinearLimit) mSet.insert(mNames.begin(), mNames.begin() + mUsed);
            return true;
        }
        return mSet.insert(path).second;
    }
    void Clear() {
        mUsed = 0;
        // Clearing a set costs its bucket count: a large one is dropped instead.
        if (!mSet.empty()) std::unordered_set<std::string>().swap(mSet);
    }

private:
    static constexpr std::size_t kLinearLimit = 16;
    std::vector<std::string> mNames;  // the first mUsed are this object's
    std::size_t mUsed = 0;
    std::unordered_set<std::string> mSet;
};

class SceneWriter {
public:
    SceneWriter(const KZorScene& scene, const std::vector<KZorDocument*>& extraDocuments) {
        Walk(scene, extraDocuments);
    }

    /// Writes the text into out, handing full blocks to flush (when given) as it goes.
    void Write(std::string& out, const std::function<void(std::string&)>& flush) {
        out += "{\n";
        out += "  \"format\": ";
        EncodeString(SceneFile::kFormatName, out);
        out += ",\n";
        out += "  \"version\": " + std::to_string(SceneFile::kFormatVersion) + ",\n";
        out += "  \"scene\": 1,\n";
        out += "  \"objects\": [";
        constexpr std::size_t kBlock = 1 << 20;
        for (std::size_t i = 0; i < mObjects.size(); ++i) {
            out += i ? ",\n    " : "\n    ";
            WriteObject(i, out);
            if (flush && out.size() >= kBlock) flush(out);
        }
        out += "\n  ],\n";
        out += "  \"connections\": [";
        const std::vector<std::uint32_t> order = ConnectionOrder();
        for (std::size_t i = 0; i < order.size(); ++i) {
            out += i ? ",\n    " : "\n    ";
            WriteConnection(mTable.connections[order[i]], out);
            if (flush && out.size() >= kBlock) flush(out);
        }
        out += order.empty() ? "]\n" : "\n  ]\n";
        out += "}\n";
        if (flush) flush(out);
    }

private:
    int IdOf(const KZorObject* object) const {
        if (!object) return 0;
        return std::max(mIds.Find(object), 0);
    }

    /// The id of an object met by the walk, handed out in the order objects are met; 0 for
    /// objects that are not written.
    int Admit(const KZorObject* object) {
        if (!object) return 0;
        const int known = mIds.Find(object);
        if (known != 0) return std::max(known, 0);
        if (mAssetObjects.Contains(*object)) {
            mIds.Insert(object, -1);
            return 0;
        }
        mObjects.push_back(object);
        const int id = static_cast<int>(mObjects.size());
        mIds.Insert(object, id);
        return id;
    }

    /// Meets a connection from one of its ends, in the gathering order, as the next entry of a
    /// connection list whose previous entry was previous (or none).
    template <class TypeOf>
    void Sight(const KZorProperty& source, int sourceId, const KZorProperty& destination,
               int destinationId, bool fromSource, const TypeOf& type, std::int64_t& previous) {
        const auto [index, isNew] = mTable.Find(source.GetData(), destination.GetData());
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

    /// One breadth-first walk numbers the objects and gathers the connections: mObjects is
    /// its queue, so objects are visited in id order and every end's lists in their order.
    void Walk(const KZorScene& scene, const std::vector<KZorDocument*>& extraDocuments) {
        Admit(&scene);
        for (const KZorDocument* document : extraDocuments) Admit(document);
        for (std::size_t o = 0; o < mObjects.size(); ++o) {
            const KZorObject* object = mObjects[o];
            const int here = static_cast<int>(o) + 1;
            auto gather = [&](const KZorProperty& end, bool root) {
                std::int64_t previous = -1;
                for (int i = 0, n = end.GetSrcObjectCount(); i < n; ++i) {
                    const KZorObject* source = end.GetSrcObject(i);
                    const int id = Admit(source);
                    if (id == 0) continue;
                    Sight(
                        source->GetRootProperty(), id, end, here, false,
                        [&] { return static_cast<int>(end.GetSrcObjectConnectionType(source)); },
                        previous);
                }
                previous = -1;
                for (int i = 0, n = end.GetSrcPropertyCount(); i < n; ++i) {
                    const KZorProperty source = end.GetSrcProperty(i);
                    const int id = Admit(source.GetZorObject());
                    if (id == 0) continue;
                    Sight(
                        source, id, end, here, false, [] { return 0; }, previous);
                }
                previous = -1;
                for (int i = 0, n = end.GetDstObjectCount(); i < n; ++i) {
                    const KZorObject* destination = end.GetDstObject(i);
                    const int id = Admit(destination);
                    if (id == 0) continue;
                    const KZorProperty destinationRoot = destination->GetRootProperty();
                    // Connection types belong to connections from an object.
                    Sight(
                        end, here, destinationRoot, id, true,
                        [&] {
                            return root ? static_cast<int>(
                                              destinationRoot.GetSrcObjectConnectionType(object))
                                        : 0;
                        },
                        previous);
                }
                previous = -1;
                for (int i = 0, n = end.GetDstPropertyCount(); i < n; ++i) {
                    const KZorProperty destination = end.GetDstProperty(i);
                    const int id = Admit(destination.GetZorObject());
                    if (id == 0) continue;
                    Sight(
                        end, here, destination, id, true,
                        [&] {
                            return root ? static_cast<int>(
                                              destination.GetSrcObjectConnectionType(object))
                                        : 0;
                        },
                        previous);
                }
            };
            gather(object->GetRootProperty(), true);
            for (KZorProperty p = object->GetFirstProperty(); p.IsValid();
                 p = object->GetNextProperty(p))
                gather(p, false);
            Admit(object->GetReferenceTo());
            for (int i = 0; i < object->GetImplementationCount(); ++i)
                Admit(object->GetImplementation(i));
        }
        mTable.Release();
        // A connection met from one end only ends, at the other, at an array item: items are
        // no properties of the object's tree, so nothing can name them.
        mTable.connections.ForEach([](const Connection& c) {
            if (c.sightings >= 2) return;
            const KZorProperty item(
                const_cast<KZorPropertyData*>(c.seenFromSource ? c.destination : c.source));
            throw SceneFileError(
                Describe(*item.GetZorObject()) + ": a connection ends at an array item of " +
                Quote(item.GetHierarchicalName().Str()) + ", which a scene file cannot name");
        });
    }

    std::vector<std::uint32_t> ConnectionOrder() {
        // A topological order of "comes before the next entry of the same list", taking the
        // earliest-gathered connection whenever several are free.
        ChunkedList<Connection>& connections = mTable.connections;
        const std::size_t count = connections.size();
        std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> ready;
        for (std::size_t c = 0; c < count; ++c)
            if (connections[c].blockers == 0) ready.push(static_cast<std::uint32_t>(c));
        std::vector<std::uint32_t> order;
        order.reserve(count);
        std::vector<bool> placed(count, false);
        std::size_t earliest = 0;  // every connection before it is placed
        while (order.size() < count) {
            std::uint32_t c = 0;
            if (!ready.empty()) {
                c = ready.top();
                ready.pop();
            } else {
                // Only lists that no sequence of appends can give lead here; take the earliest
                // connection left so the file is still written, in a fixed order.
                while (placed[earliest]) ++earliest;
                c = static_cast<std::uint32_t>(earliest);
            }
            if (placed[c]) continue;
            placed[c] = true;
            order.push_back(c);
            const Connection& placedConnection = connections[c];
            for (std::uint8_t k = 0; k < placedConnection.nextCount; ++k) {
                const std::uint32_t n = placedConnection.next[k];
                if (--connections[n].blockers == 0 && !placed[n]) ready.push(n);
            }
        }
        return order;
    }

    static void AppendPath(const KZorPropertyData* end, std::string& out) {
        EncodeString(KZorProperty(const_cast<KZorPropertyData*>(end)).GetHierarchicalName().Str(),
                     out);
    }

    static void WriteConnection(const Connection& c, std::string& out) {
        out += "{\"src\": ";
        EncodeInteger(c.sourceObject, out);
        if (!c.sourceIsRoot) {
            out += ", \"srcProperty\": ";
            AppendPath(c.source, out);
        }
        out += ", \"dst\": ";
        EncodeInteger(c.destinationObject, out);
        if (!c.destinationIsRoot) {
            out += ", \"dstProperty\": ";
            AppendPath(c.destination, out);
        }
        if (c.type != 0) {
            out += ", \"type\": ";
            EncodeInteger(c.type, out);
        }
        out += '}';
    }

    void WriteValue(const KZorObject& object, const KZorProperty& property, std::string& out) {
        if (!detail::ReadValue(property, mValue))
            throw SceneFileError(Describe(object) + ": the value of " +
                                 Quote(property.GetHierarchicalName().Str()) + " cannot be read");
        detail::EncodeValue(mValue, out);
    }

    void WriteProperty(const KZorObject& object, const KZorProperty& p, std::string& out) {
        const KString pathText = p.GetHierarchicalName();
        const std::string& path = pathText.Str();
        // The path joins the names with "|", so only a path that has one can hide a name that
        // has one.
        if (path.find('|') != std::string::npos) {
            const KString name = p.GetName();
            if (name.Str().find('|') != std::string::npos)
                throw SceneFileError(Describe(object) + ": the property name " + Quote(name.Str()) +
                                     " contains \"|\", which scene files use between levels");
        }
        if (!mNames.Add(path))
            throw SceneFileError(Describe(object) + ": two properties are named " + Quote(path) +
                                 "; a scene file needs unique property paths");
        const KZorDataType type = p.GetPropertyDataType();
        const bool holdsValue = detail::HoldsValue(type);
        out += "{\"path\": ";
        EncodeString(path, out);
        out += ", \"type\": ";
        EncodeString(type.GetName(), out);
        const KString label = p.GetLabel();
        if (!label.IsEmpty()) {
            out += ", \"label\": ";
            EncodeString(label.Str(), out);
        }
        if (holdsValue) {
            out += ", \"value\": ";
            WriteValue(object, p, out);
        }
        if (const unsigned int flags = p.GetFlags()) {
            out += ", \"flags\": ";
            EncodeInteger(flags, out);
        }
        if (const unsigned int flags = p.GetTesselPropFlags()) {
            out += ", \"assetFlags\": ";
            EncodeInteger(flags, out);
        }
        const int items = p.GetArraySize();
        if (items > 0) {
            out += ", \"array\": [";
            for (int i = 0; i < items; ++i) {
                if (i) out += ", ";
                if (holdsValue)
                    WriteValue(object, p.GetArrayItem(i), out);
                else
                    out += "null";
            }
            out += ']';
        }
        out += '}';
    }

    /// Opens a list member of an object line; the items follow on lines of their own.
    static void ListItem(const char* key, bool first, std::string& out) {
        if (first) {
            out += ", \"";
            out += key;
            out += "\": [";
        } else {
            out += ',';
        }
        out += "\n      ";
    }

    static void EndList(bool any, std::string& out) {
        if (any) out += "\n    ]";
    }

    void WriteObject(std::size_t index, std::string& out) {
        const KZorObject& object = *mObjects[index];
        out += "{\"id\": ";
        EncodeInteger(static_cast<long long>(index) + 1, out);
        out += ", \"class\": ";
        EncodeString(object.GetRuntimeClassId().GetName(), out);
        out += ", \"name\": ";
        EncodeString(object.GetName(), out);
        if (const int reference = IdOf(object.GetReferenceTo())) {
            out += ", \"referenceTo\": ";
            EncodeInteger(reference, out);
        }
        if (const auto* scene = dynamic_cast<const KZorScene*>(&object))
            if (const int root = IdOf(scene->GetRootNode())) {
                out += ", \"rootNode\": ";
                EncodeInteger(root, out);
            }

        mNames.Clear();
        bool first = true;
        for (KZorProperty p = object.GetFirstProperty(); p.IsValid();
             p = object.GetNextProperty(p)) {
            ListItem("properties", first, out);
            first = false;
            WriteProperty(object, p, out);
        }
        EndList(!first, out);

        if (const auto* container = dynamic_cast<const KZorLayerContainer*>(&object)) {
            std::unordered_map<const KZorLayerElementMaterial*, int> elementIndex;
            first = true;
            for (int i = 0; i < container->GetLayerElementCount(); ++i) {
                const KZorLayerElementMaterial* element = container->GetLayerElement(i);
                elementIndex.emplace(element, i);
                ListItem("layerElements", first, out);
                first = false;
                out += "{\"name\": ";
                EncodeString(element->GetName(), out);
                out += ", \"mapping\": ";
                EncodeInteger(static_cast<int>(element->GetMappingMode()), out);
                out += ", \"reference\": ";
                EncodeInteger(static_cast<int>(element->GetReferenceMode()), out);
                out += ", \"indices\": [";
                bool firstIndex = true;
                for (int value : element->GetIndexArray().Items()) {
                    if (!firstIndex) out += ", ";
                    firstIndex = false;
                    EncodeInteger(value, out);
                }
                out += "]}";
            }
            EndList(!first, out);
            first = true;
            for (int i = 0; i < container->GetLayerCount(); ++i) {
                const KZorLayerElementMaterial* materials = container->GetLayer(i)->GetMaterials();
                ListItem("layers", first, out);
                first = false;
                if (!materials) {
                    out += "{}";
                    continue;
                }
                const auto found = elementIndex.find(materials);
                if (found == elementIndex.end())
                    throw SceneFileError(Describe(object) + ": layer " + std::to_string(i) +
                                         " uses a layer element of another container");
                out += "{\"materials\": ";
                EncodeInteger(found->second, out);
                out += '}';
            }
            EndList(!first, out);
        }

        if (const auto* table = dynamic_cast<const KZorBindingTableBase*>(&object)) {
            first = true;
            for (int i = 0; i < table->GetEntryCount(); ++i) {
                const KZorBindingTableEntry& entry = table->GetEntry(i);
                ListItem("entries", first, out);
                first = false;
                out += "{\"source\": ";
                EncodeString(entry.GetSource(), out);
                out += ", \"sourceType\": ";
                EncodeString(entry.GetEntryType(true), out);
                out += ", \"destination\": ";
                EncodeString(entry.GetDestination(), out);
                out += ", \"destinationType\": ";
                EncodeString(entry.GetEntryType(false), out);
                out += '}';
            }
            EndList(!first, out);
        }
        out += '}';
    }

    std::vector<const KZorObject*> mObjects;  // by id - 1
    ObjectIds mIds;
    AssetObjects mAssetObjects;
    ConnectionTable mTable;
    NameCheck mNames;
    detail::PropertyValue mValue;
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

}  // namespace

void SceneFile::Write(const KZorScene& scene, const std::function<void(std::string_view)>& sink,
                      const std::vector<KZorDocument*>& extraDocuments) {
    Writing(scene, [&] {
        SceneWriter writer(scene, extraDocuments);
        std::string block;
        writer.Write(block, [&](std::string& text) {
            sink(text);
            text.clear();
        });
        return 0;
    });
}

std::string SceneFile::ToText(const KZorScene& scene,
                              const std::vector<KZorDocument*>& extraDocuments) {
    // Written in blocks and joined once the size is known: a string grown as it goes would
    // hold its old and its new buffer at once each time it grows, up to twice the text.
    std::vector<std::string> blocks;
    std::size_t size = 0;
    Write(
        scene,
        [&](std::string_view block) {
            blocks.emplace_back(block);
            size += block.size();
        },
        extraDocuments);
    std::string out;
    out.reserve(size);
    for (std::string& block : blocks) {
        out += block;
        std::string().swap(block);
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
        SceneWriter writer(scene, extraDocuments);
        detail::OutputFile file(path);
        std::string block;
        writer.Write(block, [&](std::string& text) {
            file.Write(text);
            text.clear();
        });
        file.Commit();
        return 0;
    });
}

}  // namespace velorin::platform::scenefile
