// The tool run again on its own output changes nothing, and what it writes depends only on the
// input and the options that change the conversion: never on output paths, report options,
// batches, workers or the heap. Every case runs the real zorconvert binary.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "SceneBuilders.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorscene/SceneFile.h"
#include "zorsdk/zorsdk.h"

namespace zorconvert::testing {
namespace {

namespace fs = std::filesystem;
namespace assets = velorin::platform::assets;
using Json = nlohmann::json;
using velorin::platform::scenefile::SceneFile;
using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): test source
using velorin::bench::generator::Color;
using velorin::bench::generator::LegacyLibraryDocument;
using velorin::bench::generator::LightNode;
using velorin::bench::generator::MeshNode;
using velorin::bench::generator::TakeIntoScene;
using velorin::bench::generator::Value;

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened gives
// an empty string, not an error, which is why the tests check for empty text before they compare.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

/// Runs zorconvert with the arguments (after the environment assignments in env, if any) and
/// gives its exit code; what it prints goes to log.
int RunTool(const std::vector<std::string>& args, const fs::path& log,
            const std::string& env = "") {
    // env stays unquoted so that the shell reads it as assignments for this one command. The
    // program path and the arguments are quoted, so spaces in them do no harm.
    std::string command = env + " " + Quote(ZORCONVERT_PATH);
    for (const std::string& arg : args) command += " " + Quote(arg);
    // Appends, so the log keeps the output of every run in a test. Standard error is redirected
    // last in order to follow standard output into the file.
    command += " >>" + Quote(log.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    // A status that is not a normal exit gives -1, which no exit code can equal, so a comparison
    // with 0 fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// A folder of its own for each test, so that tests may run side by side.
fs::path MakeWorkFolder() {
    // Null outside a running test, so this may be called only from a test's body or what it calls.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Names of parameterized tests contain slashes, as in Tool/RepeatedConversionTest, which would
    // otherwise make nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    fs::path folder = fs::path(REPEAT_WORK_DIR) / name;
    // Clears what an earlier run left, so that an old output cannot pass for a new one and the
    // log, which is appended to, starts empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// ---- Generated inputs -------------------------------------------------------------------------

/// Every kind of object the upgrade and the light conversion meet: legacy textures of every
/// kind, materials with and without a definition, a legacy light, environment, procedural
/// geometry, swatch scene and scene effect, Phong and Lambert materials with a diffuse map,
/// nodes with one and three materials, Orrin photometric lights (parameters on the light and
/// on the node), a daylight portal with its sky map, a daylight system, an exposure control,
/// a plain light and a connection that loops back.
void WriteEveryKindScene(const fs::path& path) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Every Kind");
    KZorNode* root = scene->GetRootNode();

    KZorLibrary* library = LegacyLibraryDocument(manager, "file:///libraries/VLRNLibrary.vlrnlib");

    // Filled in the order of the kinds below and used by index further down: 0 is Bitmap, 1
    // Bumpmap, 2 Colormap, 3 Decalbumpmap and 4 Decalmap. Changing the order changes what Hardwood
    // and Wall are connected to.
    std::vector<KZorTexture*> textures;
    for (const char* kind : {"Bitmap", "Bumpmap", "Colormap", "Decalbumpmap", "Decalmap"}) {
        KZorTexture* texture = KZorTexture::Create(library, kind);
        // The property names start with the kind in lower case, so Bumpmap gets bumpmap_Bitmap,
        // bumpmap_UOffset and bumpmap_RealWorldScale.
        const std::string prefix = KString(kind).Lower().Str();
        Value(texture, (prefix + "_Bitmap").c_str(), DTString, KString("textures/a.png"));
        Value(texture, (prefix + "_UOffset").c_str(), DTDouble, 0.25);
        Value(texture, (prefix + "_RealWorldScale").c_str(), DTDistance,
              zorDistance(120.0, KString("cm")));
        textures.push_back(texture);
    }
    // Has no bitmap property, unlike the textures above, and is not taken into the scene by a call
    // of its own: it is the source of the Ceramic color.
    KZorTexture* checker = KZorTexture::Create(library, "Checker");
    Value(checker, "checker_UOffset", DTDouble, 0.5);
    KZorSurfaceMaterial* hardwood = KZorSurfaceMaterial::Create(library, "Hardwood");
    Value(hardwood, "hardwood_color", DTColor4, Color(0.55, 0.36, 0.2))
        .ConnectSrcObject(textures[0]);
    KZorSurfaceMaterial* paint = KZorSurfaceMaterial::Create(library, "MetallicPaint");
    Value(paint, "metallicpaint_color", DTColor4, Color(0.6, 0.05, 0.05));
    Value(paint, "metallicpaint_flake_enable", DTBool, true);
    KZorSurfaceMaterial* ceramic = KZorSurfaceMaterial::Create(library, "Ceramic");
    Value(ceramic, "ceramic_color", DTColor4, Color(0.9, 0.9, 0.88)).ConnectSrcObject(checker);
    KZorSurfaceMaterial* velvet = KZorSurfaceMaterial::Create(library, "Velvet");
    Value(velvet, "velvet_color", DTColor4, Color(0.2, 0.1, 0.35));
    // No property is set on it here, in contrast to the four materials before it.
    KZorSurfaceMaterial* physical = KZorSurfaceMaterial::Create(library, "PhysicalMaterial");
    KZorLight* libraryLight = KZorLight::Create(library, "GenericPhotometricLight");
    Value(libraryLight, "intensityValue", DTDouble, 1200.0);
    KZorEnvironment* environment = KZorEnvironment::Create(library, "SunAndSky");
    KZorProceduralGeometry* plant = KZorProceduralGeometry::Create(library, "RPCGeometry");
    Value(plant, "rpc_content", DTString, KString("Ficus"));
    // The swatch scene and the effect are made in the library alone; nothing in the scene is taken
    // from them.
    KZorSwatchScene::Create(library, "Swatch");
    KZorSceneEffect::Create(library, "Fog");

    KZorNode* floor = MeshNode(scene, root, "Floor");
    floor->AddMaterial(TakeIntoScene<KZorSurfaceMaterial>(scene, "Oak Floor", hardwood));
    KZorNode* table = MeshNode(scene, root, "Table");
    // This node mixes its materials: a Phong one of the scene stands between two taken from the
    // library, so both sorts of replacement can meet on one node.
    table->AddMaterial(TakeIntoScene<KZorSurfaceMaterial>(scene, "Tiles", ceramic));
    KZorSurfacePhong* chrome = KZorSurfacePhong::Create(scene, "Chrome");
    chrome->FindProperty("Diffuse").Set(zorDouble3(0.75, 0.75, 0.78));
    table->AddMaterial(chrome);
    table->AddMaterial(TakeIntoScene<KZorSurfaceMaterial>(scene, "Lacquer", paint));
    MeshNode(scene, root, "Sofa")
        ->AddMaterial(TakeIntoScene<KZorSurfaceMaterial>(scene, "Sofa Velvet", velvet));
    MeshNode(scene, root, "Block")
        ->AddMaterial(TakeIntoScene<KZorSurfaceMaterial>(scene, "Physical", physical));
    // Its diffuse color comes from a connected texture, while Chrome above has a plain value.
    KZorSurfaceLambert* wall = KZorSurfaceLambert::Create(scene, "Wall");
    wall->FindProperty("Diffuse").ConnectSrcObject(
        TakeIntoScene<KZorTexture>(scene, "Wall Bitmap", textures[2]));
    MeshNode(scene, root, "Walls")->AddMaterial(wall);
    // Starts at 1 because textures[0] is already in use through the Hardwood color. textures[2] is
    // taken a second time, so the Colormap stands in the scene both as Wall Bitmap and as Scene 2.
    for (std::size_t i = 1; i < textures.size(); ++i)
        TakeIntoScene<KZorTexture>(scene, ("Scene " + std::to_string(i)).c_str(), textures[i]);
    TakeIntoScene<KZorEnvironment>(scene, "Sky", environment);
    KZorNode* plantNode = KZorNode::Create(scene, "Plant");
    root->AddChild(plantNode);
    plantNode->ConnectSrcObject(TakeIntoScene<KZorProceduralGeometry>(scene, "Ficus", plant));
    KZorNode* lampNode = KZorNode::Create(scene, "Library Lamp");
    root->AddChild(lampNode);
    // The light is attached as the attribute of a node made by hand, since LightNode would make a
    // light of its own.
    lampNode->SetNodeAttribute(TakeIntoScene<KZorLight>(scene, "Library Lamp Light", libraryLight));

    KZorLight* spot = LightNode(scene, root, "TPoint01");
    // The bars separate the levels of a nested property: on lies in the group TPointParameters,
    // which lies in Orrin. These parameters are on the light itself.
    Value(spot, "Orrin|TPointParameters|on", DTBool, true);
    Value(spot, "Orrin|TPointParameters|intensity", DTDouble, 1500.0);
    Value(spot, "Orrin|TPointParameters|BlockID_0_ParameterID_1", DTInteger, 1);
    Value(spot, "Orrin|TPointSpotlight|hotSpot", DTDouble, 30.0);
    LightNode(scene, root, "FArea01");
    // LightNode returns the light, but the next parameters belong on its node. The node is fetched
    // as the last child of root, so nothing may be added to root between these two lines.
    KZorNode* areaNode = root->GetChild(root->GetChildCount(false) - 1);
    Value(areaNode, "Orrin|FAreaParameters|intensity", DTDouble, 800.0);
    Value(areaNode, "Orrin|FAreaParameters|BlockID_0_ParameterID_1", DTInteger, 3);
    Value(areaNode, "Orrin|FAreaWeb|webFile", DTString, KString("ies/downlight.ies"));
    KZorLight* portal = LightNode(scene, root, "Window");
    Value(portal, "Orrin|ClassIDa", DTInteger, 861693276);
    Value(portal, "Orrin|ClassIDb", DTInteger, 941707697);
    Value(portal, "Orrin|SuperClassID", DTInteger, 48);
    Value(portal, "Orrin|TexSkyParams|multiplier", DTDouble, 1.5);
    Value(portal, "Orrin|TexSkyParams|cutoff", DTFloat, 0.1f);
    Value(portal, "Orrin|TexSkyParams|cutoff_rr", DTBool, true);
    Value(portal, "Orrin|TexSkyParams|mode", DTInteger, 1);
    KZorTexture* skyMap = KZorTexture::Create(scene, "Sky Map");
    // The reference property is made inside the TexSkyParams group, so it has to come after the
    // values above that fill the group.
    KZorProperty::Create(portal->FindPropertyHierarchical("Orrin|TexSkyParams"), "map", DTReference)
        .ConnectSrcObject(skyMap);
    LightNode(scene, root, "Plain Lamp");
    // The daylight system is three levels deep: Compass01 holds the assembly, which holds the
    // lights Sun and Sky. The light's name Sky is also the name given to the environment taken
    // into the scene above.
    KZorNode* compass = KZorNode::Create(scene, "Compass01");
    root->AddChild(compass);
    KZorNode* assembly = KZorNode::Create(scene, "Daylight Assembly");
    compass->AddChild(assembly);
    LightNode(scene, assembly, "Sun");
    LightNode(scene, assembly, "Sky");
    KZorNode* loop = KZorNode::Create(scene, "Loop");
    root->AddChild(loop);
    // Loop is a child of root and has root as a source, which closes a cycle. A walk along
    // connections that kept no record of the objects visited would not end here.
    loop->ConnectSrcObject(root);
    KZorExposureControl* exposure =
        KZorExposureControl::Create(scene, "Photographic Exposure Control");
    Value(exposure, "Orrin|p|exposure_mode", DTInteger, 1);
    Value(exposure, "Orrin|p|f_stop", DTDouble, 8.0);
    Value(exposure, "Orrin|p|shutter_speed", DTDouble, 125.0);
    Value(exposure, "Orrin|p|film_isoUI", DTDouble, 100.0);

    // The library is saved in the same file as the scene, so the scene's objects and the library
    // objects they were taken from are read back together.
    SceneFile::Save(*scene, path.string(), {library});
}

/// A legacy library whose members were made, some destroyed, more made, and then connected to
/// their documents in an order unrelated to the one they were allocated in, and scene
/// materials that refer to them in yet another order.
void WriteScatteredScene(const fs::path& path) {
    // Six materials followed by two textures. Each round makes all eight, so the 48 members carry
    // only eight different names.
    static const char* const kDefinitions[] = {"Hardwood", "Ceramic", "Stone",   "Metal",
                                               "Glazing",  "Fabric",  "Checker", "Bitmap"};
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Scattered");
    KZorLibrary* library = KZorLibrary::Create(&manager, "VLRNLibrary");
    std::vector<KZorObject*> made;
    for (int round = 0; round < 6; ++round) {
        std::vector<KZorObject*> spares;
        for (const char* name : kDefinitions) {
            // A spare is allocated before each member, so that destroying it later leaves a gap
            // between members that stay.
            spares.push_back(KZorObject::Create(&manager, "Spare"));
            KZorObject* object = std::string(name) == "Checker" || std::string(name) == "Bitmap"
                                     ? static_cast<KZorObject*>(KZorTexture::Create(&manager, name))
                                     : KZorSurfaceMaterial::Create(&manager, name);
            made.push_back(object);
        }
        // Destroys the spares at 0, 2, 4 and 6 once the round is complete. The next round's
        // objects may land in those gaps, so the order of addresses need not follow the order of
        // creation.
        for (std::size_t i = 0; i < spares.size(); i += 2) spares[i]->Destroy(false, false);
    }
    // A fixed shuffle: every fifth object from a moving start.
    std::vector<KZorObject*> order;
    // Takes 0, 5, 10 up to 45, then 1, 6, 11 up to 46, and so on for five starts, so each of the
    // 48 members is connected exactly once.
    for (std::size_t start = 0; start < 5; ++start)
        for (std::size_t i = start; i < made.size(); i += 5) order.push_back(made[i]);
    for (std::size_t i = 0; i < order.size(); ++i) {
        library->ConnectSrcObject(order[i]);
        // Records the place in the connection order, which tells members of the same name apart:
        // made[5] is connected second and gets 1.
        Value(order[i], "legacy_index", DTInteger, static_cast<int>(i));
    }
    KZorNode* root = scene->GetRootNode();
    for (std::size_t i = 0; i < made.size(); ++i) {
        // Steps through the members by sevens: 0, 7, 14 up to 42, then 1, since 49 % 48 is 1.
        // Because 7 and 48 share no factor, each member comes up exactly once; a count of members
        // divisible by 7 would repeat some and skip others.
        KZorObject* libraryObject = made[(i * 7) % made.size()];
        // Textures are passed over but i still advances, so the material numbers have gaps: i = 1
        // gives made[7], a Bitmap, and there is no Material 1. The 36 materials remain.
        if (!libraryObject->Is(KZorSurfaceMaterial::ClassId)) continue;
        KZorSurfaceMaterial* material = TakeIntoScene<KZorSurfaceMaterial>(
            scene, ("Material " + std::to_string(i)).c_str(), libraryObject);
        MeshNode(scene, root, ("Node " + std::to_string(i)).c_str())->AddMaterial(material);
    }
    for (int i = 0; i < 12; ++i) {
        KZorSurfacePhong* phong =
            KZorSurfacePhong::Create(scene, ("Phong " + std::to_string(i)).c_str());
        // The red part grows with i, so no two of the twelve materials have the same color.
        phong->FindProperty("Diffuse").Set(zorDouble3(0.1 * i, 0.5, 0.5));
        MeshNode(scene, root, ("Phong Node " + std::to_string(i)).c_str())->AddMaterial(phong);
    }
    SceneFile::Save(*scene, path.string(), {library});
}

/// A library with one saved material of every material definition of the default library.
void WriteEverySchemaLibrary(const fs::path& path) {
    KZorSdkManager manager;
    assets::AssetLibrary* library = assets::AssetLibrary::LoadDefault(manager);
    ASSERT_NE(library, nullptr);
    assets::IAssetDefinitionCollection* definitions =
        library->FindDefinitionsByAssetType(assets::UTF8String("materialappearance"));
    ASSERT_NE(definitions, nullptr);
    // Instances are gathered first and saved after the walk, so the library does not gain members
    // while the collection is being read.
    std::vector<assets::IAssetInstance*> instances;
    while (definitions->HasMore()) {
        assets::IAssetDefinition* definition = definitions->Next();
        // A null definition is passed over and does not end the walk, which only HasMore decides.
        if (!definition) continue;
        assets::UTF8String name;
        definition->GetName(name);
        // A definition that gives no instance is left out, but it is still released below.
        if (assets::IAssetInstance* instance = definition->CreateInstance()) {
            // The prefix keeps a saved material's name apart from its definition's name: Ceramic
            // gives My Ceramic.
            dynamic_cast<KZorObject&>(*instance).SetName((std::string("My ") + name.str()).c_str());
            instances.push_back(instance);
        }
        definition->Release();
    }
    library->ReleaseCollection(definitions);
    // The reference from CreateInstance is given back only after the library has been handed the
    // instance.
    for (assets::IAssetInstance* instance : instances) {
        library->AddSavedInstance(instance);
        instance->Release();
    }
    SceneFile::WriteFileAtomically(path.string(), library->ToText());
}

// ---- What a report says was changed ------------------------------------------------------------

/// One line per change the JSON report records; none for a run that changed nothing.
std::vector<std::string> ReportedChanges(const Json& report) {
    std::vector<std::string> changes;
    // Which sections a report has depends on the command, so each is looked for first. Reading a
    // missing key of a const Json with square brackets is undefined, and the keys inside a section
    // are taken as present.
    if (report.contains("upgrade")) {
        for (const Json& object : report["upgrade"]["objects"])
            if (object["result"] == "replaced")
                changes.push_back("replaced " + object["name"].get<std::string>());
    }
    if (report.contains("lights")) {
        const Json& lights = report["lights"];
        // Any result other than unchanged counts here, whereas the upgrade section counts only
        // replaced. A new kind of light result would therefore show up as a change.
        for (const Json& light : lights["lights"])
            if (light["result"] != "unchanged")
                changes.push_back("light " + light["name"].get<std::string>() + " " +
                                  light["result"].get<std::string>());
        if (lights["daylightSystemsRemoved"] != 0) changes.push_back("daylight system removed");
        for (const Json& made : lights["environmentsMade"])
            changes.push_back("environment made: " + made.get<std::string>());
        if (lights["toneMapper"]["result"] == "made") changes.push_back("tone mapper made");
    }
    if (report.contains("instances")) {
        for (const Json& instance : report["instances"])
            if (instance["result"] == "translated")
                changes.push_back("translated " + instance["name"].get<std::string>());
    }
    // Not a change to the file, but listed with the changes so that one comparison with an empty
    // list also catches an unbalanced ledger.
    if (report.contains("assetLedger") && report["assetLedger"]["balanced"] != true)
        changes.push_back("asset ledger not balanced");
    return changes;
}

// ---- A job run on its own output ---------------------------------------------------------------

enum class Input { Example, EveryKindScene, EverySchemaLibrary };

// One job on one input. The job's first word must be the command, because the test tells libraries
// from scenes by it.
struct RepeatCase {
    std::string name;
    std::vector<std::string> job;  // the command and the options that change the conversion
    Input input;
    std::string example;  // the file under examples/ for Input::Example
};

void PrintTo(const RepeatCase& row, std::ostream* os) {
    *os << row.name;
}

// Builds the rows as a product of jobs and inputs: 5 scene jobs on 3 examples and a generated
// scene make 20, and 2 library jobs on 2 inputs make 4, so 24 in all. Names join the two parts, as
// in Lights_Interior, and must stay unique.
std::vector<RepeatCase> RepeatCases() {
    const std::vector<std::pair<std::string, std::vector<std::string>>> sceneJobs = {
        {"Upgrade", {"upgrade"}},
        {"UpgradePhongLambert", {"upgrade", "--replace-phong-lambert"}},
        {"Lights", {"lights"}},
        {"All", {"all"}},
        {"AllPhongLambert", {"all", "--replace-phong-lambert"}},
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> libraryJobs = {
        {"Translate", {"translate"}},
        {"TranslateIncludingGeneric", {"translate", "--include-generic"}},
    };
    const std::vector<std::pair<std::string, std::string>> sceneExamples = {
        {"Interior", "interior.zorscene"},
        {"OrrinLighting", "orrin_lighting.zorscene"},
        {"BaseLibrary", "base_library.zorscene"},
    };
    std::vector<RepeatCase> cases;
    for (const auto& [jobName, job] : sceneJobs) {
        for (const auto& [exampleName, file] : sceneExamples)
            cases.push_back({jobName + "_" + exampleName, job, Input::Example, file});
        cases.push_back({jobName + "_EveryKind", job, Input::EveryKindScene, ""});
    }
    for (const auto& [jobName, job] : libraryJobs) {
        cases.push_back({jobName + "_Materials", job, Input::Example, "materials.vlrnlib"});
        cases.push_back({jobName + "_EverySchema", job, Input::EverySchemaLibrary, ""});
    }
    return cases;
}

class RepeatedConversionTest : public ::testing::TestWithParam<RepeatCase> {};

// Converts the input to first and then first to second with the same options. The two outputs must
// be equal, and the second run's report must list no change.
TEST_P(RepeatedConversionTest, SecondRunOnItsOwnOutputIsAByteIdenticalNoOp) {
    const RepeatCase& row = GetParam();
    const fs::path folder = MakeWorkFolder();
    // translate works on libraries and the other commands on scenes, so the command decides the
    // extension of every file written here.
    const bool library = row.job[0] == "translate";
    const std::string extension = library ? ".vlrnlib" : ".zorscene";
    fs::path input;
    switch (row.input) {
        case Input::Example: input = fs::path(EXAMPLES_DIR) / row.example; break;
        case Input::EveryKindScene:
            input = folder / ("input" + extension);
            WriteEveryKindScene(input);
            break;
        case Input::EverySchemaLibrary:
            input = folder / ("input" + extension);
            WriteEverySchemaLibrary(input);
            break;
    }
    const fs::path first = folder / ("first" + extension);
    const fs::path second = folder / ("second" + extension);
    const fs::path log = folder / "log.txt";

    std::vector<std::string> run = row.job;
    run.insert(run.end(), {input.string(), "-o", first.string()});
    ASSERT_EQ(RunTool(run, log), 0) << ReadFile(log);
    // Starts again from the bare job, since run still holds the paths of the first call. Only this
    // run writes a JSON report, because the first one is free to change things.
    run = row.job;
    run.insert(run.end(), {first.string(), "-o", second.string(), "--report-json",
                           (folder / "second.json").string()});
    ASSERT_EQ(RunTool(run, log), 0) << ReadFile(log);

    const std::string firstText = ReadFile(first);
    // Without this check two files that could not be read would both give empty text and compare
    // as equal.
    ASSERT_FALSE(firstText.empty());
    // Compares with == inside EXPECT_TRUE so that a failure does not print both files in full.
    EXPECT_TRUE(firstText == ReadFile(second)) << "the second run changed " << first;
    const Json report = Json::parse(ReadFile(folder / "second.json"));
    // Equal bytes do not show what the tool says it did; this also fails when the report claims a
    // change or an unbalanced ledger.
    EXPECT_EQ(ReportedChanges(report), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Tool, RepeatedConversionTest, ::testing::ValuesIn(RepeatCases()),
                         [](const ::testing::TestParamInfo<RepeatCase>& info) {
                             // Joined to the test's name, and through MakeWorkFolder to the
                             // folder's name, so two rows with one name would clash.
                             return info.param.name;
                         });

// ---- Nothing but the input and the conversion options decides what is written ------------------

struct SettingsCase {
    std::string name;
    // Holds only the command and the options that may change the output. Paths, reports and
    // workers belong to the variants in the test.
    std::vector<std::string> job;
};

void PrintTo(const SettingsCase& row, std::ostream* os) {
    *os << row.name;
}

class OutputSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

// Runs one job on the same scene under each variant. The first output becomes the expected text
// and every later one must match it byte for byte.
TEST_P(OutputSettingsTest, PathsReportsBatchesWorkersAndTheHeapChangeNoByte) {
    const SettingsCase& row = GetParam();
    const fs::path folder = MakeWorkFolder();
    const fs::path input = folder / "scattered.zorscene";
    WriteScatteredScene(input);
    // This scene only keeps the scattered one company in the batches; its own output is not
    // compared.
    const fs::path other = folder / "every_kind.zorscene";
    WriteEveryKindScene(other);
    const fs::path log = folder / "log.txt";

    // The arguments are added to the job, written is where the scattered scene's output must
    // appear, and env goes in front of the command.
    struct Variant {
        const char* name;
        std::vector<std::string> arguments;
        fs::path written;
        std::string env;
    };
    const fs::path deep = folder / "a" / "much" / "longer" / "path" / "to" / "the" / "output";
    // This output folder is made here, while the batch and workers folders are left for the tool
    // to make.
    fs::create_directories(deep);
    const std::string interior = (fs::path(EXAMPLES_DIR) / "interior.zorscene").string();
    // The scattered scene comes last of three in one batch and second in the other, so what is
    // converted before it differs. In the last variant glibc reads the two MALLOC_ variables: a
    // low mapping threshold lets even small requests get mappings of their own, which moves
    // addresses.
    const std::vector<Variant> variants = {
        {"alone",
         {input.string(), "-o", (folder / "a.zorscene").string()},
         folder / "a.zorscene",
         ""},
        {"longer path",
         {input.string(), "-o", (deep / "scattered.zorscene").string()},
         deep / "scattered.zorscene",
         ""},
        {"reports",
         {input.string(), "-o", (folder / "r.zorscene").string(), "--report", "--report-json",
          (folder / "r.json").string()},
         folder / "r.zorscene",
         ""},
        {"batch",
         {interior, other.string(), input.string(), "--out-dir", (folder / "batch").string()},
         folder / "batch" / "scattered.zorscene",
         ""},
        {"batch with workers",
         {other.string(), input.string(), interior, "--out-dir", (folder / "workers").string(),
          "-j", "3", "--report"},
         folder / "workers" / "scattered.zorscene",
         ""},
        {"another heap layout",
         {input.string(), "-o", (folder / "h.zorscene").string()},
         folder / "h.zorscene",
         "MALLOC_TOP_PAD_=16777216 MALLOC_MMAP_THRESHOLD_=64"},
    };
    // Empty means that no variant has run yet. The check for empty output below ensures that the
    // first variant fills it.
    std::string expected;
    for (const Variant& variant : variants) {
        // Adds the variant's name to any failure in this pass of the loop, which would otherwise
        // name only the job.
        SCOPED_TRACE(variant.name);
        std::vector<std::string> run = row.job;
        // The job goes first because its first word is the command.
        run.insert(run.end(), variant.arguments.begin(), variant.arguments.end());
        ASSERT_EQ(RunTool(run, log, variant.env), 0) << ReadFile(log);
        const std::string written = ReadFile(variant.written);
        ASSERT_FALSE(written.empty());
        if (expected.empty())
            expected = written;
        else
            EXPECT_TRUE(written == expected) << variant.written << " differs from the first";
    }
}

// Three jobs with six variants each make 18 runs of the tool.
INSTANTIATE_TEST_SUITE_P(
    Tool, OutputSettingsTest,
    ::testing::Values(SettingsCase{"UpgradePhongLambert", {"upgrade", "--replace-phong-lambert"}},
                      SettingsCase{"All", {"all"}}, SettingsCase{"Lights", {"lights"}}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zorconvert::testing
