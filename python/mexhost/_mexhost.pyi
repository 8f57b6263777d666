# Types of the compiled core; mexhost re-exports every name.
import os
import pathlib
from types import TracebackType
from typing import Any, Iterable, Literal, Optional, Union

__version__: str

def _notice_pipe() -> int: ...

Folder = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

class Error(Exception): ...

class PluginError(Error):
    plugin: str
    identifier: str
    message: str
    findings: list[str]

class StrictError(Error):
    plugin: str
    message: str
    findings: list[str]
    results: Any

class PluginCrash(Error):
    plugin: str
    signal: str
    message: str
    findings: list[str]

class LanguageError(Error):
    origin: str
    identifier: str
    message: str
    line: int

class Interrupted(Error): ...
class Timeout(Interrupted, TimeoutError): ...

class HostWarning(UserWarning):
    identifier: str
    message: str

class PluginFunction:
    name: str
    __name__: str
    __qualname__: str
    @property
    def file(self) -> pathlib.Path: ...
    @property
    def host(self) -> Host: ...
    def __call__(self, *args: Any, nargout: int = 1, timeout: Optional[float] = None, copy: bool = True) -> Any: ...

class Host:
    def __init__(self, path: Union[None, Folder, Iterable[Folder]] = None, strict: bool = True,
                 fenced: Union[None, bool, Literal["past", "before"]] = None) -> None: ...
    def call(self, name: str, *args: Any, nargout: int = 1, timeout: Optional[float] = None,
             copy: bool = True) -> Any: ...
    def eval(self, statements: str, timeout: Optional[float] = None) -> None: ...
    def get(self, name: str) -> Any: ...
    def put(self, name: str, value: Any) -> None: ...
    def export_figures(self, folder: Folder, resolution: float = 72.0) -> list[str]: ...
    def clear(self, name: Optional[str] = None) -> None: ...
    def loaded(self) -> list[str]: ...
    def interrupt(self) -> bool: ...
    def close(self) -> None: ...
    @property
    def closed(self) -> bool: ...
    @property
    def strict(self) -> bool: ...
    @property
    def fenced(self) -> Optional[Literal["past", "before"]]: ...
    @property
    def path(self) -> list[str]: ...
    def __enter__(self) -> Host: ...
    def __exit__(self, kind: Optional[type[BaseException]], value: Optional[BaseException],
                 traceback: Optional[TracebackType]) -> None: ...
    def __getattr__(self, name: str) -> PluginFunction: ...
