"""Builds the package mexhost from this clone: CMake builds the module, the
host's two libraries and the seven plug-ins (in ../build-python), and the
wheel carries all of them in the package folder, where the module finds them."""
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
BUILD = ROOT / "build-python"


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(mexhost VERSION ([0-9.]+)", text).group(1)


class BuildWithCMake(build_py):
    def run(self):
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(BUILD), "-DCMAKE_BUILD_TYPE=Release",
                        "-DMEXHOST_PYTHON=ON", f"-DPython3_EXECUTABLE={sys.executable}",
                        # The run paths of the installation ($ORIGIN), not of this build folder.
                        "-DCMAKE_BUILD_WITH_INSTALL_RPATH=ON"], check=True)
        subprocess.run(["cmake", "--build", str(BUILD), "--target", "mexhost_python", "-j", "4"], check=True)
        package = pathlib.Path(self.build_lib) / "mexhost"
        (package / "plugins").mkdir(parents=True, exist_ok=True)
        for file in (BUILD / "python" / "mexhost").glob("*"):
            if file.is_file():
                shutil.copy2(file, package / file.name)
        for library in ("libmx.so", "libmex.so"):
            shutil.copy2(BUILD / "lib" / library, package / library)
        for plugin in (BUILD / "plugins").glob("*.mexa64"):
            shutil.copy2(plugin, package / "plugins" / plugin.name)


class CompiledDistribution(Distribution):
    """The wheel holds compiled code: tagged for this Python and platform."""

    def has_ext_modules(self):
        return True


setup(
    name="mexhost",
    version=version(),
    description="Plug-ins (NAME.mexa64) and the strict host's language from Python and NumPy",
    long_description=(HERE / "README.md").read_text() if (HERE / "README.md").exists() else "",
    license="MIT",
    author="The mexhost maintainers",
    author_email="maintainers@users.noreply.c-seed-14098477.example",
    classifiers=["Programming Language :: Python :: 3", "Programming Language :: C++",
                 "Operating System :: POSIX :: Linux", "Topic :: Scientific/Engineering",
                 "Typing :: Typed"],
    packages=["mexhost"],
    package_dir={"mexhost": "mexhost"},
    package_data={"mexhost": ["py.typed", "*.pyi"]},
    python_requires=">=3.9",
    install_requires=["numpy"],
    extras_require={"sparse": ["scipy"], "cluster": ["distributed"]},
    cmdclass={"build_py": BuildWithCMake},
    distclass=CompiledDistribution,
    zip_safe=False,
)
