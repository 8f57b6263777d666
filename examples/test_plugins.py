"""The example plug-ins tested in pytest, with NumPy as the oracle: copy this
file beside your own plug-ins and adapt it. It runs under the strict host, so
any misuse of the host (leaked memory, a changed argument, ...) fails a test:

    MEXHOST_PATH=FOLDER_OF_THE_PLUGINS python3 -m pytest test_plugins.py
"""
import numpy as np
import pytest

import mexhost


@pytest.fixture
def host():
    # The plug-ins are found on MEXHOST_PATH, and this host's own modules beside the package.
    return mexhost.Host(strict=True)


@pytest.mark.parametrize("shape", [(2, 3), (4, 1), (1, 5), (0, 3)])
def test_colsum_is_the_sum_of_each_column(host, shape):
    a = np.random.default_rng(1).standard_normal(shape)
    sums = host.colsum(a)
    assert sums.shape == (1, shape[1])  # results keep the host's shape: a row
    np.testing.assert_allclose(sums, a.sum(axis=0, keepdims=True))


def test_colsum_refuses_text(host):
    with pytest.raises(mexhost.PluginError, match="The input must be a real double matrix!"):
        host.colsum("text")


def test_greet_returns_or_prints_the_greeting(host, capsys):
    assert host.greet("world") == "Hello, world!"
    host.greet("plug-in author", nargout=0)  # mexPrintf goes to sys.stdout
    assert capsys.readouterr().out == "Hello, plug-in author!\n"


def test_describe_gives_a_struct_as_a_dict(host):
    info = host.describe(np.array([[1, 2, 3], [4, 5, 6]], dtype=np.int8))
    assert info["class"] == "int8"
    assert info["size"].tolist() == [[2.0, 3.0]]
    assert info["complex"].tolist() == [[False]]
    assert host.describe(np.array([1 + 2j, 3]))["complex"].tolist() == [[True]]


def test_the_language_checks_a_result_too(host):
    host.put("A", np.arange(6.0).reshape(2, 3))
    host.eval("ok = isequal(colsum(A), sum(A, 1));")
    assert host.get("ok").tolist() == [[True]]


def test_matmul_of_the_host_against_numpy(host):
    a, b = np.arange(6.0).reshape(2, 3), np.ones((3, 2))
    assert np.array_equal(host.matmul(a, b), a @ b)
