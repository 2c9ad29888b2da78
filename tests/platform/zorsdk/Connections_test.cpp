/*
 * Checks how the SDK keeps connections between objects and properties: index order, filtering by
 * class or criteria, look-up by name, and what each end of a connection reports. Two parameterized
 * suites take their cases from the tables, while the remaining tests build their objects by hand.
 * A typical test makes a local manager, connects objects to a hub, changes the list and compares
 * each answer with a plain vector or a simple walk. Look-ups are deliberately mixed in between the
 * changes, because a position cached before a change must not survive it. Many checks run on short
 * and on long lists, and the query tests also compare the live query count before and after.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

// Walks the indices from 0 up to the count, so a wrong order, a gap or a stale count shows up as a
// difference between two lists of names.
std::vector<std::string> SourceNames(const KZorObject* hub) {
    std::vector<std::string> names;
    for (int i = 0; i < hub->GetSrcObjectCount(); ++i)
        names.emplace_back(hub->GetSrcObject(i)->GetName());
    return names;
}

// The index here counts matching objects only. In the list a B c, the node filter gives a at 0 and
// c at 1, although c has index 2 in the whole list.
std::vector<std::string> SourceNames(const KZorObject* hub, const kZorClassId& classId) {
    std::vector<std::string> names;
    for (int i = 0; i < hub->GetSrcObjectCount(classId); ++i)
        names.emplace_back(hub->GetSrcObject(classId, i)->GetName());
    return names;
}

// Splits at white space, so an empty text gives an empty vector and not one empty word. The table
// relies on this for rows that expect no objects.
std::vector<std::string> Split(const char* text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Objects named by a letter: lower-case letters are nodes, upper-case letters are lights.
// "+a" connects a as a source object of the hub, "-a" disconnects it, "!a" destroys it.
struct RenumberRow {
    const char* name;
    const char* steps;
    const char* all;     // the hub's source objects afterwards, in index order
    const char* nodes;   // the same with the node filter
    const char* lights;  // the same with a criteria for lights
};

// Each row is replayed from an empty hub. "Interleaved" goes a, then a B, then B, B c, B c D, c D
// and finally c D a: a connected again goes to the end and does not get its old place back. The
// node filter then leaves c a and the light criteria leaves D.
const RenumberRow kRenumberRows[] = {
    {"ConnectionOrder", "+a +B +c", "a B c", "a c", "B"},
    {"DisconnectMiddle", "+a +b +c -b", "a c", "a c", ""},
    {"DisconnectFirst", "+a +b +C -a", "b C", "b", "C"},
    {"DisconnectLast", "+a +B +C -C", "a B", "a", "B"},
    {"ReconnectGoesLast", "+a +b +c -a +a", "b c a", "b c a", ""},
    {"DuplicateChangesNothing", "+a +B +a +B", "a B", "a", "B"},
    {"DisconnectUnknownChangesNothing", "+a +b -c", "a b", "a b", ""},
    {"DestroyRenumbers", "+A +b +C +d !b !A", "C d", "d", "C"},
    {"Interleaved", "+a +B -a +c +D -B +a", "c D a", "c a", "D"},
    {"AllGone", "+a +B -a -B", "", "", ""},
};

struct RenumberCase {
    RenumberRow row;
    int padding;  // extra source objects connected first, so that long lists are tested too
};

// GoogleTest finds this function by argument-dependent look-up and prints the case name in failure
// messages; without it the parameter would be shown as raw bytes.
void PrintTo(const RenumberCase& row, std::ostream* os) {
    *os << row.row.name << (row.padding ? " (long list)" : "");
}

class RenumberTest : public ::testing::TestWithParam<RenumberCase> {};

// Replays the steps of a row on a fresh hub, then compares the unfiltered list, the node filter
// and the light criteria with the table, and finally looks at each remaining connection from its
// source.
TEST_P(RenumberTest, IndicesFollowConnectionOrder) {
    const RenumberRow& row = GetParam().row;
    const int padding = GetParam().padding;
    KZorSdkManager manager;
    KZorObject* hub = KZorObject::Create(&manager, "hub");
    std::vector<KZorObject*> pads;
    // With 40 pads connected first, the first letter object starts at index 40, so the same steps
    // run on a list that is already long.
    for (int i = 0; i < padding; ++i) {
        pads.push_back(KZorTexture::Create(&manager, "pad"));
        hub->ConnectSrcObject(pads.back());
    }
    std::map<char, KZorObject*> objects;
    KZorCriteria lights = KZorCriteria::ObjectType(KZorLight::ClassId);
    for (const std::string& step : Split(row.steps)) {
        const char letter = step[1];
        // The map entry is taken by reference, so creating or destroying an object below updates
        // the map itself. A letter seen for the first time gets a null entry.
        KZorObject*& object = objects[letter];
        // Objects are made at the first mention of their letter, whatever the step is. In "+a +b
        // -c" this means c exists but was never connected, so the step disconnects a stranger and
        // not a null pointer.
        if (object == nullptr) {
            const std::string name(1, letter);
            // Lower-case letters come after upper-case ones in ASCII, so this comparison alone
            // tells nodes from lights. The casts give both branches the common type that the
            // conditional operator needs.
            object = letter >= 'a'
                         ? static_cast<KZorObject*>(KZorNode::Create(&manager, name.c_str()))
                         : static_cast<KZorObject*>(KZorLight::Create(&manager, name.c_str()));
        }
        if (step[0] == '+') {
            // Connecting an object that is already connected also returns true; the row
            // "DuplicateChangesNothing" depends on that, although its list stays the same.
            EXPECT_TRUE(hub->ConnectSrcObject(object));
        } else if (step[0] == '-') {
            hub->DisconnectSrcObject(object);
        } else {
            object->Destroy();
            // The pointer is dead after Destroy. Clearing the entry makes a later step with the
            // same letter create a new object.
            object = nullptr;
        }
        // Read in between, so that cached positions must follow every change.
        if (hub->GetSrcObjectCount() > 0) hub->GetSrcObject(hub->GetSrcObjectCount() - 1);
        // The result is dropped on purpose: the call makes the hub answer a filtered count at this
        // state of the list, which the next step then changes.
        hub->GetSrcObjectCount(KZorNode::ClassId);
        if (hub->GetSrcObjectCount(lights) > 0) hub->GetSrcObject(lights, 0);
    }
    // Removing the pads moves the remaining objects from index 40 and up down to 0, so long and
    // short cases share the same expected lists. It is also a run of 40 removals from the front
    // after positions have been read.
    for (KZorObject* pad : pads) hub->DisconnectSrcObject(pad);

    EXPECT_EQ(SourceNames(hub), Split(row.all));
    EXPECT_EQ(SourceNames(hub, KZorNode::ClassId), Split(row.nodes));
    std::vector<std::string> lightNames;
    for (int i = 0; i < hub->GetSrcObjectCount(lights); ++i)
        lightNames.emplace_back(hub->GetSrcObject(lights, i)->GetName());
    EXPECT_EQ(lightNames, Split(row.lights));
    // An index equal to the count, or a negative one, is answered with null, so callers may probe
    // past the end.
    EXPECT_EQ(hub->GetSrcObject(hub->GetSrcObjectCount()), nullptr);
    EXPECT_EQ(hub->GetSrcObject(-1), nullptr);
    // The other side sees the same connections.
    for (const std::string& name : Split(row.all)) {
        // Each remaining object was connected to the hub and to nothing else, hence exactly one
        // destination, even after a duplicate or repeated connection.
        const KZorObject* source = objects[name[0]];
        EXPECT_EQ(source->GetDstObjectCount(), 1);
        EXPECT_EQ(source->GetDstObject(0), hub);
    }
}

// Gives two cases for each row, one without padding and one with 40 pads, so ten rows make twenty
// tests.
std::vector<RenumberCase> RenumberCases() {
    std::vector<RenumberCase> cases;
    for (const RenumberRow& row : kRenumberRows) {
        cases.push_back({row, 0});
        cases.push_back({row, 40});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Connections, RenumberTest, ::testing::ValuesIn(RenumberCases()),
                         [](const ::testing::TestParamInfo<RenumberCase>& info) {
                             // GoogleTest needs unique test names made of letters and digits. Both
                             // cases of a row share its name, so the suffix keeps them apart.
                             return std::string(info.param.row.name) +
                                    (info.param.padding ? "Long" : "Short");
                         });

// Criteria built from queries, matched against one object of a class.
struct CriteriaRow {
    const char* name;
    const char* query;  // "Class", "Class|Class" or "Class&Class"; "" for a default criteria
    // A pointer to the class id, dereferenced when the test runs. The table therefore doesn't copy
    // the id while static objects are still being initialized.
    const kZorClassId* objectClass;
    bool expected;
};

void PrintTo(const CriteriaRow& row, std::ostream* os) {
    *os << row.name;
}

// A class query accepts subclasses but not parents or siblings. The last two rows differ in kind:
// the first passes the result of looking up an unknown name to the query, the second gives the
// operator a null operand, which makes the whole criteria reject a light that its left side would
// accept.
const CriteriaRow kCriteriaRows[] = {
    {"DefaultMatchesAll", "", &KZorTexture::ClassId, true},
    {"ClassMatchesItself", "KZorLight", &KZorLight::ClassId, true},
    {"ClassMatchesSubclass", "KZorSurfaceLambert", &KZorSurfacePhong::ClassId, true},
    {"ClassRejectsParent", "KZorSurfacePhong", &KZorSurfaceLambert::ClassId, false},
    {"ClassRejectsSibling", "KZorLight", &KZorNull::ClassId, false},
    {"OrMatchesLeft", "KZorEnvironment|KZorLight", &KZorEnvironment::ClassId, true},
    {"OrMatchesRight", "KZorEnvironment|KZorLight", &KZorLight::ClassId, true},
    {"OrRejectsOther", "KZorEnvironment|KZorLight", &KZorMesh::ClassId, false},
    {"AndMatchesBoth", "KZorNodeAttribute&KZorLight", &KZorLight::ClassId, true},
    {"AndRejectsOne", "KZorNodeAttribute&KZorLight", &KZorNull::ClassId, false},
    {"OrOfSubclassMatches", "KZorTexture|KZorSurfaceMaterial", &KZorSurfacePhong::ClassId, true},
    {"UnknownClassMatchesNothing", "KZorNoSuchClass", &KZorObject::ClassId, false},
    {"NullOperandMatchesNothing", "KZorLight|KZorNoSuchClass?", &KZorLight::ClassId, false},
};

// "?" after a name stands for a null operand.
KZorQuery* MakeQuery(KZorSdkManager& manager, const std::string& text) {
    // Splits at the first operator and leaves the rest to the recursive call, so a longer chain
    // A|B&C would group as A|(B&C), with no precedence between the operators.
    const std::size_t op = text.find_first_of("|&");
    if (op == std::string::npos) {
        if (!text.empty() && text.back() == '?') return nullptr;
        return KZorQueryClassId::Create(manager.FindClass(text.c_str()));
    }
    KZorQuery* left = MakeQuery(manager, text.substr(0, op));
    KZorQuery* right = MakeQuery(manager, text.substr(op + 1));
    KZorQuery* combined = KZorQueryOperator::Create(
        left, text[op] == '|' ? KZorQueryOperator::eOR : KZorQueryOperator::eAND, right);
    // The operator takes its own reference to each operand, so the creator's references are given
    // back here; keeping them would leave the live count too high at the end of the test. The
    // reference to the combined query goes to the caller.
    if (left) left->Unref();
    if (right) right->Unref();
    return combined;
}

class CriteriaTest : public ::testing::TestWithParam<CriteriaRow> {};

// Asks the same question three ways: directly of the criteria, through the hub's one-entry list,
// and through a list of 41 entries. All three must agree.
TEST_P(CriteriaTest, MatchesByClass) {
    const CriteriaRow& row = GetParam();
    const int liveBefore = KZorQuery::GetLiveCount();
    {
        // The inner scope ends the criteria and the manager before the live count is compared
        // below. A query still held by either one would otherwise be counted as left over.
        KZorSdkManager manager;
        const std::string text = row.query;
        // The default criteria is made separately because it accepts every object, unlike a
        // criteria built from a query. The other branch hands the reference returned by MakeQuery
        // over to the criteria.
        KZorCriteria criteria =
            text.empty() ? KZorCriteria() : KZorCriteria(MakeQuery(manager, text));
        KZorObject* object = manager.CreateClass(*row.objectClass, "object");
        EXPECT_EQ(criteria.IsValid(object), row.expected);
        // Null is rejected even by the default criteria, which accepts any real object.
        EXPECT_FALSE(criteria.IsValid(nullptr));
        // The same answer through enumeration, on a short and on a long list.
        KZorObject* hub = KZorObject::Create(&manager, "hub");
        hub->ConnectSrcObject(object);
        EXPECT_EQ(hub->GetSrcObjectCount(criteria), row.expected ? 1 : 0);
        EXPECT_EQ(hub->GetSrcObject(criteria, 0), row.expected ? object : nullptr);
        for (int i = 0; i < 40; ++i)
            hub->ConnectSrcObject(KZorBindingTableBase::Create(&manager, "pad"));
        // The pads belong to a class that no query in the table accepts, so they change the count
        // for the default criteria only: 1 + 40 = 41. The object was connected first and therefore
        // stays at match index 0.
        EXPECT_EQ(hub->GetSrcObjectCount(criteria), text.empty() ? 41 : (row.expected ? 1 : 0));
        EXPECT_EQ(hub->GetSrcObject(criteria, 0), row.expected ? object : nullptr);
    }
    EXPECT_EQ(KZorQuery::GetLiveCount(), liveBefore);
}

INSTANTIATE_TEST_SUITE_P(Queries, CriteriaTest, ::testing::ValuesIn(kCriteriaRows),
                         [](const ::testing::TestParamInfo<CriteriaRow>& info) {
                             return std::string(info.param.name);
                         });

// Follows the reference counts through creation, an operator, and the copying and assigning of
// criteria. A query starts with one reference that belongs to its creator.
TEST(QueryTest, ReferencesAreCounted) {
    const int liveBefore = KZorQuery::GetLiveCount();
    KZorQuery* light = KZorQueryClassId::Create(KZorLight::ClassId);
    KZorQuery* texture = KZorQueryClassId::Create(KZorTexture::ClassId);
    EXPECT_EQ(light->GetRefCount(), 1);
    KZorQuery* either = KZorQueryOperator::Create(light, KZorQueryOperator::eOR, texture);
    EXPECT_EQ(light->GetRefCount(), 2);
    // Three queries are live: the two class queries and the operator. Releasing the creator's
    // references next leaves each operand with the one held by the operator.
    EXPECT_EQ(KZorQuery::GetLiveCount(), liveBefore + 3);
    light->Unref();
    texture->Unref();
    EXPECT_EQ(KZorQuery::GetLiveCount(), liveBefore + 3);  // the operator holds them
    {
        KZorCriteria criteria(either);
        // The criteria takes over the creator's reference without adding one, so either must not
        // be released again by hand. Each further criteria adds one: the copy makes 2, the
        // assignment 3.
        EXPECT_EQ(either->GetRefCount(), 1);
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is counted
        KZorCriteria copy = criteria;
        EXPECT_EQ(either->GetRefCount(), 2);
        KZorCriteria assigned;
        assigned = copy;
        EXPECT_EQ(either->GetRefCount(), 3);
        const KZorCriteria& same = assigned;
        assigned = same;  // assignment to itself
        // An assignment to itself that released without taking a new reference, or the reverse,
        // would show here as 2 or 4.
        EXPECT_EQ(either->GetRefCount(), 3);
        EXPECT_EQ(assigned.GetQuery(), either);
    }
    // The three criteria are gone, which takes the operator from 3 references to 0. Its end
    // releases both operands, so all three queries disappear together.
    EXPECT_EQ(KZorQuery::GetLiveCount(), liveBefore);
}

// A query of a kind the SDK does not know: matched through IsValid only.
class NameQuery : public KZorQuery {
public:
    // The new query carries one reference, which the caller must pass on to a criteria or release.
    static KZorQuery* Create(const char* prefix) { return new NameQuery(prefix); }
    bool IsValid(const KZorObject* object) const override {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix without scanning the rest of the name.
        return object && std::string(object->GetName()).rfind(mPrefix, 0) == 0;
    }

private:
    explicit NameQuery(const char* prefix) : mPrefix(prefix) {}
    std::string mPrefix;
};

// Runs a custom query on a list of 100 objects, where matches are spread out, and checks that the
// match indices follow a removal and an addition.
TEST(QueryTest, ForeignQueriesFilterLongListsAndAreReleased) {
    const int liveBefore = KZorQuery::GetLiveCount();
    {
        KZorSdkManager manager;
        KZorObject* hub = KZorObject::Create(&manager, "hub");
        std::vector<KZorObject*> sources;
        for (int i = 0; i < 100; ++i) {
            // The conditional yields a temporary string in both branches. It lives until the end
            // of the full expression, so the pointer from c_str stays valid during Create.
            sources.push_back(KZorObject::Create(
                &manager, (i % 3 == 0 ? "keep" + std::to_string(i) : "drop").c_str()));
            hub->ConnectSrcObject(sources.back());
        }
        KZorCriteria criteria(NameQuery::Create("keep"));
        // The multiples of 3 from 0 to 99 are 34 numbers, so the matches are keep0, keep3, keep6
        // and so on up to keep99.
        EXPECT_EQ(hub->GetSrcObjectCount(criteria), 34);
        EXPECT_STREQ(hub->GetSrcObject(criteria, 1)->GetName(), "keep3");
        // Removing keep3 moves the later matches down by one, so keep6 takes match index 1. Of the
        // 33 that remain, the last is at 32, which puts the object connected below at 33.
        hub->DisconnectSrcObject(sources[3]);
        EXPECT_EQ(hub->GetSrcObjectCount(criteria), 33);
        EXPECT_STREQ(hub->GetSrcObject(criteria, 1)->GetName(), "keep6");
        KZorObject* late = KZorObject::Create(&manager, "keeplate");
        hub->ConnectSrcObject(late);
        EXPECT_EQ(hub->GetSrcObject(criteria, 33), late);
    }
    EXPECT_EQ(KZorQuery::GetLiveCount(), liveBefore);
}

// Refused connections return false and leave the list empty. Null, the object itself, an invalid
// property and the object's own root property are all refused as ends.
TEST(ConnectionTest, EndpointsMustExistAndDiffer) {
    KZorSdkManager manager;
    KZorObject* a = KZorObject::Create(&manager, "a");
    EXPECT_FALSE(a->ConnectSrcObject(nullptr));
    EXPECT_FALSE(a->ConnectSrcObject(a));
    EXPECT_FALSE(a->ConnectDstObject(nullptr));
    EXPECT_FALSE(a->DisconnectSrcObject(nullptr));
    EXPECT_FALSE(a->IsConnectedSrcObject(nullptr));
    EXPECT_EQ(a->GetSrcObjectCount(), 0);
    EXPECT_FALSE(a->ConnectSrcProperty(KZorProperty()));
    EXPECT_FALSE(a->ConnectSrcProperty(a->GetRootProperty()));
}

// A connection made from the source's side must be visible from the destination's side, and
// direction matters: a being a source of b doesn't make b a source of a.
TEST(ConnectionTest, ObjectConnectionsAreSeenFromBothEnds) {
    KZorSdkManager manager;
    KZorObject* a = KZorObject::Create(&manager, "a");
    KZorObject* b = KZorObject::Create(&manager, "b");
    EXPECT_TRUE(a->ConnectDstObject(b));
    EXPECT_TRUE(a->IsConnectedDstObject(b));
    EXPECT_TRUE(b->IsConnectedSrcObject(a));
    EXPECT_FALSE(a->IsConnectedSrcObject(b));
    EXPECT_EQ(b->GetSrcObject(0), a);
    // The root property stands for the object here: it reports the same source objects and also
    // gives access to the connection type, which is eZorConnectionNone unless one was passed.
    EXPECT_EQ(b->GetRootProperty().GetSrcObject(0), a);
    EXPECT_EQ(b->GetSrcPropertyCount(), 0);  // an object is not a property end
    EXPECT_EQ(b->GetRootProperty().GetSrcObjectConnectionType(a), eZorConnectionNone);
    KZorObject* c = KZorObject::Create(&manager, "c");
    EXPECT_TRUE(b->ConnectSrcObject(c, eZorConnectionReference));
    EXPECT_EQ(b->GetRootProperty().GetSrcObjectConnectionType(c), eZorConnectionReference);
    // A reverse connection is a separate edge.
    EXPECT_TRUE(b->ConnectDstObject(a));
    EXPECT_EQ(a->GetSrcObject(0), b);
    // Only the edge from a to b goes. The second call finds nothing and returns false, while the
    // edge from b to a remains until the last removal below.
    EXPECT_TRUE(b->DisconnectSrcObject(a));
    EXPECT_FALSE(b->DisconnectSrcObject(a));
    EXPECT_TRUE(a->IsConnectedSrcObject(b));
    EXPECT_TRUE(b->DisconnectAllSrcObject());
    EXPECT_EQ(b->GetSrcObjectCount(), 0);
    EXPECT_EQ(c->GetDstObjectCount(), 0);
    EXPECT_TRUE(b->DisconnectAllDstObject());
    EXPECT_EQ(a->GetSrcObjectCount(), 0);
}

// Each end of a connection is either an object or a property, and the counts are kept by kind. The
// test covers object to property, property to property and property to object.
TEST(ConnectionTest, PropertyEndsAreListedApartFromObjectEnds) {
    KZorSdkManager manager;
    KZorObject* material = KZorObject::Create(&manager, "material");
    KZorObject* texture = KZorObject::Create(&manager, "texture");
    KZorProperty diffuse = KZorProperty::Create(material, "diffuse", DTColor4);
    KZorProperty bump = KZorProperty::Create(material, "bump", DTReference);
    KZorProperty alpha = KZorProperty::Create(texture, "alpha", DTDouble);

    // texture -> material.diffuse (the texture is a source object of the property)
    EXPECT_TRUE(diffuse.ConnectSrcObject(texture));
    EXPECT_EQ(diffuse.GetSrcObjectCount(), 1);
    EXPECT_EQ(diffuse.GetSrcObject(0), texture);
    EXPECT_EQ(texture->GetDstPropertyCount(), 1);
    EXPECT_EQ(texture->GetDstProperty(0), diffuse);
    // The texture's destination is a property of the material, so neither object lists the other
    // as an object connection.
    EXPECT_EQ(texture->GetDstObjectCount(), 0);
    EXPECT_EQ(material->GetSrcObjectCount(), 0);

    // texture.alpha -> material.bump, and material -> texture.alpha
    EXPECT_TRUE(bump.ConnectSrcProperty(alpha));
    EXPECT_EQ(bump.GetSrcPropertyCount(), 1);
    EXPECT_EQ(bump.GetSrcProperty(0), alpha);
    EXPECT_EQ(alpha.GetDstPropertyCount(), 1);
    EXPECT_EQ(alpha.GetDstProperty(0), bump);
    EXPECT_EQ(bump.GetSrcObjectCount(), 0);
    EXPECT_TRUE(material->ConnectDstProperty(alpha));
    EXPECT_EQ(alpha.GetSrcObject(0), material);
    EXPECT_EQ(material->GetDstProperty(0), alpha);
    EXPECT_TRUE(texture->ConnectSrcProperty(bump));
    EXPECT_EQ(texture->GetSrcProperty(0), bump);
    EXPECT_EQ(bump.GetDstObject(0), texture);

    // The edge is removed from its source end, so the attempt from the destination end then has
    // nothing left to remove and returns false.
    EXPECT_TRUE(alpha.DisconnectDstProperty(bump));
    EXPECT_EQ(bump.GetSrcPropertyCount(), 0);
    EXPECT_FALSE(bump.DisconnectSrcProperty(alpha));
    EXPECT_TRUE(diffuse.DisconnectSrcObject(texture));
    EXPECT_EQ(texture->GetDstPropertyCount(), 0);
    // A root property is refused as a property end, also when it belongs to another object.
    EXPECT_FALSE(diffuse.ConnectSrcProperty(texture->GetRootProperty()));
}

// Both ends with long lists: the connection is found through a map of one of them.
TEST(ConnectionTest, ConnectionsBetweenTwoHubsAreFoundFromEitherEnd) {
    KZorSdkManager manager;
    KZorObject* sink = KZorObject::Create(&manager, "sink");
    KZorObject* spring = KZorObject::Create(&manager, "spring");
    for (int i = 0; i < 40; ++i) {
        sink->ConnectSrcObject(KZorObject::Create(&manager, "in"));
        spring->ConnectDstObject(KZorObject::Create(&manager, "out"));
    }
    EXPECT_FALSE(sink->IsConnectedSrcObject(spring));
    // The second call reports success but adds nothing: both lists go from 40 to 41 entries, with
    // the shared connection last at index 40.
    EXPECT_TRUE(sink->ConnectSrcObject(spring));
    EXPECT_TRUE(sink->ConnectSrcObject(spring));
    EXPECT_EQ(sink->GetSrcObjectCount(), 41);
    EXPECT_EQ(spring->GetDstObjectCount(), 41);
    EXPECT_TRUE(sink->IsConnectedSrcObject(spring));
    EXPECT_TRUE(spring->IsConnectedDstObject(sink));
    // Grow one side past the other, so that the look-up switches ends.
    for (int i = 0; i < 20; ++i) spring->ConnectDstObject(KZorObject::Create(&manager, "more"));
    // The destinations of spring now number 61 against 41 sources of sink, so the lengths are no
    // longer equal. The answer and the index in sink must not depend on which list is longer.
    EXPECT_TRUE(sink->IsConnectedSrcObject(spring));
    EXPECT_EQ(sink->GetSrcObject(40), spring);
    EXPECT_TRUE(sink->DisconnectSrcObject(spring));
    EXPECT_FALSE(spring->IsConnectedDstObject(sink));
    EXPECT_FALSE(sink->DisconnectSrcObject(spring));
    // 61 destinations less the removed one. Connecting again from the other end puts spring back
    // at index 40, behind the 40 other sources.
    EXPECT_EQ(spring->GetDstObjectCount(), 60);
    EXPECT_TRUE(spring->ConnectDstObject(sink));
    EXPECT_EQ(sink->GetSrcObject(40), spring);
    // Here one end has a single destination and the other a long source list, the opposite of the
    // two hubs above.
    EXPECT_TRUE(sink->GetSrcObject(0)->IsConnectedDstObject(sink));
}

// The hub holds twin, other, twin at 0, 1 and 2. A search from 1 skips the first twin and finds
// the one at 2, and a start index past the end gives null. Names are compared with case, and a
// null name finds nothing.
TEST(ConnectionTest, FindByNameFromAStartIndex) {
    KZorSdkManager manager;
    KZorObject* hub = KZorObject::Create(&manager, "hub");
    KZorObject* first = KZorObject::Create(&manager, "twin");
    KZorObject* other = KZorObject::Create(&manager, "other");
    KZorObject* second = KZorObject::Create(&manager, "twin");
    for (KZorObject* o : {first, other, second}) hub->ConnectSrcObject(o);
    EXPECT_EQ(hub->FindSrcObject("twin"), first);
    EXPECT_EQ(hub->FindSrcObject("twin", 1), second);
    EXPECT_EQ(hub->FindSrcObject("twin", 3), nullptr);
    EXPECT_EQ(hub->FindSrcObject("TWIN"), nullptr);
    EXPECT_EQ(hub->FindSrcObject(nullptr), nullptr);
    EXPECT_EQ(first->FindDstObject("hub"), hub);
    EXPECT_EQ(first->FindDstObject("hub", 1), nullptr);
}

// The first object of that name in the list, found by walking it: what a find by name gives.
const KZorObject* FirstNamed(const KZorObject* hub, const std::string& name, bool sources) {
    const int count = sources ? hub->GetSrcObjectCount() : hub->GetDstObjectCount();
    for (int i = 0; i < count; ++i) {
        const KZorObject* object = sources ? hub->GetSrcObject(i) : hub->GetDstObject(i);
        if (object && name == object->GetName()) return object;
    }
    return nullptr;
}

// A long list of sources and one of destinations, with names shared by several objects, changed
// by connections, removals, renames, a destruction and a node's material moved in place: after
// each step a find by name gives, for every name, the first object of that name in order.
TEST(ConnectionTest, FindByNameOnLongListsFollowsEveryChange) {
    KZorSdkManager manager;
    KZorNode* hub = KZorNode::Create(&manager, "hub");
    std::vector<KZorSurfaceMaterial*> objects;
    // The 60 objects share seven names, so name0 is held by objects 0, 7, 14 and so on. Each
    // object is both a source and a destination of the hub, which lets the two lists be changed
    // apart from each other.
    for (int i = 0; i < 60; ++i) {
        objects.push_back(
            KZorSurfaceLambert::Create(&manager, ("name" + std::to_string(i % 7)).c_str()));
        hub->ConnectSrcObject(objects.back());
        hub->ConnectDstObject(objects.back());
    }
    // Includes names that no object has yet, so a search that found nothing must give a result
    // once such an object is connected. The name none is never used.
    const std::vector<std::string> names = {"name0",   "name1", "name2", "name3", "name6",
                                            "renamed", "late",  "null",  "none"};
    auto check = [&](const char* step) {
        for (const std::string& name : names) {
            EXPECT_EQ(hub->FindSrcObject(name.c_str()), FirstNamed(hub, name, true))
                << step << ": source " << name;
            EXPECT_EQ(hub->FindDstObject(name.c_str()), FirstNamed(hub, name, false))
                << step << ": destination " << name;
        }
    };
    check("made");
    // As a source, name0 is now first held by objects[7]; as a destination it is still objects[0].
    // The next line does the same to name3 on the destination side only, where objects[10] becomes
    // first.
    hub->DisconnectSrcObject(objects[0]);  // the first "name0"
    hub->DisconnectDstObject(objects[3]);
    check("removed");
    objects[7]->SetName("renamed");  // the next "name0", renamed while indexed
    // Among the destinations this object now comes before objects[10] and is the first name3.
    // Among the sources objects[3] is still connected and stays first, so the two lists give
    // different answers.
    objects[6]->SetName("name3");    // joins a name, ahead of its other holders
    check("renamed");
    hub->ConnectSrcObject(KZorSurfaceLambert::Create(&manager, "late"));
    // With objects 0 and 7 out of the way, this was the first source called name0, so the find
    // must move on to objects[21].
    objects[14]->Destroy();
    check("connected and destroyed");
    for (int i = 0; i < 40; ++i) hub->ConnectSrcObject(KZorNull::Create(&manager, "null"));
    hub->SetMaterials({objects[1], objects[2]});  // after the 40 others, still a long list
    check("materials set");
    hub->ReplaceMaterial(objects[1], KZorSurfaceLambert::Create(&manager, "renamed"));
    check("material moved in place");
    // Setting the materials left objects[1] as the one source called name1, and replacing it
    // leaves none. The 40 null objects now fill indices 0 to 39, so a search from 1 stops at once
    // at index 1.
    EXPECT_EQ(hub->FindSrcObject("name1"), nullptr);
    EXPECT_EQ(hub->FindSrcObject("null", 1), hub->GetSrcObject(1));
}

// Long lists with removals in every order: the cached positions must always give what a plain
// ordered list would.
TEST(ConnectionTest, LongListsStayInOrderThroughRemovals) {
    KZorSdkManager manager;
    KZorObject* hub = KZorObject::Create(&manager, "hub");
    std::vector<KZorObject*> expected;
    for (int i = 0; i < 600; ++i) {
        KZorObject* o =
            i % 2 ? static_cast<KZorObject*>(KZorNode::Create(&manager, std::to_string(i).c_str()))
                  : static_cast<KZorObject*>(
                        KZorTexture::Create(&manager, std::to_string(i).c_str()));
        hub->ConnectSrcObject(o);
        expected.push_back(o);
    }
    KZorQuery* nodes = KZorQueryClassId::Create(KZorNode::ClassId);
    KZorQuery* textures = KZorQueryClassId::Create(KZorTexture::ClassId);
    const KZorCriteria either(KZorQueryOperator::Create(nodes, KZorQueryOperator::eOR, textures));
    nodes->Unref();
    textures->Unref();
    // A failed ASSERT leaves this lambda but not the test, so later stages still run. The trace
    // names the stage in which the failure occurred.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(hub->GetSrcObjectCount(), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(hub->GetSrcObject(static_cast<int>(i)), expected[i]);
        // Counts down with an unsigned index: the test reads i before it is decremented, so the
        // loop ends after 0 without wrapping round.
        for (std::size_t i = expected.size(); i-- > 0;)
            ASSERT_EQ(hub->GetSrcObject(static_cast<int>(i)), expected[i]);
        std::vector<KZorObject*> nodes;
        for (KZorObject* o : expected)
            if (o->Is(KZorNode::ClassId)) nodes.push_back(o);
        ASSERT_EQ(hub->GetSrcObjectCount(KZorNode::ClassId), static_cast<int>(nodes.size()));
        for (std::size_t i = 0; i < nodes.size(); ++i)
            ASSERT_EQ(hub->GetSrcObject(KZorNode::ClassId, static_cast<int>(i)), nodes[i]);
        // Node sources sit in this view and in the node view at once.
        ASSERT_EQ(hub->GetSrcObjectCount(either), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); i += 7)
            ASSERT_EQ(hub->GetSrcObject(either, static_cast<int>(i)), expected[i]);
        for (std::size_t i = 0; i < expected.size(); i += 37)  // jumps back and forth
            ASSERT_EQ(hub->GetSrcObject(static_cast<int>(expected.size() - 1 - i)),
                      expected[expected.size() - 1 - i]);
    };
    check("full");
    // The vector stays unchanged during this loop, so i still means the original position. It
    // removes 200 of the 600 objects; the survivors are collected afterwards.
    for (std::size_t i = 0; i < expected.size(); i += 3) hub->DisconnectSrcObject(expected[i]);
    std::vector<KZorObject*> kept;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (i % 3) kept.push_back(expected[i]);
    expected = kept;
    check("every third removed");
    for (int i = 0; i < 150; ++i) {
        // Reading index 0 before each removal makes the hub settle its positions again each time,
        // so the removals are not handled as one batch. The 150 rounds leave 250 objects.
        ASSERT_EQ(hub->GetSrcObject(0), expected.front());
        hub->DisconnectSrcObject(expected.front());
        expected.erase(expected.begin());
    }
    check("front removed");
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(hub->GetSrcObject(hub->GetSrcObjectCount() - 1), expected.back());
        // The object is destroyed, not disconnected, so its connection must go with it. The
        // pointer is dropped only afterwards, because back() is needed for the call. After 100
        // rounds, 150 objects remain.
        expected.back()->Destroy();
        expected.pop_back();
    }
    check("back destroyed");
    for (int i = 0; i < 50; ++i) {
        KZorObject* o = KZorNode::Create(&manager, "late");
        hub->ConnectSrcObject(o);
        expected.push_back(o);
    }
    check("appended");
}

// Short lists (no filtered view) answer look-ups of one class by index from where the last one
// ended. Counts and look-ups of several classes, in every order, interleaved with connections,
// disconnections and destructions, agree with a walk of the plain source list.
TEST(ConnectionTest, ShortListLookUpsByClassAgreeWithAWalkInAnyOrder) {
    KZorSdkManager manager;
    KZorObject* hub = KZorObject::Create(&manager, "hub");
    // The classes overlap: a light is also a node attribute, and KZorObject accepts everything.
    // The same object therefore counts in several filters with a different index in each.
    const kZorClassId* const filters[] = {&KZorNode::ClassId, &KZorNodeAttribute::ClassId,
                                          &KZorLight::ClassId, &KZorTexture::ClassId,
                                          &KZorObject::ClassId};
    // A fixed seed, with a generator whose output the C++ standard defines, repeats the same
    // sequence of steps on each run, so a reported step number can be reproduced.
    std::mt19937 random(7);
    int made = 0;
    auto connectNew = [&] {
        const std::string name = "o" + std::to_string(made);
        KZorObject* object = nullptr;
        // The counter is raised after the name has been made from it, so the kinds rotate as node,
        // light, texture, and the first 12 objects hold four of each.
        switch (made++ % 3) {
            case 0: object = KZorNode::Create(&manager, name.c_str()); break;
            case 1: object = KZorLight::Create(&manager, name.c_str()); break;
            default: object = KZorTexture::Create(&manager, name.c_str()); break;
        }
        hub->ConnectSrcObject(object);
    };
    for (int i = 0; i < 12; ++i) connectNew();
    for (int step = 0; step < 4000; ++step) {
        const kZorClassId& classId = *filters[random() % 5];
        // Rebuilt in each step from the unfiltered list, which also puts unfiltered look-ups
        // between the filtered ones.
        std::vector<KZorObject*> expected;
        for (int i = 0; i < hub->GetSrcObjectCount(); ++i)
            if (hub->GetSrcObject(i)->Is(classId)) expected.push_back(hub->GetSrcObject(i));
        ASSERT_EQ(hub->GetSrcObjectCount(classId), static_cast<int>(expected.size())) << step;
        const unsigned action = random() % 8;
        // Actions 0 and 2 walk forwards, 1 backwards and 3 from a random start. Actions 4, 5 and 6
        // connect, disconnect and destroy; 7, or a change whose condition fails, ends in a single
        // random look-up. Connecting stops at 30 objects, so the list stays short.
        if (action < 4) {  // a walk forwards, backwards or from the middle
            const int n = static_cast<int>(expected.size());
            // The modulo is reached only when there are matches, since dividing by zero would be
            // undefined.
            const int from = action == 3 && n > 0 ? static_cast<int>(random() % n) : 0;
            for (int k = 0; k < n + 1; ++k) {
                // Visits each index from 0 to n once, where n is one past the last match and must
                // give null. With n = 5 and a start of 3 the order is 3, 4, 5, 0, 1, 2.
                const int i = action == 1 ? n - k : (from + k) % (n + 1);
                KZorObject* want = i < n ? expected[static_cast<std::size_t>(i)] : nullptr;
                ASSERT_EQ(hub->GetSrcObject(classId, i), want) << step << " at " << i;
            }
        } else if (action == 4 && hub->GetSrcObjectCount() < 30) {
            connectNew();
        } else if (action == 5 && hub->GetSrcObjectCount() > 0) {
            hub->DisconnectSrcObject(hub->GetSrcObject(
                static_cast<int>(random() % static_cast<unsigned>(hub->GetSrcObjectCount()))));
        } else if (action == 6 && hub->GetSrcObjectCount() > 0) {
            hub->GetSrcObject(
                   static_cast<int>(random() % static_cast<unsigned>(hub->GetSrcObjectCount())))
                ->Destroy();
        } else if (!expected.empty()) {
            const std::size_t i = random() % expected.size();
            ASSERT_EQ(hub->GetSrcObject(classId, static_cast<int>(i)), expected[i]) << step;
        }
    }
}

// A class that connects its objects to a hub while they are made, and counts the hub's entries
// of its class then: at that moment an object does not yet answer to the class it is made for.
class Gadget : public KZorObject {
public:
    static kZorClassId ClassId;
    static KZorObject* sHub;
    // Starts at -1, so a creation function that never ran can't be mistaken for one that counted
    // 0.
    static int sCountedWhileMade;
    // The manager calls this to make an object. The hub and the class id must be set before then,
    // because the object is connected and counted here, before CreateClass returns.
    static KZorObject* SdkManagerCreate(KZorSdkManager* manager, const char* name,
                                        const KZorObject* source, const char*, const char*) {
        auto* gadget = new Gadget(*manager, name);
        gadget->Construct(source);
        sHub->ConnectSrcObject(gadget);
        sCountedWhileMade = sHub->GetSrcObjectCount(ClassId);
        return gadget;
    }

protected:
    Gadget(KZorSdkManager& manager, const char* name) : KZorObject(manager, name) {}
};
kZorClassId Gadget::ClassId;
KZorObject* Gadget::sHub = nullptr;
int Gadget::sCountedWhileMade = -1;

TEST(ConnectionTest, AnObjectCountsAsItsClassOnceItIsMade) {
    KZorSdkManager manager;
    Gadget::sHub = KZorObject::Create(&manager, "hub");
    // The class is registered under KZorNode although the C++ type derives directly from
    // KZorObject. What the filters accept follows from this registration, as the node count at the
    // end shows.
    Gadget::ClassId = manager.Internal_RegisterZorClass("KZorGadget", KZorNode::ClassId,
                                                        &Gadget::SdkManagerCreate);
    KZorObject* gadget = manager.CreateClass(Gadget::ClassId, "gadget");
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(Gadget::sCountedWhileMade, 0);
    // The count taken while the object was being made was 0. The hub must not keep that answer,
    // although its list hasn't changed since.
    EXPECT_EQ(Gadget::sHub->GetSrcObjectCount(Gadget::ClassId), 1);
    EXPECT_EQ(Gadget::sHub->GetSrcObject(Gadget::ClassId, 0), gadget);
    EXPECT_EQ(Gadget::sHub->GetSrcObjectCount(KZorNode::ClassId), 1);
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
