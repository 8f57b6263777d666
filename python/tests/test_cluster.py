"""Plug-in calls over processes: Dask's LocalCluster and a process pool, a
host per worker, a plug-in that crashes on some inputs contained in its
worker as a failed task, every other result checked."""
import concurrent.futures
import functools

import numpy as np
import pytest

import mexhost
import mexhost.cluster
from conftest import build_plugin

# 2 x, and a segmentation fault for a negative first element.
FRAGILE = """
  const double *x = mxGetPr(prhs[0]);
  if (x[0] < 0) *(volatile double *)0 = x[0];
  plhs[0] = mxCreateDoubleMatrix(mxGetM(prhs[0]), mxGetN(prhs[0]), mxREAL);
  for (size_t k = 0; k < mxGetNumberOfElements(prhs[0]); ++k) mxGetPr(plhs[0])[k] = 2 * x[k];
"""

INPUTS = [np.full((2, 3), float(k if k % 4 else -k - 1)) for k in range(24)]


def check(outcomes):
    crashed = 0
    for x, outcome in zip(INPUTS, outcomes):
        if x[0, 0] < 0:
            assert isinstance(outcome, mexhost.PluginCrash) and outcome.signal == "SIGSEGV", outcome
            assert outcome.plugin == "fragile"
            crashed += 1
        else:
            assert np.array_equal(outcome, 2 * x), outcome
    assert crashed == 6


def test_a_dask_cluster_calls_a_plugin_in_its_workers_and_fails_only_the_crashed_tasks(tmp_path):
    distributed = pytest.importorskip("distributed")
    build_plugin(tmp_path, "fragile", FRAGILE)
    fragile = functools.partial(mexhost.cluster.call, "fragile", path=[str(tmp_path)])
    # The workers' scratch folder in the test's own, not dask-worker-space in the temporary folder.
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True, dashboard_address=None,
                                  worker_dashboard_address=None, local_directory=str(tmp_path / "dask")) as cluster, distributed.Client(cluster) as client:
        futures = client.map(fragile, INPUTS, pure=False)
        distributed.wait(futures)
        check([f.exception() if f.status == "error" else f.result() for f in futures])
        # The workers are the same processes after the crashes, and still serve.
        assert len(client.scheduler_info()["workers"]) == 3
        assert np.array_equal(client.submit(fragile, np.ones((1, 1))).result(), [[2.0]])


def test_a_process_pool_calls_a_plugin_in_its_workers_and_fails_only_the_crashed_calls(tmp_path):
    build_plugin(tmp_path, "fragile", FRAGILE)
    fragile = functools.partial(mexhost.cluster.call, "fragile", path=[str(tmp_path)])
    with concurrent.futures.ProcessPoolExecutor(max_workers=3) as pool:
        futures = [pool.submit(fragile, x) for x in INPUTS]
        check([f.exception() or f.result() for f in futures])
