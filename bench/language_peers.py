"""The host language beside its peers, CPython and NumPy (one thread), on the
same work, all measured in this run: CPU time, best of three rounds; the
machine may be shared, so read the ratios, not the times.

Each row prints ours / peer beside its target: 1.5x of NumPy for the
element-wise, reduction and sort rows, at most the Python loop's time for the
loops; the growth rows also print the ratio of n appends to n / 10 appends
(linear growth keeps it under 15).

usage: language_peers.py BUILD_DIR RESULTS_JSON [--smoke]
"""
import json
import os
import pathlib
import sys
import time

os.environ["OPENBLAS_NUM_THREADS"] = "1"  # before NumPy loads OpenBLAS
build = pathlib.Path(sys.argv[1])
sys.path.insert(0, str(build / "python"))
import mexhost  # noqa: E402
import numpy as np  # noqa: E402

SMOKE = "--smoke" in sys.argv[3:]
ROUNDS = 1 if SMOKE else 3
ELEMENTS = 1000 if SMOKE else 10_000_000
LOOP = 1000 if SMOKE else 1_000_000
APPENDS = 100 if SMOKE else 100_000
PIECES = 100 if SMOKE else 10_000
FIELDS = 100 if SMOKE else 10_000
RECURRENCE = 1000 if SMOKE else 1_000_000


def best_seconds(run):
    best = float("inf")
    for _ in range(ROUNDS):
        start = time.process_time()
        run()
        best = min(best, time.process_time() - start)
    return best


host = mexhost.Host(strict=False)
x = np.random.default_rng(1).random(ELEMENTS)
host.put("x", x.reshape(-1, 1))


def ours(statements):
    return best_seconds(lambda: host.eval(statements))


def python_loop(n):
    k = 0
    for i in range(1, n + 1):
        k = k + i


def python_append(n):
    v = []
    for i in range(1, n + 1):
        v.append(i)


def python_text(n):
    text = ""
    for k in range(1, n + 1):
        text = text + "%d," % k


def python_fields(n):
    fields = {}
    for k in range(1, n + 1):
        fields["f%d" % k] = k


def python_recurrence(xs, a=0.5):
    n = len(xs)
    y = [0.0] * n
    for i in range(1, n):
        y[i] = y[i - 1] * a + xs[i]


def language_append(n):
    return f"v = []; for i = 1:{n}, v(end + 1) = i; end"


def language_text(n):
    return f"str = ''; for k = 1:{n}, str = [str sprintf('%d,', k)]; end"


def language_fields(n):
    return f"s = struct(); for k = 1:{n}, s.(sprintf('f%d', k)) = k; end"


host.put("n", float(RECURRENCE))  # at most ELEMENTS: x(i) stays in range
recurrence_input = x[:RECURRENCE].tolist()
rows = [
    # name, ours, peer name, peer, target (ours / peer at most), growth statements (n / 10) or None
    ("s = sum(x)", ours("s = sum(x);"), "NumPy", best_seconds(lambda: np.sum(x)), 1.5, None),
    ("y = sqrt(x)", ours("y = sqrt(x);"), "NumPy", best_seconds(lambda: np.sqrt(x)), 1.5, None),
    ("z = x + x", ours("z = x + x;"), "NumPy", best_seconds(lambda: x + x), 1.5, None),
    ("w = sort(x)", ours("w = sort(x);"), "NumPy", best_seconds(lambda: np.sort(x)), 1.5, None),
    (f"k = k + i, {LOOP} times", ours(f"k = 0; for i = 1:{LOOP}, k = k + i; end"), "Python",
     best_seconds(lambda: python_loop(LOOP)), 1.0, None),
    (f"y(i) = y(i-1) * a + x(i), {RECURRENCE} times",
     ours("a = 0.5; y = zeros(n, 1); for i = 2:n, y(i) = y(i-1) * a + x(i); end"), "Python",
     best_seconds(lambda: python_recurrence(recurrence_input)), 1.0, None),
    (f"v(end + 1) = i, {APPENDS} times", ours(language_append(APPENDS)), "list.append",
     best_seconds(lambda: python_append(APPENDS)), None, language_append(APPENDS // 10)),
    (f"str = [str sprintf('%d,', k)], {PIECES} times", ours(language_text(PIECES)), "Python str +",
     best_seconds(lambda: python_text(PIECES)), None, language_text(PIECES // 10)),
    (f"s.(name) = k, {FIELDS} fields", ours(language_fields(FIELDS)), "dict",
     best_seconds(lambda: python_fields(FIELDS)), None, language_fields(FIELDS // 10)),
]

figures = {}
note = "  (smoke run: not judged)" if SMOKE else ""
print(f"The language beside its peers, CPU time, one thread, best of {ROUNDS} (elements {ELEMENTS}):")
for name, our_seconds, peer_name, peer_seconds, target, growth in rows:
    ratio = our_seconds / peer_seconds if peer_seconds > 0 else float("inf")
    line = f"  {name:48} ours {our_seconds:8.4f} s, {peer_name} {peer_seconds:8.4f} s: ours / peer {ratio:8.1f}"
    figure = {"ours_seconds": our_seconds, "peer": peer_name, "peer_seconds": peer_seconds, "ratio": ratio}
    if target is not None:
        line += f" (target {target}: {'met' if ratio <= target else 'missed'})"
        figure["target"] = target
    if growth is not None:
        tenth = ours(growth)
        growth_ratio = our_seconds / tenth if tenth > 0 else float("inf")
        line += f"; n / (n / 10) {growth_ratio:6.1f} (target 15: {'met' if growth_ratio < 15 else 'missed'})"
        figure["growth_ratio"] = growth_ratio
    figures[name] = figure
    print(line + note)

with open(sys.argv[2], "w") as out:
    json.dump({"rows": figures, "rounds": ROUNDS, "elements": ELEMENTS}, out, indent=2)
