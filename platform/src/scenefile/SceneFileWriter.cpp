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

#include <map>
#include <queue>
#include <set>
#include <unordered_map>

#include "SceneFileFormat.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "zorscene/SceneFile.h"

namespace velorin::platform::scenefile {

using namespace zorsdk_cm_infra;
using detail::OrderedJson;
using detail::Quote;

namespace {

namespace assets = velorin::platform::assets;

/// Objects of asset libraries have their own files and are never written into a scene file.
bool IsAssetObject(const KZorObject& object) {
    if (dynamic_cast<const assets::IAssetInstance*>(&object) ||
        dynamic_cast<const assets::IAssetDefinition*>(&object) ||
        dynamic_cast<const assets::IAssetLibrary*>(&object))
        return true;
    const KZorDocument* document = object.GetDocument();
    return document && dynamic_cast<const assets::IAssetLibrary*>(document);
}

std::string Describe(const KZorObject& object) {
    return std::string(object.GetRuntimeClassId().GetName()) + " " + Quote(object.GetName());
}

/// One end of a connection: an object's root (property -1) or one of its properties.
struct End {
    int object = 0;
    int property = -1;
    friend bool operator<(const End& a, const End& b) {
        return a.object != b.object ? a.object < b.object : a.property < b.property;
    }
    friend bool operator==(const End& a, const End& b) {
        return a.object == b.object && a.property == b.property;
    }
};

struct Connection {
    End source;
    End destination;
    int type = 0;
};

struct SavedObject {
    const KZorObject* object = nullptr;
    std::vector<KZorProperty> properties;       // creation order
    std::map<KZorProperty, int> propertyIndex;  // handle -> index in properties
    std::vector<std::string> paths;             // hierarchical names, for the file
};

/// Compact JSON with a space after ":" and ",", for one line of the file.
void WriteCompact(const OrderedJson& json, std::string& out) {
    switch (json.type()) {
        case OrderedJson::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = json.begin(); it != json.end(); ++it) {
                if (!first) out += ", ";
                first = false;
                out += OrderedJson(it.key()).dump();
                out += ": ";
                WriteCompact(it.value(), out);
            }
            out += '}';
            break;
        }
        case OrderedJson::value_t::array: {
            out += '[';
            for (std::size_t i = 0; i < json.size(); ++i) {
                if (i) out += ", ";
                WriteCompact(json[i], out);
            }
            out += ']';
            break;
        }
        default: out += json.dump();
    }
}

class SceneWriter {
public:
    SceneWriter(const KZorScene& scene, const std::vector<KZorDocument*>& extraDocuments) {
        Number(scene, extraDocuments);
        for (SavedObject& saved : mObjects) IndexProperties(saved);
        GatherConnections();
    }

    std::string Write() const {
        std::string out;
        out += "{\n";
        out += "  \"format\": " + OrderedJson(SceneFile::kFormatName).dump() + ",\n";
        out += "  \"version\": " + std::to_string(SceneFile::kFormatVersion) + ",\n";
        out += "  \"scene\": 1,\n";
        out += "  \"objects\": [";
        for (std::size_t i = 0; i < mObjects.size(); ++i) {
            out += i ? ",\n    " : "\n    ";
            WriteObject(static_cast<int>(i), out);
        }
        out += "\n  ],\n";
        out += "  \"connections\": [";
        const std::vector<std::size_t> order = ConnectionOrder();
        for (std::size_t i = 0; i < order.size(); ++i) {
            out += i ? ",\n    " : "\n    ";
            WriteCompact(ConnectionJson(mConnections[order[i]]), out);
        }
        out += order.empty() ? "]\n" : "\n  ]\n";
        out += "}\n";
        return out;
    }

private:
    int IdOf(const KZorObject* object) const {
        const auto found = mIds.find(object);
        return found == mIds.end() ? 0 : found->second;
    }

    bool Admit(const KZorObject* object, std::queue<const KZorObject*>& pending) {
        if (!object || mIds.count(object) || IsAssetObject(*object)) return false;
        mIds.emplace(object, static_cast<int>(mObjects.size()) + 1);
        mObjects.push_back(SavedObject{object, {}, {}, {}});
        pending.push(object);
        return true;
    }

    void Number(const KZorScene& scene, const std::vector<KZorDocument*>& extraDocuments) {
        std::queue<const KZorObject*> pending;
        Admit(&scene, pending);
        for (const KZorDocument* document : extraDocuments) Admit(document, pending);
        while (!pending.empty()) {
            const KZorObject* object = pending.front();
            pending.pop();
            auto visit = [&](const KZorProperty& end) {
                for (int i = 0; i < end.GetSrcObjectCount(); ++i)
                    Admit(end.GetSrcObject(i), pending);
                for (int i = 0; i < end.GetSrcPropertyCount(); ++i)
                    Admit(end.GetSrcProperty(i).GetZorObject(), pending);
                for (int i = 0; i < end.GetDstObjectCount(); ++i)
                    Admit(end.GetDstObject(i), pending);
                for (int i = 0; i < end.GetDstPropertyCount(); ++i)
                    Admit(end.GetDstProperty(i).GetZorObject(), pending);
            };
            visit(object->GetRootProperty());
            for (KZorProperty p = object->GetFirstProperty(); p.IsValid();
                 p = object->GetNextProperty(p))
                visit(p);
            Admit(object->GetReferenceTo(), pending);
            for (int i = 0; i < object->GetImplementationCount(); ++i)
                Admit(object->GetImplementation(i), pending);
        }
    }

    void IndexProperties(SavedObject& saved) const {
        std::set<std::string> seen;
        for (KZorProperty p = saved.object->GetFirstProperty(); p.IsValid();
             p = saved.object->GetNextProperty(p)) {
            const std::string name = p.GetName().Str();
            const std::string path = p.GetHierarchicalName().Str();
            if (name.find('|') != std::string::npos)
                throw SceneFileError(Describe(*saved.object) + ": the property name " +
                                     Quote(name) +
                                     " contains \"|\", which scene files use between levels");
            if (!seen.insert(path).second)
                throw SceneFileError(Describe(*saved.object) + ": two properties are named " +
                                     Quote(path) + "; a scene file needs unique property paths");
            saved.propertyIndex.emplace(p, static_cast<int>(saved.properties.size()));
            saved.properties.push_back(p);
            saved.paths.push_back(path);
        }
    }

    /// The end of a property handle met in a connection list; false when its object is not
    /// written (an asset object).
    bool EndOf(const KZorProperty& property, End& end) const {
        const KZorObject* owner = property.GetZorObject();
        const int id = IdOf(owner);
        if (id == 0) return false;
        end.object = id;
        if (property.IsRoot()) {
            end.property = -1;
            return true;
        }
        const SavedObject& saved = mObjects[static_cast<std::size_t>(id - 1)];
        const auto found = saved.propertyIndex.find(property);
        if (found == saved.propertyIndex.end())
            throw SceneFileError(Describe(*owner) + ": a connection ends at an array item of " +
                                 Quote(property.GetHierarchicalName().Str()) +
                                 ", which a scene file cannot name");
        end.property = found->second;
        return true;
    }

    std::size_t NodeOf(const End& source, const End& destination, int type) {
        const auto key = std::make_pair(source, destination);
        const auto found = mConnectionIndex.find(key);
        if (found != mConnectionIndex.end()) return found->second;
        mConnections.push_back(Connection{source, destination, type});
        mConnectionIndex.emplace(key, mConnections.size() - 1);
        return mConnections.size() - 1;
    }

    void GatherConnections() {
        for (std::size_t o = 0; o < mObjects.size(); ++o) {
            const SavedObject& saved = mObjects[o];
            for (int e = -1; e < static_cast<int>(saved.properties.size()); ++e) {
                const KZorProperty end = e < 0 ? saved.object->GetRootProperty()
                                               : saved.properties[static_cast<std::size_t>(e)];
                const End here{static_cast<int>(o) + 1, e};
                std::vector<std::size_t> list;
                for (int i = 0; i < end.GetSrcObjectCount(); ++i) {
                    const KZorObject* source = end.GetSrcObject(i);
                    const int id = IdOf(source);
                    if (id == 0) continue;
                    list.push_back(
                        NodeOf(End{id, -1}, here,
                               static_cast<int>(end.GetSrcObjectConnectionType(source))));
                }
                mLists.push_back(std::move(list));
                list = {};
                for (int i = 0; i < end.GetSrcPropertyCount(); ++i) {
                    End source;
                    if (EndOf(end.GetSrcProperty(i), source))
                        list.push_back(NodeOf(source, here, 0));
                }
                mLists.push_back(std::move(list));
                list = {};
                for (int i = 0; i < end.GetDstObjectCount(); ++i) {
                    const KZorObject* destination = end.GetDstObject(i);
                    const int id = IdOf(destination);
                    if (id == 0) continue;
                    // Connection types belong to connections from an object.
                    const int type =
                        e < 0 ? static_cast<int>(
                                    destination->GetRootProperty().GetSrcObjectConnectionType(
                                        saved.object))
                              : 0;
                    list.push_back(NodeOf(here, End{id, -1}, type));
                }
                mLists.push_back(std::move(list));
                list = {};
                for (int i = 0; i < end.GetDstPropertyCount(); ++i) {
                    const KZorProperty property = end.GetDstProperty(i);
                    End destination;
                    if (!EndOf(property, destination)) continue;
                    const int type =
                        e < 0 ? static_cast<int>(property.GetSrcObjectConnectionType(saved.object))
                              : 0;
                    list.push_back(NodeOf(here, destination, type));
                }
                mLists.push_back(std::move(list));
            }
        }
    }

    std::vector<std::size_t> ConnectionOrder() const {
        const std::size_t count = mConnections.size();
        std::vector<std::vector<std::size_t>> next(count);
        std::vector<int> blockers(count, 0);
        for (const std::vector<std::size_t>& list : mLists)
            for (std::size_t i = 1; i < list.size(); ++i) {
                next[list[i - 1]].push_back(list[i]);
                ++blockers[list[i]];
            }
        std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
        for (std::size_t c = 0; c < count; ++c)
            if (blockers[c] == 0) ready.push(c);
        std::vector<std::size_t> order;
        std::vector<bool> placed(count, false);
        while (order.size() < count) {
            std::size_t c = 0;
            if (!ready.empty()) {
                c = ready.top();
                ready.pop();
            } else {
                // Only lists that no sequence of appends can give lead here; take the earliest
                // connection left so the file is still written, in a fixed order.
                while (placed[c]) ++c;
            }
            if (placed[c]) continue;
            placed[c] = true;
            order.push_back(c);
            for (std::size_t n : next[c])
                if (--blockers[n] == 0 && !placed[n]) ready.push(n);
        }
        return order;
    }

    OrderedJson ConnectionJson(const Connection& c) const {
        OrderedJson json = OrderedJson::object();
        json["src"] = c.source.object;
        if (c.source.property >= 0) json["srcProperty"] = PathOf(c.source);
        json["dst"] = c.destination.object;
        if (c.destination.property >= 0) json["dstProperty"] = PathOf(c.destination);
        if (c.type != 0) json["type"] = c.type;
        return json;
    }

    const std::string& PathOf(const End& end) const {
        return mObjects[static_cast<std::size_t>(end.object - 1)]
            .paths[static_cast<std::size_t>(end.property)];
    }

    OrderedJson PropertyJson(const SavedObject& saved, std::size_t index) const {
        const KZorProperty& p = saved.properties[index];
        const KZorDataType type = p.GetPropertyDataType();
        OrderedJson json = OrderedJson::object();
        json["path"] = saved.paths[index];
        json["type"] = type.GetName();
        const std::string label = p.GetLabel().Str();
        if (!label.empty()) json["label"] = label;
        if (detail::HoldsValue(type)) json["value"] = ValueJson(saved, p);
        if (p.GetFlags() != 0) json["flags"] = p.GetFlags();
        if (p.GetTesselPropFlags() != 0) json["assetFlags"] = p.GetTesselPropFlags();
        const int items = p.GetArraySize();
        if (items > 0) {
            OrderedJson array = OrderedJson::array();
            for (int i = 0; i < items; ++i) {
                const KZorProperty item = p.GetArrayItem(i);
                array.push_back(detail::HoldsValue(type) ? ValueJson(saved, item)
                                                         : OrderedJson(nullptr));
            }
            json["array"] = std::move(array);
        }
        return json;
    }

    OrderedJson ValueJson(const SavedObject& saved, const KZorProperty& property) const {
        detail::PropertyValue value;
        if (!detail::ReadValue(property, value))
            throw SceneFileError(Describe(*saved.object) + ": the value of " +
                                 Quote(property.GetHierarchicalName().Str()) + " cannot be read");
        return detail::EncodeValue(value);
    }

    void WriteObject(int index, std::string& out) const {
        const SavedObject& saved = mObjects[static_cast<std::size_t>(index)];
        const KZorObject& object = *saved.object;
        OrderedJson head = OrderedJson::object();
        head["id"] = index + 1;
        head["class"] = object.GetRuntimeClassId().GetName();
        head["name"] = object.GetName();
        if (const int reference = IdOf(object.GetReferenceTo())) head["referenceTo"] = reference;
        if (const auto* scene = dynamic_cast<const KZorScene*>(&object))
            if (const int root = IdOf(scene->GetRootNode())) head["rootNode"] = root;
        std::string line;
        WriteCompact(head, line);
        line.pop_back();  // the closing brace; lists follow

        auto writeList = [&](const char* key, const std::vector<OrderedJson>& items) {
            if (items.empty()) return;
            line += ", \"";
            line += key;
            line += "\": [";
            for (std::size_t i = 0; i < items.size(); ++i) {
                line += i ? ",\n      " : "\n      ";
                WriteCompact(items[i], line);
            }
            line += "\n    ]";
        };

        std::vector<OrderedJson> properties;
        for (std::size_t i = 0; i < saved.properties.size(); ++i)
            properties.push_back(PropertyJson(saved, i));
        writeList("properties", properties);

        if (const auto* container = dynamic_cast<const KZorLayerContainer*>(&object)) {
            std::vector<OrderedJson> elements;
            std::map<const KZorLayerElementMaterial*, int> elementIndex;
            for (int i = 0; i < container->GetLayerElementCount(); ++i) {
                const KZorLayerElementMaterial* element = container->GetLayerElement(i);
                elementIndex.emplace(element, i);
                OrderedJson json = OrderedJson::object();
                json["name"] = element->GetName();
                json["mapping"] = static_cast<int>(element->GetMappingMode());
                json["reference"] = static_cast<int>(element->GetReferenceMode());
                json["indices"] = element->GetIndexArray().Items();
                elements.push_back(std::move(json));
            }
            std::vector<OrderedJson> layers;
            for (int i = 0; i < container->GetLayerCount(); ++i) {
                const KZorLayerElementMaterial* materials = container->GetLayer(i)->GetMaterials();
                OrderedJson json = OrderedJson::object();
                if (materials) {
                    const auto found = elementIndex.find(materials);
                    if (found == elementIndex.end())
                        throw SceneFileError(Describe(object) + ": layer " + std::to_string(i) +
                                             " uses a layer element of another container");
                    json["materials"] = found->second;
                }
                layers.push_back(std::move(json));
            }
            writeList("layerElements", elements);
            writeList("layers", layers);
        }

        if (const auto* table = dynamic_cast<const KZorBindingTableBase*>(&object)) {
            std::vector<OrderedJson> entries;
            for (int i = 0; i < table->GetEntryCount(); ++i) {
                const KZorBindingTableEntry& entry = table->GetEntry(i);
                OrderedJson json = OrderedJson::object();
                json["source"] = entry.GetSource();
                json["sourceType"] = entry.GetEntryType(true);
                json["destination"] = entry.GetDestination();
                json["destinationType"] = entry.GetEntryType(false);
                entries.push_back(std::move(json));
            }
            writeList("entries", entries);
        }
        line += "}";
        out += line;
    }

    std::vector<SavedObject> mObjects;
    std::unordered_map<const KZorObject*, int> mIds;
    std::vector<Connection> mConnections;
    std::map<std::pair<End, End>, std::size_t> mConnectionIndex;
    std::vector<std::vector<std::size_t>> mLists;
};

}  // namespace

std::string SceneFile::ToText(const KZorScene& scene,
                              const std::vector<KZorDocument*>& extraDocuments) {
    try {
        return SceneWriter(scene, extraDocuments).Write();
    } catch (const nlohmann::json::exception& e) {
        // The JSON library refuses texts that are not UTF-8.
        throw SceneFileError(std::string("scene ") + Quote(scene.GetName()) +
                             " cannot be written: " + e.what());
    }
}

}  // namespace velorin::platform::scenefile
