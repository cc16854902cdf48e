#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted as .clang-format says.
# Usage: scripts/check-format.sh   (fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i)
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r file; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "not formatted: $file"
        status=1
    fi
done < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench data -name '*.cpp' -o -name '*.h')
exit $status
