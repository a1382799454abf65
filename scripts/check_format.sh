#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format makes of it
# (.clang-format at the top); prints the places. Fix with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
# The files git tracks or would track in a checkout, else every source under the project's folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests bench \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "error: no C++ sources found" >&2; exit 1; }
"$clang_format" --dry-run --Werror "${files[@]}"
