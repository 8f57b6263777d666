#!/usr/bin/env bash
# The README's pip way, on this clone, offline: a fresh virtual environment,
# pip install --no-build-isolation ./python, nothing written into the
# clone; then an author's work with the wheel alone: mexhost-build, pytest
# with the package's plugin, the CMake package and the pkg-config file.
# usage: wheel_test.sh SOURCE_DIR PYTHON
set -euo pipefail
source_dir=$1 python=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
unset MEXHOST_PATH PYTHONPATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
listing() { (cd "$source_dir" && find . -path ./build -prune -o -path ./.git -prune -o -newer "$work/mark" -print); }
touch "$work/mark"
sleep 1
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install -q --no-index --no-build-isolation "$source_dir/python" >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "pip install failed"; }
[ -z "$(listing)" ] || fail "pip install wrote into the clone: $(listing | head -5)"
grep -q "^Requires: numpy" <<<"$("$work/venv/bin/pip" show mexhost)" || fail "the wheel does not require NumPy"

cd "$work"
cp -r "$source_dir/examples" examples
venv/bin/mexhost-build examples/colsum.c -o plugins/colsum
venv/bin/mexhost-build examples/greet.cpp -o plugins/greet
venv/bin/mexhost-build examples/describe.c -o plugins/describe
venv/bin/python -m pytest -q -p no:cacheprovider --basetemp="$work/pytest" --mexhost-path plugins \
  examples/test_plugins.py >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "the example tests failed with the wheel"; }
grep -q "10 passed" "$work/log" || { cat "$work/log" >&2; fail "not every example test ran"; }

prefix=$(venv/bin/python -c 'import mexhost; print(mexhost.prefix())')
[ -f "$prefix/include/mexhost/mex.h" ] || fail "the wheel holds no headers"
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" cc -shared -fPIC -fexceptions examples/colsum.c \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs mexhost) -o plugins/colsum_pc.mexa64 ||
  fail "the wheel's pkg-config file does not build a plug-in"
cmake -S examples -B cmake-build -DCMAKE_PREFIX_PATH="$prefix" >/dev/null && cmake --build cmake-build >/dev/null ||
  fail "the wheel's CMake package does not build the examples"
venv/bin/python -c 'import mexhost, numpy as np, sys
h = mexhost.Host(path=sys.argv[1:])
assert h.colsum_pc(np.ones((2, 2))).tolist() == [[2.0, 2.0]]
assert h.colsum(np.ones((3, 1))).tolist() == [[3.0]]
assert h.matmul(np.eye(2), np.ones((2, 1))).tolist() == [[1.0], [1.0]]' plugins cmake-build ||
  fail "the plug-ins built with the wheel's files do not run"
echo "pip install from the clone works offline, writes nothing into it, and gives an author everything"
