"""Calls run with Python's lock released: other threads run meanwhile;
Host.interrupt() and timeout= stop a call or statements that hang."""
import os
import signal
import threading
import time

import numpy as np
import pytest

import mexhost
from conftest import build_plugin

SLEEPS = "struct timespec t = {0, 500000000}; nanosleep(&t, 0); plhs[0] = mxCreateDoubleScalar(1);"
# Hang until interrupted: the next call into the host ends them, of the
# console or of the array library alike.
HANGS = "for (;;) mexPrintf(\"%s\", \"\");"
HANGS_IN_ARRAYS = "for (;;) mxDestroyArray(mxCreateDoubleMatrix(2, 2, mxREAL));"


@pytest.fixture
def waits(tmp_path):
    build_plugin(tmp_path, "sleeps", SLEEPS, headers="#include <time.h>")
    build_plugin(tmp_path, "hangs", HANGS)
    build_plugin(tmp_path, "hangs_in_arrays", HANGS_IN_ARRAYS)
    return mexhost.Host(path=tmp_path)


def test_another_thread_runs_python_during_a_call(waits):
    stamps = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            stamps.append(time.monotonic())

    counter = threading.Thread(target=count)
    counter.start()
    time.sleep(0.05)
    start = time.monotonic()
    assert waits.sleeps()[0, 0] == 1
    end = time.monotonic()
    stop.set()
    counter.join()
    during = [s for s in stamps if start + 0.1 < s < end - 0.1]
    assert end - start >= 0.5 and len(during) > 100, f"{len(during)} counts in the middle of a {end - start:.2f} s call"


@pytest.mark.parametrize("hung", ["hangs", "hangs_in_arrays"])
def test_interrupt_from_another_thread_stops_a_hung_call(waits, hung):
    assert waits.interrupt() is False  # nothing runs
    timer = threading.Timer(0.2, waits.interrupt)
    timer.start()
    start = time.monotonic()
    with pytest.raises(mexhost.Interrupted, match="interrupted"):
        waits.call(hung)
    assert time.monotonic() - start < 10
    timer.join()
    assert waits.sleeps()[0, 0] == 1  # serves the next call, with no request left over
    assert np.array_equal(waits.matmul(np.eye(2), np.eye(2)), np.eye(2))


@pytest.mark.parametrize("run", [lambda h: h.hangs(timeout=0.2), lambda h: h.call("hangs", timeout=0.2),
                                 lambda h: h.hangs_in_arrays(timeout=0.2),
                                 lambda h: h.eval("while true, end", timeout=0.2)])
def test_a_timeout_stops_a_hung_call_or_statements(waits, run):
    start = time.monotonic()
    with pytest.raises(mexhost.Timeout) as stopped:
        run(waits)
    assert isinstance(stopped.value, TimeoutError) and isinstance(stopped.value, mexhost.Interrupted)
    assert time.monotonic() - start < 10
    assert waits.sleeps(timeout=5)[0, 0] == 1  # a call within its time is not stopped


@pytest.mark.parametrize("timeout, error", [(-1, ValueError), ("1", TypeError), (float("nan"), ValueError)])
def test_a_timeout_is_a_number_of_seconds(waits, timeout, error):
    with pytest.raises(error, match="timeout is a number of seconds"):
        waits.sleeps(timeout=timeout)


def notices(capsys, expected):
    shown = ""
    deadline = time.monotonic() + 10
    while expected not in shown and time.monotonic() < deadline:
        time.sleep(0.01)  # the package's thread copies them from the host's pipe
        shown += capsys.readouterr().err
    return shown


def test_the_hosts_notices_reach_sys_stderr(host, capsys):
    with pytest.raises(KeyboardInterrupt):
        host.crashes("interrupt_then_print", nargout=0)
    assert "Interrupt pending: the plug-in stops at its next call into the host" in notices(capsys, "Interrupt")
    assert host.changes_process("fork") == 1.0  # its child came back into the host, and ended there
    assert "forked, and its child process" in notices(capsys, "forked")


def test_a_fork_made_while_a_thread_is_in_the_host_refuses_the_host_in_the_child(waits):
    # The child has only the forking thread: the host it copied is mid-call.
    caller = threading.Thread(target=waits.sleeps)
    caller.start()
    time.sleep(0.1)
    child = os.fork()
    if child == 0:
        try:
            waits.matmul(np.eye(2), np.eye(2))
            os._exit(1)
        except RuntimeError as error:
            os._exit(0 if "forked while a thread was in the host" in str(error) else 2)
        except BaseException:
            os._exit(3)
    caller.join()
    assert os.waitpid(child, 0)[1] == 0
    assert waits.sleeps()[0, 0] == 1  # the parent's host goes on


def test_a_fork_copies_the_kept_path_lookups_but_sees_later_changes_itself(tmp_path):
    host = mexhost.Host(path=tmp_path)
    with pytest.raises(AttributeError):
        host.later
    child = os.fork()
    if child == 0:
        build_plugin(tmp_path, "later", "plhs[0] = mxCreateDoubleScalar(8);")
        os._exit(0 if host.later()[0, 0] == 8 else 1)
    assert os.waitpid(child, 0)[1] == 0
    assert host.later()[0, 0] == 8  # the child's reading of the shared queue took nothing from the parent


@pytest.mark.parametrize("hung", ["hangs", "hangs_in_arrays"])
def test_ctrl_c_stops_a_hung_call_at_any_call_into_the_host(waits, hung):
    timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        waits.call(hung)
    timer.join()
    assert waits.sleeps()[0, 0] == 1
