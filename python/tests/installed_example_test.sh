#!/usr/bin/env bash
# The README's way from a build to Python for a plug-in author: cmake
# --install, mexhost-build into a folder it makes, then pytest with the
# package's plugin (found from PYTHONPATH) on the example test file, beside
# the host's own modules, which the installed package finds without being
# told. A strict finding fails a test and shows in its report.
# usage: installed_example_test.sh SOURCE_DIR BUILD_DIR PYTHON
set -euo pipefail
source_dir=$1 build_dir=$2 python=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
unset MEXHOST_PATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/host prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
cp -r "$source_dir/examples" "$work/examples"
cd "$work"
export PYTHONPATH="$prefix/lib/mexhost/python" PYTHONDONTWRITEBYTECODE=1
# As the README has it; plugins/ does not exist yet.
"$prefix/bin/mexhost-build" examples/colsum.c -o plugins/colsum
"$prefix/bin/mexhost-build" examples/greet.cpp -o plugins/greet
"$prefix/bin/mexhost-build" examples/describe.c -o plugins/describe
"$python" -m pytest -q -p no:cacheprovider --basetemp="$work/pytest" --mexhost-path plugins \
  examples/test_plugins.py >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "the example test file failed against the installed package"; }
grep -q "10 passed" "$work/log" || { cat "$work/log" >&2; fail "not every example test ran"; }

cat >test_misuse.py <<'PY'
import numpy as np


def test_a_plugin_that_changes_its_argument(mexhost, mexhost_build, tmp_path):
    source = tmp_path / "writes.c"
    source.write_text('#include "mex.h"\nvoid mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])'
                      ' { mxGetPr(prhs[0])[0] = 2; plhs[0] = mxCreateDoubleScalar(1); }\n')
    mexhost_build(source)
    mexhost.writes(np.ones((1, 1)))
PY
if "$python" -m pytest -q -p no:cacheprovider --basetemp="$work/pytest" test_misuse.py >"$work/log" 2>&1; then
  fail "a plug-in that changed its argument passed under the mexhost fixture"
fi
grep -q -- "mexhost strict findings" "$work/log" && grep -q -- "- the plug-in changed argument 1" "$work/log" ||
  { cat "$work/log" >&2; fail "the failed test's report shows no strict findings"; }
"$python" -m pytest -q -p no:cacheprovider --basetemp="$work/pytest" --mexhost-strict no test_misuse.py \
  >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "--mexhost-strict no still failed the call"; }

# The installed module is the installed one, not the build's.
"$python" -c 'import mexhost; print(mexhost.__file__)' | grep -q "^$prefix/" ||
  fail "Python imported mexhost from outside the installation"
[ "$("$python" -c 'import mexhost; print(mexhost.build_command())')" = "$prefix/bin/mexhost-build" ] ||
  fail "the package does not name its installation's mexhost-build"
echo "the example tests pass in pytest against the installed package, and a strict finding shows in a report"
