#!/usr/bin/env bash
# The README's way from a build to Python: cmake --install, then PYTHONPATH at
# the installed package. The example plug-ins built with the installed
# mexhost-build pass the example test file in pytest, beside the host's own
# modules, which the installed package finds without being told.
# usage: installed_example_test.sh SOURCE_DIR BUILD_DIR PYTHON
set -euo pipefail
source_dir=$1 build_dir=$2 python=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
unset MEXHOST_PATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/host prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
mkdir "$work/plugins"
for source in colsum.c greet.cpp describe.c; do
  "$prefix/bin/mexhost-build" "$source_dir/examples/$source" -o "$work/plugins/${source%.*}"
done
cp "$source_dir/examples/test_plugins.py" "$work/"
cd "$work"
PYTHONPATH="$prefix/lib/mexhost/python" MEXHOST_PATH="$work/plugins" PYTHONDONTWRITEBYTECODE=1 \
  "$python" -m pytest -q -p no:cacheprovider --basetemp="$work/pytest" test_plugins.py >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "the example test file failed against the installed package"; }
# The installed module is the installed one, not the build's.
PYTHONPATH="$prefix/lib/mexhost/python" "$python" -c 'import mexhost; print(mexhost.__file__)' | grep -q "^$prefix/" ||
  fail "Python imported mexhost from outside the installation"
echo "the example tests pass in pytest against the installed package"
