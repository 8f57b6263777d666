"""Plug-ins (NAME.mexa64) and the host language from Python, over the strict host.

    import mexhost, numpy as np
    with mexhost.Host(path="build/plugins") as h:
        C = h.matmul(np.eye(2), np.ones((2, 2)))
"""
from ._mexhost import (Error, Host, HostWarning, Interrupted, LanguageError, PluginCrash, PluginError,
                       PluginFunction, StrictError, Timeout, __version__)

__all__ = ["Host", "Error", "PluginError", "StrictError", "PluginCrash", "LanguageError", "Interrupted",
           "Timeout", "HostWarning", "PluginFunction", "__version__"]
