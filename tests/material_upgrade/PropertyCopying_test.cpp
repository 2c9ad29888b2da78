/*
 * Exercises CopyProperties, which carries the name, property values and connections of a legacy
 * object over to its replacement. A fixture makes one legacy and one new object in the same
 * manager; a test adds properties to both, runs the copy and then inspects the new object. The
 * value planted on the new side differs from the legacy one, so a property that was written can be
 * told from one left alone. Table-driven suites cover the choice of target property, the split of
 * real-world scale, metallic paint renames and library paths. Single tests cover type conversion,
 * connections and null objects, and a last suite covers standard materials replaced by a Generic
 * one.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "material_upgrade/MaterialUpgrade.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::testing {
namespace {

using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): test source
using material_upgrade::CopyProperties;

// GoogleTest builds a new fixture for each test, so both objects start without the properties that
// other tests added. Properties have to be added to both sides before Copy: a legacy property with
// no match on the new object is dropped, not created there.
class CopyPropertiesTest : public ManagerFixture {
protected:
    void SetUp() override {
        legacy = KZorTexture::Create(&manager, "LegacyTexture");
        fresh = KZorTexture::Create(&manager, "UnifiedBitmap");
    }

    // An empty prefix means that no legacy prefix is rewritten. The last argument,
    // replacePhongLambert, stays false here; StandardMaterialCopyTest calls CopyProperties itself
    // to switch it on.
    void Copy(const char* prefix = "", bool metallicPaint = false) {
        CopyProperties(fresh, legacy, prefix, metallicPaint, false);
    }

    double FreshDouble(const char* name) const { return fresh->FindProperty(name).Get<double>(); }

    KZorObject* legacy = nullptr;
    KZorObject* fresh = nullptr;
};

// The name moves even though the test adds no property to either object, so it doesn't depend on a
// property match.
TEST_F(CopyPropertiesTest, NewObjectTakesTheLegacyName) {
    Copy();
    EXPECT_STREQ(fresh->GetName(), "LegacyTexture");
}

// The two values differ (1.0 and 2.0), so a copy that started before the null check would show up
// as 1.0. The names are compared too because renaming is part of the copy.
TEST_F(CopyPropertiesTest, NullObjectsChangeNothing) {
    AddProperty(legacy, "value", DTDouble, 1.0);
    AddProperty(fresh, "value", DTDouble, 2.0);
    CopyProperties(nullptr, legacy, "", false, false);
    CopyProperties(fresh, nullptr, "", false, false);
    EXPECT_STREQ(fresh->GetName(), "UnifiedBitmap");
    EXPECT_STREQ(legacy->GetName(), "LegacyTexture");
    EXPECT_DOUBLE_EQ(FreshDouble("value"), 2.0);
}

// ---------------------------------------------------------------------------------------------
// Which property of the new object receives a legacy value.

struct NameCase {
    // Becomes the last part of the GoogleTest test name, so it must be unique within the table and
    // made of letters, digits and underscores.
    const char* name;
    const char* prefix;
    const char* legacyName;
    // Created on the new object with the value 0.0. Names besides the target are decoys that must
    // still read 0.0 after the copy.
    std::vector<const char*> freshNames;
    // A non-null name must also stand in freshNames: the test looks at those names alone, so a
    // target missing from the list would turn the row into a check that nothing was written.
    const char* expectedTarget;  // null: no property receives the value
};

// Names the row in failure messages.
void PrintTo(const NameCase& row, std::ostream* os) {
    *os << row.name;
}

class LegacyNameTest : public CopyPropertiesTest, public ::testing::WithParamInterface<NameCase> {};

// Besides finding 0.75 on the target, this checks that the other candidates keep 0.0, so a value
// written to two properties fails as well.
TEST_P(LegacyNameTest, ValueArrivesOnTheRewrittenName) {
    const NameCase& row = GetParam();
    AddProperty(legacy, row.legacyName, DTDouble, 0.75);
    for (const char* name : row.freshNames) AddProperty(fresh, name, DTDouble, 0.0);

    Copy(row.prefix);

    for (const char* name : row.freshNames) {
        SCOPED_TRACE(name);
        // The null check has to come first, since a std::string can't be compared with a null
        // pointer. The std::string is there to compare characters; two const char pointers would
        // compare addresses.
        const bool isTarget = row.expectedTarget && std::string(name) == row.expectedTarget;
        EXPECT_DOUBLE_EQ(FreshDouble(name), isTarget ? 0.75 : 0.0);
    }
}

// The rows pin down the order of the steps. With prefix "colormap", "colormap_URepeat" first
// becomes "unifiedbitmap_URepeat"; the new object has no such property, so the rename table turns
// it into "texture_URepeat". Without a prefix, a bitmap word replaces the whole part before the
// underscore, so "mydecalmapx_Tint" becomes "unifiedbitmap_Tint", while "bitmapgamma" has no
// underscore and stays. The rename table is a fallback: "checker_UVScale" goes to its own name
// when the new object has it.
const NameCase kNameCases[] = {
    {"PrefixBecomesUnifiedBitmap",
     "bumpmap",
     "bumpmap_UOffset",
     {"unifiedbitmap_UOffset", "texture_UOffset"},
     "unifiedbitmap_UOffset"},
    {"PrefixFallsBackToTheTextureGroup",
     "bumpmap",
     "bumpmap_UOffset",
     {"texture_UOffset"},
     "texture_UOffset"},
    {"PrefixRewrittenThenRenamed",
     "colormap",
     "colormap_URepeat",
     {"texture_URepeat"},
     "texture_URepeat"},
    {"PrefixReplacedWhereverItStands",
     "bitmap",
     "layer_bitmap_Gamma",
     {"layer_unifiedbitmap_Gamma", "layer_bitmap_Gamma"},
     "layer_unifiedbitmap_Gamma"},
    {"NameWithoutThePrefixIsKept", "bitmap", "Gamma", {"Gamma"}, "Gamma"},
    // A texture upgraded before already has the unified names; the "bitmap_" inside them is
    // not the legacy prefix.
    {"UnifiedBitmapNameIsKeptWithThePrefix",
     "bitmap",
     "unifiedbitmap_Bitmap",
     {"unifiedbitmap_Bitmap", "unifiedunifiedbitmap_Bitmap"},
     "unifiedbitmap_Bitmap"},
    {"UnifiedBitmapScaleIsKeptWithThePrefix",
     "bitmap",
     "unifiedbitmap_RealWorldScaleX",
     {"unifiedbitmap_RealWorldScaleX", "unifiedunifiedbitmap_RealWorldScaleX"},
     "unifiedbitmap_RealWorldScaleX"},
    {"UnifiedBitmapNameIsKept",
     "",
     "unifiedbitmap_Bitmap",
     {"unifiedbitmap_Bitmap"},
     "unifiedbitmap_Bitmap"},
    {"BitmapWordReplacesTheLeadingPart",
     "",
     "colormap_Tint",
     {"unifiedbitmap_Tint", "colormap_Tint"},
     "unifiedbitmap_Tint"},
    {"BitmapWordInsideTheLeadingPart",
     "",
     "mydecalmapx_Tint",
     {"unifiedbitmap_Tint"},
     "unifiedbitmap_Tint"},
    {"BitmapWordWithoutUnderscore", "", "bitmapgamma", {"bitmapgamma"}, "bitmapgamma"},
    {"BitmapWordIsCaseSensitive",
     "",
     "Bitmap_Gamma",
     {"Bitmap_Gamma", "unifiedbitmap_Gamma"},
     "Bitmap_Gamma"},
    {"RenameTableWhenNotFound", "", "checker_UVScale", {"texture_UVScale"}, "texture_UVScale"},
    {"OwnNameBeforeRenameTable",
     "",
     "checker_UVScale",
     {"checker_UVScale", "texture_UVScale"},
     "checker_UVScale"},
    {"LookupIgnoresLetterCase", "", "Roughness", {"roughness"}, "roughness"},
    {"NoCounterpart", "", "lonely", {"other"}, nullptr},
};

// The row name ends the full test name, as in
// PropertyCopying/LegacyNameTest.ValueArrivesOnTheRewrittenName/NoCounterpart, which lets a test
// filter pick out a single row.
INSTANTIATE_TEST_SUITE_P(PropertyCopying, LegacyNameTest, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.name);
                         });

// Neither object is given a top-level "value", so the match has to be made through the parent, by
// the path "group|value" with the bar between the levels.
TEST_F(CopyPropertiesTest, ChildPropertiesAreFoundByTheirPath) {
    KZorProperty legacyGroup = KZorProperty::Create(legacy, "group", DTCompound);
    KZorProperty::Create(legacyGroup, "value", DTDouble).Set(0.75);
    KZorProperty freshGroup = KZorProperty::Create(fresh, "group", DTCompound);
    KZorProperty::Create(freshGroup, "value", DTDouble).Set(0.0);
    Copy();
    EXPECT_DOUBLE_EQ(fresh->FindPropertyHierarchical("group|value").Get<double>(), 0.75);
}

// ---------------------------------------------------------------------------------------------
// Real-world scale: one legacy value for both axes.

struct ScaleCase {
    const char* name;
    const char* prefix;
    const char* legacyName;
    std::vector<const char*> freshNames;
    // The subset of freshNames that must end as 3.0 inch; the remaining ones must keep 1.0 m.
    // Listing fewer than two names is allowed, for an object that lacks one axis.
    std::vector<const char*> expectedWritten;
};

// Names the row in failure messages.
void PrintTo(const ScaleCase& row, std::ostream* os) {
    *os << row.name;
}

class RealWorldScaleTest : public CopyPropertiesTest,
                           public ::testing::WithParamInterface<ScaleCase> {};

// Number and unit are checked separately because the distance must arrive unconverted. Turning 3
// inch into 0.0762 m would describe the same length and still fail.
TEST_P(RealWorldScaleTest, BothAxesReceiveTheLegacyDistance) {
    const ScaleCase& row = GetParam();
    const zorDistance legacyScale(3.0, KString("inch"));
    const zorDistance defaultScale(1.0, KString("m"));
    AddProperty(legacy, row.legacyName, DTDistance, legacyScale);
    for (const char* name : row.freshNames) AddProperty(fresh, name, DTDistance, defaultScale);

    Copy(row.prefix);

    for (const char* name : row.freshNames) {
        SCOPED_TRACE(name);
        bool written = false;
        for (const char* expected : row.expectedWritten) written |= std::string(name) == expected;
        const zorDistance value = fresh->FindProperty(name).Get<zorDistance>();
        EXPECT_DOUBLE_EQ(value.GetValue(), written ? 3.0 : 1.0);
        EXPECT_EQ(value.GetUnitName(), KString(written ? "inch" : "m"));
    }
}

// The target is looked up per axis: first the unifiedbitmap_ name, then the texture_ name. In
// EachAxisOnItsOwn, X finds unifiedbitmap_RealWorldScaleX, while Y has no such property and falls
// back to texture_RealWorldScaleY. In the last row the unsplit name exists on the new object yet
// keeps its default, and the missing Y axis doesn't stop X from being written. The prefix row
// shows that the rewrite to unifiedbitmap_RealWorldScale comes before the split.
const ScaleCase kScaleCases[] = {
    {"UnifiedBitmapNamesFirst",
     "",
     "unifiedbitmap_RealWorldScale",
     {"unifiedbitmap_RealWorldScaleX", "unifiedbitmap_RealWorldScaleY", "texture_RealWorldScaleX",
      "texture_RealWorldScaleY"},
     {"unifiedbitmap_RealWorldScaleX", "unifiedbitmap_RealWorldScaleY"}},
    {"TextureGroupSecond",
     "",
     "unifiedbitmap_RealWorldScale",
     {"texture_RealWorldScaleX", "texture_RealWorldScaleY"},
     {"texture_RealWorldScaleX", "texture_RealWorldScaleY"}},
    {"EachAxisOnItsOwn",
     "",
     "unifiedbitmap_RealWorldScale",
     {"unifiedbitmap_RealWorldScaleX", "texture_RealWorldScaleY"},
     {"unifiedbitmap_RealWorldScaleX", "texture_RealWorldScaleY"}},
    {"ReachedThroughThePrefix",
     "bitmap",
     "bitmap_RealWorldScale",
     {"texture_RealWorldScaleX", "texture_RealWorldScaleY"},
     {"texture_RealWorldScaleX", "texture_RealWorldScaleY"}},
    {"ThePlainNameIsNotLookedUp",
     "",
     "unifiedbitmap_RealWorldScale",
     {"unifiedbitmap_RealWorldScale", "texture_RealWorldScaleX"},
     {"texture_RealWorldScaleX"}},
};

INSTANTIATE_TEST_SUITE_P(PropertyCopying, RealWorldScaleTest, ::testing::ValuesIn(kScaleCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                             return std::string(info.param.name);
                         });

// The value is duplicated over two properties but the connection is not: the driver ends up on Y
// alone, and X has no source object.
TEST_F(CopyPropertiesTest, RealWorldScaleConnectionsGoToTheYAxis) {
    KZorTexture* driver = KZorTexture::Create(&manager, "Driver");
    AddProperty(legacy, "unifiedbitmap_RealWorldScale", DTDistance, zorDistance(3.0, "inch"))
        .ConnectSrcObject(driver);
    AddProperty(fresh, "texture_RealWorldScaleX", DTDistance, zorDistance(1.0, "m"));
    AddProperty(fresh, "texture_RealWorldScaleY", DTDistance, zorDistance(1.0, "m"));
    Copy();
    EXPECT_EQ(fresh->FindProperty("texture_RealWorldScaleX").GetSrcObjectCount(), 0);
    EXPECT_EQ(SourceObjects(fresh->FindProperty("texture_RealWorldScaleY")),
              std::vector<KZorObject*>{driver});
}

// ---------------------------------------------------------------------------------------------
// Metallic paint renames.

struct MetallicPaintCase {
    const char* legacyName;
    const char* newName;
};

// Names the row in failure messages.
void PrintTo(const MetallicPaintCase& row, std::ostream* os) {
    *os << row.legacyName;
}

class MetallicPaintTest : public CopyPropertiesTest,
                          public ::testing::WithParamInterface<MetallicPaintCase> {};

// Both passes use the same pair of objects. The new object offers the old and the new name, so the
// flag alone decides which one receives 0.75.
TEST_P(MetallicPaintTest, RenamedOnlyForAMetallicPaint) {
    const MetallicPaintCase& row = GetParam();
    AddProperty(legacy, row.legacyName, DTDouble, 0.75);
    AddProperty(fresh, row.legacyName, DTDouble, 0.0);
    AddProperty(fresh, row.newName, DTDouble, 0.0);

    Copy("", true);
    EXPECT_DOUBLE_EQ(FreshDouble(row.newName), 0.75);
    EXPECT_DOUBLE_EQ(FreshDouble(row.legacyName), 0.0);

    // Clears the 0.75 left by the first pass; otherwise the second pass couldn't show that the new
    // name is left alone without the flag.
    fresh->FindProperty(row.newName).Set(0.0);
    Copy("", false);
    EXPECT_DOUBLE_EQ(FreshDouble(row.newName), 0.0);
    EXPECT_DOUBLE_EQ(FreshDouble(row.legacyName), 0.75);
}

// The rename has no fallback: although the new object still has a property with the legacy name, a
// metallic paint copy leaves it at 0.0.
TEST_P(MetallicPaintTest, WithoutTheNewNameNothingIsCopied) {
    const MetallicPaintCase& row = GetParam();
    AddProperty(legacy, row.legacyName, DTDouble, 0.75);
    AddProperty(fresh, row.legacyName, DTDouble, 0.0);
    Copy("", true);
    EXPECT_DOUBLE_EQ(FreshDouble(row.legacyName), 0.0);
}

const MetallicPaintCase kMetallicPaintCases[] = {
    {"metallicpaint_color", "metallicpaint_base_color"},
    {"metallicpaint_type", "metallicpaint_topcoat"},
    {"metallicpaint_flake_enable", "metallicpaint_flecks"},
    {"metallicpaint_flake_color", "metallicpaint_flecks_color"},
};

INSTANTIATE_TEST_SUITE_P(PropertyCopying, MetallicPaintTest,
                         ::testing::ValuesIn(kMetallicPaintCases),
                         [](const ::testing::TestParamInfo<MetallicPaintCase>& info) {
                             // The legacy property name doubles as the test name, which works
                             // because it holds just letters and underscores and occurs once in
                             // the table.
                             return std::string(info.param.legacyName);
                         });

// ---------------------------------------------------------------------------------------------
// How a value is transferred.

TEST_F(CopyPropertiesTest, FloatIsReadAndWrittenAsDouble) {
    // 0.625 is 5/8 and exact in binary, so widening the float gives exactly the double 0.625. A
    // value such as 0.1f would widen to about 0.100000001 and fail the comparison below.
    AddProperty(legacy, "gloss", DTFloat, 0.625f);
    AddProperty(fresh, "gloss", DTDouble, 0.0);
    Copy();
    EXPECT_DOUBLE_EQ(FreshDouble("gloss"), 0.625);
}

// The legacy string replaces the whole list: "pine" and "fir" are gone afterwards and "oak" is not
// appended to them.
TEST_F(CopyPropertiesTest, StringBecomesAOneElementStringList) {
    AddProperty(legacy, "tags", DTString, KString("oak"));
    AddProperty(fresh, "tags", DTStringList, zorStringList{"pine", "fir"});
    Copy();
    EXPECT_EQ(fresh->FindProperty("tags").Get<zorStringList>(), zorStringList{"oak"});
}

// Three outcomes of a conversion: the integer 3 becomes 3.0; text that is no number leaves the
// default 1.5 in place, not zero; three doubles fill red, green and blue of a colour whose alpha
// ends as 1.0.
TEST_F(CopyPropertiesTest, OtherTypesAreConvertedByTheSdk) {
    AddProperty(legacy, "count", DTInteger, 3);
    AddProperty(fresh, "count", DTDouble, 0.0);
    AddProperty(legacy, "label", DTString, KString("not a number"));
    AddProperty(fresh, "label", DTDouble, 1.5);
    AddProperty(legacy, "tint", DTDouble3, zorDouble3(0.1, 0.2, 0.3));
    AddProperty(fresh, "tint", DTColor4, KZorColor(1, 1, 1, 1));
    Copy();
    EXPECT_DOUBLE_EQ(FreshDouble("count"), 3.0);
    EXPECT_DOUBLE_EQ(FreshDouble("label"), 1.5);
    EXPECT_EQ(fresh->FindProperty("tint").Get<KZorColor>(), KZorColor(0.1, 0.2, 0.3, 1.0));
}

// A reference property has no value of its own, so the legacy 0.5 has nowhere to go. Its
// connection must still be moved, which shows that connections don't depend on a value having been
// written.
TEST_F(CopyPropertiesTest, ReferenceTargetGetsConnectionsButNoValue) {
    KZorTexture* checker = KZorTexture::Create(&manager, "Checker");
    AddProperty(legacy, "bump", DTDouble, 0.5).ConnectSrcObject(checker);
    KZorProperty::Create(fresh, "bump", DTReference);
    Copy();
    const KZorProperty bump = fresh->FindProperty("bump");
    double value = 0.0;
    // Get returning false is the evidence that no value is there; the content of the local
    // variable says nothing.
    EXPECT_FALSE(bump.Get(&value, eZorDouble));
    EXPECT_EQ(SourceObjects(bump), std::vector<KZorObject*>{checker});
}

struct UriCase {
    const char* name;
    // Selects the type of the legacy property, URI or plain string; the new property is a URI
    // either way, so the path rule is tested with and without a type change.
    bool legacyIsUri;
    const char* legacyPath;
    // "default.png" here means that the legacy path was rejected and the new object's own path
    // survived.
    const char* expectedPath;
};

// Names the row in failure messages.
void PrintTo(const UriCase& row, std::ostream* os) {
    *os << row.name;
}

class UriRuleTest : public CopyPropertiesTest, public ::testing::WithParamInterface<UriCase> {};

// A legacy path that points into the material library is not copied, so the new object keeps its
// default; other paths replace it.
TEST_P(UriRuleTest, LibraryPathsKeepTheNewDefault) {
    const UriCase& row = GetParam();
    if (row.legacyIsUri) {
        AddProperty(legacy, "unifiedbitmap_Bitmap", DTXRefUri, zorURI(KString(row.legacyPath)));
    } else {
        AddProperty(legacy, "unifiedbitmap_Bitmap", DTString, KString(row.legacyPath));
    }
    AddProperty(fresh, "unifiedbitmap_Bitmap", DTXRefUri, zorURI(KString("default.png")));
    Copy();
    EXPECT_EQ(fresh->FindProperty("unifiedbitmap_Bitmap").Get<zorURI>(),
              zorURI(KString(row.expectedPath)));
}

// The last row differs from the library rows in one letter, "materials" against "Materials", and
// is therefore copied like an ordinary path.
const UriCase kUriCases[] = {
    {"StringPath", false, "C:/maps/oak.png", "C:/maps/oak.png"},
    {"StringLibraryPath", false, "C:/VLRN/Materials/oak.png", "default.png"},
    {"UriPath", true, "C:/maps/oak.png", "C:/maps/oak.png"},
    {"UriLibraryPath", true, "C:/VLRN/Materials/oak.png", "default.png"},
    {"MarkerIsCaseSensitive", false, "C:/VLRN/materials/oak.png", "C:/VLRN/materials/oak.png"},
};

INSTANTIATE_TEST_SUITE_P(PropertyCopying, UriRuleTest, ::testing::ValuesIn(kUriCases),
                         [](const ::testing::TestParamInfo<UriCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Connections of the legacy properties.

TEST_F(CopyPropertiesTest, ConnectedObjectsReplaceThoseOfTheSameNameAndAddTheRest) {
    // Two different objects share the name "Checker", so the checks further down compare pointers,
    // which tell the legacy one from the default one.
    KZorTexture* legacyChecker = KZorTexture::Create(&manager, "Checker");
    KZorTexture* legacyNoise = KZorTexture::Create(&manager, "Noise");
    KZorTexture* defaultChecker = KZorTexture::Create(&manager, "Checker");
    KZorTexture* kept = KZorTexture::Create(&manager, "Kept");
    KZorProperty legacyColor = AddProperty(legacy, "color", DTColor4, KZorColor(1, 0, 0, 1));
    legacyColor.ConnectSrcObject(legacyChecker);
    legacyColor.ConnectSrcObject(legacyNoise);
    KZorProperty freshColor = AddProperty(fresh, "color", DTColor4, KZorColor(1, 1, 1, 1));
    freshColor.ConnectSrcObject(defaultChecker);
    freshColor.ConnectSrcObject(kept);

    // The same rule is set up in the other direction: the sinks share a name, so the legacy sink
    // must take the place of the default one, not join it.
    KZorObject* legacySink = KZorObject::Create(&manager, "Sink");
    KZorObject* defaultSink = KZorObject::Create(&manager, "Sink");
    legacyColor.ConnectDstObject(legacySink);
    freshColor.ConnectDstObject(defaultSink);

    Copy();

    // The list starts as defaultChecker, kept. The default checker gives way to its namesake, the
    // unrelated object stays in front, and the legacy objects follow in their own order, giving
    // kept, legacyChecker, legacyNoise.
    EXPECT_EQ(SourceObjects(freshColor),
              (std::vector<KZorObject*>{kept, legacyChecker, legacyNoise}));
    // An ASSERT, so that the test stops here instead of asking for element 0 of an empty list.
    ASSERT_EQ(freshColor.GetDstObjectCount(), 1);
    EXPECT_EQ(freshColor.GetDstObject(0), legacySink);
    // The legacy object is only read.
    EXPECT_EQ(SourceObjects(legacyColor), (std::vector<KZorObject*>{legacyChecker, legacyNoise}));
}

// The count is taken from the checker's side: it still feeds one property, the legacy one. A
// connection moved onto some other property of the new object would raise it to 2.
TEST_F(CopyPropertiesTest, PropertyWithoutCounterpartKeepsItsConnectionsToItself) {
    KZorTexture* checker = KZorTexture::Create(&manager, "Checker");
    AddProperty(legacy, "lonely", DTDouble, 1.0).ConnectSrcObject(checker);
    Copy();
    EXPECT_FALSE(fresh->FindProperty("lonely").IsValid());
    EXPECT_EQ(checker->GetDstPropertyCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Standard materials replaced by a Generic one.

class StandardMaterialCopyTest : public ManagerFixture,
                                 public ::testing::WithParamInterface<const char*> {};

// The parameter is an SDK class name that is resolved at run time, so one body covers both
// material classes. The material is handled through KZorObject and FindProperty because its
// concrete class varies.
TEST_P(StandardMaterialCopyTest, OnlyTheDiffuseColourAndItsMapsGoToTheGenericMaterial) {
    KZorObject* material = manager.CreateClass(manager.FindClass(GetParam()), "OldMaterial");
    ASSERT_NE(material, nullptr);
    KZorTexture* checker = KZorTexture::Create(&manager, "Checker");
    KZorProperty diffuse = material->FindProperty("Diffuse");
    ASSERT_TRUE(diffuse.IsValid());
    diffuse.Set(zorDouble3(0.1, 0.2, 0.3));
    diffuse.ConnectSrcObject(checker);
    // Both materials have this property under the same name, so the general rule would copy 0.9.
    // It is the control that shows the flag limiting the copy to the diffuse colour.
    AddProperty(material, "generic_glossiness", DTDouble, 0.9);

    KZorSurfaceMaterial* generic = KZorSurfaceMaterial::Create(&manager, "Generic");
    AddProperty(generic, "generic_diffuse", DTColor4, KZorColor(0.8, 0.8, 0.8, 1.0));
    AddProperty(generic, "generic_glossiness", DTDouble, 0.5);

    CopyProperties(generic, material, "", false, /*replacePhongLambert=*/true);
    EXPECT_STREQ(generic->GetName(), "OldMaterial");
    EXPECT_EQ(generic->FindProperty("generic_diffuse").Get<KZorColor>(),
              KZorColor(0.1, 0.2, 0.3, 1.0));
    // The diffuse map follows the colour; the legacy material is only read.
    EXPECT_EQ(SourceObjects(generic->FindProperty("generic_diffuse")),
              (std::vector<KZorObject*>{checker}));
    EXPECT_EQ(SourceObjects(diffuse), (std::vector<KZorObject*>{checker}));
    // The map must be attached as a source of the colour; a connection made in the wrong direction
    // would be counted here.
    EXPECT_EQ(generic->FindProperty("generic_diffuse").GetDstObjectCount(), 0);
    EXPECT_DOUBLE_EQ(generic->FindProperty("generic_glossiness").Get<double>(), 0.5);

    // Without the flag the general rule applies to every property.
    CopyProperties(generic, material, "", false, /*replacePhongLambert=*/false);
    // Same objects, and now 0.9 arrives. The 0.5 read before was thus the effect of the flag and
    // not of names that failed to match.
    EXPECT_DOUBLE_EQ(generic->FindProperty("generic_glossiness").Get<double>(), 0.9);
}

INSTANTIATE_TEST_SUITE_P(PropertyCopying, StandardMaterialCopyTest,
                         ::testing::Values("KZorSurfacePhong", "KZorSurfaceLambert"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
}  // namespace vlrnasset_converters::testing
