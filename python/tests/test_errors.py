"""The host's failures as Python exceptions, and the session going on after each."""
import os
import signal
import subprocess
import sys
import textwrap
import warnings

import numpy as np
import pytest
import scipy.sparse

import mexhost
from conftest import PLUGINS, TEST_PLUGINS


def still_serves(host):
    assert host.matmul(np.eye(2), np.ones((2, 1))).tolist() == [[1.0], [1.0]]


def test_a_plugins_error_is_a_plugin_error(host):
    with pytest.raises(mexhost.PluginError) as raised:
        host.echotext(42)
    error = raised.value
    assert (error.plugin, error.message, error.identifier, error.findings) == ("echotext", "String input is required!",
                                                                                "", [])
    assert str(error) == "String input is required!"
    assert isinstance(error, mexhost.Error)
    still_serves(host)


def test_a_plugin_errors_identifier_reaches_python(host):
    with pytest.raises(mexhost.PluginError) as raised:
        host.interface_probe("no_such_mode")
    assert (raised.value.identifier, raised.value.message) == ("probe:mode", "Unknown mode no_such_mode!")


def test_warnings_go_through_pythons_warnings(host, capsys):
    with pytest.warns(mexhost.HostWarning) as caught:
        assert host.interface_probe("warn").tolist() == [[True]]
        host.eval("warning('my:id', 'from the language %d', 4)")
    seen = [(w.message.identifier, w.message.message) for w in caught]
    assert seen == [("probe:warn", "careful with 3"), ("", "and this"), ("my:id", "from the language 4")]
    assert caught[0].filename == __file__  # the line of Python that called the plug-in
    assert capsys.readouterr().out == ""


def test_a_warning_made_an_error_by_the_filter_is_raised_after_the_call(host):
    with warnings.catch_warnings():
        warnings.simplefilter("error", mexhost.HostWarning)
        with pytest.raises(mexhost.HostWarning, match="careful with 3"):
            host.interface_probe("warn")
        still_serves(host)
        with pytest.raises(mexhost.PluginError):  # the call's own error comes first
            host.interface_probe("no_such_mode")
    still_serves(host)


@pytest.mark.parametrize("name, words", [
    ("nosuch", 'Unknown plug-in "nosuch": no nosuch.mexa64 on the plug-in path.'),
    ("noentry", "noentry"),
    ("oldversion", "oldversion"),
    ("../matmul", "is not a module name"),
])
def test_a_plugin_that_cannot_run_is_refused_with_a_plugin_error(host, name, words):
    with pytest.raises(mexhost.PluginError, match=words.replace(".", r"\.")):
        host.call(name)
    still_serves(host)


def test_the_shorthand_names_only_plugins_on_the_path(host):
    assert host.matmul.name == "matmul"
    for name in ("nosuch", "_private", "__len__"):
        assert not hasattr(host, name)
    names = dir(host)
    assert {"matmul", "pageflip", "misbehaves", "call", "eval"} <= set(names)
    assert "nosuch" not in names


@pytest.mark.parametrize("name, args, nargout, message, kept", [
    ("misbehaves", ("leak",), 0,
     "Strict check: the plug-in misbehaves left 1 scratch block (24 bytes) from mxCalloc unfreed.", None),
    ("misbehaves", ("slot_beyond",), 2,
     "Strict check: the plug-in misbehaves wrote into result slot 3, but this call may fill only the first 2; the "
     "host destroyed the extra results.", [[[0.0]], [[0.0]]]),
    ("reads_classes", ("pr", np.array([[1, 2]], dtype=np.int32)), 1,
     "Strict check: the plug-in reads_classes read argument 2, an int32 array, as double with mxGetPr without "
     "asking its class.", [[1.0]]),
    ("reads_classes", ("is_double", scipy.sparse.csc_matrix(np.eye(3))), 1,
     "Strict check: the plug-in reads_classes read argument 2, a sparse double array, as full with mxGetPr "
     "without asking whether it is sparse (its values block holds the nzmax = 3 stored values, not the m*n = 9 "
     "elements).", [[1.0]]),
])
def test_what_hosts_tolerate_is_a_warning_and_the_results_are_kept(host, name, args, nargout, message, kept):
    with pytest.warns(mexhost.HostWarning) as caught:
        results = host.call(name, *args, nargout=nargout)
    assert [(w.message.identifier, w.message.message) for w in caught] == [("mexhost:strict", message)]
    if nargout == 2:
        results = [r.tolist() for r in results]
    elif results is not None:
        results = results.tolist()
    assert results == kept
    still_serves(host)


def test_an_argument_whose_class_or_sparseness_was_asked_is_read_without_a_warning(host):
    with warnings.catch_warnings():
        warnings.simplefilter("error", mexhost.HostWarning)
        assert host.call("reads_classes", "is_numeric", np.array([[1, 2]], dtype=np.int32)).tolist() == [[1.0]]
        assert host.call("reads_classes", "pr", np.array([[1.0, 2.0]])).tolist() == [[1.0]]
        assert host.call("reads_classes", "sparse_then_pr", scipy.sparse.csc_matrix(np.eye(3))).tolist() == [[2.0]]


@pytest.mark.parametrize("mode, args, finding", [
    ("change_arg", (np.array([[1.0]]),), "the plug-in changed argument 2, which is read-only; the host put its value back."),
    ("free_twice", (), "the plug-in"),
    ("overrun", (), "the plug-in"),
    ("same_twice", (), "the plug-in"),
])
def test_strict_findings_raise_strict_error_and_leave_the_data_as_it_was(host, lenient, mode, args, finding):
    nargout = 2 if mode == "same_twice" else 0
    host.put("kept", np.array([[1.0]]))
    with pytest.raises(mexhost.StrictError) as raised:
        host.call("misbehaves", mode, *args, nargout=nargout)
    error = raised.value
    assert error.plugin == "misbehaves" and error.findings
    assert all(f.startswith("the plug-in ") for f in error.findings)
    assert any(f.startswith(finding) for f in error.findings), error.findings
    assert error.message == "\n".join("Strict check: " + f for f in error.findings)
    assert not isinstance(error, mexhost.PluginError)
    for a in args:
        assert a.tolist() == [[1.0]]
    assert host.get("kept").tolist() == [[1.0]]
    still_serves(host)
    # The lenient host repairs it quietly.
    lenient.call("misbehaves", mode, *args, nargout=nargout)
    still_serves(lenient)


@pytest.mark.parametrize("args, finding", [
    (("overrun_result",), "the plug-in wrote past the end of the 32-byte data block of result 1, a 1x4 double array, "
     "at bytes 32 to 95 from its start."),
    (("write_near", "data", np.array([[-8.0, 8.0]])), "the plug-in wrote before the start of the 32-byte data block "
     "of result 1, a 1x4 double array, at bytes -8 to -1 from its start."),
    (("write_near", "scratch", np.array([[16.0, 100.0]])), "the plug-in wrote past the end of a 16-byte scratch "
     "block from mxMalloc, at bytes 16 to 115 from its start."),
])
def test_a_write_past_a_block_is_a_strict_error_and_the_lenient_host_absorbs_it(host, lenient, args, finding):
    with pytest.raises(mexhost.StrictError) as raised:
        host.call("misbehaves", *args)
    assert raised.value.findings == [finding]
    still_serves(host)
    result = lenient.call("misbehaves", *args)
    if args[0] == "overrun_result":
        assert result.tolist() == [[0.0, 1.0, 2.0, 3.0]]
    for _ in range(3):
        still_serves(lenient)


@pytest.mark.parametrize("fenced, args, message", [
    ("past", ("overrun_result",), "wrote past the end of the 32-byte data block of result 1, a 1x4 double array, "
     "at byte 32 from its start."),
    ("before", ("write_near", "data", np.array([[-8.0, 8.0]])), "wrote before the start of the 32-byte data block of "
     "an array the call made, a 1x4 double array, at byte -8 from its start."),
    ("past", ("write_near", "scratch", np.array([[16.0, 2.0 ** 20]])), "wrote past the end of a 16-byte scratch "
     "block from mxMalloc, at byte 16 from its start."),
    ("past", ("write_near", "argument", np.array([[0.0, 1.0]]), np.array([[1.0, 2.0]])), "wrote into the 16-byte "
     "data block of argument 4, a 1x2 double array, which is read-only, at byte 0 from its start."),
])
def test_the_fenced_host_stops_a_stray_write_where_it_happens(fenced, args, message):
    host = mexhost.Host(path=[PLUGINS, TEST_PLUGINS], fenced=fenced)
    assert (host.strict, host.fenced) == (True, fenced)
    x = np.array([[1.0, 2.0]])
    with pytest.raises(mexhost.PluginCrash) as raised:
        host.call("misbehaves", *args)
    assert raised.value.plugin == "misbehaves" and raised.value.signal == "SIGSEGV"
    assert raised.value.message == 'The call of plug-in "misbehaves" was stopped at a fence: it ' + message
    assert x.tolist() == [[1.0, 2.0]]
    still_serves(host)


def test_a_pointer_kept_from_an_earlier_call_faults_in_the_fenced_host_and_is_put_right_in_the_strict_one(host):
    fenced = mexhost.Host(path=[PLUGINS, TEST_PLUGINS], fenced=True)
    for session in (host, fenced):
        session.put("x", np.array([[1.0, 2.0, 3.0]]))
        session.eval("y = x; misbehaves('keep_arg_data', x);")
        with pytest.raises(mexhost.Error) as raised:
            session.eval("misbehaves('write_kept_data')")
        assert "argument" in raised.value.message and "earlier call" in raised.value.message
        assert session.get("x").tolist() == session.get("y").tolist() == [[1.0, 2.0, 3.0]]
        still_serves(session)
    with pytest.raises(ValueError):
        mexhost.Host(path=[PLUGINS, TEST_PLUGINS], fenced="sideways")


def test_results_beyond_the_one_asked_for_are_each_warned_of_and_destroyed(host):
    with pytest.warns(mexhost.HostWarning) as caught:
        result = host.call("misbehaves", "fill_slots", 16.0)
    assert [w.message.message for w in caught] == [
        "Strict check: the plug-in misbehaves wrote into result slots 2 to 16, but this call may fill only the first; "
        "the host destroyed the extra results."]
    assert result.tolist() == [[1.0]]
    still_serves(host)


def test_a_plugin_error_with_findings_is_a_plugin_error_that_lists_them(host):
    with pytest.raises(mexhost.PluginError) as raised:
        host.call("misbehaves", "change_arg_then_fail", np.array([[1.0]]), nargout=0)
    assert raised.value.message.startswith("Failed on purpose!")
    assert raised.value.findings and raised.value.findings[0].startswith("the plug-in changed argument 2")


@pytest.mark.parametrize("mode, name", [
    ("segv", "SIGSEGV"), ("bus", "SIGBUS"), ("ill", "SIGILL"), ("fpe", "SIGFPE"), ("abort", "SIGABRT"),
    ("assert", "SIGABRT"), ("stack", "SIGSEGV"),
])
def test_a_crash_is_contained_as_plugin_crash_naming_the_signal(host, mode, name):
    with pytest.raises(mexhost.PluginCrash) as raised:
        host.crashes(mode)
    assert raised.value.signal == name and raised.value.plugin == "crashes"
    assert 'The call of plug-in "crashes" was ended by' in str(raised.value)
    still_serves(host)


@pytest.mark.parametrize("mode", ["interrupt_then_print", "interrupt_then_return", "interrupt_twice"])
def test_ctrl_c_during_a_call_is_keyboard_interrupt_after_the_hosts_handling(host, mode, capsys):
    with pytest.raises(KeyboardInterrupt):
        host.crashes(mode, nargout=0)
    assert "printed after the interrupt" not in capsys.readouterr().out
    still_serves(host)


def test_ctrl_c_outside_the_host_is_pythons_own(host):
    with pytest.raises(KeyboardInterrupt):
        os.kill(os.getpid(), signal.SIGINT)
        for _ in range(1000):
            pass
    still_serves(host)


def test_ctrl_c_stops_a_long_statement_of_the_language():
    # A real Ctrl-C from outside, while the language loops for ever.
    script = textwrap.dedent("""
        import sys, mexhost
        h = mexhost.Host(path=sys.argv[1:])
        h.put("n", 0.0)
        sys.stdout.reconfigure(line_buffering=True)
        try:
            h.eval("disp('running'); while true, n = n + 1; end")
        except KeyboardInterrupt:
            print("interrupted", flush=True)
        h.eval("disp(matmul(2, 3))")
    """)
    child = subprocess.Popen([sys.executable, "-c", script, os.environ["MEXHOST_BUILD_DIR"] + "/plugins"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "running\n"
    child.send_signal(signal.SIGINT)
    out, err = child.communicate(timeout=60)
    assert child.returncode == 0, err
    assert out == "interrupted\n6\n"


def test_a_language_error_is_a_language_error(host):
    with pytest.raises(mexhost.LanguageError) as raised:
        host.eval("x = 1;\nerror('my:id', 'went wrong: %d', 3)")
    error = raised.value
    assert (error.identifier, error.message, error.line) == ("my:id", "went wrong: 3", 2)
    assert host.get("x").tolist() == [[1.0]]
    with pytest.raises(mexhost.LanguageError) as raised:
        host.eval("y = [1 2")
    assert raised.value.line == 1
    with pytest.raises(mexhost.LanguageError, match="Error using echotext\nString input is required!"):
        host.eval("echotext(1)")


def test_output_of_plugins_and_the_language_goes_to_sys_stdout(host, capsys):
    host.eval("fprintf('%d and %s\\n', 7, 'ü'); disp(int8(3))")
    host.echotext("printed", nargout=0)
    assert capsys.readouterr().out == "7 and ü\n3\nprinted\n"


def test_nargout_gives_none_the_answer_one_result_or_a_tuple(host, lenient):
    assert host.call("misbehaves", "unassigned", nargout=0) is None
    assert host.call("misbehaves", "x", nargout=0) == "none"
    assert host.call("misbehaves", "x", 1.0) == "ok"
    pair = lenient.call("misbehaves", "same_twice", nargout=2)
    assert isinstance(pair, tuple) and [p.tolist() for p in pair] == [[[0.0]], [[0.0]]]
    with pytest.raises(ValueError):
        host.call("matmul", 1.0, 1.0, nargout=-1)


@pytest.mark.parametrize("call, error, words", [
    (lambda h: h.matmul(np.eye(2), B=np.eye(2)), TypeError, "^The plug-in matmul takes its arguments by position"),
    (lambda h: h.call("matmul", np.eye(2), b=np.eye(2)), TypeError, "b= has no meaning to it"),
    (lambda h: h.matmul(np.eye(2), np.eye(2), nargout=2.0), TypeError, "^nargout is an int, not float.$"),
    (lambda h: h.call("matmul", np.eye(2), np.eye(2), nargout="1"), TypeError, "^nargout is an int, not str.$"),
])
def test_a_keyword_other_than_nargout_is_refused_by_name(host, call, error, words):
    """A plug-in has no named parameters: a keyword given by mistake is named in the refusal, not dropped."""
    with pytest.raises(error, match=words):
        call(host)
    still_serves(host)
