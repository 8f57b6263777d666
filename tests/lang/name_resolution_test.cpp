// The uses of a name agree on what it is: a call in the language, a
// plug-in's call by name (mexCallMATLAB), exist, help, which and completion, for a
// name that has two meanings at once, in each pair of the kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "builtins.h"
#include "interpreter.h"
#include "loader.h"
#include "mex.h"
#include "mex_host.h"
#include "name_resolver.h"
#include "program_run.h"

namespace mexhost::testing {
namespace {

using lang::NameKind;

// What each kind of meaning answers, and how exist and help tell it.
struct Meaning {
  NameKind kind;
  const char* answer;  // disp of what a call with no arguments gives
  const char* exist;
  const char* help;   // part of what help says
  const char* which;  // the end of what which says, after the name
};
constexpr Meaning kMeanings[] = {
    {NameKind::variable, "7\n", "1\n", "is a variable", " is a variable.\n"},
    {NameKind::function, "function\n", "2\n", "is a function defined in this session",
     " is a function defined in this session.\n"},
    {NameKind::builtin, "3.1416\n", "5\n", "is a built-in", " is a built-in.\n"},
    {NameKind::host_function, "host\n", "5\n", "is a function of the host", " is a function of the host.\n"},
    {NameKind::plugin, "hello\n", "3\n", "is a plug-in", ".mexa64\n"},
    {NameKind::file, "file\n", "2\n", "is a function file", ".mh\n"},
};
const Meaning& meaning(NameKind kind) {
  for (const Meaning& m : kMeanings)
    if (m.kind == kind) return m;
  throw std::logic_error("no such kind");
}

void host_answer(int, mxArray* plhs[], int, mxArray*[]) { plhs[0] = mxCreateString("host"); }

struct Shadowing {
  NameKind first, second;  // first shadows second
};
std::string kind_text(NameKind kind) {
  switch (kind) {
    case NameKind::variable: return "Variable";
    case NameKind::function: return "Function";
    case NameKind::builtin: return "Builtin";
    case NameKind::host_function: return "HostFunction";
    case NameKind::plugin: return "Plugin";
    case NameKind::file: return "File";
    case NameKind::unknown: break;
  }
  return "Unknown";
}

std::ostream& operator<<(std::ostream& out, const Shadowing& s) {
  return out << kind_text(s.first) << "Shadows" << kind_text(s.second);
}

// A session whose console output the test reads.
class LanguageSession : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_host_state();
    previous_sink_ = set_console_sink([this](std::string_view bytes) { out_.append(bytes); });
  }
  void TearDown() override {
    set_console_sink(std::move(previous_sink_));
    reset_host_state();
  }

  // What statements print.
  std::string run(lang::Interpreter& in, const std::string& statements) {
    out_.clear();
    in.run(statements);
    return out_;
  }

  std::string out_;
  ConsoleSink previous_sink_;
};

class NameResolution : public LanguageSession, public ::testing::WithParamInterface<Shadowing> {};

TEST_P(NameResolution, EveryUseOfTheNameAgrees) {
  const auto [first, second] = GetParam();
  // A built-in's name is fixed; the other kinds take whatever name is given.
  const bool builtin = first == NameKind::builtin || second == NameKind::builtin;
  const std::string name = builtin ? "pi" : "probe_name";
  TempFolder folder("resolution");
  Loader loader(PluginPath({folder.path()}));
  lang::Interpreter in(loader);
  for (NameKind kind : {first, second}) {
    switch (kind) {
      case NameKind::variable: run(in, name + " = 7;"); break;
      case NameKind::function: run(in, "function r = " + name + "()\n  r = 'function';\nend\n"); break;
      case NameKind::host_function: register_host_function({name, host_answer, 1, ""}); break;
      case NameKind::plugin:
        std::filesystem::copy_file(std::filesystem::path(fixture_plugin_dir()) / "hello_c.mexa64",
                                   folder.path() / (name + ".mexa64"));
        break;
      case NameKind::file:
        std::ofstream(folder.path() / (name + ".mh")) << "function r = " << name << "()\n  r = 'file';\nend\n";
        break;
      case NameKind::builtin:
      case NameKind::unknown: break;
    }
  }
  const Meaning& wins = meaning(first);
  EXPECT_EQ(lang::resolve_name(in.workspace(), name).kind, first);

  EXPECT_EQ(run(in, "r = " + name + "(); disp(r)"), wins.answer) << "the language's call";
  EXPECT_EQ(run(in, "disp(exist('" + name + "'))"), wins.exist) << "exist";
  EXPECT_NE(run(in, "help " + name).find(name + " " + wins.help), std::string::npos) << "help says " << out_;
  const std::string which = run(in, "which " + name);
  const std::string ending = name + wins.which;
  EXPECT_TRUE(which.size() >= ending.size() && which.compare(which.size() - ending.size(), ending.size(), ending) == 0)
      << "which says " << which;

  // A call by name runs functions: a variable is no function.
  const Meaning& called = meaning(first == NameKind::variable ? second : first);
  mxArray* result = nullptr;
  ASSERT_EQ(mexCallMATLAB(1, &result, 0, nullptr, name.c_str()), 0);
  lang::Workspace& ws = in.workspace();
  ws.variables()["called"] = lang::share(ArrayPtr(result));
  EXPECT_EQ(run(in, "disp(called)"), called.answer) << "mexCallMATLAB";

  const std::vector<std::string> completed = in.completions(name.substr(0, 2));
  EXPECT_NE(std::find(completed.begin(), completed.end(), name), completed.end()) << "completion";
  bool listed = false;
  for (const lang::VisibleName& visible : lang::visible_names(in.workspace()))
    if (visible.name == name) listed = visible.kind == first;
  EXPECT_TRUE(listed) << "the enumeration of visible names";
}

// Two tables giving one name would leave one entry unreachable, its help and
// its count of results shown for the other's function.
TEST(Builtins, EachNameHasOneEntry) {
  std::vector<std::string_view> names = lang::builtin_names();
  std::sort(names.begin(), names.end());
  const auto twice = std::adjacent_find(names.begin(), names.end());
  EXPECT_EQ(twice, names.end()) << std::string(*twice) << " is given by two tables of built-ins";
}

TEST(HostFunctionHelp, ShowsTheCallForms) {
  Loader loader{PluginPath{}};
  lang::Interpreter in(loader);
  std::string out;
  ConsoleSink previous = set_console_sink([&out](std::string_view bytes) { out.append(bytes); });
  in.run("help plot");
  set_console_sink(std::move(previous));
  EXPECT_EQ(out, std::string("  ") + find_host_function("plot")->help +
                     "\n  plot is a function of the host, which plug-ins may also call.\n");
  EXPECT_NE(out.find("plot(x, Y)"), std::string::npos);
}

// A call finds its function once: the resolver's answer is what runs, so a
// statement searches the path (a file system lookup per folder) at most once,
// and a call of a built-in or of a session function not at all.
struct OneCall {
  const char* name;
  const char* statement;
  std::size_t searches;
};
constexpr OneCall kOneCall[] = {
    {"Plugin", "r = probe_plugin();", 1},  // the loader is given the file found
    {"PluginAsStatement", "probe_plugin", 1},
    {"PluginByFeval", "r = feval('probe_plugin');", 1},
    {"PluginByHandle", "h = @probe_plugin; r = h();", 1},
    {"CodeFile", "r = probe_file(1);", 1},
    {"Command", "probe_file word", 1},
    {"Builtin", "r = pi;", 0},
    {"SessionFunctionAndVariable", "r = probe_session(); r = r(1);", 0},
};
std::ostream& operator<<(std::ostream& out, const OneCall& call) { return out << call.statement; }

class PathSearches : public LanguageSession, public ::testing::WithParamInterface<OneCall> {};

TEST_P(PathSearches, OneCallSearchesThePathAtMostOnce) {
  TempFolder folder("searches");
  std::filesystem::copy_file(std::filesystem::path(fixture_plugin_dir()) / "hello_c.mexa64",
                             folder.path() / "probe_plugin.mexa64");
  std::ofstream(folder.path() / "probe_file.mh") << "function r = probe_file(varargin)\n  r = 'file';\nend\n";
  Loader loader(PluginPath({folder.path()}));
  lang::Interpreter in(loader);
  run(in, "function r = probe_session()\n  r = 'session';\nend\n");
  const PluginPath& path = in.workspace().loader.path();
  for (const char* time : {"first", "again"}) {  // the first loads the plug-in or reads the file
    const std::size_t before = path.searches();
    run(in, GetParam().statement);
    EXPECT_EQ(path.searches() - before, GetParam().searches) << time << ": " << GetParam().statement;
  }
}

INSTANTIATE_TEST_SUITE_P(EachKindOfCall, PathSearches, ::testing::ValuesIn(kOneCall),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<Shadowing> every_pair() {
  std::vector<Shadowing> pairs;
  for (std::size_t a = 0; a < std::size(kMeanings); ++a)
    for (std::size_t b = a + 1; b < std::size(kMeanings); ++b) pairs.push_back({kMeanings[a].kind, kMeanings[b].kind});
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(EveryPair, NameResolution, ::testing::ValuesIn(every_pair()), [](const auto& info) {
  std::ostringstream name;
  name << info.param;
  return name.str();
});

}  // namespace
}  // namespace mexhost::testing
