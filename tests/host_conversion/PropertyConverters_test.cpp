// The one-value converters and the step that moves one value with them.

#include "PropertyConverters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "HostConversionTestSupport.h"

namespace vlrnasset_converters::testing {
namespace {

using zorsdk_cm_infra::KString;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorSdkManager;
using zorsdk_cm_infra::zorDouble3;
using zorsdk_cm_infra::zorDouble4;

// Every target starts with a value other than the expected one, so a converter that writes nothing
// fails its check.
TEST(PropertyConvertersTest, EachConverterMapsItsValue) {
    bool flag = false;
    BoolConverter().ConvertValue(true, flag);
    EXPECT_TRUE(flag);

    int count = 0;
    IntConverter().ConvertValue(-12, count);
    EXPECT_EQ(count, -12);

    double scale = 0.0;
    DoubleConverter().ConvertValue(0.125, scale);
    EXPECT_DOUBLE_EQ(scale, 0.125);

    const PropertyConverter<double, double>& percent = PropertyConverter_DivideBy100();
    // The target still holds 0.125 from the previous step, and 75.0 / 100 gives 0.75, so the check
    // fails if this call leaves it alone.
    percent.ConvertValue(75.0, scale);
    EXPECT_DOUBLE_EQ(scale, 0.75);

    // Starting all three components at 9.0 shows that each one is overwritten. The fourth source
    // component, 1.0, has no place in the result and is dropped.
    zorDouble3 rgb(9.0, 9.0, 9.0);
    Color4ToColor3Converter().ConvertValue(zorDouble4(0.2, 0.4, 0.6, 1.0), rgb);
    EXPECT_EQ(rgb, zorDouble3(0.2, 0.4, 0.6));

    zorDouble4 rgba;
    Color4Converter().ConvertValue(zorDouble4(0.2, 0.4, 0.6, 0.5), rgba);
    EXPECT_EQ(rgba, zorDouble4(0.2, 0.4, 0.6, 0.5));
}

struct TransferCase {
    const char* name;
    bool hasSource;
    bool sourceIsText;  // a string property, which cannot be read as a double
    bool hasDestination;
    const char* sourcePath;
    double expected;  // what the destination holds afterwards (its own 1.5 when nothing moved)
};

// GoogleTest calls this overload when it prints a parameter, so a failure shows the row's name
// instead of the raw bytes of the struct.
void PrintTo(const TransferCase& row, std::ostream* os) {
    *os << row.name;
}

class TransferPropertyValueTest : public ::testing::TestWithParam<TransferCase> {};

TEST_P(TransferPropertyValueTest, MovesTheValueOnlyWhenBothEndsExistAndTheSourceReads) {
    const TransferCase& c = GetParam();
    KZorSdkManager manager;
    KZorObject* source = KZorObject::Create(&manager, "Source");
    KZorObject* destination = KZorObject::Create(&manager, "Destination");
    // A row without a source leaves the object in place but gives it no property, so the lookup by
    // path fails rather than the object pointer being null.
    if (c.hasSource) {
        if (c.sourceIsText)
            SetProperty(*source, "Orrin|Shadows|atmosOpacity", KString("opaque"));
        else
            SetProperty(*source, "Orrin|Shadows|atmosOpacity", 40.0);
    }
    // The starting 1.5 differs from the 0.4 that a successful move writes (40.0 / 100), which lets
    // one comparison tell a moved value from an untouched one.
    if (c.hasDestination) SetProperty(*destination, "atmosShadowOpacity", 1.5);

    TransferPropertyValue(PropertyConverter_DivideBy100(), source, destination, c.sourcePath,
                          "atmosShadowOpacity");

    // A missing destination property must not be created by the transfer, so the property count
    // stays 0. The row's expected number is not read in that case.
    if (c.hasDestination)
        EXPECT_DOUBLE_EQ(destination->FindProperty("atmosShadowOpacity").Get<double>(), c.expected);
    else
        EXPECT_EQ(destination->GetPropertyCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, TransferPropertyValueTest,
    ::testing::Values(
        TransferCase{"Moves", true, false, true, "Orrin|Shadows|atmosOpacity", 0.4},
        TransferCase{"NoSource", false, false, true, "Orrin|Shadows|atmosOpacity", 1.5},
        TransferCase{"NoDestination", true, false, false, "Orrin|Shadows|atmosOpacity", 0.0},
        TransferCase{"UnreadableSource", true, true, true, "Orrin|Shadows|atmosOpacity", 1.5},
        TransferCase{"PathIsCaseSensitive", true, false, true, "orrin|shadows|atmosopacity", 1.5}),
    [](const ::testing::TestParamInfo<TransferCase>& info) {
        // The row name becomes the last part of the test name, so it must be unique in the list
        // and hold only letters, digits and underscores.
        return std::string(info.param.name);
    });

TEST(TransferPropertyValueNullTest, NullObjectsChangeNothing) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "Object");
    SetProperty(*object, "on", true);
    // The null object is tried on each side in turn. The value is true before both calls and must
    // still be true after them.
    TransferPropertyValue(BoolConverter(), nullptr, object, "on", "on");
    TransferPropertyValue(BoolConverter(), object, nullptr, "on", "on");
    EXPECT_TRUE(object->FindProperty("on").Get<bool>());
}

}  // namespace
}  // namespace vlrnasset_converters::testing
