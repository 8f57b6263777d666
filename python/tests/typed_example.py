"""A typed use of the package, checked by mypy --strict against its stubs
(test_conventions.py); not collected as tests."""
import pathlib

import numpy as np
import numpy.typing as npt

import mexhost


def product(a: npt.NDArray[np.float64], b: npt.NDArray[np.float64], folder: pathlib.Path) -> float:
    with mexhost.Host(path=[folder, "elsewhere"], strict=True) as host:
        function: mexhost.PluginFunction = host.matmul
        try:
            c = function(a, b, nargout=1, timeout=2.5, copy=False)
        except mexhost.StrictError as error:
            c = error.results
        except mexhost.Timeout:
            return float("nan")
        host.put("c", c)
        host.eval("s = sum(c(:));")
        names: list[str] = host.loaded() + host.path
        assert mexhost.__version__ and names
        return float(host.get("s")[0, 0])
