// What plug-ins reach through the host's services from a running session
// (built-ins, other plug-ins, statements, the workspace), the struct values
// they return, and clear unloading them.
#include <gtest/gtest.h>

#include <ostream>

#include "program_run.h"

namespace mexhost::testing {
namespace {

// One row of the tables below. Rows are filled by position, so the order of the fields is part of
// every table, and out comes before err.
struct SessionCase {
  // Becomes the last part of the test's name, so GoogleTest needs it to be unique within its table
  // and made of letters, digits or underscores.
  const char* name;
  // Handed over as a single -e argument with no shell in between, so quotes and newlines reach the
  // program as written; rows that define a function rely on the newlines.
  const char* statements;
  // The whole of standard output, compared exactly. Warnings are expected here too, in sequence
  // with the results around them.
  const char* out;
  // The whole of standard error. It is empty in each row that expects status 0: an error caught by
  // try leaves nothing here, an uncaught one ends the session with its message.
  const char* err;
  // 0 when the statements run to their end, 1 when an uncaught error stops them. A run ended by a
  // signal gives -1 and so matches no row.
  int status;
};
// GoogleTest finds this by the argument's type and prints the case's name in failure messages
// instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SessionCase& c) { return out << c.name; }

class PluginServices : public ::testing::TestWithParam<SessionCase> {};

// Compares output, errors and status with EXPECT rather than ASSERT, so that one failure still
// shows the other two and the other mode.
TEST_P(PluginServices, ShowExactlyThis) {
  const SessionCase& c = GetParam();
  // A row has one set of expectations for both modes, so text that differs between strict and
  // lenient runs cannot be put in these tables.
  for (bool strict : {true, false}) {
    std::vector<std::string> args = {"--path", fixture_plugin_dir(), "-e", c.statements};
    // Put at the front so that --path and -e each stay next to their value. args is built anew in
    // each pass, so the option does not carry over to the lenient run.
    if (strict) args.insert(args.begin(), "--strict");
    // Each pass is a new process: loaded plug-ins, locks, the last error and the trap flag all
    // start afresh.
    ProgramRun run = run_mexhost(args);
    EXPECT_EQ(run.out, c.out) << (strict ? "strict" : "lenient");
    EXPECT_EQ(run.err, c.err) << (strict ? "strict" : "lenient");
    EXPECT_EQ(run.status, c.status) << (strict ? "strict" : "lenient");
  }
}

// Some rows depend on the order of their statements. In the clear row, the locked plug-in survives
// the first clear with a warning; after unlock, clear mex runs the exit handler, and the last call
// loads it again, so the handler is expected a second time after x = 1. In the help row both help
// texts are printed before the failing call, so the row has output and an error. For structs, {{1,
// 2}} keeps the cell as one field's value, while {1, 2, 3} makes a 1x3 array. The second lastwarn
// expects an empty id, not the earlier probe:careful.
INSTANTIATE_TEST_SUITE_P(
    Session, PluginServices,
    ::testing::Values(
        SessionCase{"CallsBuiltinsPluginsStatementsAndVariables",
                    "c = interface_probe('language'); disp(c{1}); disp(c{2}); disp(c{3}); disp(c{4}); "
                    "disp(from_plugin); from_eval",
                    "6\ninterface_probe\n7\n1\nput\nfrom_eval = 7\n", "", 0},
        SessionCase{"AFailedStatementEndsThePluginsCall", "interface_probe('eval_fails')", "",
                    "Error using interface_probe\nUnknown name 'nosuch': it is neither a variable, a function, a "
                    "built-in nor a plug-in on the path.\n",
                    1},
        SessionCase{"ShowsAStructResult", "s = interface_probe('struct')",
                    "s =\n  1x2 struct array with fields:\n    name\n    age\n    tags\n", "", 0},
        SessionCase{"BuildsAndInspectsStructs",
                    "t = struct('a', 1, 'b', 'text', 'c', {{1, 2}}), u = struct('x', {1, 2, 3}); size(u), "
                    "fieldnames(t), isfield(t, {'a', 'z'}), disp(struct())",
                    "t =\n  struct with fields:\n    a: 1\n    b: 'text'\n    c: [1x2 cell]\nans =\n   1   3\n"
                    "ans =\n  3x1 cell array\n    {'a'}\n    {'b'}\n    {'c'}\nans =\n  1x2 logical array\n   1   0\n  "
                    "struct with no fields.\n",
                    "", 0},
        SessionCase{"IdentifiersReachTheLanguage",
                    "try, interface_probe('nosuch'); catch e, disp(e.identifier), end, [m, id] = lasterr, "
                    "try, misbehaves('leak_then_fail'); catch e, disp(isempty(e.identifier)), end, "
                    "interface_probe('warn_with_id'); [m, id] = lastwarn, interface_probe('warn'); [m, id] = lastwarn",
                    "probe:mode\nm = 'Unknown mode nosuch!'\nid = 'probe:mode'\n1\n"
                    "Warning: careful with this\nm = 'careful with this'\nid = 'probe:careful'\n"
                    "Warning: careful with 3\nWarning: and this\nm = 'and this'\nid = ''\n",
                    "", 0},
        SessionCase{"HelpSaysWhereAPluginIsEvenWhenItCannotLoad", "help needs_missing, help noentry, needs_missing",
                    "needs_missing is a plug-in, found at " MEXHOST_TEST_PLUGIN_DIR "/needs_missing.mexa64\n"
                    "noentry is a plug-in, found at " MEXHOST_TEST_PLUGIN_DIR "/noentry.mexa64\n",
                    "Error using needs_missing\nCannot load plug-in \"needs_missing\": it needs 3 host functions "
                    "that this host does not provide: mexMadeUpSecond, mxMadeUpFirst, mxMadeUpThird.\n",
                    1},
        SessionCase{"ClearRunsExitHandlersAndKeepsLockedPlugins",
                    "interface_probe('persist'); interface_probe('lock'); clear interface_probe; "
                    "interface_probe('unlock'); clear mex; x = interface_probe('persist')",
                    "Warning: The plug-in \"interface_probe\" is locked; it stays loaded.\n"
                    "interface_probe: exit handler ran\nx = 1\ninterface_probe: exit handler ran\n",  // the last at the
                                                                                                      // session end
                    "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A function given to a plug-in as numerical packages take callbacks: a
// handle or a name, called back through mexCallMATLAB's "feval".
#define BAD_FUNCTION "function y = bad(x)\nerror('my:id', 'bad at %g', x);\nend\n"
// The trapezoid arguments are function, lower end, upper end and number of steps. With sq from 0
// to 2 in 2 steps the sum is 0/2 + 1 + 4/2 = 3, not the exact 8/3; 2 * x from 0 to 1 is linear, so
// 4 steps give exactly 1. A failing callback stops at the first point, hence "bad at 0".
// BAD_FUNCTION joins the literal after it, so its definition comes first in the statements. In the
// trap flag row the last call fails the session only because trap_flag_off came before it.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, PluginServices,
    ::testing::Values(
        SessionCase{"AHandleIsAnOpaqueFunctionHandle", "[c, is_handle, no_data] = callbacks('inspect', @(x) x + 1)",
                    "c = 'function_handle'\nis_handle =\n  logical\n   1\nno_data =\n  logical\n   1\n", "", 0},
        SessionCase{"CalledBackThroughFeval",
                    "function y = sq(x)\ny = x^2;\nend\nk = 2; callbacks('trapezoid', @(x) k * x, 0, 1, 4), "
                    "callbacks('trapezoid', @sq, 0, 2, 2), callbacks('trapezoid', 'cos', 0, 0, 1), "
                    "c = {@sq}; callbacks('trapezoid', c{1}, 0, 2, 2)",
                    "ans = 1\nans = 3\nans = 0\nans = 3\n", "", 0},
        SessionCase{"CallsByNameKeepWorking",
                    "function y = sq(x)\ny = x^2;\nend\ncallbacks('by_name', 'sq', 3), [m, i] = callbacks('by_name', "
                    "'max', [4 9 2]), callbacks('by_name', 'feval', @(a, b) a * b, 3, 4), "
                    "callbacks('by_name', 'feval', 'max', [3 4])",
                    "ans = 9\nm = 9\ni = 2\nans = 12\nans = 4\n", "", 0},
        SessionCase{"ReturnedHandlesAreHandlesAgain",
                    "k = 5; g = callbacks('copy', @(x) x + k), g(1), c = callbacks('copy', {@sin, 2}); c{1}(0), "
                    "f = callbacks('by_name', 'str2func', '@(x) x * 3'); f(2), isequal(g, callbacks('copy', g))",
                    "g =\n  function_handle with value:\n    @(x) x + k\nans = 6\nans = 0\nans = 6\n"
                    "ans =\n  logical\n   1\n",
                    "", 0},
        SessionCase{"ACallbacksErrorIsTheCallsError",
                    BAD_FUNCTION "try, callbacks('trapezoid', @bad, 0, 1, 1), catch e, disp(e.identifier), end, "
                                 "callbacks('trapped', @bad, 2), callbacks('trapped', @sin, 0), "
                                 "callbacks('trapezoid', @bad, 0, 1, 1)",
                    "my:id\nans = 'bad at 2'\nans = ''\n", "Error using callbacks\nbad at 0\n", 1},
        // A refusal of the callback's result names the function refused, since
        // the error is shown as the plug-in's.
        SessionCase{"ACallbackGivingNoResultNamesWhatGaveNone", "callbacks('trapezoid', @(x) disp(x), 0, 1, 1)", "",
                    "Error using callbacks\ndisp gives no result to assign.\n", 1},
        // Older plug-ins set the trap flag and read mexCallMATLAB's status; it
        // stays set between their calls until cleared, and the trapping call
        // still gives the error.
        SessionCase{"TheTrapFlagTurnsAFailureIntoAStatus",
                    BAD_FUNCTION "[s, y] = callbacks('trap_flag', @bad, 2), [s, y] = callbacks('trap_flag', @sin, 0), "
                                 "callbacks('trapped', @bad, 1), callbacks('trap_flag_off'), "
                                 "callbacks('trapezoid', @bad, 0, 1, 1)",
                    "s = 1\ny = []\ns = 0\ny = 0\nans = 'bad at 1'\n", "Error using callbacks\nbad at 0\n", 1},
        SessionCase{"ACopyLeftForTheHost", "callbacks('left', @sin); f = @sin; callbacks('left', f); f(0)", "ans = 0\n",
                    "", 0},
        SessionCase{"ACopyDestroyedTwice", "callbacks('destroy_twice', @sin)", "",
                    "Error using callbacks\nmxDestroyArray was given a handle to an array that does not exist "
                    "(destroyed, or not made by this host).\n",
                    1},
        SessionCase{"AHostFunctionTakesNoHandle", "plot(@sin)", "",
                    "Error using plot\nA function handle cannot be passed to plot, which takes arrays only.\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mexhost::testing
