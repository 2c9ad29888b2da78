// The embedded default library holds every definition, schema and property that the converters
// look up, each in the type they read or write it as.

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "AssetTestSupport.h"

namespace velorin::platform::assets::testing {
namespace {

// Replaces the small library texts of the other fixtures with the library built into the program.
// If that library doesn't load, the assertion in SetUp stops each test before its body, so the
// bodies use the library pointer unchecked.
class DefaultLibraryTest : public LibraryTest {
protected:
    void SetUp() override {
        library = assets::AssetLibrary::LoadDefault(manager);
        ASSERT_NE(library, nullptr);
    }
};

// ---------------------------------------------------------------------------------------------
// Definitions, asset types and schemas.

struct DefinitionRow {
    // Serves both as the name to create an instance from and as the name to look for among the
    // definitions of the asset type.
    const char* name;
    const char* assetType;
};

// Three tests walk this table: the one for asset types, the one for the metallic paint's parent
// schema and the one for empty texture slots. A definition added here is checked by all three.
constexpr DefinitionRow kDefinitions[] = {
    {"UnifiedBitmap", "texture"},
    {"Checker", "texture"},
    {"Gradient", "texture"},
    {"Marble", "texture"},
    {"Noise", "texture"},
    {"Speckle", "texture"},
    {"Tile", "texture"},
    {"Wave", "texture"},
    {"Wood", "texture"},
    {"Generic", "materialappearance"},
    {"Ceramic", "materialappearance"},
    {"Concrete", "materialappearance"},
    {"Glazing", "materialappearance"},
    {"Hardwood", "materialappearance"},
    {"MasonryCMU", "materialappearance"},
    {"Metal", "materialappearance"},
    {"MetallicPaint", "materialappearance"},
    {"Mirror", "materialappearance"},
    {"PlasticVinyl", "materialappearance"},
    {"SolidGlass", "materialappearance"},
    {"Stone", "materialappearance"},
    {"WallPaint", "materialappearance"},
    {"Water", "materialappearance"},
    {"Decal", "materialappearance"},
    {"DecalAppearance", "materialappearance"},
    {"Fabric", "materialappearance"},
    {"GenericPhotometricLight", "lightappearance"},
    {"DaylightPortal", "lightappearance"},
    {"SunAndSky", "environment"},
    {"RPCGeometry", "RPCGeometry"},
};

// A null schema gives an empty name, so a definition without a schema fails a comparison with a
// readable message instead of crashing the test run.
std::string SchemaName(const assets::IAssetSchema* schema) {
    UTF8String name;
    if (schema) schema->GetName(name);
    return name.str();
}

std::string AssetType(const assets::IAssetSchema* schema) {
    UTF8String type;
    if (schema) schema->GetAssetType(type);
    return type.str();
}

TEST_F(DefaultLibraryTest, HoldsEachDefinitionUnderItsAssetType) {
    for (const DefinitionRow& row : kDefinitions) {
        SCOPED_TRACE(row.name);
        // Creating an instance checks the lookup by name. The search further down then reaches the
        // same definition by the other route, through its asset type.
        InstanceRef instance = CreateInstance(*library, row.name);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(AssetType(instance->GetSchema()), row.assetType);

        // The light lookup goes by asset type and then by name.
        assets::IAssetDefinitionCollection* ofType =
            library->FindDefinitionsByAssetType(UTF8String(row.assetType));
        bool found = false;
        // Runs to the end even after a match, since a collection hands out its definitions one at
        // a time and several share a type. "Checker", for instance, is one of many under
        // "texture".
        while (ofType->HasMore()) {
            // Each definition taken from the collection is held by a DefinitionRef that lasts for
            // one pass of the loop.
            DefinitionRef definition(ofType->Next());
            UTF8String name;
            definition->GetName(name);
            found = found || name.str() == row.name;
        }
        // The collection goes back to the library that made it, and it does so before the result
        // is checked. Nothing between its creation and this line leaves the test early.
        library->ReleaseCollection(ofType);
        EXPECT_TRUE(found);
    }
}

TEST_F(DefaultLibraryTest, HoldsAPhysicalMaterial) {
    assets::IAssetDefinitionCollection* found =
        library->FindDefinitionsByAssetType(UTF8String("physicalmaterial"));
    // Asks for at least one definition of this type and fixes no name. The check is a non-fatal
    // one, so the collection is released even when it fails.
    EXPECT_FALSE(found->IsEmpty());
    library->ReleaseCollection(found);
}

// The translations find their function by the material's own schema name.
TEST_F(DefaultLibraryTest, NamesEachMaterialSchemaAfterItsTranslationTableRow) {
    // These are the "materialappearance" rows of kDefinitions, written out by hand. A material
    // added to that table has to be added here as well to have its schema name checked.
    for (const char* name : {"Ceramic", "Concrete", "Generic", "Glazing", "Hardwood", "MasonryCMU",
                             "Metal", "MetallicPaint", "Mirror", "PlasticVinyl", "SolidGlass",
                             "Stone", "WallPaint", "Water", "Decal", "DecalAppearance", "Fabric"}) {
        SCOPED_TRACE(name);
        InstanceRef instance = CreateInstance(*library, name);
        ASSERT_NE(instance, nullptr);
        // The name of a definition and the name of its schema are independent: a library text can
        // pair definition "D" with schema "S". For these materials the two must agree, because the
        // translations look at the schema's name.
        EXPECT_EQ(SchemaName(instance->GetSchema()), name);
    }
}

// Only the metallic paint is marked as one, through its parent schema.
TEST_F(DefaultLibraryTest, DerivesOnlyTheMetallicPaintFromMetallicPaintSchema) {
    for (const DefinitionRow& row : kDefinitions) {
        SCOPED_TRACE(row.name);
        InstanceRef instance = CreateInstance(*library, row.name);
        ASSERT_NE(instance, nullptr);
        // Set if any schema on the way up carries the name, whether it is the definition's own
        // schema or a distant parent. The walk ends when a schema has no parent and
        // GetParentSchema gives null.
        bool marked = false;
        for (const assets::IAssetSchema* schema = instance->GetSchema(); schema;
             schema = schema->GetParentSchema())
            marked = marked || SchemaName(schema) == "MetallicPaintSchema";
        // Compares two booleans, so it fails in both directions: when the metallic paint lacks the
        // mark and when any other definition in the table has it.
        EXPECT_EQ(marked, std::string(row.name) == "MetallicPaint");
    }
}

// The legacy bitmap kinds all become "UnifiedBitmap"; the library must not answer them itself.
TEST_F(DefaultLibraryTest, HasNoDefinitionsUnderLegacyBitmapNames) {
    for (const char* name : {"Bitmap", "Bumpmap", "Colormap", "Decalbumpmap", "Decalmap"}) {
        SCOPED_TRACE(name);
        assets::IAssetDefinitionCollection* found =
            library->FindDefinitionsByName(UTF8String(name));
        // A name without definitions gives an empty collection, not a null pointer, and that
        // collection has to be released like a filled one.
        EXPECT_TRUE(found->IsEmpty());
        library->ReleaseCollection(found);
    }
}

// ---------------------------------------------------------------------------------------------
// Properties read and written by the translations and the material upgrade.

enum class Fit {
    Integer,           // read or written as an integer: type 6
    IntegerOrEnum,     // an enumeration read with an integer reader: 6 or 10
    Scalar,            // 7
    Boolean,           // 5
    BooleanOrInteger,  // the Generic "color_by_object": 5 or 6
    Color,             // 8
    Uri,               // 4
    // A row with this fit asks for a slot that takes a connected instance. ExpectRowsFound then
    // ignores the type and doesn't insist on a value of the property's own.
    Texture,           // holds connected instances; any type
    // Combines two demands: Fits checks the colour type as for Color, and ExpectRowsFound adds the
    // connection check that it makes for Texture.
    ColorTexture,      // a colour that also holds connected instances: 8
    Distance,          // a scalar with a distance unit: 7, flag 0x400
};

// One demand on the library: this definition must have this property in a type that suits the
// reader or writer. The tables repeat the definition's name in each row, so rows can be added or
// moved without regard to their neighbours.
struct PropertyRow {
    const char* definition;
    const char* property;
    // Says how the converter uses the property, which can allow more than one stored type. The
    // accepted type codes are listed in Fits.
    Fit fit;
};

// Generic: every property that the translations write.
constexpr PropertyRow kGenericRows[] = {
    {"Generic", "generic_diffuse", Fit::ColorTexture},
    {"Generic", "generic_bump_map", Fit::ColorTexture},
    {"Generic", "generic_bump_amount", Fit::Scalar},
    {"Generic", "generic_glossiness", Fit::Scalar},
    {"Generic", "generic_reflection_glossy_samples", Fit::Integer},
    {"Generic", "generic_refraction_glossy_samples", Fit::Integer},
    {"Generic", "generic_transparency", Fit::Scalar},
    {"Generic", "generic_reflectivity_at_0deg", Fit::Scalar},
    {"Generic", "generic_reflectivity_at_90deg", Fit::Scalar},
    {"Generic", "generic_refraction_index", Fit::Scalar},
    {"Generic", "generic_refraction_translucency_weight", Fit::Scalar},
    {"Generic", "generic_cutout_opacity", Fit::Scalar},
    {"Generic", "generic_self_illum_luminance", Fit::Scalar},
    {"Generic", "generic_self_illum_color_temperature", Fit::Scalar},
    {"Generic", "generic_backface_cull", Fit::Boolean},
    {"Generic", "generic_self_illum_filter_map", Fit::Color},
    {"Generic", "color_by_object", Fit::BooleanOrInteger},
};

// The specialised schemas: every property their translation reads, in the type it reads.
constexpr PropertyRow kSchemaRows[] = {
    {"Ceramic", "ceramic_type", Fit::IntegerOrEnum},
    {"Ceramic", "ceramic_application", Fit::IntegerOrEnum},
    {"Ceramic", "ceramic_color_by_object", Fit::Boolean},
    {"Ceramic", "ceramic_color", Fit::ColorTexture},
    {"Ceramic", "ceramic_bump", Fit::IntegerOrEnum},
    {"Ceramic", "ceramic_bump_map", Fit::Texture},
    {"Ceramic", "ceramic_bump_amount", Fit::Scalar},
    {"Ceramic", "ceramic_pattern", Fit::IntegerOrEnum},
    {"Ceramic", "ceramic_pattern_map", Fit::Texture},
    {"Ceramic", "ceramic_pattern_amount", Fit::Scalar},
    {"Ceramic", "reflection_glossy_samples", Fit::IntegerOrEnum},
    {"Concrete", "concrete_finish", Fit::IntegerOrEnum},
    {"Concrete", "concrete_sealant", Fit::IntegerOrEnum},
    {"Concrete", "concrete_color_by_object", Fit::Boolean},
    {"Concrete", "concrete_color", Fit::ColorTexture},
    {"Concrete", "broom_straight", Fit::Uri},
    {"Concrete", "broom_curved", Fit::Uri},
    {"Concrete", "concrete_bump_map", Fit::Texture},
    {"Concrete", "concrete_bump_amount", Fit::Scalar},
    {"Concrete", "reflection_glossy_samples", Fit::IntegerOrEnum},
    {"Stone", "stone_application", Fit::IntegerOrEnum},
    {"Stone", "stone_color", Fit::ColorTexture},
    {"Stone", "stone_bump", Fit::IntegerOrEnum},
    {"Stone", "stone_bump_map", Fit::Texture},
    {"Stone", "stone_bump_amount", Fit::Scalar},
    {"Stone", "stone_pattern", Fit::IntegerOrEnum},
    {"Stone", "stone_pattern_map", Fit::Texture},
    {"Stone", "stone_pattern_amount", Fit::Scalar},
    {"Stone", "reflection_glossy_samples", Fit::IntegerOrEnum},
    {"MasonryCMU", "masonrycmu_color_by_object", Fit::Boolean},
    {"MasonryCMU", "masonrycmu_type", Fit::IntegerOrEnum},
    {"MasonryCMU", "masonrycmu_application", Fit::IntegerOrEnum},
    {"MasonryCMU", "masonrycmu_color", Fit::ColorTexture},
    {"MasonryCMU", "masonrycmu_pattern", Fit::IntegerOrEnum},
    {"MasonryCMU", "masonrycmu_pattern_map", Fit::Texture},
    {"MasonryCMU", "masonrycmu_pattern_height", Fit::Scalar},
    {"MasonryCMU", "reflection_glossy_samples", Fit::IntegerOrEnum},
    {"Metal", "metal_color_by_object", Fit::Boolean},
    {"Metal", "metal_type", Fit::IntegerOrEnum},
    {"Metal", "metal_finish", Fit::IntegerOrEnum},
    {"Metal", "metal_pattern_height", Fit::Scalar},
    {"Metal", "metal_pattern", Fit::IntegerOrEnum},
    {"Metal", "metal_pattern_shader", Fit::Texture},
    {"Metal", "metal_color", Fit::Color},
    {"Metal", "reflection_glossy_samples", Fit::IntegerOrEnum},
    {"MetallicPaint", "metallicpaint_base_color_by_object", Fit::Boolean},
    {"MetallicPaint", "metallicpaint_base_color", Fit::ColorTexture},
    {"MetallicPaint", "metallicpaint_finish", Fit::IntegerOrEnum},
    {"MetallicPaint", "metallicpaint_finish_peelamount", Fit::Scalar},
    {"MetallicPaint", "metallicpaint_reflection_glossy_samples", Fit::IntegerOrEnum},
    {"Mirror", "mirror_color_by_object", Fit::Boolean},
    {"Mirror", "mirror_tintcolor", Fit::Color},
    {"Glazing", "glazing_color_by_object", Fit::Boolean},
    {"Glazing", "glazing_transmittance_color", Fit::IntegerOrEnum},
    {"Glazing", "glazing_transmittance_map", Fit::ColorTexture},
    {"Glazing", "glazing_reflectance", Fit::Scalar},
    {"SolidGlass", "solidglass_color_by_object", Fit::Boolean},
    {"SolidGlass", "solidglass_transmittance", Fit::IntegerOrEnum},
    {"SolidGlass", "solidglass_transmittance_custom_color", Fit::ColorTexture},
    {"SolidGlass", "solidglass_reflectance", Fit::Scalar},
    {"SolidGlass", "solidglass_refr_ior", Fit::Scalar},
    {"SolidGlass", "solidglass_glossiness", Fit::Scalar},
    {"SolidGlass", "solidglass_bump_enable", Fit::IntegerOrEnum},
    {"SolidGlass", "solidglass_bump_map", Fit::Texture},
    {"SolidGlass", "solidglass_bump_amount", Fit::Scalar},
    {"SolidGlass", "reflection_glossy_samples", Fit::IntegerOrEnum},
    {"SolidGlass", "refraction_glossy_samples", Fit::IntegerOrEnum},
    {"Water", "water_type", Fit::IntegerOrEnum},
    {"Water", "water_tint_enable", Fit::IntegerOrEnum},
    {"Water", "water_tint_color", Fit::Color},
    {"Water", "reflection_glossy_samples", Fit::IntegerOrEnum},
    {"Water", "refraction_glossy_samples", Fit::IntegerOrEnum},
    {"Hardwood", "hardwood_color", Fit::ColorTexture},
    {"Hardwood", "hardwood_finish", Fit::IntegerOrEnum},
    {"Hardwood", "hardwood_imperfections_amount", Fit::Scalar},
    {"Hardwood", "hardwood_imperfections", Fit::IntegerOrEnum},
    {"Hardwood", "hardwood_imperfections_shader", Fit::Texture},
    {"Hardwood", "reflection_glossy_samples", Fit::IntegerOrEnum},
    {"PlasticVinyl", "plasticvinyl_color_by_object", Fit::Boolean},
    {"PlasticVinyl", "plasticvinyl_type", Fit::IntegerOrEnum},
    {"PlasticVinyl", "plasticvinyl_application", Fit::IntegerOrEnum},
    {"PlasticVinyl", "plasticvinyl_color", Fit::ColorTexture},
    {"PlasticVinyl", "plasticvinyl_bump", Fit::IntegerOrEnum},
    {"PlasticVinyl", "plasticvinyl_bump_map", Fit::Texture},
    {"PlasticVinyl", "plasticvinyl_bump_amount", Fit::Scalar},
    {"PlasticVinyl", "plasticvinyl_pattern", Fit::IntegerOrEnum},
    {"PlasticVinyl", "plasticvinyl_pattern_map", Fit::Texture},
    {"PlasticVinyl", "plasticvinyl_pattern_amount", Fit::Scalar},
    {"PlasticVinyl", "reflection_glossy_samples", Fit::IntegerOrEnum},
    {"PlasticVinyl", "refraction_glossy_samples", Fit::IntegerOrEnum},
    {"WallPaint", "wallpaint_color_by_object", Fit::Boolean},
    {"WallPaint", "wallpaint_application", Fit::IntegerOrEnum},
    {"WallPaint", "wallpaint_finish", Fit::IntegerOrEnum},
    {"WallPaint", "wallpaint_color", Fit::Color},
    {"WallPaint", "wallpaint_reflection_glossy_samples", Fit::IntegerOrEnum},
    {"Fabric", "fabric_type", Fit::IntegerOrEnum},
    {"Fabric", "fabric_application", Fit::IntegerOrEnum},
    {"Fabric", "fabric_color", Fit::ColorTexture},
    {"Fabric", "fabric_bump", Fit::IntegerOrEnum},
    {"Fabric", "fabric_bump_map", Fit::Texture},
    {"Fabric", "fabric_bump_amount", Fit::Scalar},
    {"Fabric", "reflection_glossy_samples", Fit::IntegerOrEnum},
    {"DecalAppearance", "decApp_diffuse", Fit::ColorTexture},
    {"DecalAppearance", "decApp_bump_map", Fit::Color},
    {"DecalAppearance", "decApp_bump_amount", Fit::Scalar},
    {"DecalAppearance", "decApp_glossiness", Fit::Scalar},
    {"DecalAppearance", "decApp_reflection_glossy_samples", Fit::IntegerOrEnum},
    {"DecalAppearance", "decApp_refraction_glossy_samples", Fit::IntegerOrEnum},
    {"DecalAppearance", "decApp_transparency", Fit::Scalar},
    {"DecalAppearance", "decApp_reflectivity_at_0deg", Fit::Scalar},
    {"DecalAppearance", "decApp_reflectivity_at_90deg", Fit::Scalar},
    {"DecalAppearance", "decApp_refraction_index", Fit::Scalar},
    {"DecalAppearance", "decApp_refraction_translucency_weight", Fit::Scalar},
    {"DecalAppearance", "decApp_cutout_opacity", Fit::Scalar},
    {"DecalAppearance", "decApp_self_illum_luminance", Fit::Scalar},
    {"DecalAppearance", "decApp_self_illum_color_temperature", Fit::Scalar},
    {"DecalAppearance", "decApp_backface_cull", Fit::Boolean},
    {"DecalAppearance", "decApp_self_illum_filter_map", Fit::Color},
};

// The material upgrade: the unified bitmap's file and real-world size, and the names that
// metallic-paint properties are renamed to.
constexpr PropertyRow kUpgradeRows[] = {
    {"UnifiedBitmap", "unifiedbitmap_Bitmap", Fit::Uri},
    {"UnifiedBitmap", "unifiedbitmap_RealWorldScaleX", Fit::Distance},
    {"UnifiedBitmap", "unifiedbitmap_RealWorldScaleY", Fit::Distance},
    {"MetallicPaint", "metallicpaint_base_color", Fit::ColorTexture},
    {"MetallicPaint", "metallicpaint_topcoat", Fit::IntegerOrEnum},
    {"MetallicPaint", "metallicpaint_flecks", Fit::Boolean},
    {"MetallicPaint", "metallicpaint_flecks_color", Fit::Color},
};

// Judges the type code and flag word alone and never touches the property's value. The switch has
// no default, so a compiler that checks enum switches can point to a Fit added without a case.
bool Fits(Fit fit, int type, unsigned int flags) {
    switch (fit) {
        case Fit::Integer: return type == 6;
        // An enumeration, code 10, passes here but not as Fit::Integer. "ceramic_type" may
        // therefore be stored either way, while "generic_reflection_glossy_samples" has to be a
        // plain integer.
        case Fit::IntegerOrEnum: return type == 6 || type == 10;
        case Fit::Scalar: return type == 7;
        case Fit::Boolean: return type == 5;
        case Fit::BooleanOrInteger: return type == 5 || type == 6;
        // Both share one answer, since a connected texture doesn't change the type of the colour
        // that holds it. Whether a connection is accepted is tried out in ExpectRowsFound.
        case Fit::Color:
        case Fit::ColorTexture: return type == 8;
        case Fit::Uri: return type == 4;
        case Fit::Texture: return true;
        // A distance is a scalar whose flag word has the bit 0x400. Type 7 with flags 1024 passes;
        // type 7 with flags 4 is a plain list and fails, as 4 & 0x400 is 0. Which unit is stored
        // is not looked at.
        case Fit::Distance: return type == 7 && (flags & assets::kAssetFlagDistance) != 0;
    }
    // Reached just for a value that is none of the enumerators; it counts as not fitting.
    return false;
}

void ExpectRowsFound(const assets::IAssetLibrary& library, const PropertyRow* rows,
                     std::size_t count) {
    // Checks one table from top to bottom. A missing definition or property is fatal and returns
    // from this helper, which leaves the later rows untried. A wrong type, value or connection is
    // recorded and the loop goes on.
    for (std::size_t i = 0; i < count; ++i) {
        const PropertyRow& row = rows[i];
        // Every row fails on the same source lines, so the trace is what tells them apart. It
        // reads, for example, "Ceramic ceramic_bump_map".
        SCOPED_TRACE(std::string(row.definition) + " " + row.property);
        // A fresh instance for each row keeps the connection tried below from reaching the check
        // of another row.
        InstanceRef instance = CreateInstance(library, row.definition);
        ASSERT_NE(instance, nullptr);
        // The mutable form is needed because the texture check connects an instance to the
        // property.
        assets::IProperty* property = instance->GetMutableProperty(UTF8String(row.property));
        ASSERT_NE(property, nullptr);
        EXPECT_TRUE(Fits(row.fit, property->GetType(), property->GetFlags()))
            << "type " << property->GetType() << ", flags " << property->GetFlags();
        // A pure texture slot may come without a value. The other fits stand for something that is
        // read or written as a value, so the value object has to be there.
        if (row.fit != Fit::Texture) {
            EXPECT_NE(property->GetValue(), nullptr);
        }
        if (row.fit == Fit::Texture || row.fit == Fit::ColorTexture) {
            // The unified bitmap stands for whatever texture a material may carry. It is created
            // from the same library, so this check also needs the "UnifiedBitmap" definition to be
            // present.
            InstanceRef texture = CreateInstance(library, "UnifiedBitmap");
            property->SetConnectedInstance(texture.get());
            EXPECT_EQ(property->GetConnectedInstanceCount(), 1);
            // Disconnects the texture before its reference goes out of scope at the end of this
            // block, so the property isn't left holding a texture that the test has let go of.
            property->SetConnectedInstance(nullptr);
        }
    }
}

TEST_F(DefaultLibraryTest, GenericHoldsEveryPropertyTheTranslationsWrite) {
    // std::size takes the row count from the array itself, so rows added to a table are checked
    // without a number to update.
    ExpectRowsFound(*library, kGenericRows, std::size(kGenericRows));
}

TEST_F(DefaultLibraryTest, SchemasHoldEveryPropertyTheirTranslationReads) {
    ExpectRowsFound(*library, kSchemaRows, std::size(kSchemaRows));
}

TEST_F(DefaultLibraryTest, TexturesAndMetallicPaintHoldWhatTheUpgradeCopiesInto) {
    // "metallicpaint_base_color" is listed in kSchemaRows too. The repetition keeps each table
    // complete for the step it describes, so a row can leave one without weakening the other.
    ExpectRowsFound(*library, kUpgradeRows, std::size(kUpgradeRows));
}

// Material slots come without textures, so that a translation of a default material carries
// its colour over rather than an empty bitmap.
TEST_F(DefaultLibraryTest, MaterialsComeWithoutConnectedTextures) {
    for (const DefinitionRow& row : kDefinitions) {
        SCOPED_TRACE(row.name);
        InstanceRef instance = CreateInstance(*library, row.name);
        ASSERT_NE(instance, nullptr);
        // The iterator is created after the last fatal check of the pass. The loop below uses a
        // non-fatal one, so the release is reached even if a property turns out to have a
        // connection.
        assets::IPropertyIterator* iterator = instance->CreatePropertyIterator(0);
        for (; iterator->IsValid(); iterator->Next())
            EXPECT_EQ(iterator->GetCurrent()->GetConnectedInstanceCount(), 0);
        instance->ReleasePropertyIterator(iterator);
    }
}

// ---------------------------------------------------------------------------------------------
// The placement group of the Tessel 2 textures: every name that a legacy texture property is
// carried to, per legacy kind (the kind's own name first, then its "texture_" counterpart).

struct PlacementRow {
    // Names the definition to create an instance from. It differs from kind in its capital
    // letters, as in "UnifiedBitmap" and "unifiedbitmap", so one can't be used for the other in a
    // lookup that minds case.
    const char* definition;
    // The prefix of the kind's own property names, without the underscore that the test adds.
    const char* kind;
    // An initializer_list refers to its elements without owning them. That works here because the
    // rows are built in place in a constant that lives as long as the program; a row filled inside
    // a function and passed on would be left pointing at elements that are gone.
    std::initializer_list<const char*> suffixes;
};

// Two groups with different placement names. Checker, Gradient, Tile and UnifiedBitmap have U and
// V settings, repeats and map channels; Marble, Noise, Speckle, Wave and Wood have a third
// real-world offset, Z, and single Offset, Tiling and Angle entries. Small differences are
// intended to be kept: UnifiedBitmap lists UScale and VScale in place of UVScale, and Tile has no
// MapChannel_ID_Advanced.
const PlacementRow kPlacementRows[] = {
    {"Checker",
     "checker",
     {"UVScale", "ScaleLock", "WAngle", "UOffset", "VOffset", "OffsetLock", "RealWorldScaleX",
      "RealWorldScaleY", "RealWorldOffsetX", "RealWorldOffsetY", "MapChannel",
      "MapChannel_ID_Advanced", "MapChannel_UVWSource_Advanced", "LinkTextureTransforms", "URepeat",
      "VRepeat"}},
    {"Gradient",
     "gradient",
     {"UVScale", "ScaleLock", "WAngle", "UOffset", "VOffset", "OffsetLock", "RealWorldScaleX",
      "RealWorldScaleY", "RealWorldOffsetX", "RealWorldOffsetY", "MapChannel",
      "MapChannel_ID_Advanced", "MapChannel_UVWSource_Advanced", "LinkTextureTransforms", "URepeat",
      "VRepeat"}},
    {"Tile",
     "tile",
     {"UVScale", "ScaleLock", "WAngle", "UOffset", "VOffset", "OffsetLock", "RealWorldScaleX",
      "RealWorldScaleY", "RealWorldOffsetX", "RealWorldOffsetY", "MapChannel",
      "MapChannel_UVWSource_Advanced", "LinkTextureTransforms", "URepeat", "VRepeat"}},
    {"UnifiedBitmap",
     "unifiedbitmap",
     {"UScale", "VScale", "ScaleLock", "WAngle", "UOffset", "VOffset", "OffsetLock",
      "RealWorldScaleX", "RealWorldScaleY", "RealWorldOffsetX", "RealWorldOffsetY", "MapChannel",
      "MapChannel_ID_Advanced", "MapChannel_UVWSource_Advanced", "LinkTextureTransforms", "URepeat",
      "VRepeat"}},
    {"Marble",
     "marble",
     {"OffsetLock", "RealWorldOffsetX", "RealWorldOffsetY", "RealWorldOffsetZ",
      "LinkTextureTransforms", "Offset", "Tiling", "Angle"}},
    {"Noise",
     "noise",
     {"OffsetLock", "RealWorldOffsetX", "RealWorldOffsetY", "RealWorldOffsetZ",
      "LinkTextureTransforms", "Offset", "Tiling", "Angle"}},
    {"Speckle",
     "speckle",
     {"OffsetLock", "RealWorldOffsetX", "RealWorldOffsetY", "RealWorldOffsetZ",
      "LinkTextureTransforms", "Offset", "Tiling", "Angle"}},
    {"Wave",
     "wave",
     {"OffsetLock", "RealWorldOffsetX", "RealWorldOffsetY", "RealWorldOffsetZ",
      "LinkTextureTransforms", "Offset", "Tiling", "Angle"}},
    {"Wood",
     "wood",
     {"OffsetLock", "RealWorldOffsetX", "RealWorldOffsetY", "RealWorldOffsetZ",
      "LinkTextureTransforms", "Offset", "Tiling", "Angle"}},
};

TEST_F(DefaultLibraryTest, TexturesHoldTheirPlacementGroup) {
    for (const PlacementRow& row : kPlacementRows) {
        // One instance serves all suffixes of a kind, because the loop below just looks properties
        // up and changes nothing.
        InstanceRef instance = CreateInstance(*library, row.definition);
        ASSERT_NE(instance, nullptr);
        for (const char* suffix : row.suffixes) {
            // Both spellings are built up front. For the kind "checker" and the suffix "UVScale"
            // they are "checker_UVScale" and "texture_UVScale", and either one satisfies the row.
            const std::string own = std::string(row.kind) + "_" + suffix;
            const std::string common = std::string("texture_") + suffix;
            // Failures are reported under the kind's own name, even when the property that was
            // found and judged is the "texture_" one.
            SCOPED_TRACE(own);
            const assets::IProperty* property = instance->GetProperty(UTF8String(own.c_str()));
            // Tried second, so a definition that has both names is judged by its own one.
            if (!property) property = instance->GetProperty(UTF8String(common.c_str()));
            ASSERT_NE(property, nullptr);
            EXPECT_NE(property->GetValue(), nullptr);
            // Real-world sizes and offsets are lengths.
            if (std::string(suffix).rfind("RealWorld", 0) == 0) {
                // Searching backwards from position 0 can match nowhere but at the start, so the
                // condition is a prefix test. "RealWorldScaleX" and "RealWorldOffsetZ" meet it,
                // while plain "Offset" does not and may be of any type that holds a value.
                EXPECT_TRUE(Fits(Fit::Distance, property->GetType(), property->GetFlags()));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Light appearances: the converter copies the definition's scene properties onto a light and
// then writes each destination with a fixed value type.

enum class Written { Bool, Int, Float, Double, String, Double3, Double4, Matrix, BoolArray };

// Pairs a property with the C++ type that the converter writes into it. That type need not be the
// property's own; the test asks whether the property accepts the write and gives the same value
// back.
struct LightRow {
    const char* definition;
    const char* property;
    Written written;
};

// The property names are looked up on the scene face, not through IProperty. Some occur for both
// lights, such as "on", and are then checked once for each definition.
constexpr LightRow kLightRows[] = {
    {"GenericPhotometricLight", "lightobjectareatype", Written::Int},
    {"GenericPhotometricLight", "lightobjectexponent", Written::Double},
    {"GenericPhotometricLight", "lightobjectvisible", Written::Bool},
    {"GenericPhotometricLight", "distribution", Written::Int},
    {"GenericPhotometricLight", "keyword", Written::String},
    {"GenericPhotometricLight", "description", Written::String},
    {"GenericPhotometricLight", "thumbnail", Written::String},
    {"GenericPhotometricLight", "lightobjecttype", Written::Int},
    {"GenericPhotometricLight", "on", Written::Bool},
    {"GenericPhotometricLight", "shadowOn", Written::Bool},
    {"GenericPhotometricLight", "rgbLightColor", Written::Double3},
    {"GenericPhotometricLight", "lightColorUnits", Written::Int},
    {"GenericPhotometricLight", "filterColor", Written::Double3},
    {"GenericPhotometricLight", "intensityValue", Written::Double},
    {"GenericPhotometricLight", "intensityUnits", Written::Int},
    {"GenericPhotometricLight", "atmosShadowOn", Written::Bool},
    {"GenericPhotometricLight", "atmosShadowOpacity", Written::Double},
    {"GenericPhotometricLight", "atmosShadowColAmnt", Written::Double},
    {"GenericPhotometricLight", "shadowDensity", Written::Double},
    {"GenericPhotometricLight", "useShadowColMap", Written::Bool},
    {"GenericPhotometricLight", "shadowCol", Written::Double3},
    {"GenericPhotometricLight", "shadowColMap", Written::String},
    {"GenericPhotometricLight", "hotSpot", Written::Float},
    {"GenericPhotometricLight", "fallOff", Written::Float},
    {"GenericPhotometricLight", "lightProfileFileName", Written::String},
    {"GenericPhotometricLight", "webTransform", Written::Matrix},
    {"GenericPhotometricLight", "webHasSymmetry", Written::Bool},
    {"GenericPhotometricLight", "contrast", Written::Double},
    {"GenericPhotometricLight", "softDiffEdges", Written::Double},
    {"GenericPhotometricLight", "projMapOn", Written::Bool},
    {"GenericPhotometricLight", "projMap", Written::String},
    {"GenericPhotometricLight", "diffuse", Written::Bool},
    {"GenericPhotometricLight", "specular", Written::Bool},
    {"GenericPhotometricLight", "ambientOnly", Written::Bool},
    {"GenericPhotometricLight", "physicalScale", Written::Float},
    {"GenericPhotometricLight", "meterScale", Written::Float},
    {"GenericPhotometricLight", "exclusionList", Written::BoolArray},
    {"DaylightPortal", "on", Written::Bool},
    {"DaylightPortal", "multiplier", Written::Double},
    {"DaylightPortal", "tint_color", Written::Double4},
    {"DaylightPortal", "reverse", Written::Bool},
    {"DaylightPortal", "shadows", Written::Bool},
    {"DaylightPortal", "visible", Written::Bool},
    {"DaylightPortal", "transparency", Written::Double4},
    {"DaylightPortal", "length", Written::Double},
    {"DaylightPortal", "width", Written::Double},
    {"DaylightPortal", "cutoff_threshold", Written::Float},
    {"DaylightPortal", "use_custom_environment", Written::Bool},
    {"DaylightPortal", "lookup_using_fg_rays", Written::Bool},
};

// Writes a value of the given kind and reads it back in the same kind.
void ExpectTakesWrite(zor::KZorProperty property, Written written) {
    // Each case checks two things: that Set reports success and that the value survives. A
    // conversion that is accepted but loses part of the value passes the first check and fails the
    // second. The caller passes its handle by value, and the write still lands in the property it
    // refers to.
    switch (written) {
        case Written::Bool:
            // Writing false and then true makes sure that one of the two is a change, whatever the
            // property held at the start.
            EXPECT_TRUE(property.Set(false));
            EXPECT_EQ(property.Get<bool>(), false);
            EXPECT_TRUE(property.Set(true));
            EXPECT_EQ(property.Get<bool>(), true);
            break;
        case Written::Int:
            // A property that keeps just true or false could not give 3 back, so this tells an
            // integer from a boolean that merely accepts the write.
            EXPECT_TRUE(property.Set(3));
            EXPECT_EQ(property.Get<int>(), 3);
            break;
        case Written::Float:
            // Goes in and comes out as a float, though the property may store it more precisely.
            // An integer property would cut it to 3 and fail.
            EXPECT_TRUE(property.Set(3.14159274f));
            EXPECT_FLOAT_EQ(property.Get<float>(), 3.14159274f);
            break;
        case Written::Double:
            // 0.75 is exact in binary, so rounding can't blur the comparison, and a property that
            // stores whole numbers would lose it.
            EXPECT_TRUE(property.Set(0.75));
            EXPECT_DOUBLE_EQ(property.Get<double>(), 0.75);
            break;
        case Written::String:
            EXPECT_TRUE(property.Set(zor::KString("U:/lights/web.ies")));
            EXPECT_EQ(property.Get<zor::KString>(), zor::KString("U:/lights/web.ies"));
            break;
        case Written::Double3: {
            // Three different components make swapped or repeated ones show up.
            EXPECT_TRUE(property.Set(zor::zorDouble3(0.2, 0.4, 0.6)));
            const auto color = property.Get<zor::zorDouble3>();
            EXPECT_DOUBLE_EQ(color[0], 0.2);
            EXPECT_DOUBLE_EQ(color[1], 0.4);
            EXPECT_DOUBLE_EQ(color[2], 0.6);
            break;
        }
        case Written::Double4: {
            EXPECT_TRUE(property.Set(zor::zorDouble4(0.2, 0.4, 0.6, 0.8)));
            const auto color = property.Get<zor::zorDouble4>();
            // The first and last components are compared. The last is the one that a property with
            // just three components would lose.
            EXPECT_DOUBLE_EQ(color[0], 0.2);
            EXPECT_DOUBLE_EQ(color[3], 0.8);
            break;
        }
        case Written::Matrix: {
            zor::zorDouble44 matrix;
            // Numbers the cells from 1 to 16 row by row. Cell [0][1] is 0 * 4 + 1 + 1 = 2, whereas
            // a transposed matrix would have 5 there, so the two cells read back below are enough
            // to notice an exchange of rows and columns.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) matrix[r][c] = r * 4 + c + 1;
            EXPECT_TRUE(property.Set(matrix));
            const auto read = property.Get<zor::zorDouble44>();
            EXPECT_DOUBLE_EQ(read[0][1], 2.0);
            EXPECT_DOUBLE_EQ(read[3][3], 16.0);
            break;
        }
        case Written::BoolArray: {
            // The array has to be given its size first, as the item at index 0 is fetched and
            // written right after. The item is a property of its own, and writing it must leave
            // the array's size at 1.
            EXPECT_TRUE(property.SetArraySize(1, false));
            zor::KZorProperty item = property.GetArrayItem(0);
            // On failure this returns from the helper and not from the test, so the caller still
            // reaches the line that destroys its light.
            ASSERT_TRUE(item.IsValid());
            EXPECT_TRUE(item.Set(false));
            EXPECT_EQ(property.GetArraySize(), 1);
            EXPECT_EQ(item.Get<bool>(), false);
            break;
        }
    }
}

TEST_F(DefaultLibraryTest, LightAppearancesTakeEveryValueTheConverterWrites) {
    for (const LightRow& row : kLightRows) {
        SCOPED_TRACE(std::string(row.definition) + " " + row.property);
        // Reads from the definition itself and not from an instance, because it is the
        // definition's properties that are copied onto a light.
        DefinitionRef definition = FindDefinition(*library, row.definition);
        ASSERT_NE(definition, nullptr);
        const zor::KZorProperty source =
            SceneFace(definition.get())->FindProperty(row.property, true);
        ASSERT_TRUE(source.IsValid());
        // As the converter does: a property like the definition's on the light, then the write.
        zor::KZorObject* light = zor::KZorObject::Create(&manager, "light");
        // The copy belongs to the light, and the write below goes to the copy. The definition
        // keeps its values, so the rows don't influence one another.
        const zor::KZorProperty copy = zor::KZorProperty::Create(light, source, true);
        ASSERT_TRUE(copy.IsValid());
        // Shows that the copy kept the definition's data type. Without this the write could
        // succeed on a property of some other type and say nothing about the library.
        EXPECT_EQ(copy.GetPropertyDataType(), source.GetPropertyDataType());
        ExpectTakesWrite(copy, row.written);
        // Each row gets a light of its own and destroys it again. A light kept for the whole table
        // would collect the properties of both definitions, and names such as "on" would meet on
        // one object.
        light->Destroy();
    }
}

TEST_F(DefaultLibraryTest, LightAppearancesAndSunAndSkyCarryImplementationsWithBindingTables) {
    for (const char* name : {"GenericPhotometricLight", "DaylightPortal", "SunAndSky"}) {
        SCOPED_TRACE(name);
        DefinitionRef definition = FindDefinition(*library, name);
        ASSERT_NE(definition, nullptr);
        zor::KZorObject* asset = SceneFace(definition.get());
        // Exactly one is required, as the code below takes the implementation at index 0 and
        // nothing would tell which of several was meant. The check is fatal because that index
        // must exist.
        ASSERT_EQ(asset->GetImplementationCount(), 1);
        const zor::KZorImplementation* implementation = asset->GetImplementation(0);
        // More tables are allowed, but the entries are examined in the first one alone. An empty
        // first table fails the check after this, so the loop always has an entry to look at.
        ASSERT_GE(implementation->GetTableCount(), 1);
        const zor::KZorBindingTable* table = implementation->GetTable(0);
        ASSERT_GE(table->GetEntryCount(), 1);
        // Each entry binds one of the definition's properties to a semantic.
        for (int i = 0; i < table->GetEntryCount(); ++i) {
            const zor::KZorBindingTableEntry& entry = table->GetEntry(i);
            // The argument picks the side of the entry: true asks for the source, whose type must
            // be a property, and false for the other end, which must be a semantic.
            EXPECT_STREQ(entry.GetEntryType(true), "KZorPropertyEntry");
            EXPECT_STREQ(entry.GetEntryType(false), "KZorSemanticEntry");
            // The source name has to lead to a property that the asset really has. A property
            // renamed in the library without its binding entry is caught here, with the stale name
            // in the message.
            EXPECT_TRUE(asset->FindProperty(entry.GetSource(), true).IsValid())
                << entry.GetSource();
        }
        // The converter gives lights clones of it, tables included.
        zor::KZorObject* clone = implementation->Clone(nullptr, zor::KZorObject::eReferenceClone);
        ASSERT_NE(clone, nullptr);
        // Clone returns a plain KZorObject pointer, so the class is checked before the
        // static_casts below, which do no checking of their own.
        ASSERT_TRUE(clone->Is(zor::KZorImplementation::ClassId));
        EXPECT_EQ(static_cast<zor::KZorImplementation*>(clone)->GetTableCount(),
                  implementation->GetTableCount());
        // Counts down from the last table, so the indices still to come stay valid even if
        // destroying a table takes it out of the clone. With two tables the order is index 1, then
        // index 0. The clone itself is destroyed after its tables.
        for (int i = static_cast<zor::KZorImplementation*>(clone)->GetTableCount() - 1; i >= 0; --i)
            static_cast<zor::KZorImplementation*>(clone)->GetTable(i)->Destroy();
        clone->Destroy();
    }
}

// The text a host or tool would save again loads back into the same library.
TEST_F(DefaultLibraryTest, SavesToTheTextItLoadsFrom) {
    // Feeds the library's own output back in, under the same manager. Comparing the two texts then
    // proves that saving is stable: one more round of loading and saving changes nothing.
    assets::AssetLibrary* again =
        assets::AssetLibrary::LoadFromText(manager, library->ToText(), "saved default");
    EXPECT_EQ(again->ToText(), library->ToText());
    // Compares the loaded libraries directly, next to the comparison of their texts, so the number
    // of definitions is checked without relying on what ToText writes.
    EXPECT_EQ(again->GetDefinitionCount(), library->GetDefinitionCount());
}

}  // namespace
}  // namespace velorin::platform::assets::testing
