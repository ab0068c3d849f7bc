#!/usr/bin/env bash
# Fails when clang-format would change a tracked C++ source file.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "$file: not formatted (run clang-format -i $file)"
    status=1
  fi
done < <(git ls-files '*.h' '*.cpp')
exit $status
