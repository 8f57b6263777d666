"""The cost of one call from Python, and of a large product through Python,
each beside its reference, all measured in this run (best of three rounds;
CPU time for calls, elapsed time for the product; the machine may be
shared, so read the ratios, not the times):

- a call of a cached plug-in that does nothing: h.call and h.NAME beside the
  same call from the host language, non-strict and strict;
- matmul of two 2x2 matrices, as a kept function f = h.matmul, as h.matmul
  and as h.call('matmul', ...), beside a pybind11 function of the same two
  arguments (bench_pybind.product);
- the 1000x1000 product through Python, h.matmul(A, B), beside NumPy's
  A @ B on one thread (OPENBLAS_NUM_THREADS=1).

usage: python_calls.py BUILD_DIR RESULTS_JSON [--smoke]
"""
import json
import os
import pathlib
import sys
import time

os.environ["OPENBLAS_NUM_THREADS"] = "1"  # before NumPy loads OpenBLAS
build = pathlib.Path(sys.argv[1])
sys.path.insert(0, str(build / "python"))
sys.path.insert(0, str(build / "bench-python"))
import bench_pybind  # noqa: E402
import mexhost  # noqa: E402
import numpy as np  # noqa: E402

SMOKE = "--smoke" in sys.argv[3:]
CALLS = 10 if SMOKE else 200_000
ROUNDS = 1 if SMOKE else 3
PRODUCT_ORDER = 100 if SMOKE else 1000
PRODUCTS = 1 if SMOKE else 5


def best_seconds_per_call(run, calls=CALLS, clock=time.process_time):
    best = float("inf")
    for _ in range(ROUNDS):
        start = clock()
        run()
        best = min(best, (clock() - start) / calls)
    return best


def idle_figures(strict):
    h = mexhost.Host(path=[build / "bench-plugins"], strict=strict)
    x = np.array([[1.0]])
    h.put("x", x)
    h.call("bench_idle", x, nargout=0)  # loaded and cached before any timing

    def from_python():
        call = h.call
        for _ in range(CALLS):
            call("bench_idle", x, nargout=0)

    def shorthand():
        for _ in range(CALLS):
            h.bench_idle(x, nargout=0)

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


def product_call_figures():
    h = mexhost.Host(strict=False)
    a, b = np.asfortranarray([[1.0, 2.0], [3.0, 4.0]]), np.eye(2, order="F")
    assert np.array_equal(h.matmul(a, b), bench_pybind.product(a, b))
    kept = h.matmul

    def kept_function():
        for _ in range(CALLS):
            kept(a, b)

    def attribute():
        for _ in range(CALLS):
            h.matmul(a, b)

    def by_name():
        call = h.call
        for _ in range(CALLS):
            call("matmul", a, b)

    def pybind11_function():
        product = bench_pybind.product
        for _ in range(CALLS):
            product(a, b)

    return {"kept_function": best_seconds_per_call(kept_function), "attribute": best_seconds_per_call(attribute),
            "call": best_seconds_per_call(by_name), "pybind11": best_seconds_per_call(pybind11_function)}


def large_product_figures():
    h = mexhost.Host(strict=False)
    rng = np.random.default_rng(1)
    a, b = rng.standard_normal((PRODUCT_ORDER,) * 2), rng.standard_normal((PRODUCT_ORDER,) * 2)
    assert np.allclose(h.matmul(a, b), a @ b)

    def through_python():
        for _ in range(PRODUCTS):
            h.matmul(a, b)

    def numpy_one_thread():
        for _ in range(PRODUCTS):
            a @ b

    # Elapsed time: a kernel's threads, if it ran any, would count in CPU time several times over.
    return {"matmul_from_python": best_seconds_per_call(through_python, PRODUCTS, time.perf_counter),
            "numpy_matmul_one_thread": best_seconds_per_call(numpy_one_thread, PRODUCTS, time.perf_counter),
            "order": PRODUCT_ORDER}


results = {mode: idle_figures(mode == "strict") for mode in ("non_strict", "strict")}
calls = product_call_figures()
large = large_product_figures()
with open(sys.argv[2], "w") as out:
    json.dump({"seconds_per_call": results, "matmul_2x2_seconds_per_call": calls, "large_product_seconds": large,
               "calls": CALLS, "rounds": ROUNDS}, out, indent=2)

note = "  (smoke run: not judged)" if SMOKE else ""
print("Call of a cached plug-in doing nothing, from Python (1x1 double argument), per call:")
for mode, f in results.items():
    ratio = f["python_call"] / f["language_call"]
    print(f"  {mode:10}  h.call {f['python_call'] * 1e6:6.2f} us, h.NAME {f['python_shorthand'] * 1e6:6.2f} us; "
          f"the language's statement calling it {f['language_call'] * 1e6:6.2f} us "
          f"(its empty loop {f['language_empty_loop'] * 1e6:5.2f} us): Python / language {ratio:5.2f}" + note)
print("matmul of two 2x2 matrices from Python (lenient host), per call, beside a pybind11 function of the same "
      "two arguments:")
print(f"  kept f = h.matmul {calls['kept_function'] * 1e6:6.2f} us, h.matmul {calls['attribute'] * 1e6:6.2f} us, "
      f"h.call('matmul', ...) {calls['call'] * 1e6:6.2f} us; pybind11 {calls['pybind11'] * 1e6:6.2f} us: "
      f"kept / pybind11 {calls['kept_function'] / calls['pybind11']:5.2f}" + note)
print(f"The {large['order']}x{large['order']} product through Python, h.matmul(A, B), beside NumPy's A @ B on "
      f"one thread:")
print(f"  h.matmul {large['matmul_from_python'] * 1e3:8.2f} ms, A @ B {large['numpy_matmul_one_thread'] * 1e3:8.2f} "
      f"ms: h.matmul / NumPy {large['matmul_from_python'] / large['numpy_matmul_one_thread']:5.2f}" + note)
