// Library files at their limits: every value the platform can hold survives a save and a load;
// instances connected from several places are written once; chains of connected instances,
// connected definitions and derived schemas as long as a file makes them load, save and load
// again; and text that no library holds is refused with its place before anything is built.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "AssetTestSupport.h"

namespace velorin::platform::assets::testing {
namespace {

using Limits = std::numeric_limits<double>;

// The search resumes one character after each hit, so overlapping matches count separately: "aa"
// is found twice in "aaa". Callers put the quotes into the part, so that a name matches whole.
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Runs the call and turns its outcome into text, so that a test can compare the full message in
// one step. A call that succeeds gives "no error", which then shows up in the failed comparison.
// Exceptions of other types pass through and fail the test by themselves.
std::string Catch(const std::function<void()>& load) {
    try {
        load();
    } catch (const assets::AssetLibraryError& error) {
        return error.what();
    }
    return "no error";
}

// ---------------------------------------------------------------------------------------------
// Every value kind with its extreme values, written through the asset face where it has a
// setter and through the scene face where it has none.

struct ExtremeRow {
    // Used twice: as the name in the definition's JSON and as the key by which the property is
    // looked up on the instance, before and after the reload.
    const char* property;
    const char* members;  // after the property's name
    // Gets both faces of the same property, and each row writes through the one that suits its
    // kind. The write runs after the instance is made from the definition, so it replaces the
    // values given in members.
    std::function<void(assets::IProperty&, zor::KZorProperty)> write;
};

// The value in a row's text also fixes how many elements the property starts with, and the indexed
// setters below write to elements that are already there. A row that writes a further index needs
// a longer value in its text.
const ExtremeRow kExtremes[] = {
    {"scalars", R"("type": "scalar", "flags": 4, "value": [0, 0, 0, 0, 0, 0, 0, 0, 0])",
     [](assets::IProperty& property, zor::KZorProperty) {
         auto* value = dynamic_cast<assets::IScalarValue*>(property.GetMutableValue());
         // The order matters: the negative zero stands at index 4, and the test reads that element
         // again at its end to check the sign.
         const double extremes[] = {Limits::max(),
                                    Limits::lowest(),
                                    Limits::min(),
                                    Limits::denorm_min(),
                                    -0.0,
                                    Limits::infinity(),
                                    -Limits::infinity(),
                                    Limits::quiet_NaN(),
                                    0.1};
         // The 9 has to agree with both the array above and the nine zeros in this row's text.
         for (int i = 0; i < 9; ++i) value->SetScalar(extremes[i], i);
     }},
    {"number", R"("type": "scalar", "value": 1)",
     [](assets::IProperty& property, zor::KZorProperty) {
         // Widening a float infinity to double leaves it infinite, so this row must come back as
         // infinity and not as the largest float.
         dynamic_cast<assets::IScalarValue*>(property.GetMutableValue())
             ->SetScalar(static_cast<double>(std::numeric_limits<float>::infinity()), 0);
     }},
    {"vector", R"("type": "scalar", "value": [1, 2, 3, 4])",
     [](assets::IProperty& property, zor::KZorProperty) {
         auto* value = dynamic_cast<assets::IScalarValue*>(property.GetMutableValue());
         // Element 2 is left alone, so the vector becomes NaN, minus infinity, 3 and the smallest
         // negative denormal. A value from the definition has to survive between written ones.
         value->SetScalar(Limits::quiet_NaN(), 0);
         value->SetScalar(-Limits::infinity(), 1);
         value->SetScalar(-Limits::denorm_min(), 3);
     }},
    {"matrix", R"("type": "scalar", "value": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])",
     [](assets::IProperty& property, zor::KZorProperty) {
         auto* value = dynamic_cast<assets::IScalarValue*>(property.GetMutableValue());
         // First and last of the sixteen elements; the fourteen between keep the values of the
         // identity matrix from the text.
         value->SetScalar(Limits::max(), 0);
         value->SetScalar(Limits::infinity(), 15);
     }},
    {"distance", R"("type": "scalar", "value": 1, "flags": 1024, "unit": 8205)",
     [](assets::IProperty& property, zor::KZorProperty) {
         // The same kind of value with flags and a unit beside it: the infinity has to be saved
         // and read where the definition also carries those two members.
         dynamic_cast<assets::IScalarValue*>(property.GetMutableValue())
             ->SetScalar(-Limits::infinity(), 0);
     }},
    {"color", R"("type": "color", "value": [0, 0, 0, 1])",
     [](assets::IProperty& property, zor::KZorProperty) {
         // Four components and then the element index. Each component takes a different extreme,
         // so components that changed places would be noticed.
         dynamic_cast<assets::IColorValue*>(property.GetMutableValue())
             ->SetColor(Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN(), Limits::max(),
                        0);
     }},
    {"colors", R"("type": "color", "flags": 4, "value": [[0, 0, 0, 1], [1, 1, 1, 1]])",
     [](assets::IProperty& property, zor::KZorProperty) {
         // Writes the second color of the list; the first keeps 0, 0, 0, 1 from the text, which
         // shows whether the index is kept apart from the components.
         dynamic_cast<assets::IColorValue*>(property.GetMutableValue())
             ->SetColor(Limits::lowest(), Limits::denorm_min(), -0.0, 1, 1);
     }},
    {"integers", R"("type": "integer", "flags": 4, "value": [0, 0, 0])",
     [](assets::IProperty& property, zor::KZorProperty) {
         auto* value = dynamic_cast<assets::IIntegerValue*>(property.GetMutableValue());
         // Both ends of a 32-bit int, -2147483648 and 2147483647, the range that a library file
         // accepts for an integer.
         value->SetInteger(std::numeric_limits<int>::min(), 0);
         value->SetInteger(std::numeric_limits<int>::max(), 1);
         value->SetInteger(-1, 2);
     }},
    {"enum", R"("type": "enum", "value": 0)",
     [](assets::IProperty& property, zor::KZorProperty) {
         // An enum's value is reached through the integer interface too. The lowest int is no
         // likely choice of an enum, but it has to be kept as it is.
         dynamic_cast<assets::IIntegerValue*>(property.GetMutableValue())
             ->SetInteger(std::numeric_limits<int>::min(), 0);
     }},
    {"booleans", R"("type": "boolean", "flags": 4, "value": [true, true, true])",
     [](assets::IProperty& property, zor::KZorProperty) {
         // Turns the list into true, true, false. Changing only the last element shows that the
         // elements are saved one by one.
         dynamic_cast<assets::IBooleanValue*>(property.GetMutableValue())->SetBoolean(false, 2);
     }},
    {"uri", R"("type": "uri", "value": "a.png")",
     [](assets::IProperty& property, zor::KZorProperty) {
         // The quotes and the backslash need escaping in JSON. The last character lies beyond 16
         // bits, so where wchar_t has 16 bits it is a surrogate pair, and both halves must be
         // joined when the text becomes UTF-8.
         dynamic_cast<assets::IUriValue*>(property.GetMutableValue())
             ->SetUri(WideString(L"maps with space/\u00e9 \u2713 \"q\" \\ \U0001F600.png"), 0);
     }},
    {"text", R"("type": "string", "value": "")",
     [](assets::IProperty&, zor::KZorProperty scene) {
         // A hex escape in C++ takes in every hex digit that follows, so the space after \x07
         // keeps the first letter of "escape" out of it. The bytes at the end are UTF-8 sequences
         // of two, three and four bytes.
         scene.Set(
             zor::KString("quote \" backslash \\ newline \n tab \t bell \x07 escape \x1b "
                          "delete \x7f \xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80"));
     }},
    {"texts", R"("type": "string", "flags": 4, "value": ["a"])",
     [](assets::IProperty&, zor::KZorProperty scene) {
         // The definition gives one element and the write gives three, so the saved instance has
         // to carry its own length. The elements are an empty text, one with a line break and one
         // of 10000 characters.
         scene.Set(zor::zorStringList{"", "two\nlines", std::string(10000, 'x')});
     }},
    {"blob", R"("type": "blob", "value": "")",
     [](assets::IProperty&, zor::KZorProperty scene) {
         unsigned char bytes[256];
         // Each byte value once, zero included. Unlike a text, a blob may hold a zero byte, so its
         // length cannot be found by looking for one.
         for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
         scene.Set(zor::zorBlob(bytes, 256));
     }},
};

// Builds a definition with one property for each row, overwrites the values on an instance, and
// follows them through save and load. The comparison is made twice, element by element against the
// instance in memory and then as a whole between the first and second saved text.
TEST(LibraryFileExtremesTest, EveryValueKindSavesAndLoadsWithItsExtremeValues) {
    std::string properties;
    for (const ExtremeRow& row : kExtremes)
        properties += std::string(properties.empty() ? "" : ", ") + R"({"name": ")" + row.property +
                      "\", " + row.members + "}";
    zor::KZorSdkManager manager;
    assets::AssetLibrary* library = assets::AssetLibrary::LoadFromText(
        manager,
        LibraryText(R"([{"name": "S", "assetType": "texture"}])",
                    R"([{"name": "Extremes", "schema": "S", "properties": [)" + properties + "]}]"),
        "extremes");
    InstanceRef instance = CreateInstance(*library, "Extremes");
    for (const ExtremeRow& row : kExtremes) {
        SCOPED_TRACE(row.property);
        assets::IProperty* property = instance->GetMutableProperty(UTF8String(row.property));
        ASSERT_NE(property, nullptr);
        row.write(*property, SceneFace(instance.get())->FindProperty(row.property, true));
    }
    // The reloaded library is read through its list of saved instances, so the instance has to be
    // on the list before the text is made.
    library->AddSavedInstance(instance.get());

    const std::string text = library->ToText();
    // The numbers JSON has no form for are spelled as scene files spell them.
    EXPECT_NE(text.find(R"("inf")"), std::string::npos);
    EXPECT_NE(text.find(R"("-inf")"), std::string::npos);
    EXPECT_NE(text.find(R"("nan")"), std::string::npos);
    // JSON writers commonly put null for a number that JSON cannot express, which would lose the
    // value. The search covers the whole text, so no row may use that word in a name or a value.
    EXPECT_EQ(text.find("null"), std::string::npos);

    assets::AssetLibrary* again = assets::AssetLibrary::LoadFromText(manager, text, "saved");
    // An assertion and not an expectation, because the next statement takes the instance at index
    // 0 and the loop uses it.
    ASSERT_EQ(again->GetSavedInstanceCount(), 1);
    assets::IAssetInstance* reloaded = again->GetSavedInstance(0);
    for (const ExtremeRow& row : kExtremes) {
        SCOPED_TRACE(row.property);
        // The elements are compared as strings. As doubles the NaN elements would differ from
        // themselves, and the comparison would fail even after a perfect reload.
        const std::vector<std::string> written =
            AssetElements(instance->GetProperty(UTF8String(row.property))->GetValue());
        EXPECT_EQ(AssetElements(reloaded->GetProperty(UTF8String(row.property))->GetValue()),
                  written);
    }
    // A signed zero keeps its sign, which printing alone does not show everywhere.
    const auto* scalars = dynamic_cast<const assets::IScalarValue*>(
        reloaded->GetProperty(UTF8String("scalars"))->GetValue());
    // Negative zero equals positive zero when compared as a number, so the sign bit is asked for
    // directly.
    EXPECT_TRUE(std::signbit(scalars->GetScalar(4)));
    // Saving what was loaded must give the same text to the last character, so a value that shifts
    // a little with each save would be caught here.
    EXPECT_EQ(again->ToText(), text);
}

// Only the scene face can put a NUL into a text; a library file cannot hold one, so saving
// refuses it rather than write a file that cannot be read.
TEST(LibraryFileExtremesTest, ATextHoldingANulIsNotSaved) {
    zor::KZorSdkManager manager;
    assets::AssetLibrary* library = assets::AssetLibrary::LoadFromText(
        manager,
        LibraryText(R"([{"name": "S", "assetType": "texture"}])",
                    R"([{"name": "D", "schema": "S", "properties": [
                        {"name": "texts", "type": "string", "flags": 4, "value": []}]}])"),
        "nul");
    InstanceRef instance = CreateInstance(*library, "D");
    // The line break in the name is there for the message, which must show it as \n and stay on
    // one line.
    SceneFace(instance.get())->SetName("Oak\nFloor");
    // The length of 11 is needed: without it the string would end at the NUL and hold just "Oak ".
    // The text before it in the list is a good one, so the check has to look beyond the first
    // element.
    SceneFace(instance.get())
        ->FindProperty("texts", true)
        .Set(zor::zorStringList{"fine", std::string("Oak \0 Floor", 11)});
    library->AddSavedInstance(instance.get());
    const std::string path = ::testing::TempDir() + "nul.vlrnlib.json";
    // A file left by an earlier run would make the check at the end fail, though this save wrote
    // nothing.
    std::remove(path.c_str());
    EXPECT_EQ(Catch([&] { library->Save(path); }),
              "TestLibrary: the instance \"Oak\\nFloor\": \"texts\" holds a NUL character, which a "
              "library file cannot hold");
    // The refusal must come without leaving a file at the path, not even an empty or half-written
    // one.
    EXPECT_FALSE(std::ifstream(path).good());
}

// ---------------------------------------------------------------------------------------------
// Shared instances.

const char* const kLinkSchemas = R"([{"name": "S", "assetType": "texture"}])";
// One definition serves as the building block for the tests on connections: two references that
// start out unconnected, and a number with the default 0 to tell instances apart.
const char* const kLinkDefinitions = R"([{"name": "Link", "schema": "S", "properties": [
    {"name": "next", "type": "reference"}, {"name": "other", "type": "reference"},
    {"name": "depth", "type": "integer", "value": 0}]}])";

// The pointer given back carries no reference of its own. It is good for as long as the connection
// it was read from, so callers must not use it after breaking the connection or destroying the
// library.
assets::IAssetInstance* Connected(assets::IAssetInstance* instance, const char* property,
                                  int index = 0) {
    assets::IAssetInstance* const connected =
        instance->GetProperty(UTF8String(property))->GetConnectedInstance(index);
    InstanceRef given(connected);  // gives back the reference the call took
    return connected;              // still held by the property
}

// The library holds its saved instances to the end, so its ledger is checked in each test.
class SharedInstanceTest : public LibraryTest {
protected:
    SharedInstanceTest() { checkBalanceAtEnd = false; }
};

TEST_F(SharedInstanceTest, OneInstanceConnectedTwiceIsWrittenOnceAndStaysOne) {
    // In "connected" and in "instances" a bare number is a position in "connectedInstances". The
    // saved list is therefore A, B and the shared instance, in that order.
    Load(LibraryText(kLinkSchemas, kLinkDefinitions, R"(,
        "connectedInstances": [{"name": "Shared", "definition": "Link"}],
        "instances": [
            {"name": "A", "definition": "Link", "connected": {"next": [0], "other": [0]}},
            {"name": "B", "definition": "Link", "connected": {"next": [0]}},
            0])"));
    ASSERT_EQ(library->GetSavedInstanceCount(), 3);
    assets::IAssetInstance* a = library->GetSavedInstance(0);
    assets::IAssetInstance* b = library->GetSavedInstance(1);
    assets::IAssetInstance* shared = library->GetSavedInstance(2);
    EXPECT_EQ(Connected(a, "next"), shared);
    EXPECT_EQ(Connected(a, "other"), shared);
    EXPECT_EQ(Connected(b, "next"), shared);
    // Three connections and the saved list hold it.
    EXPECT_EQ(library->GetLedger().instanceReferences, 1 + 1 + 4);

    const std::string text = library->ToText();
    EXPECT_EQ(CountOf(text, "\"Shared\""), 1u) << text;
    assets::AssetLibrary* again = assets::AssetLibrary::LoadFromText(manager, text, "saved");
    ASSERT_EQ(again->GetSavedInstanceCount(), 3);
    // Compared by address: after the reload, the connections must lead to the very instance on the
    // saved list, not to an equal copy of it.
    EXPECT_EQ(Connected(again->GetSavedInstance(0), "next"), again->GetSavedInstance(2));
    EXPECT_EQ(Connected(again->GetSavedInstance(1), "next"), again->GetSavedInstance(2));
    EXPECT_EQ(again->ToText(), text);
    again->Destroy();
}

// Instance k connects k-1 and k-2: written in place, each level would double the text.
TEST_F(SharedInstanceTest, ALatticeOfSharedInstancesIsWrittenInProportionToItsSize) {
    constexpr int kLevels = 1000;
    // The first two levels are written by hand, because level 1 has no instance two places below
    // it. From level 2 on the rule is the same: level 5 connects positions 4 and 3.
    std::string pool = R"({"name": "level 0", "definition": "Link"},
                          {"name": "level 1", "definition": "Link", "connected": {"next": [0]}})";
    for (int k = 2; k < kLevels; ++k)
        pool += ",\n{\"name\": \"level " + std::to_string(k) +
                R"(", "definition": "Link", "connected": {"next": [)" + std::to_string(k - 1) +
                R"(], "other": [)" + std::to_string(k - 2) + "]}}";
    // Just the top level is saved, at position 999. All the others get into the new text because
    // the save follows the connections down from it.
    Load(LibraryText(kLinkSchemas, kLinkDefinitions,
                     ", \"connectedInstances\": [" + pool + "], \"instances\": [" +
                         std::to_string(kLevels - 1) + "]"));
    const std::string text = library->ToText();
    // The closing quote is part of the search, since "level 1" would otherwise also be found in
    // "level 10" and "level 100".
    for (int k = 0; k < kLevels; ++k)
        ASSERT_EQ(CountOf(text, "\"level " + std::to_string(k) + "\""), 1u) << k;
    assets::AssetLibrary* again = assets::AssetLibrary::LoadFromText(manager, text, "saved");
    EXPECT_EQ(again->ToText(), text);
    // One live instance for each level. If shared instances were made anew for each connection,
    // this number would grow with the paths through the lattice instead.
    EXPECT_EQ(again->GetLedger().liveInstances, kLevels);
    again->Destroy();
}

// A file cannot describe such a loop, since its positions point backward, so it is made in memory:
// A connects B, and B connects A.
TEST_F(SharedInstanceTest, AnInstanceThatLeadsBackToItselfIsNotSaved) {
    Load(LibraryText(kLinkSchemas, kLinkDefinitions,
                     R"(, "instances": [{"name": "A", "definition": "Link"}])"));
    assets::IAssetInstance* a = library->GetSavedInstance(0);
    InstanceRef b = CreateInstance(*library, "Link");
    SceneFace(b.get())->SetName("B");
    a->GetMutableProperty(UTF8String("next"))->SetConnectedInstance(b.get());
    b->GetMutableProperty(UTF8String("next"))->SetConnectedInstance(a);
    // The save has to notice the loop and give an error. B is not on the saved list, so the
    // message names A, the saved instance from which the loop is reached.
    EXPECT_EQ(Catch([&] { library->ToText(); }),
              "TestLibrary: the saved instance \"A\" leads back to itself through its connected "
              "instances");
    // Broken up again, so that the references can go.
    b->GetMutableProperty(UTF8String("next"))->SetConnectedInstance(nullptr);
    // A still connects B at this point, and that plain chain saves. The earlier refusal must have
    // left nothing behind in the library that spoils a later save.
    EXPECT_NO_THROW(library->ToText());
}

// Checks that the list follows an instance's end when that end comes from the scene side, and that
// it closes the gap and still takes new instances.
TEST_F(SharedInstanceTest, ASavedInstanceDestroyedThroughItsSceneFaceLeavesTheList) {
    Load(LibraryText(kLinkSchemas, kLinkDefinitions));
    std::vector<assets::IAssetInstance*> made;
    for (int i = 0; i < 4; ++i) {
        InstanceRef instance = CreateInstance(*library, "Link");
        SceneFace(instance.get())->SetName(("saved " + std::to_string(i)).c_str());
        library->AddSavedInstance(instance.get());
        // The second call must change nothing; the count of 4 after four rounds depends on it.
        library->AddSavedInstance(instance.get());  // once only
        // The smart reference ends with each round. From then on the library's list keeps the
        // instance alive, and the plain pointers collected here rely on that.
        made.push_back(instance.get());
    }
    ASSERT_EQ(library->GetSavedInstanceCount(), 4);
    // Takes out the second of four. Those behind it move up, so index 1 then gives the instance
    // that was third.
    SceneFace(made[1])->Destroy();
    ASSERT_EQ(library->GetSavedInstanceCount(), 3);
    EXPECT_EQ(library->GetSavedInstance(1), made[2]);
    // A new instance made where the destroyed one lay is a new one, and saved as such.
    InstanceRef later = CreateInstance(*library, "Link");
    library->AddSavedInstance(later.get());
    ASSERT_EQ(library->GetSavedInstanceCount(), 4);
    EXPECT_EQ(library->GetSavedInstance(3), later.get());
    // Four instances have the indexes 0 to 3, so 4 is the first one past the end. An index outside
    // the range gives a null pointer and no error.
    EXPECT_EQ(library->GetSavedInstance(4), nullptr);
    EXPECT_EQ(library->GetSavedInstance(-1), nullptr);
    // The test's own reference is given back before the library goes, and the pointer is cleared
    // so that nothing after the test uses the destroyed library.
    later.reset();
    library->Destroy();
    library = nullptr;
}

TEST_F(SharedInstanceTest, AnInstanceSavedInTwoLibrariesLeavesEachListOnItsOwn) {
    Load(LibraryText(kLinkSchemas, kLinkDefinitions));
    assets::AssetLibrary* other = assets::AssetLibrary::LoadFromText(
        manager, LibraryText(kLinkSchemas, kLinkDefinitions), "other library");
    InstanceRef shared = CreateInstance(*library, "Link");
    InstanceRef own = CreateInstance(*library, "Link");
    // Both libraries take the same instance, which was made by the first of them. Each must
    // recognize its own repeated call without being misled by the entry in the other's list.
    for (assets::AssetLibrary* saver : {library, other}) {
        saver->AddSavedInstance(shared.get());
        saver->AddSavedInstance(shared.get());  // once only, in each
    }
    library->AddSavedInstance(own.get());
    ASSERT_EQ(library->GetSavedInstanceCount(), 2);
    ASSERT_EQ(other->GetSavedInstanceCount(), 1);
    // The other library goes and gives back its reference; the instance stays saved here.
    other->Destroy();
    EXPECT_EQ(library->GetSavedInstanceCount(), 2);
    // Adding it once more shows that the first library still knows the instance as saved, after
    // the other library has let go of it.
    library->AddSavedInstance(shared.get());
    EXPECT_EQ(library->GetSavedInstanceCount(), 2);
    // The reference is dropped first, so that no smart reference is left pointing at the instance
    // when its scene face destroys it. The list still holds it, and it lies at index 0 because it
    // was added before the other one.
    shared.reset();
    SceneFace(library->GetSavedInstance(0))->Destroy();
    ASSERT_EQ(library->GetSavedInstanceCount(), 1);
    EXPECT_EQ(library->GetSavedInstance(0), own.get());
    own.reset();
    library->Destroy();
    library = nullptr;
}

// Prefetching may touch memory early but must have no visible effect, so the saved text from
// before the calls is compared with the one from after them.
TEST_F(SharedInstanceTest, PrefetchingSavedInstancesChangesNothingWhateverTheIndex) {
    Load(LibraryText(kLinkSchemas, kLinkDefinitions));
    std::vector<assets::IAssetInstance*> made;
    for (int i = 0; i < 3; ++i) {
        InstanceRef instance = CreateInstance(*library, "Link");
        library->AddSavedInstance(instance.get());
        made.push_back(instance.get());
    }
    const std::string before = library->ToText();
    // One saved instance gone through its scene face: its place must not be read.
    SceneFace(made[1])->Destroy();
    const std::string after = library->ToText();
    // Two instances are left, so just the indexes 0 and 1 exist. The others try a negative index,
    // the first past the end, the old length and one far out, each with five stages: thirty calls
    // in all.
    for (int index : {-1, 0, 1, 2, 3, 1000})
        for (int stage : {-1, 0, 1, 2, 3}) library->PrefetchSavedInstance(index, stage);
    // Shows that destroying the instance really changed the text. Without this, the comparison
    // that follows could pass on a list that still had all three.
    EXPECT_NE(after, before);
    EXPECT_EQ(library->ToText(), after);
    EXPECT_EQ(library->GetSavedInstanceCount(), 2);
    library->Destroy();
    library = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Long chains: nothing recurses on them, nothing is checked twice along them.

constexpr int kChain = 100000;

class LongChainTest : public ::testing::Test {
protected:
    // Loads the text, saves it, loads the saved text and saves that again: both saves must be
    // equal. Gives the second library.
    assets::AssetLibrary* RoundTrip(const std::string& text) {
        // Both libraries live in the fixture's one manager. The first is destroyed before the
        // return, so the objects that remain belong to the second, and the caller has to destroy
        // that one if it counts objects.
        assets::AssetLibrary* first = assets::AssetLibrary::LoadFromText(manager, text, "chain");
        const std::string saved = first->ToText();
        assets::AssetLibrary* second = assets::AssetLibrary::LoadFromText(manager, saved, "saved");
        // Compares the second save with the first, not with the text passed in, whose spacing and
        // order the library need not keep.
        EXPECT_EQ(second->ToText(), saved);
        first->Destroy();
        return second;
    }

    zor::KZorSdkManager manager;
};

TEST_F(LongChainTest, InstancesConnectedAHundredThousandDeep) {
    // Link i stands at position i, connects position i - 1 and has the depth i. Link 0 has neither
    // values nor connections and ends the chain.
    std::string pool = R"({"name": "link 0", "definition": "Link"})";
    for (int i = 1; i < kChain; ++i)
        pool += R"(, {"name": "link )" + std::to_string(i) +
                R"(", "definition": "Link", "values": {"depth": )" + std::to_string(i) +
                R"(}, "connected": {"next": [)" + std::to_string(i - 1) + "]}}";
    // Counted before the load, to be compared after the library is destroyed: each object that the
    // chain created must then be gone.
    const int objects = manager.GetObjectCount();
    assets::AssetLibrary* library =
        RoundTrip(LibraryText(kLinkSchemas, kLinkDefinitions,
                              ", \"connectedInstances\": [" + pool + "], \"instances\": [" +
                                  std::to_string(kChain - 1) + "]"));
    ASSERT_EQ(library->GetSavedInstanceCount(), 1);
    // Starts at 1 for the head itself and adds one for each step down. With three links it would
    // step twice and end at 3, standing on the link that connects nothing.
    int length = 1;
    assets::IAssetInstance* link = library->GetSavedInstance(0);
    for (; link->GetProperty(UTF8String("next"))->GetConnectedInstanceCount() == 1; ++length)
        link = Connected(link, "next");
    EXPECT_EQ(length, kChain);
    // The walk must have ended at link 0, the one that gives no depth of its own and so shows the
    // definition's default.
    EXPECT_EQ(AssetElements(link->GetProperty(UTF8String("depth"))->GetValue()),
              std::vector<std::string>{"0"});
    // Destroying the library releases the whole chain, link by link.
    library->Destroy();
    EXPECT_EQ(manager.GetObjectCount(), objects);
}

TEST_F(LongChainTest, DefinitionsConnectedAHundredThousandLong) {
    // D0 connects nothing, and each later definition names the one before it. The last, D99999,
    // therefore reaches all the others.
    std::string definitions = R"({"name": "D0", "schema": "S", "properties": []})";
    for (int i = 1; i < kChain; ++i)
        definitions += R"(, {"name": "D)" + std::to_string(i) +
                       R"(", "schema": "S", "properties": [{"name": "next", "type": "reference",
                          "connected": ["D)" +
                       std::to_string(i - 1) + "\"]}]}";
    assets::AssetLibrary* library = RoundTrip(LibraryText(kLinkSchemas, "[" + definitions + "]"));
    {
        // An instance of the last definition comes with a fresh instance of every other.
        InstanceRef head = CreateInstance(*library, ("D" + std::to_string(kChain - 1)).c_str());
        ASSERT_NE(head, nullptr);
        // Creating the head made one instance for each definition, 100000 together, though the
        // test asked for one and holds a reference to one.
        EXPECT_EQ(library->GetLedger().liveInstances, kChain);
    }
    // The head went out of scope just above, and the whole chain must have gone with it. Checked
    // inside that scope, the ledger would still show live instances.
    EXPECT_TRUE(library->GetLedger().IsBalanced()) << library->GetLedger();

    // The same chain closed into a loop is refused, the loop named in short.
    const std::string loop = LibraryText(
        kLinkSchemas,
        "[" +
            definitions.replace(
                0, std::string(R"({"name": "D0", "schema": "S", "properties": []})").size(),
                R"({"name": "D0", "schema": "S", "properties": [
                                    {"name": "next", "type": "reference", "connected": ["D)" +
                    std::to_string(kChain - 1) + "\"]}]}") +
            "]");
    // The path points to the connection that closes the loop, D1 naming D0. Written out, the loop
    // has 100001 names, since D0 stands at both ends; four are shown from the start and four from
    // the end, which leaves 99993. These numbers follow from kChain and change with it.
    EXPECT_EQ(Catch([&] { assets::AssetLibrary::LoadFromText(manager, loop, "loop"); }),
              "loop: /definitions/1/properties/0/connected/0: definition \"D0\" leads back to "
              "itself through its connected definitions: D0 -> D99999 -> D99998 -> D99997 -> ... "
              "(99993 more) -> D3 -> D2 -> D1 -> D0");
}

TEST_F(LongChainTest, SchemasDerivedAHundredThousandDeep) {
    // The root of the chain has no parent. The loop further down is made by replacing this first
    // entry up to its closing brace, which stays in the text.
    std::string schemas = R"({"name": "S0", "assetType": "materialappearance"})";
    for (int i = 1; i < kChain; ++i)
        schemas += R"(, {"name": "S)" + std::to_string(i) +
                   R"(", "assetType": "materialappearance", "parent": "S)" + std::to_string(i - 1) +
                   "\"}";
    const std::string definitions = R"([{"name": "Deepest", "schema": "S)" +
                                    std::to_string(kChain - 1) + R"(", "properties": []}])";
    assets::AssetLibrary* library = RoundTrip(LibraryText("[" + schemas + "]", definitions));
    InstanceRef instance = CreateInstance(*library, "Deepest");
    int depth = 0;
    // Walks from the instance's own schema up to the root, whose parent is null. S99999 counts as
    // 1 and S0 as 100000.
    for (const assets::IAssetSchema* schema = instance->GetSchema(); schema;
         schema = schema->GetParentSchema())
        ++depth;
    EXPECT_EQ(depth, kChain);

    // Closed into a loop, the chain is refused at its first schema.
    const std::string loop =
        LibraryText("[" +
                        schemas.replace(0, schemas.find('}'),
                                        R"({"name": "S0", "assetType": "materialappearance",
                                            "parent": "S)" +
                                            std::to_string(kChain - 1) + "\"") +
                        "]",
                    definitions);
    // S0 now names the last schema as its parent, so the loop shows up at the first schema read.
    // The count works as for the definitions: 100001 names less the eight shown.
    EXPECT_EQ(Catch([&] { assets::AssetLibrary::LoadFromText(manager, loop, "loop"); }),
              "loop: /schemas/0/parent: schema \"S0\" derives from itself: S0 -> S99999 -> "
              "S99998 -> S99997 -> ... (99993 more) -> S3 -> S2 -> S1 -> S0");
}

// ---------------------------------------------------------------------------------------------
// Text that no library holds, refused before anything is built, and references that do not
// resolve.

std::string Nested(int levels) {
    // Opening brackets followed by as many closing ones: two levels give [[]], an array that holds
    // one empty array.
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

// The column of the nth "[" in the text (on its one line), from 1.
std::string ColumnOfBracket(const std::string& text, int nth) {
    // Counts from 1 and expects the text to have that many brackets. In {"a": [[ the second
    // bracket lies at offset 7, so the result is 8.
    std::size_t at = 0;
    for (int i = 0; i < nth; ++i) at = text.find('[', i == 0 ? 0 : at + 1);
    return std::to_string(at + 1);
}

// ":line:column" of the first occurrence of part in the text, both from 1.
std::string At(const std::string& text, const std::string& part) {
    // The part must occur in the text. For "d" in "ab\ncd" the offset is 4 and the line break
    // before it lies at 2, which gives ":2:2". On the first line no break is found, and the column
    // is the offset plus 1. Columns count bytes, not characters.
    const std::size_t offset = text.find(part);
    const std::size_t lineStart = text.rfind('\n', offset);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                     text.begin(), text.begin() + static_cast<long>(offset), '\n'));
    const std::size_t column = lineStart == std::string::npos ? offset + 1 : offset - lineStart;
    return ":" + std::to_string(line) + ":" + std::to_string(column);
}

struct RefusedRow {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits, as
    // GoogleTest requires.
    const char* name;
    std::string text;
    std::string message;  // after the source name
};

// Leaves the root object open after a comma. Each row that uses it adds at least one member and
// the closing brace.
const std::string kHead = R"({"format": "vlrnassetlib", "version": 1, )";
// Stops inside the property p, so a row adds the rest of that property and then closes it, the
// property list, the definition, the definition list and the root. It contains one line break,
// which puts the values that follow on the second line.
const std::string kValueDefinition =
    R"("schemas": [{"name": "S", "assetType": "texture"}], "definitions": [{"name": "D",
    "schema": "S", "properties": [{"name": "p", )";

std::vector<RefusedRow> RefusedRows() {
    std::vector<RefusedRow> rows;
    // The root object is the first level, so a name array of 511 levels is 512 deep.
    const std::string deep = kHead + R"("name": )" + Nested(100000) + "}";
    // The root takes one level, so the 511th bracket is level 512 and still allowed. The 512th is
    // the first one too deep, and the reader stops there however many follow.
    rows.push_back({"NestedAHundredThousandDeep", deep,
                    ":1:" + ColumnOfBracket(deep, 512) + ": nesting deeper than 512 levels"});
    rows.push_back({"NestedOneLevelTooDeep", kHead + R"("name": )" + Nested(512) + "}",
                    ":1:" + ColumnOfBracket(kHead + R"("name": )" + Nested(512), 512) +
                        ": nesting deeper than 512 levels"});
    // The deepest nesting that passes, so the refusal now has another reason: a name must be a
    // string. The message also changes form, from line and column to a path, because the text as
    // such was readable.
    rows.push_back({"NestedAsDeepAsAllowed", kHead + R"("name": )" + Nested(511) + "}",
                    ": /name: expected a string, found an array of 1"});
    // A double ends near 1.8e308. Reading this number as infinity would let a value into the
    // library that the file did not state.
    const std::string tooLarge =
        kHead + kValueDefinition + R"("type": "scalar", "value": 1e400}]}]})";
    rows.push_back({"NumberTooLargeForADouble", tooLarge,
                    At(tooLarge, "1e400") + ": the number 1e400 is too large for a double"});
    const std::string negative = kHead + R"("schemas": [], "definitions": [], "name": -2.5E+309})";
    rows.push_back({"NegativeNumberTooLargeForADouble", negative,
                    At(negative, "-2.5") + ": the number -2.5E+309 is too large for a double"});
    // Written without an exponent, 401 digits long. The message cuts it after 37 characters, the 1
    // and 36 zeros. The place is found by "1000", because the version's 1 comes earlier in the
    // text but is followed by a comma.
    const std::string digits = kHead + R"("name": 1)" + std::string(400, '0') + "}";
    rows.push_back({"IntegerTooLargeForADouble", digits,
                    At(digits, "1000") + ": the number 1" + std::string(36, '0') +
                        "... is too large for a double"});
    // The length of 22 takes in the NUL and all that follows it up to the closing brace; a plain
    // literal would end at the NUL.
    const std::string rawNul = kHead + std::string("\"name\": \"Oak \0 Floor\"}", 22);
    rows.push_back(
        {"RawNulInAName", rawNul,
         At(rawNul, std::string(1, '\0')) + ": a NUL character, which no library file holds"});
    // In the file this is an ordinary run of six characters, and the NUL arises when the escape is
    // read. The place given is that of the escape, not of the name's start.
    const std::string escapedNul = kHead + R"("name": "Oak \u0000 Floor"})";
    rows.push_back({"EscapedNulInAName", escapedNul,
                    At(escapedNul, "\\u0000") +
                        ": a text holds a NUL character (\\u0000), which no name or "
                        "value of a library can hold"});
    const std::string nulValue =
        kHead + kValueDefinition + R"("type": "string", "value": "a\u0000b"}]}]})";
    rows.push_back({"EscapedNulInAValue", nulValue,
                    At(nulValue, "\\u0000") +
                        ": a text holds a NUL character (\\u0000), which no name or "
                        "value of a library can hold"});
    // The JSON is already complete at the brace, 12 characters in, and the NUL is the thirteenth.
    // It must still be refused, so the reader has to go by the text's full length and not stop
    // where a C string would.
    const std::string nulAfter = kHead + std::string("\"name\": \"x\"}\0junk", 17);
    rows.push_back(
        {"NulAfterTheText", nulAfter,
         At(nulAfter, std::string(1, '\0')) + ": a NUL character, which no library file holds"});
    // This is the largest unsigned 64-bit number. Cut down to 32 bits it would quietly become -1,
    // so the range has to be checked before the number is converted.
    rows.push_back(
        {"UnsignedMaximumIntoAnInteger",
         kHead + kValueDefinition + R"("type": "integer", "value": 18446744073709551615}]}]})",
         ": /definitions/0/properties/0/value: 18446744073709551615 does not fit in a 32-bit "
         "integer"});
    // Cut down to 32 bits it would be 4294967295, a permitted flag word, and the mistake in the
    // file would go unnoticed.
    rows.push_back({"UnsignedMaximumAsFlags",
                    kHead + kValueDefinition +
                        R"("type": "integer", "value": 1, "flags": 18446744073709551615}]}]})",
                    ": /definitions/0/properties/0/flags: expected a flag word (an integer from 0 "
                    "to 4294967295), found the number 18446744073709551615"});
    // This is 2 to the 64th plus 1: wrapped around at 64 bits it would be 1, the very version that
    // the reader accepts. The row writes its own head, because the shared one already states a
    // version.
    rows.push_back(
        {"UnsignedMaximumAsVersion",
         R"({"format": "vlrnassetlib", "version": 18446744073709551617})",
         ": /version: unsupported version: found the number 1.8446744073709552e+19, this "
         "reader reads version 1"});
    // The spelling that a save produces is "nan" in small letters; no other casing is taken for a
    // number.
    rows.push_back({"NotANumberSpelledOtherwise",
                    kHead + kValueDefinition + R"("type": "scalar", "value": "NaN"}]}]})",
                    ": /definitions/0/properties/0/value: expected a number, found the string "
                    "\"NaN\""});
    rows.push_back({"ControlCharactersInANameArePrintedEscaped",
                    kHead + R"("schemas": [{"name": "a\nb\u001b", "assetType": "t"},
                                           {"name": "a\nb\u001b", "assetType": "t"}]})",
                    ": /schemas/1/name: duplicate schema name \"a\\nb\\x1b\" (first at "
                    "/schemas/0)"});
    // References among instances.
    const std::string link = R"("schemas": [{"name": "S", "assetType": "texture"}],
        "definitions": [{"name": "L", "schema": "S", "properties": [{"name": "next",
        "type": "reference"}]}], )";
    // A connected instance may refer just to positions before its own. Entry 0 has none before it,
    // so position 1 is refused although an entry 1 exists. This rule is what keeps loops out of
    // files.
    rows.push_back({"ReferenceToALaterConnectedInstance", kHead + link + R"("connectedInstances": [
                        {"definition": "L", "connected": {"next": [1]}}, {"definition": "L"}]})",
                    ": /connectedInstances/0/connected/next/0: refers to connected instance 1, "
                    "but only 0 come before it"});
    rows.push_back({"ReferenceToItself", kHead + link + R"("connectedInstances": [
                        {"definition": "L", "connected": {"next": [0]}}]})",
                    ": /connectedInstances/0/connected/next/0: refers to connected instance 0, "
                    "but only 0 come before it"});
    // The saved list comes after the whole pool, so it may use each position in it. With one entry
    // in the pool that is position 0 alone.
    rows.push_back({"SavedReferenceOutOfRange",
                    kHead + link + R"("connectedInstances": [{"definition": "L"}],
                                      "instances": [1]})",
                    ": /instances/0: refers to connected instance 1, but only 1 come before it"});
    // A position may stand once in the saved list. The instance written in place between the two
    // is allowed and counts as an entry, which is why the repeated one is at index 2.
    rows.push_back({"ConnectedInstanceSavedTwice",
                    kHead + link + R"("connectedInstances": [{"definition": "L"}],
                                      "instances": [0, {"definition": "L"}, 0]})",
                    ": /instances/2: connected instance 0 is saved twice (also at /instances/0)"});
    // A negative number can be no position at all, so the message differs from the one for a
    // position that is merely too high.
    rows.push_back({"NegativeReference",
                    kHead + link + R"("connectedInstances": [{"definition": "L"}],
                                      "instances": [{"definition": "L",
                                                     "connected": {"next": [-1]}}]})",
                    ": /instances/0/connected/next/0: expected an instance or the position of a "
                    "connected instance, found the number -1"});
    // Instances written in place may refer to the pool at any depth. Position 0 is accepted and 3
    // is refused, so the path ends in 1, the second entry of the inner list.
    rows.push_back({"ReferenceInAnOlderInstanceWrittenInPlace",
                    kHead + link + R"("connectedInstances": [{"definition": "L"}],
                        "instances": [{"definition": "L", "connected": {"next": [
                            {"definition": "L", "connected": {"next": [0, 3]}}]}}]})",
                    ": /instances/0/connected/next/0/connected/next/1: refers to connected "
                    "instance 3, but only 1 come before it"});
    return rows;
}

// GoogleTest finds this function through the row's namespace and uses it to print a parameter. It
// keeps the texts out of the test output, one of which holds 200000 brackets.
void PrintTo(const RefusedRow& row, std::ostream* out) {
    *out << row.name;
}

class RefusedTextTest : public ::testing::TestWithParam<RefusedRow> {};

// The message has to match in full, with the source name "lib" in front. The manager is new in
// each test, so the counts of zero mean that the refused text left no object and no document
// behind.
TEST_P(RefusedTextTest, IsRefusedWithItsPlaceAndChangesNothing) {
    zor::KZorSdkManager manager;
    EXPECT_EQ(Catch([&] { assets::AssetLibrary::LoadFromText(manager, GetParam().text, "lib"); }),
              "lib" + GetParam().message);
    EXPECT_EQ(manager.GetObjectCount(), 0);
    EXPECT_EQ(manager.GetDocumentCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(TextNoLibraryHolds, RefusedTextTest, ::testing::ValuesIn(RefusedRows()),
                         [](const ::testing::TestParamInfo<RefusedRow>& info) {
                             // Names each test after its row, so that a failure can be told by
                             // name and not by its index in the list.
                             return std::string(info.param.name);
                         });

// Older files write connected instances in place; they still load, and save in the new form.
TEST(OlderLibraryFileTest, InstancesWrittenInPlaceLoadAndSaveByPosition) {
    // Three instances lie inside one another here, with just the outer one on the saved list.
    // Loading must accept that form, and the next save must move the inner ones into the list of
    // connected instances.
    zor::KZorSdkManager manager;
    assets::AssetLibrary* library = assets::AssetLibrary::LoadFromText(
        manager, LibraryText(kLinkSchemas, kLinkDefinitions, R"(, "instances": [
            {"name": "outer", "definition": "Link", "connected": {"next": [
                {"name": "middle", "definition": "Link", "connected": {"next": [
                    {"name": "inner", "definition": "Link", "values": {"depth": 2}}]}}]}}])"),
        "older");
    const std::string text = library->ToText();
    EXPECT_NE(text.find(R"("connectedInstances": [)"), std::string::npos) << text;
    assets::AssetLibrary* again = assets::AssetLibrary::LoadFromText(manager, text, "saved");
    assets::IAssetInstance* inner =
        Connected(Connected(again->GetSavedInstance(0), "next"), "next");
    // Two steps along next lead from the outer instance past the middle one to the innermost. Its
    // name and its depth of 2 must have come through the change of form.
    EXPECT_STREQ(SceneFace(inner)->GetName(), "inner");
    EXPECT_EQ(AssetElements(inner->GetProperty(UTF8String("depth"))->GetValue()),
              std::vector<std::string>{"2"});
    // Outer, middle and inner, once each: moving them into the pool must neither copy an instance
    // nor drop one.
    EXPECT_EQ(again->GetLedger().liveInstances, 3);
}

}  // namespace
}  // namespace velorin::platform::assets::testing
