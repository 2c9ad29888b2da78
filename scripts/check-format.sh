#!/usr/bin/env bash
# Fails when a C++ source or header differs from the project's .clang-format style.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror
