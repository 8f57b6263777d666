"""The example plug-ins tested in pytest, with NumPy as the oracle: copy this
file beside your own plug-ins and adapt it. The fixture mexhost (the pytest
plugin of the package) is a strict host, so any misuse of the host (leaked
memory, a changed argument, ...) fails a test, with strict mode's findings
in its report:

    python3 -m pytest --mexhost-path FOLDER_OF_THE_PLUGINS test_plugins.py
"""
import numpy as np
import pytest

from mexhost import PluginError


@pytest.mark.parametrize("shape", [(2, 3), (4, 1), (1, 5), (0, 3)])
def test_colsum_is_the_sum_of_each_column(mexhost, shape):
    a = np.random.default_rng(1).standard_normal(shape)
    sums = mexhost.colsum(a)
    assert sums.shape == (1, shape[1])  # results keep the host's shape: a row
    np.testing.assert_allclose(sums, a.sum(axis=0, keepdims=True))


def test_colsum_refuses_text(mexhost):
    with pytest.raises(PluginError, match="The input must be a real double matrix!"):
        mexhost.colsum("text")


def test_greet_returns_or_prints_the_greeting(mexhost, capsys):
    assert mexhost.greet("world") == "Hello, world!"
    mexhost.greet("plug-in author", nargout=0)  # mexPrintf goes to sys.stdout
    assert capsys.readouterr().out == "Hello, plug-in author!\n"


def test_describe_gives_a_struct_as_a_dict(mexhost):
    info = mexhost.describe(np.array([[1, 2, 3], [4, 5, 6]], dtype=np.int8))
    assert info["class"] == "int8"
    assert info["size"].tolist() == [[2.0, 3.0]]
    assert info["complex"].tolist() == [[False]]
    assert mexhost.describe(np.array([1 + 2j, 3]))["complex"].tolist() == [[True]]


def test_the_language_checks_a_result_too(mexhost):
    mexhost.put("A", np.arange(6.0).reshape(2, 3))
    mexhost.eval("ok = isequal(colsum(A), sum(A, 1));")
    assert mexhost.get("ok").tolist() == [[True]]


def test_matmul_of_the_host_against_numpy(mexhost):
    a, b = np.arange(6.0).reshape(2, 3), np.ones((3, 2))
    assert np.array_equal(mexhost.matmul(a, b), a @ b)


def test_a_plugin_built_for_the_test_from_its_source(mexhost, mexhost_build, tmp_path):
    # mexhost_build runs mexhost-build into a folder on the fixture's path.
    source = tmp_path / "twice.c"
    source.write_text('#include "mex.h"\n'
                      "void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {\n"
                      "  plhs[0] = mxDuplicateArray(prhs[0]);\n"
                      "  for (mwSize k = 0; k < mxGetNumberOfElements(prhs[0]); ++k) mxGetPr(plhs[0])[k] *= 2;\n"
                      "}\n")
    assert mexhost_build(source).name == "twice.mexa64"
    assert mexhost.twice(np.arange(3.0)).tolist() == [[0.0, 2.0, 4.0]]

