"""No copy of results: the host's result block is the NumPy array's own;
an argument is copied once, or lent with copy=False. Peaks measured with
VmHWM in a process of their own, of an argument larger than strict mode's
copies (64 MiB), which it only compares."""
import os
import pathlib
import subprocess
import sys

import numpy as np
import pytest

import mexhost
from conftest import build_plugin

SIZE = int(os.environ.get("MEXHOST_MEMORY_TEST_MIB", "80"))


def peak(mode):
    out = subprocess.run([sys.executable, str(pathlib.Path(__file__).parent / "memory_peak.py"), str(SIZE), mode],
                         capture_output=True, text=True, check=True).stdout.split()
    return float(out[0]), float(out[1])


@pytest.mark.parametrize("mode, copies", [("copy", 2), ("nocopy", 1)])
def test_a_pageflip_peaks_at_the_result_and_at_most_one_copy_of_the_input(mode, copies):
    top, left = peak(mode)
    slack = 4 + SIZE / 32
    assert top <= copies * SIZE + slack, f"{top:.1f} MiB above the input, for {copies} x {SIZE} MiB"
    assert top >= copies * SIZE - slack, f"{top:.1f} MiB: the call did not make what it should"
    assert left <= slack, f"{left:.1f} MiB stayed after the result went"


def test_a_result_owns_the_hosts_block_in_fortran_order(host, tmp_path):
    a = np.arange(24.0).reshape(2, 3, 4)
    r = host.pageflip(a)
    assert r.flags["F_CONTIGUOUS"] and r.flags["WRITEABLE"] and not r.flags["OWNDATA"]
    assert np.array_equal(r, a.transpose(1, 0, 2))
    r[0, 0, 0] = 7  # the caller's to change
    assert host.pageflip(r)[0, 0, 0] == 7
    build_plugin(tmp_path, "duplicate", "plhs[0] = mxDuplicateArray(prhs[0]);")
    duplicate = mexhost.Host(path=tmp_path).duplicate
    for dtype in (np.int8, np.uint16, np.float32, np.bool_, np.int64, np.complex64):
        a = np.arange(6).reshape(2, 3).astype(dtype)
        r = duplicate(a)
        assert r.dtype == dtype and np.array_equal(r, a) and r.flags["F_CONTIGUOUS"]


@pytest.mark.parametrize("make", [
    lambda: np.asfortranarray(np.arange(6.0).reshape(2, 3)),  # lent
    lambda: np.arange(6.0).reshape(2, 3),                      # C order: copied
    lambda: np.arange(12.0).reshape(2, 6)[:, ::2],             # strided: copied
    lambda: np.arange(6, dtype=">f8").reshape(2, 3),           # swapped: copied
    lambda: np.arange(3.0),                                    # 1-d: lent as a row
])
def test_copy_false_gives_the_same_results_for_any_layout(host, make):
    a = make()
    assert np.array_equal(host.matmul(a, np.ones((a.shape[-1], 1)), copy=False),
                          host.matmul(a, np.ones((a.shape[-1], 1))))
    assert np.array_equal(host.call("matmul", a, a.T if a.ndim == 2 else a.reshape(-1, 1), copy=False),
                          np.atleast_2d(a) @ (a.T if a.ndim == 2 else a.reshape(-1, 1)))


def test_a_lent_argument_changed_by_the_plugin_is_put_back_in_strict_mode(host):
    a = np.asfortranarray(np.array([[1.0, 2.0]]))
    with pytest.raises(mexhost.StrictError, match="changed argument 2"):
        host.call("misbehaves", "change_arg", a, nargout=0, copy=False)
    assert a.tolist() == [[1.0, 2.0]]
    both = np.asfortranarray(np.eye(3))
    assert np.array_equal(host.matmul(both, both, copy=False), np.eye(3))  # one block lent twice
    assert np.array_equal(both, np.eye(3))
