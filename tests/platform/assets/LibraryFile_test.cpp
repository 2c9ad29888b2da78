// Library files: load, save, load gives an equal library over every value kind; bad files are
// rejected with a message naming the file, the place and the fault, and leave the manager as
// it was.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "AssetTestSupport.h"

namespace velorin::platform::assets::testing {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string rather than an exception, so a comparison with
// saved text then fails at the caller's EXPECT.
std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Copies the text into a std::string, so that callers can join the result with + straight away.
std::string StringProperty(const zor::KZorObject& object, const char* name) {
    return object.FindProperty(name, true).Get<zor::KString>().Str();
}

// Declared ahead because the two describers call each other: an instance describes its properties,
// and a property describes the instances connected to it.
std::string DescribeInstance(assets::IAssetInstance* instance, const std::string& indent);

// Writes one line for the property, then its connected instances four spaces deeper. With the
// instance at indent 0, its properties stand at 2, a connected instance at 6 and that one's
// properties at 8. The recursion ends at properties with nothing connected, so it relies on
// connections that form no cycle.
std::string DescribeProperty(const assets::IProperty* property, const std::string& indent) {
    UTF8String name, label, tooltip;
    property->GetName(name);
    property->GetTextAttribute(label, UTF8String(""));
    property->GetTextAttribute(tooltip, UTF8String("tooltip"));
    std::string text = indent + name.str() + " type " + std::to_string(property->GetType()) +
                       " flags " + std::to_string(property->GetFlags()) +
                       (property->IsConnectionEnabled() ? " on" : " off");
    // The slash keeps the two texts apart: a label alone gives "x/", a tooltip alone "/x", so a
    // text that moved from one to the other shows as a difference.
    if (!label.isEmpty() || !tooltip.isEmpty())
        text += " text " + label.str() + "/" + tooltip.str();
    // The cast gives null for values that are not scalars, and those get no unit in the text.
    if (const auto* scalar = dynamic_cast<const assets::IScalarValue*>(property->GetValue()))
        text += " unit " + std::to_string(scalar->GetUnit());
    text += " =";
    // Brackets around each element make the element count part of the description: two elements a
    // and b give " [a] [b]", which differs from one element "a b".
    for (const std::string& element : AssetElements(property->GetValue()))
        text += " [" + element + "]";
    text += "\n";
    for (int i = 0; i < property->GetConnectedInstanceCount(); ++i) {
        // The InstanceRef takes over the reference that GetConnectedInstance hands out and drops
        // it at the end of each pass, so describing a library doesn't change its reference counts.
        InstanceRef connected(property->GetConnectedInstance(i));
        text += DescribeInstance(connected.get(), indent + "    ");
    }
    return text;
}

// Everything the asset API and the scene face show of an instance, its connected ones included.
std::string DescribeInstance(assets::IAssetInstance* instance, const std::string& indent) {
    // An instance without a definition is still described, with the name left empty.
    DefinitionRef definition(instance->GetDefinition());
    UTF8String definitionName;
    if (definition) definition->GetName(definitionName);
    std::string text =
        indent + "instance " + SceneFace(instance)->GetName() + " of " + definitionName.str() + ":";
    // Lists the instance's own schema first, then its ancestors up to the one with no parent. The
    // walk ends only because schemas can't derive from themselves, which the loader enforces (see
    // schema_cycle.json below).
    for (const assets::IAssetSchema* schema = instance->GetSchema(); schema;
         schema = schema->GetParentSchema()) {
        UTF8String name, type;
        schema->GetName(name);
        schema->GetAssetType(type);
        text += " " + name.str() + "(" + type.str() + ")";
    }
    text += "\n";
    // Properties are written in iterator order, so two instances with equal values in a different
    // order give different descriptions.
    assets::IPropertyIterator* iterator = instance->CreatePropertyIterator(0);
    for (; iterator->IsValid(); iterator->Next())
        text += DescribeProperty(iterator->GetCurrent(), indent + "  ");
    // The iterator goes back to the instance that created it, and only after the loop has finished
    // with it.
    instance->ReleasePropertyIterator(iterator);
    return text;
}

// Goes down three levels, implementation, binding table and entry, each indented two spaces more.
// All are taken in index order, so a reordering counts as a difference too.
std::string DescribeImplementations(const zor::KZorObject& definition) {
    std::string text;
    for (int i = 0; i < definition.GetImplementationCount(); ++i) {
        const zor::KZorImplementation* implementation = definition.GetImplementation(i);
        text += "  implementation " + std::string(implementation->GetName()) + " " +
                StringProperty(*implementation, "Language") + " " +
                StringProperty(*implementation, "LanguageVersion") + " " +
                StringProperty(*implementation, "RenderAPI") + " " +
                StringProperty(*implementation, "RenderAPIVersion") + "\n";
        for (int t = 0; t < implementation->GetTableCount(); ++t) {
            const zor::KZorBindingTable* table = implementation->GetTable(t);
            text += "    table " + std::string(table->GetName()) + " " +
                    StringProperty(*table, "TargetName") + " " +
                    StringProperty(*table, "TargetType") + "\n";
            for (int e = 0; e < table->GetEntryCount(); ++e) {
                const zor::KZorBindingTableEntry& entry = table->GetEntry(e);
                // The flag picks the side of the binding: true gives the type that goes with the
                // source, false the one that goes with the destination.
                text += "      " + std::string(entry.GetSource()) + ":" + entry.GetEntryType(true) +
                        " -> " + entry.GetDestination() + ":" + entry.GetEntryType(false) + "\n";
            }
        }
    }
    return text;
}

// The library as its users see it: each definition through a fresh instance, with its
// implementations, and the saved instances.
std::string DescribeLibrary(const assets::AssetLibrary& library) {
    // Search folders are left out of the description, so tests that care about them compare them
    // separately.
    std::string text = std::string("library ") + library.GetName() + "\n";
    for (int i = 0; i < library.GetDefinitionCount(); ++i) {
        assets::IAssetDefinition* definition = library.GetDefinition(i);
        // A new instance shows the values the definition hands out. It lives for this pass only,
        // so no instance is left behind in the library.
        InstanceRef instance(definition->CreateInstance());
        text += DescribeInstance(instance.get(), "");
        text += DescribeImplementations(*SceneFace(definition));
    }
    // Saved instances are not wrapped in an InstanceRef: the library keeps holding them, and
    // releasing them here would take away its own reference. The prefix tells them from the fresh
    // instances above.
    for (int i = 0; i < library.GetSavedInstanceCount(); ++i)
        text += "saved " + DescribeInstance(library.GetSavedInstance(i), "");
    return text;
}

class LibraryFileTest : public ::testing::Test {
protected:
    // The tests below depend on what this file holds: exactly two saved instances, with "Red
    // paint" first and a bitmap connected to its texture slot.
    assets::AssetLibrary* LoadEveryKind() {
        return assets::AssetLibrary::Load(manager, TestData("every_kind.vlrnlib.json"));
    }

    // GoogleTest builds a new fixture object for each test, so each starts with an empty manager.
    // Libraries loaded during one test share it.
    zor::KZorSdkManager manager;
};

// Checks equality in three ways: what users see, the saved text itself, and the search folders,
// which the description doesn't cover. Both libraries are in the manager at the same time.
TEST_F(LibraryFileTest, LoadSaveLoadGivesAnEqualLibrary) {
    assets::AssetLibrary* loaded = LoadEveryKind();
    const std::string text = loaded->ToText();
    // Text has no file of its own, so the folder for relative search folders is passed in. It is
    // the one every_kind was loaded from; with another, the search folder check below would fail.
    assets::AssetLibrary* again =
        assets::AssetLibrary::LoadFromText(manager, text, "saved text", TestData(""));
    EXPECT_EQ(DescribeLibrary(*again), DescribeLibrary(*loaded));
    // Saving must be stable: writing the reloaded library gives the same text character for
    // character, including order and number formatting.
    EXPECT_EQ(again->ToText(), text);
    EXPECT_EQ(again->GetSearchFolders(), loaded->GetSearchFolders());
}

TEST_F(LibraryFileTest, SaveWritesAFileThatLoadsBack) {
    assets::AssetLibrary* loaded = LoadEveryKind();
    const std::string path = ::testing::TempDir() + "every_kind_saved.vlrnlib.json";
    loaded->Save(path);
    // No temporary file may remain beside the target once Save has returned.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(ReadText(path), loaded->ToText());
    // Search folders are not compared here: this copy lies in another folder, and relative search
    // folders are resolved against the folder of the file.
    assets::AssetLibrary* again = assets::AssetLibrary::Load(manager, path);
    EXPECT_EQ(DescribeLibrary(*again), DescribeLibrary(*loaded));
    // The EXPECT checks above don't end the test when they fail, so the file is removed in that
    // case as well.
    std::remove(path.c_str());
}

TEST_F(LibraryFileTest, SaveToAnUnwritablePlaceThrowsAndWritesNothing) {
    assets::AssetLibrary* loaded = LoadEveryKind();
    const std::string path = ::testing::TempDir() + "no_such_folder/library.json";
    try {
        loaded->Save(path);
        // FAIL reports and returns from the test, so reaching it means Save returned normally. An
        // exception of another type is not caught here and also fails the test.
        FAIL() << "no error";
    } catch (const assets::AssetLibraryError& error) {
        EXPECT_NE(std::string(error.what()).find(path + ": cannot be written"), std::string::npos)
            << error.what();
    }
    // Save must not create the missing parent folder on its way to the error.
    EXPECT_FALSE(fs::exists(::testing::TempDir() + "no_such_folder"));
}

TEST_F(LibraryFileTest, SavedInstancesAreMadeWithTheirValuesConnectionsAndStates) {
    assets::AssetLibrary* loaded = LoadEveryKind();
    // ASSERT rather than EXPECT, because the indexes 0 and 1 used below are valid only if this
    // holds.
    ASSERT_EQ(loaded->GetSavedInstanceCount(), 2);
    assets::IAssetInstance* red = loaded->GetSavedInstance(0);
    EXPECT_STREQ(SceneFace(red)->GetName(), "Red paint");
    EXPECT_EQ(AssetElements(red->GetProperty(UTF8String("color"))->GetValue()),
              std::vector<std::string>{Color(1, 0, 0, 1)});
    EXPECT_EQ(AssetElements(red->GetProperty(UTF8String("scalar_3"))->GetValue()),
              (std::vector<std::string>{Number(4), Number(5), Number(6)}));
    EXPECT_EQ(AssetElements(red->GetProperty(UTF8String("boolean_list"))->GetValue()),
              std::vector<std::string>{"true"});
    // Values not given keep the definition's.
    EXPECT_EQ(AssetElements(red->GetProperty(UTF8String("enum"))->GetValue()),
              std::vector<std::string>{"3"});

    const assets::IProperty* slot = red->GetProperty(UTF8String("texture_slot"));
    EXPECT_TRUE(slot->IsConnectionEnabled());
    ASSERT_EQ(slot->GetConnectedInstanceCount(), 1);
    // This reference is the test's own and adds to the ledger until it is reset further down.
    InstanceRef bitmap(slot->GetConnectedInstance(0));
    EXPECT_STREQ(SceneFace(bitmap.get())->GetName(), "Red bitmap");
    EXPECT_EQ(AssetElements(bitmap->GetProperty(UTF8String("bitmap_file"))->GetValue()),
              std::vector<std::string>{"red.png"});

    // The second saved instance has nothing in the same slot, so a connection belongs to one
    // instance and is not shared through the definition.
    EXPECT_EQ(loaded->GetSavedInstance(1)
                  ->GetProperty(UTF8String("texture_slot"))
                  ->GetConnectedInstanceCount(),
              0);
    // Drop the test's own reference before counting, or instanceReferences would be 4 instead of
    // 3. The expected 3 are the two saved instances and the connected bitmap, with one reference
    // each.
    bitmap.reset();
    // The library holds its saved instances (and they their connected ones), nothing more.
    EXPECT_EQ(loaded->GetLedger().liveInstances, 3);
    EXPECT_EQ(loaded->GetLedger().instanceReferences, 3);
}

// Changes the library by several routes, through the asset API, through the scene face, by
// disconnecting and by adding an instance, then reloads the text to see that each change was
// written.
TEST_F(LibraryFileTest, SaveWritesTheValuesAsTheyAreNow) {
    assets::AssetLibrary* loaded = LoadEveryKind();
    assets::IAssetInstance* red = loaded->GetSavedInstance(0);
    // The cast result is used without a check, so this relies on the enum property having an
    // integer value.
    dynamic_cast<assets::IIntegerValue*>(
        red->GetMutableProperty(UTF8String("enum"))->GetMutableValue())
        ->SetInteger(9, 0);
    // Set on the scene side but read back below through the asset API, so the writer has to pick
    // up values from either face.
    SceneFace(red)->FindProperty("string", true).Set(zor::KString("set on the scene face"));
    // Null disconnects the slot; the reloaded instance is expected to have no connected instance.
    red->GetMutableProperty(UTF8String("texture_slot"))->SetConnectedInstance(nullptr);
    InstanceRef added = CreateInstance(*loaded, "Bitmap");
    loaded->AddSavedInstance(added.get());
    // Adding the same instance again is deliberate and must have no effect: 2 from the file plus 1
    // gives the 3 expected below, not 4.
    loaded->AddSavedInstance(added.get());

    assets::AssetLibrary* again =
        assets::AssetLibrary::LoadFromText(manager, loaded->ToText(), "saved text");
    ASSERT_EQ(again->GetSavedInstanceCount(), 3);
    assets::IAssetInstance* reloaded = again->GetSavedInstance(0);
    EXPECT_EQ(AssetElements(reloaded->GetProperty(UTF8String("enum"))->GetValue()),
              std::vector<std::string>{"9"});
    EXPECT_EQ(AssetElements(reloaded->GetProperty(UTF8String("string"))->GetValue()),
              std::vector<std::string>{"set on the scene face"});
    EXPECT_EQ(reloaded->GetProperty(UTF8String("texture_slot"))->GetConnectedInstanceCount(), 0);
    // Added instances follow those from the file, so the new one is at index 2. The InstanceRef
    // still holds the original for the comparison.
    EXPECT_EQ(DescribeInstance(again->GetSavedInstance(2), ""), DescribeInstance(added.get(), ""));
}

TEST_F(LibraryFileTest, SavingAnInstanceOfADefinitionTheLibraryLacksThrows) {
    assets::AssetLibrary* loaded = LoadEveryKind();
    // A second library in the same manager, so the instance is a valid one whose definition merely
    // belongs elsewhere.
    assets::AssetLibrary* other = assets::AssetLibrary::LoadDefault(manager);
    InstanceRef foreign = CreateInstance(*other, "Generic");
    // Adding a foreign instance is accepted; the error comes only when the library is written.
    loaded->AddSavedInstance(foreign.get());
    try {
        loaded->ToText();
        FAIL() << "no error";
    } catch (const assets::AssetLibraryError& error) {
        EXPECT_NE(std::string(error.what()).find("\"Generic\", which the library does not hold"),
                  std::string::npos)
            << error.what();
    }
    // Destroyed through its scene face, it is no longer saved, and the library saves again.
    static_cast<void>(foreign.release());  // destroying the scene face gives it back
    // Index 2 is the foreign instance, after the two from the file. The InstanceRef had to let go
    // first, otherwise its destructor would give back a reference that Destroy has already given
    // back.
    SceneFace(loaded->GetSavedInstance(2))->Destroy();
    EXPECT_EQ(loaded->GetSavedInstanceCount(), 2);
    EXPECT_NO_THROW(loaded->ToText());
}

TEST_F(LibraryFileTest, RelativeSearchFoldersAreTakenAgainstTheFilesFolder) {
    assets::AssetLibrary* loaded = LoadEveryKind();
    // The expected folder is normalised as text, without looking at the disk, because the
    // comparison is between exact strings. The names are appended directly, so TestData("") must
    // end in a separator.
    const std::string folder = fs::path(TestData("")).lexically_normal().string();
    EXPECT_EQ(loaded->GetSearchFolders(),
              (std::vector<std::string>{folder + "textures", folder + "more"}));
    // Saving keeps them as written.
    EXPECT_NE(loaded->ToText().find(R"("searchFolders": [)"), std::string::npos);
    // The resolved folder must not appear in the saved text; written out, it would tie the library
    // to the place it was loaded from.
    EXPECT_EQ(loaded->ToText().find(folder), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Bad files.

struct BadFileRow {
    // Name inside the invalid/ test folder. The part before the first dot also becomes the test's
    // name, so it must be unique among the rows and made of letters, digits and underscores.
    const char* file;
    const char* place;  // after the file name: ":line:column" or ": /json/path"
    // Only the start of the fault text is compared, so a row may stop before any further detail in
    // the message.
    const char* fault;
};

// Malformed JSON is placed by line and column, everything else by its path in the document, with
// array indexes from 0: /definitions/0/properties/1/name is the name of the second property of the
// first definition. For duplicates the place is the later one, and the fault names the first. The
// scene file has no place, so its fault brings its own ": ".
const BadFileRow kBadFiles[] = {
    {"syntax_error.json", ":5:28",
     "malformed JSON: syntax error while parsing object - unexpected string literal; expected "
     "'}'"},
    {"empty.json", ":1:1",
     "malformed JSON: syntax error while parsing value - unexpected end of input"},
    {"not_an_object.json", ": /", "a library file holds one JSON object, found an array of 3"},
    {"missing_format.json", ": /", "missing member \"format\""},
    {"wrong_format.json", ": /format", "expected \"vlrnassetlib\", found the string \"gltf\""},
    {"scene_file.json", "", ": is a scene file, not an asset library file"},
    {"wrong_version.json", ": /version", "unsupported version: found the number 2"},
    {"unknown_member.json", ": /definitons", "unknown key \"definitons\""},
    {"unknown_type.json", ": /definitions/0/properties/0/type", "unknown type \"colour\""},
    {"type_code_out_of_range.json", ": /definitions/0/properties/0/type", "unknown type code 13"},
    {"color_of_three_numbers.json", ": /definitions/0/properties/0/value",
     "a colour is [red, green, blue, alpha]"},
    {"list_value_not_an_array.json", ": /definitions/0/properties/0/value",
     "a list (flag 0x4) is an array"},
    {"array_without_list_flag.json", ": /definitions/0/properties/0/value",
     "expected an integer, found an array of 2 (several elements need the list flag 0x4)"},
    {"scalar_of_five_numbers.json", ": /definitions/0/properties/0/value",
     "a scalar that is not a list is a number or an array of 2, 3, 4 or 16 numbers, found an array "
     "of 5"},
    {"distance_of_two_numbers.json", ": /definitions/0/properties/0/value",
     "expected one number (a distance)"},
    {"integer_with_fraction.json", ": /definitions/0/properties/0/value",
     "expected an integer, found the number 1.5"},
    {"integer_too_large.json", ": /definitions/0/properties/0/value",
     "4294967296 does not fit in a 32-bit integer"},
    {"boolean_as_number.json", ": /definitions/0/properties/0/value",
     "expected true or false, found the number 1"},
    {"empty_boolean_list.json", ": /definitions/0/properties/0/value",
     "a boolean list has at least one element"},
    {"reference_with_value.json", ": /definitions/0/properties/0/value",
     "a reference has no value"},
    {"missing_value.json", ": /definitions/0/properties/0", "missing member \"value\""},
    {"odd_blob.json", ": /definitions/0/properties/0/value",
     "a blob has an even number of hex digits"},
    {"blob_not_hex.json", ": /definitions/0/properties/0/value", "'z' is not a hex digit"},
    {"unit_on_a_string.json", ": /definitions/0/properties/0/unit", "only scalars have a unit"},
    {"negative_flags.json", ": /definitions/0/properties/0/flags", "expected a flag word"},
    {"text_attribute_not_a_string.json", ": /definitions/0/properties/0/textAttributes/",
     "expected a string"},
    {"property_name_with_bar.json", ": /definitions/0/properties/0/name",
     "a property name may not contain \"|\""},
    {"empty_definition_name.json", ": /definitions/0/name", "may not be empty"},
    {"definition_without_schema.json", ": /definitions/0", "missing member \"schema\""},
    {"unknown_schema.json", ": /definitions/0/schema", "unknown schema \"Missing\""},
    {"unknown_parent_schema.json", ": /schemas/0/parent", "unknown parent schema \"Missing\""},
    {"schema_cycle.json", ": /schemas/1/parent", "schema \"A\" derives from itself: A -> B -> A"},
    {"duplicate_schema_name.json", ": /schemas/1/name",
     "duplicate schema name \"S\" (first at /schemas/0)"},
    {"duplicate_property_name.json", ": /definitions/0/properties/1/name",
     "duplicate property name \"p\" in definition \"D\" (first at /definitions/0/properties/0)"},
    {"unknown_connected_definition.json", ": /definitions/0/properties/0/connected/0",
     "unknown connected definition \"Missing\""},
    {"connected_definition_cycle.json", ": /definitions/2/properties/0/connected/0",
     "definition \"A\" leads back to itself through its connected definitions: A -> B -> C -> A"},
    {"connected_to_a_same_named_definition.json", ": /definitions/2/properties/0/connected/0",
     "definition \"B\" leads back to itself through its connected definitions: B -> A -> B"},
    {"instance_of_unknown_definition.json", ": /instances/0/definition",
     "unknown definition \"Missing\""},
    {"instance_value_of_unknown_property.json", ": /instances/0/values/q",
     "definition \"D\" has no property \"q\""},
    {"instance_value_of_another_shape.json", ": /instances/0/values/p",
     "the value does not fit property \"p\", whose value has 3 element(s)"},
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter.
// Without it, a row would be printed as raw bytes.
void PrintTo(const BadFileRow& row, std::ostream* out) {
    *out << row.file;
}

class BadFileTest : public ::testing::TestWithParam<BadFileRow> {};

// Loads one bad file into a manager already in use and compares object, document and class counts
// before and after. A failed load must neither leave its own objects behind nor remove those that
// were there.
TEST_P(BadFileTest, IsRejectedWithWhereAndWhatAndLeavesTheManagerUnchanged) {
    zor::KZorSdkManager manager;
    // Something there already, a library among it.
    zor::KZorTexture::Create(&manager, "existing");
    assets::AssetLibrary::LoadFromText(manager, LibraryText("[]", "[]"), "good");
    // Counted after the setup above, so the texture and the good library are part of the state
    // that has to survive.
    const int objects = manager.GetObjectCount();
    const int documents = manager.GetDocumentCount();
    const int classes = manager.GetClassCount();

    const std::string path = TestData(std::string("invalid/") + GetParam().file);
    try {
        assets::AssetLibrary::Load(manager, path);
        FAIL() << "loaded without an error";
    } catch (const assets::AssetLibraryError& error) {
        // The message starts with the file, the place and the fault; more detail may follow.
        const std::string expected =
            path + GetParam().place + (*GetParam().place ? ": " : "") + GetParam().fault;
        const std::string message = error.what();
        // Compares the beginning only. A message shorter than expected is returned whole by
        // substr, so it fails the comparison instead of throwing.
        EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
    }
    EXPECT_EQ(manager.GetObjectCount(), objects);
    EXPECT_EQ(manager.GetDocumentCount(), documents);
    EXPECT_EQ(manager.GetClassCount(), classes);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfFault, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFileRow>& info) {
                             const std::string name = info.param.file;
                             // Turns "empty.json" into "empty", since GoogleTest doesn't accept a
                             // dot in a parameter name.
                             return name.substr(0, name.find('.'));
                         });

TEST(LibraryFileErrorTest, NamesAMissingFileOrAFolder) {
    zor::KZorSdkManager manager;
    const std::string missing = TestData("no_such_library.json");
    try {
        assets::AssetLibrary::Load(manager, missing);
        FAIL() << "no error";
    } catch (const assets::AssetLibraryError& error) {
        // The reason comes from strerror, whose wording depends on the platform, so the test asks
        // the same function instead of spelling it out. The whole message must match, not just its
        // start.
        EXPECT_EQ(std::string(error.what()),
                  missing + ": cannot be opened: " + std::strerror(ENOENT));
    }
    try {
        // This is the folder holding the bad files, so the path exists but is not a file, which
        // has to give a different message from a missing path.
        assets::AssetLibrary::Load(manager, TestData("invalid"));
        FAIL() << "no error";
    } catch (const assets::AssetLibraryError& error) {
        EXPECT_EQ(std::string(error.what()), TestData("invalid") + ": is a folder, not a file");
    }
    // The manager started empty, so zero covers both failed loads.
    EXPECT_EQ(manager.GetObjectCount(), 0);
}

TEST(LibraryFileErrorTest, TextIsNamedByItsSourceName) {
    zor::KZorSdkManager manager;
    try {
        // Format and version are valid here, so loading gets as far as the schemas member and
        // fails on its type.
        assets::AssetLibrary::LoadFromText(
            manager, R"({"format": "vlrnassetlib", "version": 1, "schemas": 5})", "inline text");
        FAIL() << "no error";
    } catch (const assets::AssetLibraryError& error) {
        // The source name stands where the path would be for a file, followed by the same place
        // and fault.
        EXPECT_EQ(std::string(error.what()),
                  "inline text: /schemas: expected an array, found the number 5");
    }
}

// A manager that has a class of the library's name of its own gets no library, and nothing else.
TEST(LibraryFileErrorTest, RefusesAManagerWithAForeignClassOfTheSameName) {
    zor::KZorSdkManager manager;
    // Takes the library's class name for a texture class before any library has been loaded into
    // this manager, so the load meets a class it did not register.
    manager.Internal_RegisterZorClass("VLRNAssetInstance", zor::KZorTexture::ClassId,
                                      &zor::KZorTexture::SdkManagerCreate);
    // Taken after the registration, so the foreign class is included and must still be there
    // afterwards.
    const int classes = manager.GetClassCount();
    try {
        assets::AssetLibrary::LoadDefault(manager);
        FAIL() << "no error";
    } catch (const assets::AssetLibraryError& error) {
        EXPECT_NE(std::string(error.what()).find("of its own, not the asset library's"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(manager.GetObjectCount(), 0);
    EXPECT_EQ(manager.GetDocumentCount(), 0);
    // An unchanged count means the refused load left none of the library's other classes
    // registered either.
    EXPECT_EQ(manager.GetClassCount(), classes);
}

}  // namespace
}  // namespace velorin::platform::assets::testing
