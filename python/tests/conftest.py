"""Fixtures of the Python suite. ctest runs it with PYTHONPATH at the build's
package and names the build's folders in the environment."""
import os
import pathlib
import subprocess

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


PLUGIN_SOURCE = """
#include "mex.h"
{headers}
void mexfilerequiredapiversion(unsigned int *release, unsigned int *api) {{ *release = 0; *api = 0x07300000; }}
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {{
  (void)nlhs; (void)nrhs; (void)prhs;
  {body}
}}
"""


def build_plugin(folder, name, body, headers=""):
    """folder/name.mexa64, whose mexFunction runs body; written beside, then
    moved into place, as a build tool replaces a file."""
    source = folder / f"{name}.c"
    source.write_text(PLUGIN_SOURCE.format(body=body, headers=headers))
    subprocess.run([os.environ.get("CC", "cc"), "-shared", "-fPIC", "-fexceptions", str(source),
                    "-I" + os.environ["MEXHOST_INCLUDE_DIR"], "-L" + str(BUILD / "lib"), "-lmx", "-lmex",
                    "-o", str(folder / "next.mexa64")], check=True)
    (folder / "next.mexa64").rename(folder / f"{name}.mexa64")
    return folder / f"{name}.mexa64"
