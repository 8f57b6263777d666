"""The pytest plugin of mexhost, registered by the package (entry point
pytest11): plug-in tests under the strict host.

- the fixture ``mexhost``: a strict Host on the test's plug-in path: the
  folders of ``--mexhost-path`` (repeatable; also the ini option
  ``mexhost_path``), then the folder the helper builds into; ``--mexhost-strict
  no`` makes it lenient;
- the fixture ``mexhost_build``: ``mexhost_build("colsum.c", ...)`` builds a
  plug-in from C or C++ sources with mexhost-build, into a folder on that
  path, and gives the file;
- a test failed by a mexhost error shows its strict findings in a section
  of the report of their own.
"""
from __future__ import annotations

import os
import pathlib
import subprocess
from typing import Any, Callable, Generator, List, Optional, Union

import pytest

from . import Error, Host, build_command

Source = Union[str, "os.PathLike[str]"]


def pytest_addoption(parser: pytest.Parser) -> None:
    group = parser.getgroup("mexhost", "plug-ins under the strict host")
    group.addoption("--mexhost-path", action="append", default=[], metavar="DIR",
                    help="a folder of plug-ins for the mexhost fixture; repeatable, searched in the order given")
    group.addoption("--mexhost-strict", choices=["yes", "no"], default="yes",
                    help="whether the mexhost fixture's host is strict (default: yes)")
    parser.addini("mexhost_path", "folders of plug-ins for the mexhost fixture, relative to the ini file",
                  type="paths", default=[])


@pytest.fixture(scope="session")
def mexhost_build_folder(tmp_path_factory: pytest.TempPathFactory) -> pathlib.Path:
    """Where mexhost_build puts plug-ins; on the mexhost fixture's path."""
    return tmp_path_factory.mktemp("mexhost-plugins")


@pytest.fixture
def mexhost_build(mexhost_build_folder: pathlib.Path) -> Callable[..., pathlib.Path]:
    """build(*sources, name=None, options=()): builds one plug-in with
    mexhost-build and gives its file; name defaults to the first source's."""

    def build(*sources: Source, name: Optional[str] = None, options: List[str] = []) -> pathlib.Path:
        if not sources:
            raise TypeError("mexhost_build needs at least one source file.")
        stem = name or pathlib.Path(sources[0]).stem
        output = mexhost_build_folder / stem
        done = subprocess.run([str(build_command()), *(os.fspath(s) for s in sources), *options, "-o", str(output)],
                              capture_output=True, text=True)
        if done.returncode != 0:
            pytest.fail(f"mexhost-build could not build {stem}:\n{done.stdout}{done.stderr}", pytrace=False)
        return output.with_suffix(".mexa64")

    return build


@pytest.fixture
def mexhost(request: pytest.FixtureRequest, mexhost_build_folder: pathlib.Path) -> Generator[Host, None, None]:
    """A strict Host on the test's plug-in path, closed after the test."""
    config = request.config
    folders: List[Any] = [*config.getoption("mexhost_path"), *config.getini("mexhost_path"), mexhost_build_folder]
    with Host(path=folders, strict=config.getoption("mexhost_strict") == "yes") as host:
        yield host


@pytest.hookimpl(hookwrapper=True)  # type: ignore[misc]
def pytest_runtest_makereport(item: pytest.Item, call: pytest.CallInfo[None]) -> Generator[None, Any, None]:
    outcome = yield
    report = outcome.get_result()
    if call.excinfo is None or not isinstance(call.excinfo.value, Error):
        return
    findings = getattr(call.excinfo.value, "findings", None)
    if findings:
        report.sections.append(("mexhost strict findings", "\n".join(f"- {f}" for f in findings)))
