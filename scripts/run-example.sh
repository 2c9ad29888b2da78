#!/usr/bin/env bash
# The main job: builds the tool and upgrades the bundled interior example with the embedded
# default asset library, printing the report of what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh release
mkdir -p out
build/tools/zorconvert all examples/interior.zorscene -o out/interior.converted.zorscene --report
