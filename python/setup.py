"""Builds the package mexhost from this clone, offline, with Debian's
setuptools and wheel: CMake builds and installs the host into the wheel's
package folder (mexhost/prefix: the program, mexhost-build, the two
libraries, the seven plug-ins, the headers, the CMake package and the
pkg-config file), beside the module. Everything is built in a temporary
folder: nothing is written into the clone."""
import atexit
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
SCRATCH = pathlib.Path(tempfile.mkdtemp(prefix="mexhost-wheel-"))
atexit.register(shutil.rmtree, SCRATCH, ignore_errors=True)


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(mexhost VERSION ([0-9.]+)", text).group(1)


class BuildWithCMake(build_py):
    def run(self):
        build = SCRATCH / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DMEXHOST_PYTHON=ON", f"-DPython3_EXECUTABLE={sys.executable}",
                        # The run paths of the installation ($ORIGIN), not of this build folder.
                        "-DCMAKE_BUILD_WITH_INSTALL_RPATH=ON"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "mexhost_python", "mexhost", "-j", "4"],
                       check=True)
        package = pathlib.Path(self.build_lib) / "mexhost"
        prefix = package / "prefix"
        shutil.rmtree(prefix, ignore_errors=True)
        subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], check=True, stdout=subprocess.DEVNULL)
        # The package itself sits at the wheel's top, not in the installation's lib/mexhost/python.
        installed = prefix / "lib" / "mexhost" / "python"
        for file in (installed / "mexhost").iterdir():
            shutil.copy2(file, package / file.name)
        shutil.rmtree(installed)


class CompiledDistribution(Distribution):
    """The wheel holds compiled code: tagged for this Python and platform."""

    def has_ext_modules(self):
        return True


setup(
    name="mexhost",
    version=version(),
    description="Plug-ins (NAME.mexa64) and the strict host's language from Python and NumPy",
    long_description=(ROOT / "README.md").read_text(),
    long_description_content_type="text/markdown",
    license="MIT",
    author="The mexhost maintainers",
    author_email="maintainers@users.noreply.c-seed-14098477.example",
    classifiers=["Programming Language :: Python :: 3", "Programming Language :: C++",
                 "Operating System :: POSIX :: Linux", "Topic :: Scientific/Engineering",
                 "Framework :: Pytest", "Typing :: Typed"],
    packages=["mexhost"],
    package_dir={"mexhost": "mexhost"},
    package_data={"mexhost": ["py.typed", "*.pyi"]},
    python_requires=">=3.9",
    install_requires=["numpy"],
    extras_require={"sparse": ["scipy"], "cluster": ["distributed"]},
    entry_points={"console_scripts": ["mexhost-build = mexhost._commands:build"],
                  "pytest11": ["mexhost = mexhost.pytest_plugin"]},
    cmdclass={"build_py": BuildWithCMake},
    distclass=CompiledDistribution,
    options={"build": {"build_base": str(SCRATCH / "build")}, "egg_info": {"egg_base": str(SCRATCH)}},
    zip_safe=False,
)
