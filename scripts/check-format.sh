#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted as .clang-format says,
# and names it. Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench data -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror "${files[@]}"
