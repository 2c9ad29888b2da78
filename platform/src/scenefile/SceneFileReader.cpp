// Reading a scene file, in two passes. The first checks the whole text against the format and
// turns it into plain records without touching the manager; the second makes the objects,
// their properties and their connections. Should the second pass fail (a property that the
// class already has with another data type, a connection to a property that does not exist),
// every object made so far is destroyed again, so a failed load leaves the manager as it was.

#include <map>
#include <set>

#include "SceneFileFormat.h"
#include "zorscene/SceneFile.h"

namespace velorin::platform::scenefile {

using namespace zorsdk_cm_infra;
using detail::FormatFault;
using detail::Json;
using detail::PropertyValue;
using detail::Quote;

namespace {

struct PropertyRecord {
    std::string jsonPath;
    std::string path;
    std::string parentPath;  // empty at the top level
    std::string name;
    KZorDataType type;
    std::string label;
    unsigned int flags = 0;
    unsigned int assetFlags = 0;
    bool hasValue = false;
    PropertyValue value;
    bool hasArray = false;
    std::vector<PropertyValue> items;
};

struct LayerElementRecord {
    std::string name;
    int mapping = 0;
    int reference = 0;
    std::vector<int> indices;
};

struct EntryRecord {
    std::string source, sourceType, destination, destinationType;
};

struct ObjectRecord {
    std::string jsonPath;
    long long id = 0;
    kZorClassId classId;
    std::string name;
    std::vector<PropertyRecord> properties;
    long long referenceTo = 0;
    long long rootNode = 0;
    std::vector<LayerElementRecord> layerElements;
    std::vector<int> layers;  // element index per layer, -1 for none
    std::vector<EntryRecord> entries;
};

struct ConnectionRecord {
    std::string jsonPath;
    long long source = 0;
    std::string sourceProperty;
    long long destination = 0;
    std::string destinationProperty;
    int type = 0;
};

struct SceneRecord {
    long long scene = 0;
    std::vector<ObjectRecord> objects;
    std::map<long long, std::size_t> objectById;
    std::vector<ConnectionRecord> connections;
};

// ---- First pass: the text against the format -------------------------------------------

void CheckKeys(const Json& json, const std::string& path,
               std::initializer_list<const char*> allowed) {
    for (auto it = json.begin(); it != json.end(); ++it) {
        bool known = false;
        for (const char* key : allowed) known = known || it.key() == key;
        if (!known) throw FormatFault(path + "/" + it.key(), "unknown key " + Quote(it.key()));
    }
}

const Json& Require(const Json& json, const std::string& path, const char* key) {
    if (!json.contains(key)) throw FormatFault(path, std::string("missing ") + Quote(key));
    return json[key];
}

std::string String(const Json& json, const std::string& path) {
    if (!json.is_string()) throw FormatFault(path, "expected a string");
    return json.get<std::string>();
}

long long Id(const Json& json, const std::string& path) {
    if (!json.is_number_integer() || json.get<long long>() < 1)
        throw FormatFault(path, "expected an object id (an integer from 1)");
    return json.get<long long>();
}

int SmallInteger(const Json& json, const std::string& path, int low, int high) {
    if (!json.is_number_integer() || json.get<long long>() < low || json.get<long long>() > high)
        throw FormatFault(path, "expected an integer from " + std::to_string(low) + " to " +
                                    std::to_string(high));
    return static_cast<int>(json.get<long long>());
}

unsigned int Word(const Json& json, const std::string& path) {
    if (!json.is_number_integer() || json.get<long long>() < 0 ||
        json.get<long long>() > 0xFFFFFFFFLL)
        throw FormatFault(path, "expected a flag word (an integer from 0 to 4294967295)");
    return static_cast<unsigned int>(json.get<long long>());
}

const Json& Array(const Json& json, const std::string& path) {
    if (!json.is_array()) throw FormatFault(path, "expected an array");
    return json;
}

PropertyRecord ReadProperty(const Json& json, const std::string& path) {
    if (!json.is_object()) throw FormatFault(path, "expected a property object");
    CheckKeys(json, path, {"path", "type", "label", "value", "flags", "assetFlags", "array"});
    PropertyRecord p;
    p.jsonPath = path;
    p.path = String(Require(json, path, "path"), path + "/path");
    if (p.path.empty() || p.path.front() == '|' || p.path.back() == '|' ||
        p.path.find("||") != std::string::npos)
        throw FormatFault(path + "/path", "property path " + Quote(p.path) + " has an empty level");
    const std::size_t bar = p.path.rfind('|');
    p.parentPath = bar == std::string::npos ? std::string() : p.path.substr(0, bar);
    p.name = bar == std::string::npos ? p.path : p.path.substr(bar + 1);
    const std::string typeName = String(Require(json, path, "type"), path + "/type");
    p.type = KZorDataType::FindByName(typeName.c_str());
    if (!p.type.IsValid())
        throw FormatFault(path + "/type", "unknown data type " + Quote(typeName));
    if (json.contains("label")) p.label = String(json["label"], path + "/label");
    if (json.contains("flags")) p.flags = Word(json["flags"], path + "/flags");
    if (json.contains("assetFlags")) p.assetFlags = Word(json["assetFlags"], path + "/assetFlags");
    if (json.contains("value")) {
        p.hasValue = true;
        p.value = detail::DecodeValue(json["value"], p.type, path + "/value");
    }
    if (json.contains("array")) {
        p.hasArray = true;
        const Json& items = Array(json["array"], path + "/array");
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string itemPath = path + "/array/" + std::to_string(i);
            if (!detail::HoldsValue(p.type)) {
                if (!items[i].is_null())
                    throw FormatFault(itemPath, "items of this data type hold no value (null)");
                p.items.emplace_back();
            } else {
                p.items.push_back(detail::DecodeValue(items[i], p.type, itemPath));
            }
        }
    }
    return p;
}

ObjectRecord ReadObject(const Json& json, const std::string& path, const KZorSdkManager& manager) {
    if (!json.is_object()) throw FormatFault(path, "expected an object record");
    CheckKeys(json, path,
              {"id", "class", "name", "referenceTo", "rootNode", "properties", "layerElements",
               "layers", "entries"});
    ObjectRecord o;
    o.jsonPath = path;
    o.id = Id(Require(json, path, "id"), path + "/id");
    const std::string className = String(Require(json, path, "class"), path + "/class");
    o.classId = manager.FindClass(className.c_str());
    if (!o.classId.IsValid())
        throw FormatFault(path + "/class", "unknown class " + Quote(className));
    if (json.contains("name")) o.name = String(json["name"], path + "/name");
    if (json.contains("referenceTo"))
        o.referenceTo = Id(json["referenceTo"], path + "/referenceTo");
    if (json.contains("rootNode")) {
        if (!o.classId.Is(KZorScene::ClassId))
            throw FormatFault(path + "/rootNode",
                              "only a scene has a root node, not a " + className);
        o.rootNode = Id(json["rootNode"], path + "/rootNode");
    }
    if (json.contains("properties")) {
        const Json& properties = Array(json["properties"], path + "/properties");
        std::set<std::string> paths;
        for (std::size_t i = 0; i < properties.size(); ++i) {
            PropertyRecord p =
                ReadProperty(properties[i], path + "/properties/" + std::to_string(i));
            if (!paths.insert(p.path).second)
                throw FormatFault(p.jsonPath + "/path",
                                  "property " + Quote(p.path) + " is listed twice");
            o.properties.push_back(std::move(p));
        }
    }
    const bool container = o.classId.Is(KZorLayerContainer::ClassId);
    if (json.contains("layerElements")) {
        if (!container)
            throw FormatFault(path + "/layerElements",
                              "a " + className + " is not a layer container");
        const Json& elements = Array(json["layerElements"], path + "/layerElements");
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const std::string elementPath = path + "/layerElements/" + std::to_string(i);
            const Json& e = elements[i];
            if (!e.is_object()) throw FormatFault(elementPath, "expected a layer element object");
            CheckKeys(e, elementPath, {"name", "mapping", "reference", "indices"});
            LayerElementRecord element;
            if (e.contains("name")) element.name = String(e["name"], elementPath + "/name");
            if (e.contains("mapping"))
                element.mapping = SmallInteger(e["mapping"], elementPath + "/mapping", 0, 5);
            if (e.contains("reference"))
                element.reference = SmallInteger(e["reference"], elementPath + "/reference", 0, 2);
            if (e.contains("indices")) {
                const Json& indices = Array(e["indices"], elementPath + "/indices");
                for (std::size_t k = 0; k < indices.size(); ++k)
                    element.indices.push_back(std::get<int>(detail::DecodeValue(
                        indices[k], DTInteger, elementPath + "/indices/" + std::to_string(k))));
            }
            o.layerElements.push_back(std::move(element));
        }
    }
    if (json.contains("layers")) {
        if (!container)
            throw FormatFault(path + "/layers", "a " + className + " is not a layer container");
        const Json& layers = Array(json["layers"], path + "/layers");
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const std::string layerPath = path + "/layers/" + std::to_string(i);
            if (!layers[i].is_object()) throw FormatFault(layerPath, "expected a layer object");
            CheckKeys(layers[i], layerPath, {"materials"});
            int materials = -1;
            if (layers[i].contains("materials"))
                materials = SmallInteger(layers[i]["materials"], layerPath + "/materials", 0,
                                         static_cast<int>(o.layerElements.size()) - 1);
            o.layers.push_back(materials);
        }
    }
    if (json.contains("entries")) {
        if (!o.classId.Is(KZorBindingTableBase::ClassId))
            throw FormatFault(path + "/entries", "a " + className + " is not a binding table");
        const Json& entries = Array(json["entries"], path + "/entries");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string entryPath = path + "/entries/" + std::to_string(i);
            const Json& e = entries[i];
            if (!e.is_object()) throw FormatFault(entryPath, "expected an entry object");
            CheckKeys(e, entryPath, {"source", "sourceType", "destination", "destinationType"});
            EntryRecord entry;
            if (e.contains("source")) entry.source = String(e["source"], entryPath + "/source");
            if (e.contains("sourceType"))
                entry.sourceType = String(e["sourceType"], entryPath + "/sourceType");
            if (e.contains("destination"))
                entry.destination = String(e["destination"], entryPath + "/destination");
            if (e.contains("destinationType"))
                entry.destinationType =
                    String(e["destinationType"], entryPath + "/destinationType");
            o.entries.push_back(std::move(entry));
        }
    }
    return o;
}

const ObjectRecord& Known(const SceneRecord& scene, long long id, const std::string& path) {
    const auto found = scene.objectById.find(id);
    if (found == scene.objectById.end())
        throw FormatFault(path, "no object has the id " + std::to_string(id));
    return scene.objects[found->second];
}

SceneRecord ReadScene(const Json& json, const KZorSdkManager& manager) {
    if (!json.is_object()) throw FormatFault("", "expected a JSON object at the top");
    CheckKeys(json, "", {"format", "version", "scene", "objects", "connections"});
    const Json& format = Require(json, "", "format");
    if (!format.is_string() || format.get<std::string>() != SceneFile::kFormatName)
        throw FormatFault("/format", std::string("not a scene file (the format must be ") +
                                         Quote(SceneFile::kFormatName) + ")");
    const Json& version = Require(json, "", "version");
    if (!version.is_number_integer() || version.get<long long>() != SceneFile::kFormatVersion)
        throw FormatFault("/version", "version " + version.dump() +
                                          " is not supported; this build reads version " +
                                          std::to_string(SceneFile::kFormatVersion));
    SceneRecord scene;
    scene.scene = Id(Require(json, "", "scene"), "/scene");

    const Json& objects = Array(Require(json, "", "objects"), "/objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ObjectRecord o = ReadObject(objects[i], "/objects/" + std::to_string(i), manager);
        const auto taken = scene.objectById.find(o.id);
        if (taken != scene.objectById.end())
            throw FormatFault(o.jsonPath + "/id", "duplicate id " + std::to_string(o.id) +
                                                      " (also at " +
                                                      scene.objects[taken->second].jsonPath + ")");
        scene.objectById.emplace(o.id, scene.objects.size());
        scene.objects.push_back(std::move(o));
    }

    if (!Known(scene, scene.scene, "/scene").classId.Is(KZorScene::ClassId))
        throw FormatFault("/scene", "object " + std::to_string(scene.scene) + " is not a scene");
    for (const ObjectRecord& o : scene.objects) {
        if (o.referenceTo) Known(scene, o.referenceTo, o.jsonPath + "/referenceTo");
        if (o.rootNode &&
            !Known(scene, o.rootNode, o.jsonPath + "/rootNode").classId.Is(KZorNode::ClassId))
            throw FormatFault(o.jsonPath + "/rootNode",
                              "object " + std::to_string(o.rootNode) + " is not a node");
    }

    if (json.contains("connections")) {
        const Json& connections = Array(json["connections"], "/connections");
        std::set<std::tuple<long long, std::string, long long, std::string>> seen;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            const std::string path = "/connections/" + std::to_string(i);
            const Json& c = connections[i];
            if (!c.is_object()) throw FormatFault(path, "expected a connection object");
            CheckKeys(c, path, {"src", "srcProperty", "dst", "dstProperty", "type"});
            ConnectionRecord record;
            record.jsonPath = path;
            record.source = Id(Require(c, path, "src"), path + "/src");
            Known(scene, record.source, path + "/src");
            record.destination = Id(Require(c, path, "dst"), path + "/dst");
            Known(scene, record.destination, path + "/dst");
            if (c.contains("srcProperty"))
                record.sourceProperty = String(c["srcProperty"], path + "/srcProperty");
            if (c.contains("dstProperty"))
                record.destinationProperty = String(c["dstProperty"], path + "/dstProperty");
            if (c.contains("type")) {
                record.type = SmallInteger(c["type"], path + "/type", 0, 1);
                if (!record.sourceProperty.empty() && record.type != 0)
                    throw FormatFault(path + "/type",
                                      "only connections from an object have a connection type");
            }
            if (!seen.emplace(record.source, record.sourceProperty, record.destination,
                              record.destinationProperty)
                     .second)
                throw FormatFault(path, "the same connection is listed twice");
            scene.connections.push_back(std::move(record));
        }
    }
    return scene;
}

// ---- Second pass: the objects ------------------------------------------------------------

class SceneBuilder {
public:
    SceneBuilder(KZorSdkManager& manager, const SceneRecord& record)
        : mManager(manager), mRecord(record) {}

    SceneDocuments Build() {
        const int before = mManager.GetObjectCount();
        try {
            return BuildAll();
        } catch (...) {
            // Objects are destroyed newest first, so those made as parts of others go before them.
            while (mManager.GetObjectCount() > before)
                mManager.GetObject(mManager.GetObjectCount() - 1)->Destroy(false, false);
            throw;
        }
    }

private:
    SceneDocuments BuildAll() {
        for (const ObjectRecord& o : mRecord.objects) Create(o);
        for (const ObjectRecord& o : mRecord.objects) {
            KZorObject* object = mObjects.at(o.id);
            for (const PropertyRecord& p : o.properties) AddProperty(*object, o, p);
            if (o.referenceTo && !object->SetReferenceTo(mObjects.at(o.referenceTo)))
                throw FormatFault(o.jsonPath + "/referenceTo", "the reference cannot be set");
            if (!o.layerElements.empty() || !o.layers.empty()) AddLayers(*object, o);
            if (!o.entries.empty()) AddEntries(*object, o);
        }
        for (const ConnectionRecord& c : mRecord.connections) Connect(c);

        SceneDocuments documents;
        for (const ObjectRecord& o : mRecord.objects) {
            KZorObject* object = mObjects.at(o.id);
            if (o.rootNode)
                static_cast<KZorScene*>(object)->SetRootNode(
                    static_cast<KZorNode*>(mObjects.at(o.rootNode)));
            if (o.id == mRecord.scene) documents.scene = static_cast<KZorScene*>(object);
        }
        documents.documents.push_back(documents.scene);
        for (const ObjectRecord& o : mRecord.objects)
            if (o.id != mRecord.scene && o.classId.Is(KZorDocument::ClassId))
                documents.documents.push_back(static_cast<KZorDocument*>(mObjects.at(o.id)));
        return documents;
    }

    void Create(const ObjectRecord& o) {
        const int before = mManager.GetObjectCount();
        KZorObject* object = mManager.CreateClass(o.classId, o.name.c_str());
        if (!object)
            throw FormatFault(
                o.jsonPath + "/class",
                std::string("class ") + Quote(o.classId.GetName()) + " made no object");
        // A class may make objects of its own at creation (a scene makes a root node). The file
        // lists every object it holds, so those are dropped again.
        for (int i = mManager.GetObjectCount() - 1; i >= before; --i) {
            KZorObject* made = mManager.GetObject(i);
            if (made != object) made->Destroy(false, false);
        }
        mObjects.emplace(o.id, object);
    }

    void AddProperty(KZorObject& object, const ObjectRecord& o, const PropertyRecord& p) {
        KZorProperty parent;
        if (!p.parentPath.empty()) {
            parent = object.FindPropertyHierarchical(p.parentPath.c_str(), true);
            if (!parent.IsValid())
                throw FormatFault(
                    p.jsonPath + "/path",
                    "the parent property " + Quote(p.parentPath) + " is not defined before it");
        }
        bool found = false;
        KZorProperty property = p.parentPath.empty()
                                    ? KZorProperty::Create(&object, p.name.c_str(), p.type,
                                                           p.label.c_str(), true, &found)
                                    : KZorProperty::Create(parent, p.name.c_str(), p.type,
                                                           p.label.c_str(), true, &found);
        if (!property.IsValid())
            throw FormatFault(p.jsonPath, "property " + Quote(p.path) + " cannot be created");
        if (found && property.GetPropertyDataType() != p.type)
            throw FormatFault(p.jsonPath + "/type",
                              std::string("a ") + o.classId.GetName() + " has the property " +
                                  Quote(p.path) + " with data type " +
                                  Quote(property.GetPropertyDataType().GetName()));
        if (p.hasValue && !detail::WriteValue(property, p.value))
            throw FormatFault(p.jsonPath + "/value",
                              "the value cannot be written to " + Quote(p.path));
        for (unsigned int bit = 0; bit < 32; ++bit) {
            const unsigned int flag = 1u << bit;
            if (property.GetFlag(flag) != ((p.flags & flag) != 0))
                property.ModifyFlag(flag, (p.flags & flag) != 0);
        }
        property.SetTesselPropFlags(p.assetFlags);
        if (p.hasArray) {
            property.SetArraySize(static_cast<int>(p.items.size()), false);
            for (std::size_t i = 0; i < p.items.size(); ++i) {
                KZorProperty item = property.GetArrayItem(static_cast<int>(i));
                if (!detail::WriteValue(item, p.items[i]))
                    throw FormatFault(p.jsonPath + "/array/" + std::to_string(i),
                                      "the value cannot be written to an item of " + Quote(p.path));
            }
        }
    }

    void AddLayers(KZorObject& object, const ObjectRecord& o) {
        auto& container = static_cast<KZorLayerContainer&>(object);
        std::vector<KZorLayerElementMaterial*> elements;
        for (const LayerElementRecord& e : o.layerElements) {
            KZorLayerElementMaterial* element =
                KZorLayerElementMaterial::Create(&container, e.name.c_str());
            if (!element)
                throw FormatFault(o.jsonPath + "/layerElements", "a layer element cannot be made");
            element->SetMappingMode(static_cast<KZorLayerElement::EMappingMode>(e.mapping));
            element->SetReferenceMode(static_cast<KZorLayerElement::EReferenceMode>(e.reference));
            element->GetIndexArray().SetCount(static_cast<int>(e.indices.size()));
            for (std::size_t i = 0; i < e.indices.size(); ++i)
                element->GetIndexArray().SetAt(static_cast<int>(i), &e.indices[i], eZorInt);
            elements.push_back(element);
        }
        for (int materials : o.layers) {
            KZorLayer* layer = container.GetLayer(container.CreateLayer());
            if (!layer) throw FormatFault(o.jsonPath + "/layers", "a layer cannot be made");
            layer->SetMaterials(materials < 0 ? nullptr
                                              : elements[static_cast<std::size_t>(materials)]);
        }
    }

    void AddEntries(KZorObject& object, const ObjectRecord& o) {
        auto& table = static_cast<KZorBindingTableBase&>(object);
        for (const EntryRecord& e : o.entries) {
            KZorBindingTableEntry& entry = table.AddNewEntry();
            entry.SetSource(e.source.c_str());
            entry.SetEntryType(e.sourceType.c_str(), true);
            entry.SetDestination(e.destination.c_str());
            entry.SetEntryType(e.destinationType.c_str(), false);
        }
    }

    KZorProperty EndOf(long long id, const std::string& path, const std::string& jsonPath) {
        KZorObject* object = mObjects.at(id);
        if (path.empty()) return object->GetRootProperty();
        KZorProperty property = object->FindPropertyHierarchical(path.c_str(), true);
        if (!property.IsValid())
            throw FormatFault(jsonPath, "object " + std::to_string(id) + " (" +
                                            object->GetRuntimeClassId().GetName() + " " +
                                            Quote(object->GetName()) + ") has no property " +
                                            Quote(path));
        return property;
    }

    void Connect(const ConnectionRecord& c) {
        KZorProperty source = EndOf(c.source, c.sourceProperty, c.jsonPath + "/srcProperty");
        KZorProperty destination =
            EndOf(c.destination, c.destinationProperty, c.jsonPath + "/dstProperty");
        const bool connected =
            c.sourceProperty.empty()
                ? destination.ConnectSrcObject(mObjects.at(c.source),
                                               static_cast<EZorConnectionType>(c.type))
                : destination.ConnectSrcProperty(source);
        if (!connected) throw FormatFault(c.jsonPath, "the connection cannot be made");
    }

    KZorSdkManager& mManager;
    const SceneRecord& mRecord;
    std::map<long long, KZorObject*> mObjects;
};

/// Line and column (from 1) of a byte position counted from 1.
std::pair<std::size_t, std::size_t> LineAndColumn(const std::string& text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

}  // namespace

SceneDocuments SceneFile::LoadFromText(KZorSdkManager& manager, const std::string& text,
                                       const std::string& sourceName) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        const auto [line, column] = LineAndColumn(text, e.byte);
        // The library's message starts with its own error code and position; keep what follows.
        std::string what = e.what();
        const std::size_t colon = what.find(": ");
        if (colon != std::string::npos) what = what.substr(colon + 2);
        throw SceneFileError(sourceName + ":" + std::to_string(line) + ":" +
                             std::to_string(column) + ": malformed JSON: " + what);
    }
    try {
        const SceneRecord record = ReadScene(json, manager);
        return SceneBuilder(manager, record).Build();
    } catch (const FormatFault& fault) {
        throw SceneFileError(sourceName + ": " +
                             (fault.GetJsonPath().empty() ? "/" : fault.GetJsonPath()) + ": " +
                             fault.what());
    }
}

}  // namespace velorin::platform::scenefile
