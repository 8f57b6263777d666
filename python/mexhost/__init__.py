"""Plug-ins (NAME.mexa64) and the host language from Python, over the strict host.

    import mexhost, numpy as np
    h = mexhost.Host(path=["build/plugins"])
    C = h.matmul(np.eye(2), np.ones((2, 2)))
"""
from ._mexhost import (Error, Host, HostWarning, LanguageError, PluginCrash, PluginError,
                       PluginFunction, StrictError)

__all__ = ["Host", "Error", "PluginError", "StrictError", "PluginCrash", "LanguageError",
           "HostWarning", "PluginFunction"]
