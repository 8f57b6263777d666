"""Plug-ins (NAME.mexa64) and the host language from Python, over the strict host.

    import mexhost, numpy as np
    with mexhost.Host(path="build/plugins") as h:
        C = h.matmul(np.eye(2), np.ones((2, 2)))
"""
import os
import pathlib
import sys
import threading

from ._mexhost import (Error, Host, HostWarning, Interrupted, LanguageError, PluginCrash, PluginError,
                       PluginFunction, StrictError, Timeout, __version__, _notice_pipe)

__all__ = ["Host", "Error", "PluginError", "StrictError", "PluginCrash", "LanguageError", "Interrupted",
           "Timeout", "HostWarning", "PluginFunction", "prefix", "build_command", "__version__"]

_PACKAGE = pathlib.Path(__file__).resolve().parent


def prefix() -> pathlib.Path:
    """The installation this package is part of, with bin/mexhost-build,
    include/mexhost, lib/cmake/mexhost and lib/pkgconfig: a wheel's own
    (mexhost/prefix), or the one the package was installed in by CMake."""
    for candidate in (_PACKAGE / "prefix", _PACKAGE.parents[3]):
        if (candidate / "bin" / "mexhost-build").is_file():
            return candidate
    raise Error(f"The package at {_PACKAGE} is part of no installation (it is a build's): install the host "
                "(cmake --install build --prefix P) or the wheel (pip install ./python) to build plug-ins.")


def build_command() -> pathlib.Path:
    """mexhost-build of that installation."""
    return prefix() / "bin" / "mexhost-build"


def _show_notices(descriptor: int) -> None:
    # The host's notices (such as an interrupt pending) come through a pipe,
    # as a signal handler may write only to a descriptor; here they reach
    # sys.stderr as it is now, so that notebooks and pytest show them.
    while True:
        text = os.read(descriptor, 4096)
        if not text:
            return
        if sys.stderr is not None:
            sys.stderr.write(text.decode("utf-8", "replace"))
            sys.stderr.flush()


threading.Thread(target=_show_notices, args=(_notice_pipe(),), name="mexhost notices", daemon=True).start()
