/*
 * Walks two object graphs side by side, breadth first, and records each mismatch as a line of
 * text. Pair registers two objects as counterparts and queues them; Run takes the queued pairs in
 * order and hands them to CompareObject, which calls Pair again for the objects it meets, so the
 * walk ends once no new pair turns up. The pairing maps double as the record of visited objects,
 * which is what stops cycles of connections. CompareScenes queues its starting pairs before the
 * walk begins, and CountReachableObjects walks one scene against itself and counts the pairs.
 */
#include "SceneComparison.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>

namespace velorin::platform::scenefile::testing {

using namespace zorsdk_cm_infra;

namespace {

// 17 significant digits are enough to tell any two finite doubles apart, so different numbers do
// not collapse into the same text: 0.5 stays "0.5", while 0.1 becomes "0.10000000000000001".
std::string Show(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

// The code has to describe the type T, as in the switch below, where eZorInt goes with an int and
// eZorFloat with a float.
template <class T>
bool GetAs(const KZorProperty& p, EZorType code, T& value) {
    return p.Get(&value, code);
}

/// The value of a property as text, read with the type code of its data type.
std::string ValueText(const KZorProperty& p) {
    // Each case with a value writes the result of the read, a colon and then the value, so an int
    // of 7 gives "1:7". A failed read therefore differs from a successful read of the same default
    // value.
    std::ostringstream s;
    const EZorType code = p.GetPropertyDataType().GetType();
    // Joins n components with commas, so (0.5, 0, 1) becomes "0.5,0,1".
    auto vec = [&](const double* d, int n) {
        for (int i = 0; i < n; ++i) s << (i ? "," : "") << Show(d[i]);
    };
    switch (code) {
        case eZorBool: {
            bool v = false;
            s << GetAs(p, code, v) << ":" << v;
            break;
        }
        case eZorInt:
        // Enums share the int case and are read with eZorInt, not with their own code.
        case eZorEnum: {
            int v = 0;
            s << GetAs(p, eZorInt, v) << ":" << v;
            break;
        }
        case eZorFloat: {
            float v = 0;
            s << GetAs(p, code, v) << ":";
            // Comparing bits is stricter than comparing numbers: 0.0 and -0.0 give different text.
            // For 1.0f the text is "1:1065353216".
            std::uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            s << bits;
            break;
        }
        case eZorDouble: {
            double v = 0;
            s << GetAs(p, code, v) << ":";
            // As with floats, the bit pattern keeps 0.0 and -0.0 apart, which a comparison with ==
            // would not.
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            s << (std::isnan(v) ? std::uint64_t(1) : bits);  // every NaN reads alike
            break;
        }
        case eZorDouble2: {
            zorDouble2 v;
            s << GetAs(p, code, v) << ":";
            vec(v.mData, 2);
            break;
        }
        case eZorDouble3: {
            zorDouble3 v;
            s << GetAs(p, code, v) << ":";
            vec(v.mData, 3);
            break;
        }
        case eZorDouble4: {
            zorDouble4 v;
            s << GetAs(p, code, v) << ":";
            vec(v.mData, 4);
            break;
        }
        case eZorDouble4x4: {
            zorDouble44 v;
            s << GetAs(p, code, v) << ":";
            // Four rows of four components, each row closed by a semicolon.
            for (int r = 0; r < 4; ++r) {
                vec(v[r].mData, 4);
                s << ";";
            }
            break;
        }
        case eZorString: {
            KString v;
            s << GetAs(p, code, v) << ":" << v.Str();
            break;
        }
        case eZorBlob: {
            zorBlob v;
            s << GetAs(p, code, v) << ":";
            // The cast makes the stream write a number and not a character. The dot after each
            // byte keeps the bytes 1, 23 ("1.23.") apart from 12, 3 ("12.3.").
            for (unsigned char c : v.Bytes()) s << int(c) << ".";
            break;
        }
        case eZorDistance: {
            zorDistance v;
            // The unit is part of the text, so the same length given in two different units counts
            // as a difference.
            s << GetAs(p, code, v) << ":" << Show(v.GetValue()) << v.GetUnitName().Str();
            break;
        }
        case eZorURI: {
            zorURI v;
            s << GetAs(p, code, v) << ":";
            // The bar follows every item instead of separating them, so an extra empty item still
            // changes the text.
            for (int i = 0; i < v.GetCount(); ++i) s << v.GetURI(i).Str() << "|";
            break;
        }
        case eZorStringList: {
            zorStringList v;
            s << GetAs(p, code, v) << ":";
            for (auto& t : v) s << t.Str() << "|";
            break;
        }
        case eZorColor4List: {
            zorColor4List v;
            s << GetAs(p, code, v) << ":";
            for (auto& c : v) {
                vec(c.mData, 4);
                s << ";";
            }
            break;
        }
        case eZorScalarList: {
            zorScalarList v;
            s << GetAs(p, code, v) << ":";
            for (double d : v) s << Show(d) << ";";
            break;
        }
        case eZorIntegerList: {
            zorIntegerList v;
            s << GetAs(p, code, v) << ":";
            for (int d : v) s << d << ";";
            break;
        }
        // Types without a case all give the same text, so their values are not compared;
        // CompareProperty still compares the data type names.
        default: s << "-"; break;
    }
    return s.str();
}

// Holds the state of one walk. Pairs and differences pile up and are not reset, so each comparison
// needs a new instance.
class Comparison {
public:
    explicit Comparison(const ObjectFilter& leaveOut) : mLeaveOut(leaveOut) {}

    // Makes a and b counterparts, or checks that they already are. Two nulls agree and add
    // nothing. The objects are queued here and not compared at once, which keeps the call depth
    // flat however deep the graph is; they must stay alive until Run has finished.
    void Pair(const KZorObject* a, const KZorObject* b, const std::string& where) {
        if (!a || !b) {
            if (a != b) Differ(where, "one side is missing");
            return;
        }
        // Both directions are looked up because one map would miss a shared partner: if a1 was
        // paired with b1 and a2 now meets b1, a2 is new to mAtoB but b1 is already in mBtoA.
        const auto foundA = mAtoB.find(a);
        const auto foundB = mBtoA.find(b);
        if (foundA != mAtoB.end() || foundB != mBtoA.end()) {
            // When a is known and its partner is b, the pair is already queued or compared, and
            // meeting it again is no difference.
            if (foundA == mAtoB.end() || foundA->second != b)
                Differ(where, "the objects met here were paired differently elsewhere");
            return;
        }
        // Registered before the comparison starts, so a connection leading back to this object
        // finds the pair instead of queueing it again.
        mAtoB.emplace(a, b);
        mBtoA.emplace(b, a);
        mPending.emplace_back(a, b, where);
    }

    void Run() {
        while (!mPending.empty()) {
            // The entry is copied out because pop_front destroys it and CompareObject may append
            // to the queue.
            auto [a, b, where] = mPending.front();
            mPending.pop_front();
            // The place grows by the class and name of the object on the first side, so a message
            // reads as a trail from the start: scene > KZorScene "S" root source object 0 >
            // KZorNode "One".
            CompareObject(
                *a, *b,
                where + " > " + a->GetRuntimeClassId().GetName() + " \"" + a->GetName() + "\"");
        }
    }

    // Complete once Run has returned, in the order the walk met the differences.
    std::vector<std::string> mDifferences;
    // Every registered pair has its own key in mAtoB, so its size is the number of distinct
    // objects met on the first side.
    std::size_t PairCount() const { return mAtoB.size(); }

private:
    void Differ(const std::string& where, const std::string& what) {
        mDifferences.push_back(where + ": " + what);
    }

    // A null object counts as not kept. The filter is tested before the call because calling an
    // empty std::function throws.
    bool Kept(const KZorObject* o) const { return o && !(mLeaveOut && mLeaveOut(*o)); }

    // Both arguments must have the same type T, with == and stream output. Callers wrap C strings
    // in std::string, as two const char pointers would be compared by address and not by text.
    template <class T>
    void Expect(const T& a, const T& b, const std::string& where, const char* what) {
        if (!(a == b)) {
            std::ostringstream s;
            s << what << " differs: " << a << " / " << b;
            Differ(where, s.str());
        }
    }

    // Filtering comes before any index is used, so a left-out object does not shift the others:
    // [x, left out, y] and [x, y] both have y at position 1.
    std::vector<const KZorObject*> KeptObjects(const KZorProperty& end, bool sources) const {
        std::vector<const KZorObject*> list;
        const int n = sources ? end.GetSrcObjectCount() : end.GetDstObjectCount();
        for (int i = 0; i < n; ++i) {
            const KZorObject* o = sources ? end.GetSrcObject(i) : end.GetDstObject(i);
            if (Kept(o)) list.push_back(o);
        }
        return list;
    }

    std::vector<KZorProperty> KeptProperties(const KZorProperty& end, bool sources) const {
        std::vector<KZorProperty> list;
        const int n = sources ? end.GetSrcPropertyCount() : end.GetDstPropertyCount();
        for (int i = 0; i < n; ++i) {
            const KZorProperty p = sources ? end.GetSrcProperty(i) : end.GetDstProperty(i);
            // A property is judged by the object that owns it, so leaving out an object also drops
            // the connections to its properties.
            if (Kept(p.GetZorObject())) list.push_back(p);
        }
        return list;
    }

    // Compares the connection lists at one end, which is either an ordinary property or the root
    // property of its owner. The owners are needed to look up connection types from the far side.
    void CompareEnd(const KZorProperty& a, const KZorProperty& b, const KZorObject& ownerA,
                    const KZorObject& ownerB, const std::string& where) {
        for (bool sources : {true, false}) {
            const char* side = sources ? "source" : "destination";
            const auto objectsA = KeptObjects(a, sources);
            const auto objectsB = KeptObjects(b, sources);
            // The temporary string behind c_str() lives until the whole call has ended, so the
            // pointer stays valid inside Expect.
            Expect(objectsA.size(), objectsB.size(), where,
                   (std::string(side) + " object count").c_str());
            // After a count mismatch the common part is still compared, so one missing connection
            // does not hide other differences.
            for (std::size_t i = 0; i < std::min(objectsA.size(), objectsB.size()); ++i) {
                const std::string at = where + " " + side + " object " + std::to_string(i);
                // The connection type is asked of the destination, naming the source. On the
                // source side this end is the destination; on the other side the far object's root
                // property is asked, with the owner as the source, which fits the root end alone.
                if (sources)
                    Expect(int(a.GetSrcObjectConnectionType(objectsA[i])),
                           int(b.GetSrcObjectConnectionType(objectsB[i])), at, "connection type");
                else if (a.IsRoot())
                    Expect(int(objectsA[i]->GetRootProperty().GetSrcObjectConnectionType(&ownerA)),
                           int(objectsB[i]->GetRootProperty().GetSrcObjectConnectionType(&ownerB)),
                           at, "connection type");
                // Pairing goes on even if the connection types differ, so the objects behind the
                // connection are still visited.
                Pair(objectsA[i], objectsB[i], at);
            }
            const auto propertiesA = KeptProperties(a, sources);
            const auto propertiesB = KeptProperties(b, sources);
            Expect(propertiesA.size(), propertiesB.size(), where,
                   (std::string(side) + " property count").c_str());
            for (std::size_t i = 0; i < std::min(propertiesA.size(), propertiesB.size()); ++i) {
                const std::string at = where + " " + side + " property " + std::to_string(i);
                // The path identifies the property within its object; the owning objects are then
                // paired like any others.
                Expect(propertiesA[i].GetHierarchicalName().Str(),
                       propertiesB[i].GetHierarchicalName().Str(), at, "property path");
                if (!sources && a.IsRoot())
                    Expect(int(propertiesA[i].GetSrcObjectConnectionType(&ownerA)),
                           int(propertiesB[i].GetSrcObjectConnectionType(&ownerB)), at,
                           "connection type");
                Pair(propertiesA[i].GetZorObject(), propertiesB[i].GetZorObject(), at);
            }
        }
    }

    // Both properties come from the same position in their objects' lists, so the path is checked
    // first to show whether they are counterparts at all.
    void CompareProperty(const KZorProperty& a, const KZorProperty& b, const std::string& where) {
        Expect(a.GetHierarchicalName().Str(), b.GetHierarchicalName().Str(), where, "path");
        Expect(std::string(a.GetPropertyDataType().GetName()),
               std::string(b.GetPropertyDataType().GetName()), where, "data type");
        Expect(a.GetLabel().Str(), b.GetLabel().Str(), where, "label");
        Expect(a.GetFlags(), b.GetFlags(), where, "flags");
        Expect(a.GetTesselPropFlags(), b.GetTesselPropFlags(), where, "asset flags");
        Expect(ValueText(a), ValueText(b), where, "value");
        Expect(a.GetArraySize(), b.GetArraySize(), where, "array size");
        for (int i = 0; i < std::min(a.GetArraySize(), b.GetArraySize()); ++i)
            Expect(ValueText(a.GetArrayItem(i)), ValueText(b.GetArrayItem(i)),
                   where + " item " + std::to_string(i), "value");
    }

    // No check ends the comparison early, so a single object can yield many differences. Both
    // objects exist, since Pair queues no nulls.
    void CompareObject(const KZorObject& a, const KZorObject& b, const std::string& where) {
        Expect(std::string(a.GetRuntimeClassId().GetName()),
               std::string(b.GetRuntimeClassId().GetName()), where, "class");
        Expect(std::string(a.GetName()), std::string(b.GetName()), where, "name");

        std::vector<KZorProperty> propertiesA, propertiesB;
        // The properties are gathered into lists so that they can be matched by position. One
        // missing from the middle shifts those behind it: p, q, r against p, r reports the count
        // and then q against r.
        for (KZorProperty p = a.GetFirstProperty(); p.IsValid(); p = a.GetNextProperty(p))
            propertiesA.push_back(p);
        for (KZorProperty p = b.GetFirstProperty(); p.IsValid(); p = b.GetNextProperty(p))
            propertiesB.push_back(p);
        Expect(propertiesA.size(), propertiesB.size(), where, "property count");
        for (std::size_t i = 0; i < std::min(propertiesA.size(), propertiesB.size()); ++i) {
            const std::string at =
                where + " property " + propertiesA[i].GetHierarchicalName().Str();
            CompareProperty(propertiesA[i], propertiesB[i], at);
            CompareEnd(propertiesA[i], propertiesB[i], a, b, at);
        }
        // Connections of the object itself, as opposed to those of its properties, hang on the
        // root property.
        CompareEnd(a.GetRootProperty(), b.GetRootProperty(), a, b, where + " root");

        const KZorObject* referenceA = a.GetReferenceTo();
        const KZorObject* referenceB = b.GetReferenceTo();
        // Skipped when neither side has a kept reference. A reference on one side alone reaches
        // Pair with a null partner and is reported.
        if (Kept(referenceA) || Kept(referenceB))
            Pair(referenceA, referenceB, where + " reference");

        Expect(a.GetImplementationCount(), b.GetImplementationCount(), where,
               "implementation count");
        for (int i = 0; i < std::min(a.GetImplementationCount(), b.GetImplementationCount()); ++i)
            Pair(a.GetImplementation(i), b.GetImplementation(i),
                 where + " implementation " + std::to_string(i));

        // The casts give null for other classes, and the special checks run when both sides have
        // the type. A mismatch of classes has already been recorded above.
        const auto* sceneA = dynamic_cast<const KZorScene*>(&a);
        const auto* sceneB = dynamic_cast<const KZorScene*>(&b);
        // If the root nodes were already paired through connections, this confirms that both
        // scenes name the same counterpart as their root.
        if (sceneA && sceneB)
            Pair(sceneA->GetRootNode(), sceneB->GetRootNode(), where + " root node");

        const auto* containerA = dynamic_cast<const KZorLayerContainer*>(&a);
        const auto* containerB = dynamic_cast<const KZorLayerContainer*>(&b);
        if (containerA && containerB) CompareLayers(*containerA, *containerB, where);

        const auto* tableA = dynamic_cast<const KZorBindingTableBase*>(&a);
        const auto* tableB = dynamic_cast<const KZorBindingTableBase*>(&b);
        if (tableA && tableB) {
            Expect(tableA->GetEntryCount(), tableB->GetEntryCount(), where, "entry count");
            for (int i = 0; i < std::min(tableA->GetEntryCount(), tableB->GetEntryCount()); ++i) {
                const KZorBindingTableEntry& ea = tableA->GetEntry(i);
                const KZorBindingTableEntry& eb = tableB->GetEntry(i);
                const std::string at = where + " entry " + std::to_string(i);
                Expect(std::string(ea.GetSource()), std::string(eb.GetSource()), at, "source");
                Expect(std::string(ea.GetDestination()), std::string(eb.GetDestination()), at,
                       "destination");
                // The flag picks the end: true asks for the type of the source, false for that of
                // the destination.
                Expect(std::string(ea.GetEntryType(true)), std::string(eb.GetEntryType(true)), at,
                       "source type");
                Expect(std::string(ea.GetEntryType(false)), std::string(eb.GetEntryType(false)), at,
                       "destination type");
            }
        }
    }

    void CompareLayers(const KZorLayerContainer& a, const KZorLayerContainer& b,
                       const std::string& where) {
        Expect(a.GetLayerElementCount(), b.GetLayerElementCount(), where, "layer element count");
        // A layer points at its element, and pointers cannot be compared across scenes, so the
        // position in the container's own list stands for it. An element that is not in the list
        // gives -1.
        auto indexOf = [](const KZorLayerContainer& c, const KZorLayerElementMaterial* e) {
            for (int i = 0; i < c.GetLayerElementCount(); ++i)
                if (c.GetLayerElement(i) == e) return i;
            return -1;
        };
        for (int i = 0; i < std::min(a.GetLayerElementCount(), b.GetLayerElementCount()); ++i) {
            const KZorLayerElementMaterial* ea = a.GetLayerElement(i);
            const KZorLayerElementMaterial* eb = b.GetLayerElement(i);
            const std::string at = where + " layer element " + std::to_string(i);
            Expect(std::string(ea->GetName()), std::string(eb->GetName()), at, "name");
            Expect(int(ea->GetMappingMode()), int(eb->GetMappingMode()), at, "mapping mode");
            Expect(int(ea->GetReferenceMode()), int(eb->GetReferenceMode()), at, "reference mode");
            // Reported without the contents, as Expect would have to print both arrays.
            if (ea->GetIndexArray().Items() != eb->GetIndexArray().Items())
                Differ(at, "index arrays differ");
        }
        Expect(a.GetLayerCount(), b.GetLayerCount(), where, "layer count");
        // Layers agree when they use the element at the same position, even if those elements
        // differ; their contents were compared in the loop above.
        for (int i = 0; i < std::min(a.GetLayerCount(), b.GetLayerCount()); ++i)
            Expect(indexOf(a, a.GetLayer(i)->GetMaterials()),
                   indexOf(b, b.GetLayer(i)->GetMaterials()), where + " layer " + std::to_string(i),
                   "material element");
    }

    // A reference to the caller's filter, which must outlive this object. The default argument of
    // the functions below lasts until their call is complete.
    const ObjectFilter& mLeaveOut;
    // Each map is the inverse of the other; Pair fills them together.
    std::map<const KZorObject*, const KZorObject*> mAtoB, mBtoA;
    std::deque<std::tuple<const KZorObject*, const KZorObject*, std::string>> mPending;
};

}  // namespace

std::vector<std::string> CompareScenes(
    const KZorScene& a, const KZorScene& b,
    const std::vector<std::pair<const KZorDocument*, const KZorDocument*>>& extraDocuments,
    const ObjectFilter& leaveOut) {
    Comparison comparison(leaveOut);
    comparison.Pair(&a, &b, "scene");
    // All starting pairs are registered before Run, so a document that is also reachable from the
    // scene has to meet the partner given here.
    for (const auto& [da, db] : extraDocuments) comparison.Pair(da, db, "document");
    comparison.Run();
    return comparison.mDifferences;
}

int CountReachableObjects(const KZorScene& scene, const ObjectFilter& leaveOut) {
    Comparison comparison(leaveOut);
    // Both sides take the same path, so each object is paired with itself and the number of pairs
    // is the number of objects, the scene included.
    comparison.Pair(&scene, &scene, "scene");
    comparison.Run();
    return static_cast<int>(comparison.PairCount());
}

}  // namespace velorin::platform::scenefile::testing
