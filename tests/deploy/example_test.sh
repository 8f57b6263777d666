#!/usr/bin/env bash
# The outside author's example (examples/), as an author would build it, from
# a folder whose name has spaces: through the installed CMake package (its own
# test included), with mexhost-build, and with pkg-config. Each set of
# plug-ins exports exactly the two entry points and runs the example script
# under mexhost --strict with the expected output, and a refusal ends the
# call with its message. The CMake package and pkg-config link the C maths
# library as mexhost-build does, and the package builds a plug-in written for
# 32-bit sizes (SIZES32). A source that does not
# compile makes mexhost-build show the compiler's error and fail.
# usage: example_test.sh SOURCE_DIR BUILD_DIR C_COMPILER CXX_COMPILER
set -euo pipefail
source_dir=$1 build_dir=$2
export CC=$3 CXX=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
unset MEXHOST_PATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# pkg-config's output is split at spaces, so the prefix has none.
prefix=$work/host
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
project="$work/my plug-ins"
cp -r "$source_dir/examples" "$project"
script="$project/test_examples.mh"

# Checks the plug-ins in a folder: their exports, then the script's run.
check_plugins() {
  local folder=$1 how=$2 plugin
  for plugin in "$folder"/colsum.mexa64 "$folder"/greet.mexa64 "$folder"/describe.mexa64; do
    [ -f "$plugin" ] || fail "$how: $(basename "$plugin") was not built"
    exports=$(nm -D --defined-only "$plugin" | awk '{print $3}' | LC_ALL=C sort | tr '\n' ' ')
    [ "$exports" = "mexFunction mexfilerequiredapiversion " ] || fail "$how: $(basename "$plugin") exports $exports"
  done
  (cd "$work" && "$prefix/bin/mexhost" --strict --path "$folder" "$script") >"$work/out" 2>&1 ||
    { cat "$work/out" >&2; fail "$how: the example script failed under mexhost --strict"; }
  diff -u "$project/test_examples.expected" "$work/out" >&2 || fail "$how: the example script's output differs"
  # A refusal unwinds out of the C plug-in as the call's error.
  local status=0
  "$prefix/bin/mexhost" --strict --path "$folder" -e "colsum('text')" >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 1 ] && grep -q "The input must be a real double matrix!" "$work/out" ||
    fail "$how: colsum('text') was not refused as expected (status $status): $(cat "$work/out")"
}

# The CMake package, with the project's own test.
cmake -S "$project" -B "$work/cmake build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake build" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "the CMake build failed"; }
ctest --test-dir "$work/cmake build" --output-on-failure >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "the project's own test failed"; }
check_plugins "$work/cmake build" "CMake package"

# mexhost-build.
mkdir "$work/built by hand"
"$prefix/bin/mexhost-build" "$project/colsum.c" -o "$work/built by hand/colsum"
"$prefix/bin/mexhost-build" -o "$work/built by hand/greet.mexa64" "$project/greet.cpp"
"$prefix/bin/mexhost-build" "$project/describe.c" -o "$work/built by hand/describe"
check_plugins "$work/built by hand" mexhost-build

# pkg-config, as its file says.
mkdir "$work/pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# shellcheck disable=SC2046 # split as the documented command splits it
"$CC" -shared -fPIC -fexceptions "$project/colsum.c" $(pkg-config --cflags --libs mexhost) -o "$work/pkg-config/colsum.mexa64"
# shellcheck disable=SC2046
"$CXX" -shared -fPIC "$project/greet.cpp" $(pkg-config --cflags --libs mexhost) -o "$work/pkg-config/greet.mexa64"
# shellcheck disable=SC2046
"$CC" -shared -fPIC -fexceptions "$project/describe.c" $(pkg-config --cflags --libs mexhost) -o "$work/pkg-config/describe.mexa64"
check_plugins "$work/pkg-config" pkg-config

# The C maths library, which every way of building links: sqrt of a value
# known only at run time, with no -lm given.
mkdir -p "$work/maths/pkg-config"
cat >"$work/maths/root.c" <<'EOF'
#include <math.h>
#include "mex.h"
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs, (void)nrhs;
  plhs[0] = mxCreateDoubleScalar(sqrt(mxGetScalar(prhs[0])));
}
EOF
# And one written for 32-bit sizes, through the package's SIZES32.
cat >"$work/maths/shape32.c" <<'EOF'
#include "mex.h"
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const int *dims = mxGetDimensions(prhs[0]);
  (void)nlhs, (void)nrhs;
  plhs[0] = mxCreateDoubleScalar(dims[0] * 100 + dims[1]);
}
EOF
printf '%s\n' 'cmake_minimum_required(VERSION 3.16)' 'project(maths C)' 'find_package(mexhost CONFIG REQUIRED)' \
  'mexhost_add_plugin(root SOURCES root.c)' 'mexhost_add_plugin(shape32 SOURCES shape32.c SIZES32)' \
  >"$work/maths/CMakeLists.txt"
cmake -S "$work/maths" -B "$work/maths/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/maths/cmake" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "CMake package: sqrt did not link"; }
# shellcheck disable=SC2046
"$CC" -shared -fPIC -fexceptions "$work/maths/root.c" $(pkg-config --cflags --libs mexhost) \
  -o "$work/maths/pkg-config/root.mexa64" 2>"$work/log" || { cat "$work/log" >&2; fail "pkg-config: sqrt did not link"; }
for folder in "$work/maths/cmake" "$work/maths/pkg-config"; do
  out=$("$prefix/bin/mexhost" --strict --path "$folder" -e 'disp(root(16))' 2>&1) || fail "root in $folder: $out"
  [ "$out" = 4 ] || fail "root(16) in $folder gives $out"
done
out=$("$prefix/bin/mexhost" --strict --path "$work/maths/cmake" -e 'disp(shape32(zeros(3, 4)))' 2>&1) ||
  fail "shape32: $out"
[ "$out" = 304 ] || fail "shape32(zeros(3, 4)) gives $out, expected 304"

# A compiler error reaches the author as the compiler wrote it.
printf 'void mexFunction(int nlhs) { return nlhs }\n' >"$work/broken source.c"
status=0
"$prefix/bin/mexhost-build" "$work/broken source.c" -o "$work/broken" 2>"$work/errors" || status=$?
[ "$status" -ne 0 ] || fail "mexhost-build succeeded on a broken source"
grep -q "broken source.c:1:.*error" "$work/errors" || fail "mexhost-build hid the compiler's error: $(cat "$work/errors")"
[ ! -e "$work/broken.mexa64" ] || fail "mexhost-build left a plug-in behind after an error"

# mexhost-build --help is held to what the program does, option by option, and
# its example run as printed, in build_command_test.sh.
echo "examples: built through the CMake package, mexhost-build and pkg-config; the script passes in strict mode"
