# Installation of the plug-in, the platform libraries and their public headers
# with a relocatable CMake package (vlrnasset_converters::<target>).
include(CMakePackageConfigHelpers)
