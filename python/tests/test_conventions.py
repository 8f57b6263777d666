"""The conventions of the NumPy world: version, stubs, function objects that
introspect, paths of any kind, the context manager, the path looked up once."""
import inspect
import os
import pathlib
import re
import subprocess
import sys
import warnings

import numpy as np
import pytest

import mexhost
from conftest import PLUGINS, TEST_PLUGINS, build_plugin

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]


def test_the_version_is_the_projects():
    project = re.search(r"project\(mexhost VERSION ([0-9.]+)", (SOURCE_DIR / "CMakeLists.txt").read_text())
    assert mexhost.__version__ == project.group(1)


def mypy(tmp_path, source):
    file = tmp_path / "use.py"
    file.write_text(source)
    return subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir",
                           str(tmp_path / "cache"), str(file)], capture_output=True, text=True,
                          env={**os.environ, "MYPYPATH": str(pathlib.Path(mexhost.__file__).parents[1])})


def test_the_stubs_type_an_example_under_mypy_strict_and_catch_misuse(tmp_path):
    typed = mypy(tmp_path, (pathlib.Path(__file__).parent / "typed_example.py").read_text())
    assert typed.returncode == 0, typed.stdout
    misused = mypy(tmp_path, "import mexhost\nmexhost.Host(strict='yes').call(1, nargout='2')\n")
    assert misused.returncode == 1 and misused.stdout.count("error:") == 3, misused.stdout
    assert (pathlib.Path(mexhost.__file__).parent / "py.typed").exists()
    package = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir",
                              str(tmp_path / "cache"), "-p", "mexhost"], capture_output=True, text=True,
                             env={**os.environ, "MYPYPATH": str(pathlib.Path(mexhost.__file__).parents[1])})
    assert package.returncode == 0, package.stdout  # the package's own modules, its pytest plugin too


def test_a_plugin_function_has_a_name_a_signature_and_the_help_beside_it(tmp_path):
    build_plugin(tmp_path, "documented", "plhs[0] = mxCreateDoubleScalar(1);")
    (tmp_path / "documented.mh").write_text("% DOCUMENTED  one, always.\n%   x = documented()\nfunction x = documented()\nx = 1;\n")
    host = mexhost.Host(path=tmp_path)
    f = host.documented
    assert f.__name__ == "documented" and f.__qualname__ == "documented" and f.name == "documented"
    assert str(inspect.signature(f)) == "(*args, nargout=1, timeout=None, copy=True)"
    assert f.__doc__.startswith("DOCUMENTED  one, always.\n  x = documented()\n")
    assert f"documented is a plug-in of this host, found at {tmp_path / 'documented.mexa64'}." in f.__doc__
    shown = subprocess.run([sys.executable, "-c", "import mexhost, sys; h = mexhost.Host(path=sys.argv[1]); "
                            "help(h.documented)", str(tmp_path)], capture_output=True, text=True,
                           env={**os.environ, "PAGER": "cat"})
    assert "DOCUMENTED  one, always." in shown.stdout and str(tmp_path) in shown.stdout
    assert f.file == tmp_path / "documented.mexa64" and f.host is host
    assert host.matmul.__doc__.startswith("matmul is a plug-in of this host, found at ")


@pytest.mark.parametrize("path", [
    lambda: str(PLUGINS),
    lambda: PLUGINS,
    lambda: [str(PLUGINS), TEST_PLUGINS],
    lambda: (p for p in [TEST_PLUGINS]),
    lambda: os.fsencode(PLUGINS),
])
def test_host_takes_a_folder_as_str_pathlike_or_a_list(path):
    host = mexhost.Host(path=path())
    assert host.path[0] in (str(PLUGINS), str(TEST_PLUGINS))
    assert np.array_equal(host.matmul(np.eye(2), np.ones((2, 2))), np.ones((2, 2)))


def test_host_refuses_what_is_no_folder_and_warns_of_a_missing_one(tmp_path):
    (tmp_path / "file").write_text("")
    with pytest.raises(NotADirectoryError, match="file is not a folder"):
        mexhost.Host(path=[tmp_path, tmp_path / "file"])
    with pytest.raises(TypeError, match="not int"):
        mexhost.Host(path=[3])
    with pytest.raises(TypeError, match="path is a folder"):
        mexhost.Host(path=3)
    with pytest.warns(RuntimeWarning, match="later does not exist|does not exist"):
        host = mexhost.Host(path=tmp_path / "later")
    assert host.path[0] == str(tmp_path / "later")
    # Only folders given are listed when missing; the defaults that are missing are not.
    assert all(pathlib.Path(p).is_dir() for p in host.path[1:])
    # A folder made later is found, its plug-ins too.
    (tmp_path / "later").mkdir()
    build_plugin(tmp_path / "later", "late", "plhs[0] = mxCreateDoubleScalar(5);")
    assert host.late()[0, 0] == 5


@pytest.mark.parametrize("nargout, error, message", [
    (np.int64(2), None, None),
    (np.uint8(1), None, None),
    (10**20, ValueError, r"^nargout=100000000000000000000 is beyond what a call can give: at most 2147483647"),
    (-1, ValueError, "^nargout cannot be negative.$"),
    (-10**20, ValueError, "^nargout cannot be negative.$"),
    (True, TypeError, "^nargout is an int, not bool.$"),
    (np.float64(1), TypeError, "^nargout is an int, not float64.$"),
])
def test_nargout_is_any_integral_type_within_range(tmp_path, nargout, error, message):
    build_plugin(tmp_path, "counts", "for (int i = 0; i < (nlhs > 1 ? nlhs : 1); ++i) plhs[i] = mxCreateDoubleScalar(i);")
    host = mexhost.Host(path=tmp_path)
    if error is None:
        results = host.counts(nargout=nargout)
        assert len(results) == nargout if nargout > 1 else results[0, 0] == 0
        return
    with pytest.raises(error, match=message):
        host.counts(nargout=nargout)


def test_a_host_closes_at_the_end_of_with_and_shows_what_it_is():
    with mexhost.Host(path=PLUGINS, strict=False) as host:
        host.matmul(np.eye(2), np.eye(2))
        folders = ", ".join(f"'{p}'" for p in host.path)
        assert repr(host) == f"<mexhost.Host lenient, path [{folders}], 1 plug-in loaded>"
        assert repr(host.matmul) == f"<plug-in matmul at {PLUGINS / 'matmul.mexa64'}>"
    assert host.closed and repr(host) == "<mexhost.Host closed>"
    with pytest.raises(ValueError, match="This Host is closed"):
        host.matmul(np.eye(2), np.eye(2))
    host.close()  # again: nothing


def test_a_strict_error_carries_the_results_it_refused(tmp_path):
    build_plugin(tmp_path, "writes", "mxGetPr(prhs[0])[0] = 9; plhs[0] = mxCreateDoubleScalar(4); "
                                     "if (nlhs > 1) plhs[1] = mxCreateDoubleScalar(5);")
    host = mexhost.Host(path=tmp_path)
    a = np.array([[1.0, 2.0]])
    with pytest.raises(mexhost.StrictError) as one:
        host.writes(a)
    assert one.value.results.tolist() == [[4.0]] and a.tolist() == [[1.0, 2.0]]
    with pytest.raises(mexhost.StrictError) as two:
        host.writes(a, nargout=2)
    assert [r.tolist() for r in two.value.results] == [[[4.0]], [[5.0]]]
    with pytest.raises(mexhost.PluginError) as failed:
        host.matmul(np.eye(2), "x")
    assert not hasattr(failed.value, "results")


def test_a_new_host_runs_a_rebuilt_plugin_while_an_old_host_runs_the_old(tmp_path):
    build_plugin(tmp_path, "rebuilt", "plhs[0] = mxCreateDoubleScalar(1);")
    old = mexhost.Host(path=tmp_path)
    assert old.rebuilt()[0, 0] == 1
    build_plugin(tmp_path, "rebuilt", "plhs[0] = mxCreateDoubleScalar(2);")
    new = mexhost.Host(path=tmp_path)
    assert new.rebuilt()[0, 0] == 2
    assert old.rebuilt()[0, 0] == 1  # the old session keeps what it loaded
    old.clear("rebuilt")
    assert old.rebuilt()[0, 0] == 2


def test_the_path_is_searched_once_per_name_until_a_folder_changes(tmp_path):
    host = mexhost.Host(path=tmp_path)
    with pytest.raises(AttributeError):
        host.appears
    build_plugin(tmp_path, "appears", "plhs[0] = mxCreateDoubleScalar(3);")
    assert host.appears()[0, 0] == 3
    # Once kept, a lookup makes no file-system search: strace shows none.
    script = ("import mexhost, sys; h = mexhost.Host(path=sys.argv[1]); h.appears; "
              "import os; os.write(1, b'--\\n'); [h.appears for _ in range(100)]; os.write(1, b'--\\n')")
    traced = subprocess.run(["strace", "-f", "-e", "trace=newfstatat,stat,statx,openat,write", "-o", str(tmp_path / "log"),
                             sys.executable, "-c", script, str(tmp_path)], capture_output=True)
    if traced.returncode != 0 and b"strace" in traced.stderr:
        pytest.skip("strace cannot run here")
    log = (tmp_path / "log").read_text()
    between = log.split('write(1, "--\\n"')[1]
    assert "appears" not in between and "stat" not in between, between
    (tmp_path / "appears.mexa64").unlink()
    with pytest.raises(AttributeError):
        host.appears


def test_python_m_mexhost_runs_statements_as_the_program_does(tmp_path):
    def run(*args, stdin=""):
        return subprocess.run([sys.executable, "-m", "mexhost", *args], capture_output=True, text=True, input=stdin)

    shown = run("--path", str(PLUGINS), "-e", "disp(matmul([1 2], [3; 4]))")
    assert (shown.returncode, shown.stdout) == (0, "11\n")
    failed = run("-e", "nosuch(1)")
    assert failed.returncode == 1 and "nosuch" in failed.stderr
    assert run("--path", __file__, "-e", "1").returncode == 2
    (tmp_path / "s.mh").write_text("x = 2;\ndisp(x * 3)\n")
    assert run(str(tmp_path / "s.mh")).stdout == "6\n"
    assert run(stdin="disp(7)\n").stdout == "7\n"
    assert run("--version").stdout == f"mexhost {mexhost.__version__}\n"
