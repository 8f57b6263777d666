#!/usr/bin/env bash
# Plug-ins written as existing packages write them (a library interface on
# sparse data with a struct model, image kernels writing uint32 results
# through mxGetPr, a guard on MX_API_VER with the _T type names, sqrt with no
# -lm, three outputs filled whatever is asked, a graph toolbox written for
# 32-bit sizes with int *dims and int *ir; totals kept between calls behind
# uint64 handles, nested struct and cell results, a solver calling back into
# the host, text between cells and char matrices, a C++ object behind a
# handle; LAPACK and BLAS linked as -lmwlapack -lmwblas, Ctrl-C polled through
# -lut, a C++ tile counter of 32-bit sizes, the header conventions, a sparse
# result completed in the packages' order, complex data in the interleaved
# layout and in the separate one), each built with the installed
# mexhost-build, give their known answers under mexhost --strict
# (minmaxmean with strict mode's warning of the results it wrote past the
# requested one).
# usage: acceptance_test.sh SOURCE_DIR BUILD_DIR C_COMPILER
set -euo pipefail
here=$1/tests/acceptance build_dir=$2
export CC=$3
unset CFLAGS LDFLAGS MEXHOST_PATH
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/host" >/dev/null
build=$work/host/bin/mexhost-build
cd "$work"
# Each the way its package's build would: a C standard, optimisation, warnings.
"$build" "$here/sparselearn.c" 'CFLAGS=-std=c99 -Wall' || fail "sparselearn did not build"
"$build" "$here/imagekernels.c" -O3 || fail "imagekernels did not build"
"$build" "$here/oldhosts.c" -Wall -Werror || fail "oldhosts did not build"
"$build" "$here/hypotenuse.c" || fail "hypotenuse did not build"
"$build" "$here/minmaxmean.c" -Wall || fail "minmaxmean did not build"
"$build" -sizes32 "$here/oldsizes.c" -Wall -Werror || fail "oldsizes did not build"
for name in tally colstats rk4steps textcols; do
  "$build" "$here/$name.c" -Wall -Werror || fail "$name did not build"
done
"$build" "$here/queueobj.cpp" -std=c++11 -Wall -Werror || fail "queueobj did not build"
# The build lines of packages: BLAS and LAPACK, the Ctrl-C library, a C++ source
# of 32-bit sizes given no size option (said in one line), header conventions.
"$build" "$here/spdsolve.c" -largeArrayDims -lmwlapack -lmwblas -Wall -Werror || fail "spdsolve did not build"
"$build" "$here/steps.c" -lut -Wall -Werror || fail "steps did not build"
"$build" "$here/tilecount.cpp" -Wall >tilecount.log 2>&1 || { cat tilecount.log >&2; fail "tilecount did not build"; }
line=$(grep -n 'mxGetDimensions' "$here/tilecount.cpp" | cut -d: -f1)
grep -qx "mexhost-build: $here/tilecount.cpp:$line passes int sizes where the interface takes size_t: built for 32-bit sizes, as with -sizes32 (-largeArrayDims insists on 64-bit sizes)." tilecount.log ||
  { cat tilecount.log >&2; fail "tilecount's build did not say it took 32-bit sizes"; }
# Both complex layouts: one plug-in interleaved, the other separate.
"$build" -interleaved "$here/cscale.c" -Wall -Werror || fail "cscale did not build"
for name in conventions sparsebuild csplit; do
  "$build" "$here/$name.c" -Wall -Werror || fail "$name did not build"
done
cp "$here/train.data" .
"$work/host/bin/mexhost" --strict "$here/acceptance.mh" >out 2>&1 || { cat out >&2; fail "the script failed under --strict"; }
diff -u "$here/acceptance.expected" out >&2 || fail "the answers differ"
if "$work/host/bin/mexhost" --strict-warnings-as-errors -e 'lo = minmaxmean([4 1 7])' >out 2>&1; then
  fail "--strict-warnings-as-errors let the results written past the requested one pass"
fi
grep -qx 'Strict check: the plug-in wrote into result slots 2 and 3, but this call may fill only the first; the host destroyed the extra results.' out ||
  { cat out >&2; fail "--strict-warnings-as-errors did not report the results written past the requested one"; }
# Ctrl-C during a long call: the plug-in sees it between its steps and stops;
# the statement is interrupted when the call returns.
if "$work/host/bin/mexhost" --strict -e 'steps(1e12, 1000); disp(after)' >out 2>&1; then
  fail "steps ran on through the interrupt"
fi
grep -qx 'Operation interrupted' out || { cat out >&2; fail "the interrupt did not end the statement"; }
echo "acceptance: eighteen plug-ins in the manner of existing packages build and give their answers under --strict"
