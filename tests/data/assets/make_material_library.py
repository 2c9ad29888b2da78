#!/usr/bin/env python3
"""Writes a library file of N saved materials for measuring library load, save and translate.

usage: make_material_library.py N OUTPUT [--shared]

The library holds the default library's schemas and definitions and N saved instances of the
material definitions that the generic translation knows, in turn, each with a colour and a
number of its own (deterministic: the same N gives the same file). Every third material has a
bitmap connected to its first colour, written inline as older files do; with --shared, every
material of a group of ten connects the same bitmap instead (written by reference).
"""

import json
import os
import sys

MATERIALS = ["Ceramic", "Concrete", "Stone", "MasonryCMU", "Metal", "MetallicPaint", "Mirror",
             "Glazing", "SolidGlass", "Water", "Hardwood", "PlasticVinyl", "WallPaint", "Fabric",
             "Generic"]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    count = int(sys.argv[1])
    output = sys.argv[2]
    shared = "--shared" in sys.argv[3:]
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "..", "platform", "data", "default_library.json")
    with open(default) as source:
        library = json.load(source)
    library["name"] = "Generated %d" % count
    library.pop("searchFolders", None)
    definitions = {d["name"]: d for d in library["definitions"]}
    instances = []
    pool = []
    for i in range(count):
        name = MATERIALS[i % len(MATERIALS)]
        definition = definitions[name]
        colours = [p["name"] for p in definition["properties"] if p["type"] == "color"
                   and not p.get("flags", 0) & 4]
        scalars = [p["name"] for p in definition["properties"] if p["type"] == "scalar"
                   and not p.get("flags", 0) & 4 and not isinstance(p["value"], list)]
        entry = {"name": "%s %d" % (name, i), "definition": name, "values": {}}
        if colours:
            shade = (i % 97) / 97.0
            entry["values"][colours[0]] = [shade, 1.0 - shade, 0.5, 1.0]
        if scalars:
            entry["values"][scalars[0]] = (i % 13) / 13.0
        if colours and shared:
            group = i // 10
            while len(pool) <= group:
                pool.append({"name": "Bitmap %d" % len(pool), "definition": "UnifiedBitmap",
                             "values": {"unifiedbitmap_Bitmap": "maps/%d.png" % len(pool)}})
            entry["connected"] = {colours[0]: [group]}
        elif colours and i % 3 == 0:
            entry["connected"] = {colours[0]: [{
                "name": "Bitmap %d" % i, "definition": "UnifiedBitmap",
                "values": {"unifiedbitmap_Bitmap": "maps/%d.png" % i}}]}
        instances.append(entry)
    if pool:
        library["connectedInstances"] = pool
    library["instances"] = instances
    with open(output, "w") as out:
        json.dump(library, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
