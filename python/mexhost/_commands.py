"""The commands a wheel installs: mexhost-build, the build command of the
installation inside the package."""
import os
import sys

from . import build_command


def build() -> None:
    command = str(build_command())
    os.execv(command, [command, *sys.argv[1:]])
