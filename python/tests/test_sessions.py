"""Sessions: a plug-in rebuilt and reloaded in one process, the language and
plug-ins on one workspace, and 100,000 calls that leave the memory flat."""
import os
import pathlib
import subprocess
import sys
import threading

import numpy as np
import pytest

import mexhost

SOURCE = """
#include "mex.h"
void mexfilerequiredapiversion(unsigned int *release, unsigned int *api) {{ *release = 0; *api = 0x07300000; }}
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {{
  (void)nlhs; (void)nrhs; (void)prhs;
  plhs[0] = mxCreateDoubleScalar({version});
}}
"""


def build_plugin(folder, version):
    source = folder / "rebuilt.c"
    source.write_text(SOURCE.format(version=version))
    output = folder / "rebuilt.mexa64"
    # Written beside, then moved into place, as a build tool replaces a file.
    subprocess.run([os.environ.get("CC", "cc"), "-shared", "-fPIC", "-fexceptions", str(source),
                    "-I" + os.environ["MEXHOST_INCLUDE_DIR"], "-L" + os.environ["MEXHOST_BUILD_DIR"] + "/lib",
                    "-lmx", "-lmex", "-o", str(folder / "next.mexa64")], check=True)
    (folder / "next.mexa64").rename(output)


def test_a_rebuilt_plugin_runs_its_new_code_after_clear(tmp_path):
    host = mexhost.Host(path=[tmp_path])
    build_plugin(tmp_path, 1)
    assert host.rebuilt()[0, 0] == 1
    assert "rebuilt" in host.loaded()
    build_plugin(tmp_path, 2)
    assert host.rebuilt()[0, 0] == 1  # still the loaded code
    host.clear("rebuilt")
    assert "rebuilt" not in host.loaded()
    assert host.rebuilt()[0, 0] == 2


def test_the_language_and_plugins_share_the_workspace(host):
    host.put("A", np.arange(4.0).reshape(2, 2))
    host.eval("C = matmul(A, A'); ok = isequal(C, A * A');")
    assert host.get("ok").tolist() == [[True]]
    assert np.array_equal(host.get("C"), host.matmul(host.get("A"), host.get("A").T))
    host.clear("C")
    with pytest.raises(KeyError):
        host.get("C")
    host.clear()
    with pytest.raises(KeyError):
        host.get("A")
    assert host.loaded() == []


def test_sessions_are_independent(host):
    other = mexhost.Host(path=host.path, strict=False)
    host.put("x", 1.0)
    other.put("x", 2.0)
    del other
    host.eval("y = x + 1;")
    assert host.get("y")[0, 0] == 2.0
    assert host.strict and not mexhost.Host(strict=False).strict


def resident_bytes():
    return int(pathlib.Path("/proc/self/statm").read_text().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_a_hundred_thousand_small_calls_leave_the_memory_flat(host):
    a = np.ones((2, 2))
    cell = [1.0, "two"]

    def calls(n):
        for _ in range(n):
            host.matmul(a, a)
            host.gridflip(cell)
            host.echotext("text")

    calls(10_000)  # the heap and the host's caches at their working size
    before = resident_bytes()
    calls(100_000)
    grown = resident_bytes() - before
    # One leaked block of the smallest size in each call would be 9.6 MB.
    assert grown < 1_000_000, f"the process grew by {grown} bytes"


def test_a_plugin_called_from_python_reaches_the_language(host):
    numel, name, from_eval, none_there = host.interface_probe("language")[0]
    assert (numel[0, 0], name, from_eval[0, 0], none_there[0, 0]) == (6, "interface_probe", 7, True)
    assert host.get("from_eval")[0, 0] == 7 and host.get("from_plugin") == "put"


def test_clear_of_a_locked_plugin_warns_that_it_stays_loaded(host):
    host.interface_probe("lock")
    with pytest.warns(RuntimeWarning, match='The plug-in "interface_probe" is locked; it stays loaded.'):
        host.clear("interface_probe")
    assert "interface_probe" in host.loaded()
    host.interface_probe("unlock")
    host.clear("interface_probe")
    assert "interface_probe" not in host.loaded()


def test_threads_take_turns_in_the_host(host, tmp_path, monkeypatch):
    # A file, not pytest's capture: writing it lets another thread run Python,
    # which then calls the host while the first is still inside it.
    out = open(tmp_path / "out.txt", "w", buffering=1)
    monkeypatch.setattr(sys, "stdout", out)
    errors = []

    def work(k):
        try:
            a = np.full((3, 3), float(k))
            for i in range(1000):
                host.echotext(f"thread {k} line {i}", nargout=0)
                assert host.matmul(a, a)[0, 0] == 3 * k * k
        except Exception as error:  # reported below, with the thread's own words
            errors.append(repr(error))

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    out.close()
    assert errors == []
    lines = (tmp_path / "out.txt").read_text().splitlines()
    assert sorted(lines) == sorted(f"thread {k} line {i}" for k in range(4) for i in range(1000))


@pytest.mark.parametrize("use", [lambda h, n: h.put(n, 1.0), lambda h, n: h.clear(n)])
@pytest.mark.parametrize("name", ["1x", "a b", "a" * 64])
def test_a_name_that_is_no_variable_name_is_refused_with_the_rule(host, use, name):
    with pytest.raises(ValueError, match=f'^"{name}" is not a variable name: .* at most 63 of them.$'):
        use(host, name)
    host.put("a" * 63, 2.0)
    assert host.get("a" * 63).tolist() == [[2.0]]
