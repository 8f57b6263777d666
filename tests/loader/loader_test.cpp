// The loader's refusals and the call protocol, proved with fixture plug-ins
// that each get one thing wrong.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "host_symbols.h"
#include "mx_host.h"
#include "plugin_call.h"

namespace mexhost::testing {
namespace {

TEST(Loader, RefusesAPluginWithoutAnEntryPoint) {
  CallOutcome out = call_plugin("noentry", 0);
  ASSERT_TRUE(out.error);
  // The message is checked in two pieces, its start and its reason, so whatever stands between
  // them is free to vary.
  EXPECT_NE(out.error->find("Cannot load plug-in \"noentry\""), std::string::npos) << *out.error;
  EXPECT_NE(out.error->find("it does not export mexFunction."), std::string::npos) << *out.error;
}

TEST(Loader, RefusesAnotherInterfaceVersionNamingBothNumbers) {
  CallOutcome out = call_plugin("oldversion", 0);
  ASSERT_TRUE(out.error);
  EXPECT_NE(out.error->find("Cannot load plug-in \"oldversion\""), std::string::npos) << *out.error;
  // Both interface numbers sit in one searched string, so a message that swapped the plug-in's
  // number with the host's would fail.
  EXPECT_NE(out.error->find("built for array interface 0x00000000 (release 0x0002018B), but this host provides "
                            "array interface 0x07300000."),
            std::string::npos)
      << *out.error;
}

// The version function runs while the plug-in is being loaded, so its failures have to surface as
// load errors. The cases cover a standard exception and a raised error, whose texts are passed on,
// a thrown int, which has no text to pass on, and a segmentation fault.
TEST(Loader, RefusesAPluginWhoseVersionFunctionFails) {
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"version_throws_std_exception", "its mexfilerequiredapiversion let a C++ exception escape: no version today"},
      {"version_throws_error_call", "its mexfilerequiredapiversion raised an error: No version today!"},
      {"version_throws_int", "its mexfilerequiredapiversion let an unknown C++ exception escape."},
      {"version_throws_segfault",
       "its mexfilerequiredapiversion was ended by a segmentation fault (SIGSEGV); the host's state may be damaged."},
  };
  for (const auto& c : cases) {
    // Under Valgrind only the case that really faults is left out; the other three still run.
    if (under_valgrind() && std::string(c.name) == "version_throws_segfault") continue;
    CallOutcome out = call_plugin(c.name, 0);
    ASSERT_TRUE(out.error) << c.name;
    EXPECT_NE(out.error->find(std::string("Cannot load plug-in \"") + c.name + "\""), std::string::npos) << *out.error;
    EXPECT_NE(out.error->find(c.why), std::string::npos) << *out.error;
  }
  // A good plug-in must still load and run after the failed loads, the segmentation fault
  // included.
  EXPECT_TRUE(succeeded(call_plugin("echotext", 0, {text("next").get()})));
}

TEST(Loader, RefusesAPluginNamingEveryHostFunctionItNeedsAndWeLack) {
  // The missing names are listed together in alphabetical order, so "mex..." comes before "mx...",
  // whatever order the plug-in uses them in.
  EXPECT_TRUE(failed_with(call_plugin("needs_missing", 1, {text("x").get()}),
                          "Cannot load plug-in \"needs_missing\": it needs 3 host functions that this host does not "
                          "provide: mexMadeUpSecond, mxMadeUpFirst, mxMadeUpThird."));
  EXPECT_TRUE(succeeded(call_plugin("echotext", 0, {text("next").get()})));
}

TEST(Loader, ReadsTheHostFunctionsAPluginRequiresFromItsSymbolTable) {
  // value() throws if the plug-in is not on the path, so a missing fixture fails here instead of
  // giving an empty list.
  std::vector<std::string> needed = required_host_functions(test_loader().path().find("interface_probe").value());
  for (const char* name : {"mxCreateDoubleMatrix_730", "mexErrMsgIdAndTxt", "mxGetString_730", "mexAtExit"})
    EXPECT_NE(std::find(needed.begin(), needed.end(), name), needed.end()) << name;
  EXPECT_EQ(std::find(needed.begin(), needed.end(), "mexFunction"), needed.end());  // defined, not needed
  // Reading the list and comparing it with the host are separate steps: the probe needs many
  // functions, none of which the host lacks.
  EXPECT_TRUE(missing_host_functions(needed).empty());
  EXPECT_TRUE(required_host_functions(test_loader().path().folders()[0]).empty());  // a folder, not ELF
}

TEST(Loader, ACallInsideAnOpenCallKeepsEachCallsArraysApart) {
  // Made before begin_call, so the array does not belong to the outer call and is not swept away
  // by abort_call while this ArrayPtr still owns it.
  ArrayPtr argument = text("nested");
  // Opens the outer call by hand, which puts the test in the place of a plug-in that is running
  // when another call starts.
  begin_call();
  mxArray* outer = mxCreateDoubleScalar(1);
  CallOutcome out = call_plugin("misbehaves", 1, {argument.get(), argument.get()});
  EXPECT_TRUE(succeeded(out));
  EXPECT_TRUE(is_live_array(outer));  // the inner call's end leaves the outer call's arrays alone
  EXPECT_TRUE(abort_call().empty());
  // After abort_call the pointer may only be asked about, never read: the array it named has been
  // destroyed with its call.
  EXPECT_FALSE(is_live_array(outer));
  ASSERT_EQ(out.results.size(), 1u);
  EXPECT_EQ(codes_of(out.results[0].get()), u"ok");  // the inner result passed to the host
}

TEST(Loader, RefusesUnknownAndInvalidNames) {
  // This name is well formed but has no plug-in; the names in the loop are refused for their form,
  // with a different message. They include paths, a file suffix, a leading digit and a blank.
  EXPECT_TRUE(failed_with(call_plugin("nosuchplugin", 0),
                          "Unknown plug-in \"nosuchplugin\": no nosuchplugin.mexa64 on the plug-in path."));
  for (const char* name : {"../plugins/echotext", "echotext.mexa64", "/tmp/x", "", "9lives", "a b"}) {
    CallOutcome out = call_plugin(name, 0);
    ASSERT_TRUE(out.error) << name;
    EXPECT_NE(out.error->find("is not a module name"), std::string::npos) << *out.error;
  }
}

TEST(Loader, CachesAPluginAfterTheFirstLoad) {
  const Plugin& first = test_loader().load("echotext");
  const Plugin& second = test_loader().load("echotext");
  // Compares addresses: the second load must give the very same Plugin object, not an equal one
  // loaded again.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.release(), 0x0002018Bu);
}

// One row of the table below: the mode is sent to the plug-in as its first argument, and nlhs is
// the number of results requested.
struct Misuse {
  const char* mode;
  int nlhs;
  const char* strict_error;              // null: the call succeeds in strict mode too
  const char* strict_warning = nullptr;  // what the succeeding strict call warns of, if anything
};

// gtest uses this operator to print the parameter of a failing test; without it the struct would
// be shown as raw bytes. It has to stay in the namespace of Misuse to be found.
std::ostream& operator<<(std::ostream& out, const Misuse& c) { return out << c.mode; }

// Every misuse fails in strict mode with a message naming what went wrong, or
// (what hosts tolerate) is warned of; a lenient host repairs it silently, and
// either way the next call is served.
class MisuseTest : public ::testing::TestWithParam<Misuse> {};

TEST_P(MisuseTest, StrictHostReportsItAndLenientHostSurvivesIt) {
  const Misuse& m = GetParam();
  ArrayPtr mode = text(m.mode);
  ArrayPtr number = matrix({{1, 2}});
  std::vector<ArrayPtr> elements;
  elements.push_back(matrix({{5}}));
  ArrayPtr cells = cell({1, 1}, std::move(elements));
  // Modes that work on a cell get the 1 by 1 cell, the others the 1 by 2 matrix. The choice is
  // made by name: "set_arg_cell" contains "cell", while "share_element" does not and is named
  // explicitly. A new mode that needs a cell must fit one of the two.
  const mxArray* second =
      std::string_view(m.mode).find("cell") != std::string_view::npos || std::string_view(m.mode) == "share_element"
          ? cells.get()
          : number.get();
  // Taken before the first call, so that a change to the argument shows up in the comparison after
  // it.
  std::uint64_t before = fingerprint(second);

  CallOutcome strict = call_plugin("misbehaves", m.nlhs, {mode.get(), second});
  // The warning is tested first because a row such as "leak" has a null strict_error as well; in
  // the other order it would count as a plain success and its warning would go unchecked.
  if (m.strict_warning != nullptr) {
    EXPECT_TRUE(warned_with(strict, m.strict_warning));
  } else if (m.strict_error == nullptr) {
    EXPECT_TRUE(succeeded(strict));
  } else {
    EXPECT_TRUE(failed_with(strict, m.strict_error));
  }
  EXPECT_EQ(fingerprint(second), before);  // a changed argument is put back

  // The outcome of the lenient call is not examined here. What counts is that the host gets past
  // it and the "fine" call after it, strict again, still answers "ok".
  call_plugin("misbehaves", m.nlhs, {mode.get(), second}, false);
  CallOutcome next = call_plugin("misbehaves", 1, {text("fine").get(), number.get()});
  ASSERT_TRUE(succeeded(next));
  EXPECT_EQ(codes_of(next.results.at(0).get()), u"ok");
}

// Modes serve as test names, so each must be unique and made of letters, digits and underscores. A
// row with a null error and no warning, like "temporaries", must succeed quietly. In "overrun" the
// block has 4 bytes with offsets 0 to 3, so byte 4 is the first one past its end.
INSTANTIATE_TEST_SUITE_P(
    Loader, MisuseTest,
    ::testing::Values(
        Misuse{"leak", 0, nullptr,
               "Strict check: the plug-in misbehaves left 1 scratch block (24 bytes) from mxCalloc unfreed."},
        Misuse{"leak_then_fail", 0, "Failed on purpose!"},
        Misuse{"unassigned", 2, "Result 1 of the 2 requested was not assigned."},
        Misuse{"change_arg", 0,
               "Strict check: the plug-in changed argument 2, which is read-only; the host put its value back."},
        Misuse{"free_twice", 0, "Strict check: the plug-in freed the same scratch block twice with mxFree."},
        Misuse{"free_foreign", 0,
               "Strict check: the plug-in passed mxFree a pointer that mxMalloc, mxCalloc or mxRealloc did not hand "
               "out."},
        Misuse{"overrun", 0,
               "Strict check: the plug-in wrote past the end of a 4-byte scratch block from mxCalloc, at byte 4 from "
               "its start."},
        Misuse{"return_arg", 1,
               "Strict check: the plug-in returned as result 1 an array this call did not make (an argument, or an "
               "array of an earlier call); one array can be stored in one place only (return a copy: "
               "mxDuplicateArray)."},
        Misuse{"share_element", 1,
               "Strict check: the plug-in stored into a cell an array that sits in a cell or struct already; one "
               "array can be stored in one place only (store a copy: mxDuplicateArray)."},
        Misuse{"set_arg_cell", 0, "mxSetCell_730 was given a cell the call did not create; arguments are read-only."},
        Misuse{"same_twice", 2,
               "Strict check: the plug-in returned as result 2 an array it returned as an earlier result too; one "
               "array can be stored in one place only (return a copy: mxDuplicateArray)."},
        Misuse{"temporaries", 1, nullptr},
        Misuse{"raise_empty", 1, "The plug-in \"misbehaves\" raised an error without a message."},
        Misuse{"raise_null", 1, "The plug-in \"misbehaves\" raised an error without a message."},
        Misuse{"throw", 0, "The plug-in let a C++ exception escape: escaped"},
        Misuse{"unknown_host_function", 0, "mexCallMATLAB: there is no host function named \"no_such_function\"."}),
    [](const auto& info) { return std::string(info.param.mode); });

TEST(Loader, LenientHostReturnsCopiesWhereOneArrayWouldHaveTwoPlaces) {
  ArrayPtr number = matrix({{1, 2}});
  CallOutcome out = call_plugin("misbehaves", 1, {text("return_arg").get(), number.get()}, false);
  ASSERT_TRUE(succeeded(out));
  ASSERT_EQ(out.results.size(), 1u);
  // A different address with equal values shows that the result is a copy. Handing back the
  // argument itself would leave two ArrayPtrs owning one array.
  EXPECT_NE(out.results[0].get(), number.get());
  EXPECT_EQ(real_of(out.results[0].get()), (std::vector<double>{1, 2}));
}

TEST(Loader, KeepsTheResultAndDropsTheCallsTemporaries) {
  CallOutcome out = call_plugin("misbehaves", 1, {text("temporaries").get()});
  ASSERT_TRUE(succeeded(out));
  // Read after the call has ended, so the result must have been spared when the call's other
  // arrays were dropped.
  EXPECT_EQ(real_of(out.results.at(0).get()), std::vector<double>{7.0});
}

TEST(Loader, GivesTheAnswerOfACallThatRequestedNoResult) {
  CallOutcome out = call_plugin("misbehaves", 0, {text("anything").get()});
  ASSERT_TRUE(succeeded(out));
  // A plug-in may assign its first result even when nlhs is 0, and the loader passes it on, so the
  // list holds one entry here rather than none.
  ASSERT_EQ(out.results.size(), 1u);
  EXPECT_EQ(codes_of(out.results[0].get()), u"none");
}

TEST(Loader, RefusesArraysKeptFromAnEarlierCall) {
  // The temporary made by text(mode) lives until the end of the full expression, and so through
  // the whole call.
  auto call_mode = [](const char* mode, int nlhs) { return call_plugin("misbehaves", nlhs, {text(mode).get()}); };
  const char* gone = "a handle to an array that does not exist (destroyed, or not made by this host).";
  ASSERT_TRUE(succeeded(call_mode("keep", 0)));
  // The array kept by "keep" was destroyed when that call ended, so the plug-in now holds a stale
  // handle. It is refused both as a result and, in the next line, as an argument to a host
  // function.
  EXPECT_TRUE(failed_with(call_mode("return_kept", 1), std::string("Result 1 is ") + gone));
  EXPECT_TRUE(failed_with(call_mode("read_kept", 0), std::string("mxGetM was given ") + gone));

  // Holding the outcome in first keeps the returned array alive, so the kept handle is valid this
  // time. The refusal below is therefore a different one: the array exists, but belongs to an
  // earlier call. Dropping first early would bring back the "does not exist" message.
  CallOutcome first = call_mode("keep_and_return", 1);
  ASSERT_TRUE(succeeded(first));
  EXPECT_TRUE(failed_with(call_mode("return_kept", 1),
                          "Strict check: the plug-in returned as result 1 an array this call did not make (an "
                          "argument, or an array of an earlier call); one array can be stored in one place only "
                          "(return a copy: mxDuplicateArray)."));
  EXPECT_TRUE(succeeded(call_mode("keep", 0)));
}

TEST(Loader, RunsAPluginWrittenInCAndUnwindsItsErrors) {
  CallOutcome ok = call_plugin("hello_c", 1);
  ASSERT_TRUE(succeeded(ok));
  EXPECT_EQ(codes_of(ok.results.at(0).get()), u"hello");
  // Asking for two results makes the plug-in raise its own error, which must leave through C code
  // and still reach the caller with its text unchanged.
  EXPECT_TRUE(failed_with(call_plugin("hello_c", 2), "Too many output arguments!"));
}

}  // namespace
}  // namespace mexhost::testing
