#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted to its .clang-format, listing each place.
# To format a file: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tools tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P 2 clang-format --dry-run -Werror 2>/tmp/lapora-format.$$; then
  grep -E '^[^ ].*(error|warning):' /tmp/lapora-format.$$ | head -40 >&2 || true
  echo "check-format: files not formatted to .clang-format (run clang-format -i on them):" >&2
  grep -oE '^[^:]+\.(cpp|h)' /tmp/lapora-format.$$ | sort -u >&2
  rm -f /tmp/lapora-format.$$
  exit 1
fi
rm -f /tmp/lapora-format.$$
echo "check-format: ${#files[@]} files formatted"
