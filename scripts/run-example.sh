#!/usr/bin/env bash
# The main job: builds the tool alone and upgrades the bundled interior example with the
# embedded default asset library, printing the report of what changed. Needs only what
# scripts/setup.sh installs without --tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh tool
mkdir -p out
build/tools/zorconvert all examples/interior.zorscene -o out/interior.converted.zorscene --report
