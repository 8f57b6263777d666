#!/usr/bin/env bash
# The installed mexhost-build against its own --help: every option the help
# lists is tried and shown to do what it says, every refusal it lists is
# refused, what it says of inputs and the environment holds, and the example
# at its end runs as printed.
# usage: build_command_test.sh SOURCE_DIR BUILD_DIR C_COMPILER CXX_COMPILER
set -euo pipefail
source_dir=$1 build_dir=$2
export CC=$3 CXX=$4
unset CFLAGS CXXFLAGS LDFLAGS MEXHOST_PATH
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/host
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
build=$prefix/bin/mexhost-build
cd "$work"

# probe(x): x times PROBE, which the build must define; fails to compile
# when CHECK, a condition the build's options should make true, is false.
cat >probe.c <<'EOF'
#include "mex.h"
#include <limits.h>
#include <math.h>
#ifndef CHECK
#define CHECK 1
#endif
#if !(CHECK)
#error the options did not reach the compiler
#endif
extern double helper(double);
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  (void)nrhs;
  plhs[0] = mxCreateDoubleScalar(helper(sqrt(mxGetScalar(prhs[0]))) * PROBE);
}
EOF
printf 'double helper(double x) { return x; }\n' >helper.c
printf '#define PROBE 5\n' >probe_header.h
# A C++ source that needs C++14 (a deduced return type).
cat >modern.cpp <<'EOF'
#include "mex.h"
static auto twice(double x) { return 2 * x; }
void mexFunction(int, mxArray *plhs[], int, const mxArray *prhs[]) {
  plhs[0] = mxCreateDoubleScalar(twice(mxGetScalar(prhs[0])));
}
EOF
mkdir lib
"$CC" -fPIC -c helper.c -o lib/helper.o
ar rcs lib/libhelper.a lib/helper.o

# Runs the plug-in NAME on 16 and compares the answer.
answer_is() {
  local name=$1 expected=$2 out
  out=$("$prefix/bin/mexhost" --strict --path . -e "disp($name(16))" 2>&1) || fail "$name: $out"
  [ "$out" = "$expected" ] || fail "$name(16) gives $out, expected $expected"
}
builds() { "$build" "$@" >"$work/log" 2>&1 || fail "mexhost-build $* failed: $(cat "$work/log")"; }
refuses() {
  local status=0
  "$build" "$@" >"$work/log" 2>&1 || status=$?
  [ "$status" -ne 0 ] || fail "mexhost-build $* succeeded, expected a failure"
}

# One check per form the help lists: what it should do, seen in the result.
try_option() {
  case "$1" in
    "-o NAME")
      builds probe.c helper.c -DPROBE=1 -o out/named
      builds probe.c helper.c -DPROBE=1 -o out/suffixed.mexa64
      [ -f out/named.mexa64 ] && [ -f out/suffixed.mexa64 ] || fail "-o: $(ls out)"
      builds probe.c helper.c -DPROBE=1
      answer_is probe 4 ;;
    "-I DIR")
      printf '#include "probe_header.h"\n#include "probe.c"\n' >inc/with_header.c
      builds -I . inc/with_header.c helper.c -o with_header && answer_is with_header 20
      builds -I. inc/with_header.c helper.c -o with_header && answer_is with_header 20 ;;
    "-L DIR" | "-l LIB")
      builds probe.c -DPROBE=1 -L lib -l helper -o with_lib && answer_is with_lib 4
      builds probe.c -DPROBE=1 -Llib -lhelper -o with_lib && answer_is with_lib 4 ;;
    "-DNAME[=V]")
      builds probe.c helper.c -D PROBE=3 -o defined && answer_is defined 12 ;;
    "-UNAME")
      refuses probe.c helper.c -DPROBE=3 -UPROBE -o undefined
      refuses probe.c helper.c -DPROBE=3 -U PROBE -o undefined ;;
    "-g")
      builds -g probe.c helper.c -DPROBE=1 -o debug && answer_is debug 4
      [[ $(readelf -S debug.mexa64) == *debug_info* ]] || fail "-g: no debug information"
      builds probe.c helper.c -DPROBE=1 -o plain
      [[ $(readelf -S plain.mexa64) != *debug_info* ]] || fail "without -g: not stripped" ;;
    "-sizes32")
      # Written for 32-bit sizes: dims read as ints.
      printf '%s\n' '#include "mex.h"' \
        'void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {' \
        '  const int *dims = mxGetDimensions(prhs[0]);' \
        '  (void)nlhs, (void)nrhs;' \
        '  plhs[0] = mxCreateDoubleScalar(dims[0] * 100 + dims[1]);' \
        '}' >old_sizes.c
      builds -sizes32 old_sizes.c
      out=$("$prefix/bin/mexhost" --strict --path . -e 'disp(old_sizes(zeros(3, 4)))' 2>&1) || fail "-sizes32: $out"
      [ "$out" = 304 ] || fail "-sizes32: old_sizes(zeros(3, 4)) gives $out, expected 304"
      refuses -Werror=incompatible-pointer-types old_sizes.c ;;
    "-std=STD")
      builds modern.cpp -std=c++14 -o modern && answer_is modern 32
      refuses modern.cpp -std=c++11 -o modern
      # A C standard reaches only the C sources, a C++ one only the C++ ones.
      builds -std=c99 -std=c++14 modern.cpp -o modern
      builds -std=c99 -std=c++14 probe.c helper.c -DPROBE=1 -DCHECK='__STDC_VERSION__ == 199901L' -o c99 ;;
    "-O[LEVEL]")
      builds probe.c helper.c -DPROBE=1 -DCHECK='__OPTIMIZE__ + 0 == 0' -O0 -o unoptimised
      refuses probe.c helper.c -DPROBE=1 -DCHECK='__OPTIMIZE__ + 0 == 0' -o optimised ;;
    "-fOPTION")
      builds probe.c helper.c -DPROBE=1 -DCHECK='CHAR_MIN == 0' -funsigned-char -o unsigned_char ;;
    "-mOPTION")
      builds probe.c helper.c -DPROBE=1 -DCHECK='defined __AVX2__' -mavx2 -o avx2 ;;
    "-pthread")
      builds probe.c helper.c -DPROBE=1 -DCHECK='defined _REENTRANT' -pthread -o threads ;;
    "-Wl,OPTIONS")
      builds probe.c helper.c -DPROBE=1 -Wl,-soname,probe_name.mexa64 -o named_so
      [[ $(readelf -d named_so.mexa64) == *probe_name.mexa64* ]] || fail "-Wl,: the soname was not set" ;;
    "-WOPTION")
      printf '#include "probe.c"\nstatic int unused;\n' >inc/warned.c
      builds -I. inc/warned.c helper.c -DPROBE=1 -Wall -o warned
      refuses -I. inc/warned.c helper.c -DPROBE=1 -Werror=unused-variable -o warned ;;
    "-v")
      builds -v probe.c helper.c -DPROBE=1 -o shown
      grep -q -- "-c probe.c" "$work/log" || fail "-v: the compile command was not shown" ;;
    "-h, --help")
      [ "$("$build" -h)" = "$help" ] || fail "-h does not show the help" ;;
    "NAME=VALUE")
      builds probe.c helper.c 'CFLAGS=-DPROBE=6' -o by_argument && answer_is by_argument 24
      CFLAGS=-DPROBE=7 builds probe.c helper.c -o from_environment && answer_is from_environment 28
      CFLAGS=-DPROBE=7 builds probe.c helper.c 'CFLAGS=$CFLAGS -DCHECK=PROBE==7' -o both && answer_is both 28
      builds probe.c helper.c "CFLAGS=-DPROBE='(1 + 1)'" -o quoted && answer_is quoted 8
      builds modern.cpp 'CXXFLAGS=-std=c++14' -o modern
      builds probe.c 'LDFLAGS=-Llib' -lhelper -DPROBE=1 -o linked && answer_is linked 4
      builds probe.c helper.c "CC=$CC -DPROBE=9" -o compiler && answer_is compiler 36
      refuses probe.c helper.c "CFLAGS='-DPROBE=1" -o unmatched ;;
    *) fail "the help lists $1, which this test does not try" ;;
  esac
}

help=$("$build" --help)
mkdir out inc
options=$(sed -n '/^Options:/,/^$/p' <<<"$help" | sed -n 's/^  \([^ ].*[^ ]\)  .*/\1/p; s/^  \([^ ]*\)$/\1/p')
[ "$(wc -l <<<"$options")" -gt 10 ] || fail "the help's options were not read: $options"
while IFS= read -r option; do try_option "$option"; done <<<"$options"

# Every refusal it lists is refused, naming the option, and nothing is left behind.
refused=$(sed -n '/^Refused/,/^$/p' <<<"$help" | sed -n 's/^  \([^ ].*\)$/\1/p')
[ -n "$refused" ] || fail "the help lists no refusals"
while IFS= read -r line; do
  mapfile -t forms <<<"${line//, /$'\n'}"  # forms hold commas, but no ", "
  for form in "${forms[@]}"; do
    form=${form//FILE/probe.map}
    refuses probe.c helper.c -DPROBE=1 "$form" -o refused
    grep -qF -- "$form is refused: " "$work/log" || fail "$form: $(cat "$work/log")"
    CFLAGS=$form refuses probe.c helper.c -DPROBE=1 -o refused
    [ ! -e refused.mexa64 ] || fail "$form left a plug-in behind"
  done
done <<<"$refused"

# Inputs: object files and static libraries beside the sources; the maths
# library without -lm (probe calls sqrt on a value known only at run time).
builds probe.c lib/helper.o -DPROBE=1 -o with_object && answer_is with_object 4
builds probe.c lib/libhelper.a -DPROBE=1 -o with_archive && answer_is with_archive 4

# The example at the end, as printed, where it says.
example=$(tail -n 1 <<<"$help" | sed 's/^  //')
mkdir example
cp "$source_dir/examples/colsum.c" example/
out=$(cd example && PATH=$prefix/bin:$PATH bash -c "$example" 2>&1) || fail "the help's example failed: $out"
[ "$out" = $'ans =\n   4   6' ] || fail "the help's example printed: $out"
echo "mexhost-build: every option and refusal its help lists works as it says; the example runs"
