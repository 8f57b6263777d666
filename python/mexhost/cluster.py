"""Plug-in calls spread over processes: a host per process, made on first
use and kept for the process's life, so that Dask's workers or a
concurrent.futures.ProcessPoolExecutor call plug-ins as plain functions.

    import functools, mexhost.cluster
    double = functools.partial(mexhost.cluster.call, "double", path=["plugins"])
    futures = client.map(double, inputs)          # Dask: a failed task per crash
    results = list(executor.map(double, inputs))  # concurrent.futures

A crash is contained in the worker's host: the task fails with
mexhost.PluginCrash and the worker serves the next task.
"""
from __future__ import annotations

import os
from typing import Any, Dict, Iterable, Optional, Tuple, Union

from . import Host

Folder = Union[str, "os.PathLike[str]"]

_hosts: Dict[Tuple[Tuple[str, ...], bool], Host] = {}


def host(path: Optional[Iterable[Folder]] = None, strict: bool = True) -> Host:
    """This process's host for that path and mode, made on first use."""
    key = (tuple(os.fspath(p) for p in (path or [])), strict)
    if key not in _hosts:
        _hosts[key] = Host(path=list(key[0]), strict=strict)
    return _hosts[key]


def call(name: str, *args: Any, path: Optional[Iterable[Folder]] = None, strict: bool = True, nargout: int = 1,
         timeout: Optional[float] = None) -> Any:
    """The plug-in's result, called in this process's host (see host)."""
    return host(path, strict).call(name, *args, nargout=nargout, timeout=timeout)
