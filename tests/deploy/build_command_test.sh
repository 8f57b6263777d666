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
# Written for 32-bit sizes: dims read as ints (line 3).
printf '%s\n' '#include "mex.h"' \
  'void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {' \
  '  const int *dims = mxGetDimensions(prhs[0]);' \
  '  (void)nlhs, (void)nrhs;' \
  '  plhs[0] = mxCreateDoubleScalar(dims[0] * 100 + dims[1]);' \
  '}' >old_sizes.c
mkdir lib
"$CC" -fPIC -c helper.c -o lib/helper.o
ar rcs lib/libhelper.a lib/helper.o

# Runs the plug-in NAME on 16 and compares the answer.
answer_is() {
  local name=$1 expected=$2 out
  out=$("$prefix/bin/mexhost" --strict --path . -e "disp($name(16))" 2>&1) || fail "$name: $out"
  [ "$out" = "$expected" ] || fail "$name(16) gives $out, expected $expected"
}
# The dimensions old_sizes reads of a 3-by-4 array, as 100 * rows + columns.
old_sizes_read() {
  local out
  out=$("$prefix/bin/mexhost" --strict --path . -e "disp($1(zeros(3, 4)))" 2>&1) || fail "$1: $out"
  [ "$out" = "$2" ] || fail "$1(zeros(3, 4)) gives $out, expected $2"
}
# The link command of the latest build with -v: the line holding -shared.
link_command() { grep -e ' -shared ' "$work/log"; }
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
      builds probe.c helper.c -DPROBE=1 -output out/long_form
      [ -f out/named.mexa64 ] && [ -f out/suffixed.mexa64 ] && [ -f out/long_form.mexa64 ] || fail "-o: $(ls out)"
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
    "-outdir DIR")
      builds probe.c helper.c -DPROBE=1 -outdir made/here -o in_folder
      [ -f made/here/in_folder.mexa64 ] || fail "-outdir: $(ls -R made)"
      builds probe.c helper.c -DPROBE=1 -outdir made/here
      [ -f made/here/probe.mexa64 ] || fail "-outdir without -o: $(ls -R made)" ;;
    "-c")
      builds -c probe.c helper.c -DPROBE=1 -outdir objects
      [ -f objects/probe.o ] && [ -f objects/helper.o ] || fail "-c: $(ls objects)"
      [ -z "$(ls objects/*.mexa64 2>/dev/null)" ] || fail "-c linked a plug-in"
      builds objects/probe.o objects/helper.o -o from_objects && answer_is from_objects 4 ;;
    "-largeArrayDims")
      # Without a size option, the int sizes are seen, said in one line, and built for.
      builds old_sizes.c -Wall
      grep -qx "mexhost-build: old_sizes.c:3 passes int sizes where the interface takes size_t: built for 32-bit sizes, as with -sizes32 (-largeArrayDims insists on 64-bit sizes)." \
        "$work/log" || fail "no line saying the sizes were taken as 32-bit: $(cat "$work/log")"
      old_sizes_read old_sizes 304
      # Asked for 64-bit sizes, it builds them: the warning stands, and made an error, fails.
      builds -largeArrayDims old_sizes.c -o sizes64
      grep -q 'incompatible-pointer-types' "$work/log" || fail "-largeArrayDims hid the compiler's warning: $(cat "$work/log")"
      refuses -largeArrayDims -Werror=incompatible-pointer-types old_sizes.c -o sizes64 ;;
    "-sizes32")
      builds -sizes32 old_sizes.c -Werror && old_sizes_read old_sizes 304
      builds -compatibleArrayDims old_sizes.c -Werror -o compatible && old_sizes_read compatible 304 ;;
    "-interleaved")
      printf '%s\n' '#include "mex.h"' \
        'void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {' \
        '  mxComplexDouble *z;' \
        '  (void)nlhs, (void)nrhs;' \
        '  plhs[0] = mxDuplicateArray(prhs[0]);' \
        '  z = mxGetComplexDoubles(plhs[0]);' \
        '  z[0].imag = MX_HAS_INTERLEAVED_COMPLEX * 10;' \
        '}' >pairs.c
      builds -interleaved pairs.c -Werror
      out=$("$prefix/bin/mexhost" --strict --path . -e 'disp(pairs([1+2i 3]))' 2>&1) || fail "-interleaved: $out"
      [ "$out" = "   1.0000 + 10.0000i   3.0000 + 0.0000i" ] || fail "-interleaved: pairs([1+2i 3]) gives $out"
      sed 's/mxGetComplexDoubles(plhs\[0\])/(mxComplexDouble *)mxGetPi(plhs[0])/' pairs.c >separate_part.c
      refuses -interleaved separate_part.c
      grep -q "mxGetPi is not part of the interleaved complex layout" "$work/log" || fail "-interleaved: $(cat "$work/log")"
      builds separate_part.c -o separate_part ;;
    "-cxx")
      builds -v -cxx probe.c helper.c -DPROBE=1 -o cxx_linked && answer_is cxx_linked 4
      [[ $(link_command) == "$CXX "* ]] || fail "-cxx: linked by $(link_command)" ;;
    "-std=STD")
      builds modern.cpp -std=c++14 -o modern && answer_is modern 32
      refuses modern.cpp -std=c++11 -o modern
      # A C standard reaches only the C sources, a C++ one only the C++ ones.
      builds -std=c99 -std=c++14 modern.cpp -o modern
      builds -std=c99 -std=c++14 probe.c helper.c -DPROBE=1 -DCHECK='__STDC_VERSION__ == 199901L' -o c99 ;;
    "-O")
      builds probe.c helper.c -DPROBE=1 -DCHECK='__OPTIMIZE__ + 0 == 1 && defined NDEBUG' -O -o optimised ;;
    "-OLEVEL")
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
    "-n")
      builds -n probe.c helper.c -DPROBE=1 -o not_built
      grep -q -- "-c probe.c" "$work/log" && link_command >/dev/null || fail "-n: the commands were not shown"
      [ ! -e not_built.mexa64 ] || fail "-n built the plug-in" ;;
    "-silent")
      builds -silent old_sizes.c -o silent_sizes && old_sizes_read silent_sizes 304
      [ ! -s "$work/log" ] || fail "-silent: $(cat "$work/log")" ;;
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
      refuses probe.c helper.c "CFLAGS='-DPROBE=1" -o unmatched
      # The other settings, each doing what its name says.
      builds probe.c helper.c 'COMPFLAGS=-DPROBE=2' -o compflags && answer_is compflags 8
      builds modern.cpp 'COMPFLAGS=-std=c++14 -DCHECK=1' -o modern
      builds probe.c helper.c -DPROBE=1 'OPTIMFLAGS=-O0' -DCHECK='__OPTIMIZE__ + 0 == 0 && !defined NDEBUG' -o optimflags
      builds probe.c helper.c 'OPTIMFLAGS=$OPTIMFLAGS -DPROBE=3' -DCHECK='__OPTIMIZE__ && defined NDEBUG' -o kept &&
        answer_is kept 12
      builds -g probe.c helper.c -DPROBE=1 'DEBUGFLAGS=-g -O1' -DCHECK='__OPTIMIZE__ + 0 == 1' -o debugflags
      builds probe.c helper.c -DPROBE=1 -o stripped
      [[ $(readelf -S stripped.mexa64) != *.symtab* ]] || fail "the default link does not strip"
      builds probe.c helper.c -DPROBE=1 'LDOPTIMFLAGS=' -o unstripped
      [[ $(readelf -S unstripped.mexa64) == *.symtab* ]] || fail "LDOPTIMFLAGS= still strips"
      builds probe.c -DPROBE=1 'LDFLAGS=-Llib' 'CLIBS=-lhelper' -o clibs && answer_is clibs 4
      builds probe.c -DPROBE=1 'LDFLAGS=-Llib' 'LINKLIBS=-lhelper' -o linklibs && answer_is linklibs 4
      builds -cxx probe.c -DPROBE=1 'LDFLAGS=-Llib' 'CXXLIBS=-lhelper' -o cxxlibs && answer_is cxxlibs 4
      refuses -cxx probe.c -DPROBE=1 'LDFLAGS=-Llib' 'CLIBS=-lhelper' -o cxxlibs
      builds -v probe.c helper.c -DPROBE=1 "LD=$CC -Wl,-soname,by_ld.mexa64" -o by_ld
      [[ $(readelf -d by_ld.mexa64) == *by_ld.mexa64* ]] || fail "LD: $(link_command)"
      builds -v modern.cpp -std=c++14 "LDXX=$CXX -Wl,-soname,by_ldxx.mexa64" -o by_ldxx
      [[ $(readelf -d by_ldxx.mexa64) == *by_ldxx.mexa64* ]] || fail "LDXX: $(link_command)"
      # OpenMP asked for in the compile flags alone reaches the link.
      printf '%s\n' '#include "mex.h"' '#include <omp.h>' \
        'void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {' \
        '  (void)nlhs, (void)nrhs, (void)prhs;' \
        '  plhs[0] = mxCreateDoubleScalar(omp_get_max_threads() > 0);' \
        '}' >threads.c
      builds threads.c 'CFLAGS=-fopenmp'
      refuses probe.c NOSUCH=1
      grep -q "unknown setting NOSUCH" "$work/log" || fail "NOSUCH=1: $(cat "$work/log")" ;;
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
