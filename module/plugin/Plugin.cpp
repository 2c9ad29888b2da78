// The plug-in is assembled from the folder libraries (module, material_upgrade,
// host_conversion, generic_translation), linked whole into this shared library. This file
// only gives the target a source of its own.
