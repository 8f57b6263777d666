// What plug-ins reach through the host's services from a running session
// (built-ins, other plug-ins, statements, the workspace), the struct values
// they return, and clear unloading them.
#include <gtest/gtest.h>

#include <ostream>

#include "program_run.h"

namespace mexhost::testing {
namespace {

struct SessionCase {
  const char* name;
  const char* statements;
  const char* out;
  const char* err;
  int status;
};
std::ostream& operator<<(std::ostream& out, const SessionCase& c) { return out << c.name; }

class PluginServices : public ::testing::TestWithParam<SessionCase> {};

TEST_P(PluginServices, ShowExactlyThis) {
  const SessionCase& c = GetParam();
  for (bool strict : {true, false}) {
    std::vector<std::string> args = {"--path", fixture_plugin_dir(), "-e", c.statements};
    if (strict) args.insert(args.begin(), "--strict");
    ProgramRun run = run_mexhost(args);
    EXPECT_EQ(run.out, c.out) << (strict ? "strict" : "lenient");
    EXPECT_EQ(run.err, c.err) << (strict ? "strict" : "lenient");
    EXPECT_EQ(run.status, c.status) << (strict ? "strict" : "lenient");
  }
}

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
        SessionCase{
            "BuildsAndInspectsStructs",
            "t = struct('a', 1, 'b', 'text', 'c', {{1, 2}}), u = struct('x', {1, 2, 3}); size(u), "
            "fieldnames(t), isfield(t, {'a', 'z'}), disp(struct())",
            "t =\n  struct with fields:\n    a: 1\n    b: 'text'\n    c: [1x2 cell]\nans =\n   1   3\n"
            "ans =\n    {'a'}\n    {'b'}\n    {'c'}\nans =\n  1x2 logical array\n   1   0\n  struct with no fields.\n",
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

}  // namespace
}  // namespace mexhost::testing
