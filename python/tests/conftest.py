"""Fixtures of the Python suite. ctest runs it with PYTHONPATH at the build's
package and names the build's folders in the environment."""
import os
import pathlib

import pytest

import mexhost

BUILD = pathlib.Path(os.environ["MEXHOST_BUILD_DIR"])
PLUGINS = BUILD / "plugins"
TEST_PLUGINS = BUILD / "test-plugins"


@pytest.fixture
def host():
    """A strict session that finds the seven modules and the test plug-ins."""
    return mexhost.Host(path=[PLUGINS, TEST_PLUGINS], strict=True)


@pytest.fixture
def lenient():
    return mexhost.Host(path=[PLUGINS, TEST_PLUGINS], strict=False)
