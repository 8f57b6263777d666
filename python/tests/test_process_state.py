"""What a plug-in changes of the process is put back after its call; a plug-in
that ends the process ends only its call; a forked child never returns into
Python."""
import os
import signal

import numpy as np
import pytest

import mexhost


def third():
    return np.float64(1.0) / np.float64(3.0)


@pytest.mark.parametrize("mode, change", [
    ("round_upward", "changed the floating-point environment (rounding upward); the host put it back."),
    ("trap_division", "changed the floating-point environment (traps of division by zero); the host put it back."),
    ("default_segv", "changed the action of SIGSEGV; the host put it back."),
    ("handle_pipe", "changed the action of SIGPIPE; the host put it back."),
    ("redirect_error", "redirected standard error; the host put it back."),
])
def test_a_changed_process_state_is_put_back_with_a_strict_warning(host, lenient, mode, change):
    pipe_action = signal.getsignal(signal.SIGPIPE)
    with pytest.warns(mexhost.HostWarning) as caught:
        host.changes_process(mode)
    assert [w.message.message for w in caught] == ["Strict check: the plug-in changes_process " + change]
    lenient.changes_process(mode)
    # NumPy's arithmetic rounds to nearest, and 1/0 is no trap.
    assert third() == 1 / 3
    with np.errstate(divide="ignore"):
        assert np.float64(1.0) / np.float64(0.0) == np.inf
    assert signal.getsignal(signal.SIGPIPE) == pipe_action
    assert host.matmul(np.array([[1 / 3, 1.0]]), np.array([[3.0], [1e-17]])).tolist() == [[1.0]]


@pytest.mark.parametrize("mode, call", [("exit", "exit(3)"), ("underscore_exit", "_exit(4)"),
                                        ("quick_exit", "quick_exit(6)"), ("exit_in_library", "exit(8)")])
def test_ending_the_process_ends_only_the_call(host, lenient, mode, call):
    for session in (host, lenient):
        with pytest.raises(mexhost.PluginError) as raised:
            session.changes_process(mode)
        assert raised.value.plugin == "changes_process"
        assert raised.value.message == ('The plug-in "changes_process" called ' + call +
                                        " to end the process; the host ended only its call.")
        assert session.changes_process("none") == third()


def test_a_forked_child_ends_when_it_returns_and_python_goes_on_once(host, tmp_path):
    log = tmp_path / "log.txt"
    pid = os.getpid()
    assert host.changes_process("fork") == 1.0  # the child's status, as the parent saw it
    with open(log, "a") as f:
        f.write(f"{os.getpid()}\n")
    assert os.getpid() == pid
    assert log.read_text() == f"{pid}\n"
