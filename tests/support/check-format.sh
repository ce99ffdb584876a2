#!/bin/bash
# check-format.sh SOURCE_DIR
# Fails, naming the lines, when a C++ file of the project is not as .clang-format has it
# (clang-format --dry-run --Werror). The files are git's tracked ones where SOURCE_DIR
# is a git checkout; else every .cpp and .h under it outside build folders (those with a
# CMakeCache.txt) and hidden ones, as in CI's copies of the tree, which have no .git.
set -uo pipefail
src=${1:?usage: check-format.sh SOURCE_DIR}
cd "$src" || exit 2
command -v clang-format >/dev/null || {
    echo "check-format: clang-format is missing (apt-get install clang-format)" >&2
    exit 2
}

files=()
if [ -e .git ] && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r -d '' file; do
        [ -f "$file" ] && files+=("$file")
    done < <(git ls-files -z -- '*.cpp' '*.h')
else
    prune=(-path './.*')
    while IFS= read -r -d '' cache; do
        prune+=(-o -path "$(dirname "$cache")")
    done < <(find . -name CMakeCache.txt -not -path './.*' -print0)
    while IFS= read -r -d '' file; do
        files+=("$file")
    done < <(find . \( "${prune[@]}" \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
fi
if [ ${#files[@]} = 0 ]; then
    echo "check-format: no C++ files found under $src" >&2
    exit 2
fi

echo "check-format: $(clang-format --version | head -n 1), ${#files[@]} files"
clang-format --dry-run --Werror "${files[@]}" || {
    echo "check-format: not formatted as .clang-format has it; run clang-format -i on the files above" >&2
    exit 1
}
