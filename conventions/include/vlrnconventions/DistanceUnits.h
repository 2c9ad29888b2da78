#pragma once

// The asset API's unit codes that are lengths, with the unit names a scene's distances carry.
// The asset library reads and writes them, and the material upgrade turns an asset distance into
// a scene distance by them; every other unit code travels as a plain number.

#include <string_view>

namespace vlrnasset_converters::conventions {

struct DistanceUnit {
    int code;
    const char* name;
};

inline constexpr DistanceUnit kDistanceUnits[] = {
    {0x2001, "m"},    {0x2009, "km"}, {0x200C, "dm"}, {0x200D, "cm"},   {0x200E, "mm"},
    {0x2016, "inch"}, {0x2017, "ft"}, {0x201D, "yd"}, {0x2021, "mile"},
};

/// The unit name of a distance unit code, or null for a code that is no length.
inline const char* GetDistanceUnitName(int unitCode) {
    for (const DistanceUnit& unit : kDistanceUnits)
        if (unit.code == unitCode) return unit.name;
    return nullptr;
}

/// The distance unit code of a unit name, or 0 for a name that is no distance unit's.
inline int GetDistanceUnitCode(std::string_view unitName) {
    for (const DistanceUnit& unit : kDistanceUnits)
        if (unitName == unit.name) return unit.code;
    return 0;
}

}  // namespace vlrnasset_converters::conventions
