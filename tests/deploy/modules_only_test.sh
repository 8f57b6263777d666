#!/usr/bin/env bash
# The modules-only build: configured with MEXHOST_HOST=OFF, it must ask for
# nothing but the compilers (no find_package, find_library, find_path or
# pkg-config module of ours; no program or test of ours), build the seven
# plug-ins against the stubs of the host's libraries, and give the same files,
# byte for byte, as the full build of the same type beside it.
# usage: modules_only_test.sh SOURCE_DIR PLUGIN_DIR BUILD_TYPE C_COMPILER CXX_COMPILER MODULE...
set -euo pipefail
source_dir=$1 plugin_dir=$2 build_type=$3 c_compiler=$4 cxx_compiler=$5
shift 5
modules=("$@")
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source_dir" -B "$work/build" -DMEXHOST_HOST=OFF -DMEXHOST_WERROR=ON -DCMAKE_BUILD_TYPE="$build_type" \
  -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" \
  --trace-format=json-v1 --trace-redirect="$work/trace.json" >/dev/null
# Our own files' commands only; CMake's modules find the compilers' tools.
asks=$(grep -F "\"file\":\"$source_dir/" "$work/trace.json" |
  grep -E '"cmd":"(find_package|find_library|find_path|find_program|pkg_check_modules|enable_testing|add_executable|add_test)"' || true)
[ -z "$asks" ] || fail "the modules-only configuration asks for more than the compilers:"$'\n'"$asks"

cmake --build "$work/build" -j 4 >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the modules-only build failed"; }

built=$(cd "$work/build/plugins" && ls)
expected=$(printf '%s.mexa64\n' "${modules[@]}" | LC_ALL=C sort)
[ "$(echo "$built" | LC_ALL=C sort)" = "$expected" ] || fail "built plug-ins: $built; expected: $expected"
for module in "${modules[@]}"; do
  cmp -s "$work/build/plugins/$module.mexa64" "$plugin_dir/$module.mexa64" ||
    fail "$module.mexa64 of the modules-only build differs from the full build's"
done
echo "modules-only build: the ${#modules[@]} plug-ins, identical to the full build's"
