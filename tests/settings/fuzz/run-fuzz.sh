#!/bin/bash
# run-fuzz.sh SOURCE_DIR BUILD_DIR CLANGXX SECONDS WERROR [LAUNCHER]
# The fuzz_ini test: configures BUILD_DIR as a clang build of the project with
# ZENTROVA_FUZZ=ON, builds fuzz_ini alone there, and runs it for SECONDS on a copy of
# the committed corpus (the fuzzer adds what it finds to the folder it is given). A
# crash or a broken round trip fails the test, and its input is kept in BUILD_DIR.
# Exits 77 (CTest's skip) when clang cannot link a fuzzer: its runtime is missing.
set -uo pipefail
src=${1:?usage: run-fuzz.sh SOURCE_DIR BUILD_DIR CLANGXX SECONDS WERROR [LAUNCHER]}
build=${2:?}
clangxx=${3:?}
seconds=${4:?}
werror=${5:?}
launcher=${6:-}

mkdir -p "$build" || exit 1
probe=$build/probe
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }' > "$probe.cpp"
if ! "$clangxx" -fsanitize=fuzzer,address "$probe.cpp" -o "$probe" 2> "$probe.log"; then
    cat "$probe.log" >&2
    echo "run-fuzz: $clangxx cannot link a libFuzzer program, so fuzz_ini is not run;" \
        "its runtime comes with libclang-rt-dev (setup.sh test installs it)" >&2
    exit 77
fi

echo "run-fuzz: building fuzz_ini with $("$clangxx" --version | head -n 1) in $build"
cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZENTROVA_FUZZ=ON -DZENTROVA_WERROR="$werror" ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} \
    > "$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" --target fuzz_ini || exit 1

corpus=$build/corpus
rm -rf "$corpus" "$build/artifacts"
mkdir -p "$build/artifacts" && cp -R "$src/tests/settings/fuzz/corpus" "$corpus" || exit 1
echo "run-fuzz: fuzzing for $seconds s, from the committed corpus's $(find "$corpus" -type f | wc -l) inputs"
# -timeout: an input that takes this long counts as a hang, a failure like a crash.
"$build/tests/settings/fuzz_ini" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$corpus"
status=$?
if [ $status != 0 ]; then
    echo "run-fuzz: fuzz_ini failed (exit $status); the input that did it is in $build/artifacts:" >&2
    ls -l "$build/artifacts" >&2
    # libFuzzer's own failure status is 77, CTest's skip: a failure says 1.
    exit 1
fi
