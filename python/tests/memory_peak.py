"""Prints, in MiB, how far above the input the resident memory peaked during
one pageflip of a SIZE MiB array, and what stayed once the result was
dropped (and the host's kept blocks expired): python3 memory_peak.py SIZE copy|nocopy. Run apart by
test_memory.py, as the peak (VmHWM) is the process's."""
import pathlib
import sys
import time

import numpy as np

import mexhost


def status(field):
    for line in pathlib.Path("/proc/self/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1]) / 1024
    raise KeyError(field)


size, mode = int(sys.argv[1]), sys.argv[2]
host = mexhost.Host()
host.pageflip(np.ones((4, 4, 2)))  # loaded, its first call's memory in place
pages = size * 2**20 // (64 * 64 * 8)
a = np.ones((64, 64, pages), order="F" if mode == "nocopy" else "C")
before = status("VmRSS")
pathlib.Path("/proc/self/clear_refs").write_text("5")  # the peak starts from here
r = host.pageflip(a, copy=(mode == "copy"))
peak = status("VmHWM") - before
assert r.shape == (64, 64, pages) and r.flags["F_CONTIGUOUS"] and r[1, 0, 0] == 1.0
del r
time.sleep(1.2)  # the host keeps a large free block for reuse for a second, then hands it back
host.pageflip(np.ones((4, 4, 2)))
print(f"{peak:.1f} {status('VmRSS') - before:.1f}")
