"""The cost of one call of a cached plug-in that does nothing, from Python,
as a ratio to the same call from the host language; both measured in this
run, in CPU time, best of three rounds, non-strict and strict.

usage: python_calls.py BUILD_DIR RESULTS_JSON [--smoke]
"""
import json
import pathlib
import sys
import time

build = pathlib.Path(sys.argv[1])
sys.path.insert(0, str(build / "python"))
import mexhost  # noqa: E402
import numpy as np  # noqa: E402

SMOKE = "--smoke" in sys.argv[3:]
CALLS = 10 if SMOKE else 200_000
ROUNDS = 1 if SMOKE else 3


def best_seconds_per_call(run):
    best = float("inf")
    for _ in range(ROUNDS):
        start = time.process_time()
        run()
        best = min(best, (time.process_time() - start) / CALLS)
    return best


def figures(strict):
    h = mexhost.Host(path=[build / "bench-plugins"], strict=strict)
    x = np.array([[1.0]])
    h.put("x", x)
    h.call("bench_idle", x, nargout=0)  # loaded and cached before any timing

    def from_python():
        call = h.call
        for _ in range(CALLS):
            call("bench_idle", x, nargout=0)

    def shorthand():
        idle = h.bench_idle
        for _ in range(CALLS):
            idle(x, nargout=0)

    def from_language():
        h.eval(f"for k = 1:{CALLS}, bench_idle(x); end")

    def empty_loop():
        h.eval(f"for k = 1:{CALLS}, end")

    return {
        "python_call": best_seconds_per_call(from_python),
        "python_shorthand": best_seconds_per_call(shorthand),
        "language_call": best_seconds_per_call(from_language),
        "language_empty_loop": best_seconds_per_call(empty_loop),
    }


results = {mode: figures(mode == "strict") for mode in ("non_strict", "strict")}
with open(sys.argv[2], "w") as out:
    json.dump({"seconds_per_call": results, "calls": CALLS, "rounds": ROUNDS}, out, indent=2)

print("Call of a cached plug-in doing nothing, from Python (1x1 double argument), per call:")
for mode, f in results.items():
    ratio = f["python_call"] / f["language_call"]
    print(f"  {mode:10}  h.call {f['python_call'] * 1e6:6.2f} us, h.NAME {f['python_shorthand'] * 1e6:6.2f} us; "
          f"the language's statement calling it {f['language_call'] * 1e6:6.2f} us "
          f"(its empty loop {f['language_empty_loop'] * 1e6:5.2f} us): Python / language {ratio:5.2f}"
          + ("" if not SMOKE else "  (smoke run: not judged)"))
