// Function handles and anonymous functions: making, showing and calling
// them directly and through feval, cellfun and arrayfun, holding them in
// cells and structs, and the places that cannot take one refusing it.
#include <gtest/gtest.h>

#include "statement_case.h"

namespace mexhost::testing {
namespace {

// Runs short programs that make, show, call, store and refuse function handles, and compares what
// they show with exact text. The single test body below serves the six suites, which differ only
// in their lists of cases. A case gives its name, its statements and the expected output; the
// refused ones add the error text and an exit status of 1. Later statements of a case often depend
// on earlier ones, such as a variable changed after a handle has captured it, so their order is
// part of what is tested.
class FunctionHandles : public ::testing::TestWithParam<Case> {};

TEST_P(FunctionHandles, ShowExactlyThis) { expect_shows_exactly(GetParam()); }

// Values are chosen so that a wrong rule gives another number. With a = 2 captured, g(1, 5) is 2*1
// + 5 = 7; reading a at the call would give 15. With the parameter hiding x = 5, m(1) is 2 and not
// 6. f(2)(2) takes the second element of [2 3]. In SeveralResultsOfACall the number of outputs
// asked of p reaches max, which gives the value and its place. A body that gives no value, such as
// disp, leaves no ans behind.
INSTANTIATE_TEST_SUITE_P(
    MadeAndCalled, FunctionHandles,
    ::testing::Values(
        Case{"AnonymousShownAndCalled", "f = @(x) x .^ 2\nf(3)",
             "f =\n  function_handle with value:\n    @(x) x .^ 2\nans = 9\n"},
        Case{"NamedShownAndCalled", "h = @numel\nh([1 2 3])",
             "h =\n  function_handle with value:\n    @numel\nans = 3\n"},
        Case{"CapturesValuesWhenMade", "a = 2; g = @(x, y) a*x + y; a = 10; g(1, 5), a", "ans = 7\na = 10\n"},
        Case{"ParameterHidesVariable", "x = 5; m = @(x) x + 1; m(1)", "ans = 2\n"},
        Case{"NoParameters", "k = @() 42; k()", "ans = 42\n"},
        Case{"EndInTheBody", "z = @(v) v(end); z([4 5 6])", "ans = 6\n"},
        Case{"ResultIndexedFurther", "f = @(x) [x x+1]; f(2)(2)", "ans = 3\n"},
        Case{"BodyCallingWithNoAnswer", "w = @() disp('hi'); w()", "hi\n"},
        Case{"SeveralResultsOfACall", "p = @(v) max(v); [m, i] = p([3 9 2])", "m = 9\ni = 2\n"},
        Case{"SessionFunction", "function y = sq(x)\ny = x*x;\nend\nh = @sq; h(3), g = @(v) sq(v) + 1; g(2)",
             "ans = 9\nans = 5\n"},
        Case{"Plugin", "h = @hello_c; h(), feval(h)", "ans = 'hello'\nans = 'hello'\n"},
        Case{"Feval", "feval(@(x) x * 2, 4), feval(@max, [3 9 2]), feval('max', [1 5])",
             "ans = 8\nans = 9\nans = 5\n"}));

// Single numbers are gathered into one array, while 'UniformOutput', false keeps each result in a
// cell, which allows [x x]. The error handler gets a struct about the failure and then the
// element; its index field counts from 1, so failures at elements 1 and 2 give -1 and -2.
INSTANTIATE_TEST_SUITE_P(
    OverElements, FunctionHandles,
    ::testing::Values(Case{"Cellfun", "cellfun(@numel, {1, [1 2], 'abc'})", "ans =\n   1   2   3\n"},
                      Case{"Arrayfun", "arrayfun(@(x) x*2, [1 2 3])", "ans =\n   2   4   6\n"},
                      Case{"NotUniform", "c = cellfun(@(x) [x x], {1, 2}, 'UniformOutput', false); c{2}",
                           "ans =\n   2   2\n"},
                      Case{"ErrorHandlerHandle", "cellfun(@(x) error('bad'), {1, 2}, 'ErrorHandler', @(s, x) -s.index)",
                           "ans =\n   -1   -2\n"},
                      Case{"SessionFunctionOverAnArray", "function y = sq(x)\ny = x*x;\nend\narrayfun(@sq, [1 2 3])",
                           "ans =\n   1   4   9\n"}));

// A handle's text follows the source: runs of spaces become one, but none is added, so @(x)x+1
// stays tight. A continuation with its line break also becomes one space. The space in [v -1] has
// to stay, as it separates two elements where [v - 1] would subtract. Numbers keep their spelling
// (0.50) and quotes stay doubled. In Nested the text still says x although 3 is captured; a3(4)
// gives 7.
INSTANTIATE_TEST_SUITE_P(Texts, FunctionHandles,
                         ::testing::Values(Case{"SpacesAsWritten", "f = @(x)x+1, g = @( a,b )  a  *  b",
                                                "f =\n  function_handle with value:\n    @(x)x+1\ng =\n  "
                                                "function_handle with value:\n    @( a,b ) a * b\n"},
                                           Case{"InsideBrackets", "c = {@(x) x + 1, @(v) [v -1]}, func2str(c{2})",
                                                "c =\n    {@(x) x + 1}    {@(v) [v -1]}\nans = '@(v) [v -1]'\n"},
                                           Case{"AcrossLines", "f = @(x) [x, ...\n  2; 3 4]",
                                                "f =\n  function_handle with value:\n    @(x) [x, 2; 3 4]\n"},
                                           Case{"NumbersAndTextsKept",
                                                "func2str(@() 1e3 + 2i + 0.50), func2str(@() ['a''b' 'c'])",
                                                "ans = '@() 1e3 + 2i + 0.50'\nans = '@() ['a''b' 'c']'\n"},
                                           Case{"Nested", "add = @(x) @(y) x + y; a3 = add(3), a3(4)",
                                                "a3 =\n  function_handle with value:\n    @(y) x + y\nans = 7\n"}));

// A handle in a container keeps its own captured values: both made by arrayfun show @(x) x + k,
// yet a{2}(10) is 12 and a{1}(10) is 11. CapturedCell goes on working after clear h, so the
// captured cell does not depend on the variable. Changing y{1} leaves x alone, and assigning c{3}
// fills the places before it with empty doubles. The plugin turns a 2x1 cell into 1x2 with its
// handles still callable: t{2}(0) is cos(0) = 1.
INSTANTIATE_TEST_SUITE_P(
    HeldInValues, FunctionHandles,
    ::testing::Values(
        Case{"InACell", "c = {@sin, @(x) x + 1}\nc{2}(3), c{1}(0)",
             "c =\n    {@sin}    {@(x) x + 1}\nans = 4\nans = 0\n"},
        Case{"InAField", "s.f = @cos; s.f(0)\ns", "ans = 1\ns =\n  struct with fields:\n    f: @cos\n"},
        Case{"InAStructArray", "s = struct('f', {@sin, @(t) t * 2}); s(2).f(4), s(1).f(0), t(2).g = @(x) -x; t(2).g(3)",
             "ans = 8\nans = 0\nans = -3\n"},
        Case{"Cellfun",
             "cellfun(@(f) f(0), {@sin, @cos}), t = cellfun(@(f) func2str(f), {@sin, @(x) x + 1}, "
             "'UniformOutput', false)",
             "ans =\n   0   1\nt =\n    {'sin'}    {'@(x) x + 1'}\n"},
        Case{"MadeByCellfun", "a = arrayfun(@(k) @(x) x + k, 1:2, 'UniformOutput', false)\na{2}(10), a{1}(10)",
             "a =\n    {@(x) x + k}    {@(x) x + k}\nans = 12\nans = 11\n"},
        Case{"CopiesAreValues", "x = {@sin}; y = x; y{1} = @cos; x, y, c{3} = @cos",
             "x =\n    {@sin}\ny =\n    {@cos}\nc =\n    {0x0 double}    {0x0 double}    {@cos}\n"},
        Case{"StatementCallWithNoAnswer", "s.w = @() disp('hi'); s.w()\nc = {s.w}; c{1}()", "hi\nhi\n"},
        Case{"SeveralResults", "c = {@(v) max(v)}; [m, i] = c{1}([3 9 2])", "m = 9\ni = 2\n"},
        Case{"CapturedCell", "h = {@sin}; g = @(x) h{1}(x) + 1; clear h; g(0)", "ans = 1\n"},
        Case{"Isequal",
             "isequal({1, @sin}, {1, @sin}), isequal({@sin}, {@cos}), s.f = @(x) x; t = s; isequal(s, t), "
             "t.f = @(x) x; isequal(s, t), isequal({@sin}, {1})",
             TRUE_ANS FALSE_ANS TRUE_ANS FALSE_ANS FALSE_ANS},
        Case{"Disp", "disp({@sin, 2}), disp(struct('f', @(x) x))", "    {@sin}    {[2]}\n    f: @(x) x\n"},
        Case{"ThroughAPlugin", "t = gridflip({@sin; @cos}); t{2}(0), size(t)", "ans = 1\nans =\n   1   2\n"}));

// disp shows a named handle with its @, while func2str leaves it out; str2func accepts both a bare
// name and the text of an anonymous function. Equality goes by name for named handles, but an
// anonymous one equals only its copies: the same text written a second time compares as false.
// TRUE_ANS and FALSE_ANS join as adjacent string literals, so no commas stand between them.
INSTANTIATE_TEST_SUITE_P(
    Queries, FunctionHandles,
    ::testing::Values(Case{"Disp", "disp(@(x) x + 1), disp(@sin)", "@(x) x + 1\n@sin\n"},
                      Case{"Func2str", "func2str(@(x) x.^2 + 1), func2str(@sin), func2str(@(a, ~) a * 'it''s')",
                           "ans = '@(x) x.^2 + 1'\nans = 'sin'\nans = '@(a, ~) a * 'it''s''\n"},
                      Case{"Str2func", "s = str2func('@(t) t + 1'); s(1), q = str2func('cos'); q(0), func2str(s)",
                           "ans = 2\nans = 1\nans = '@(t) t + 1'\n"},
                      Case{"ClassAndIsa", "f = @(x) x; class(f), isa(f, 'function_handle'), isa(f, 'numeric')",
                           "ans = 'function_handle'\n" TRUE_ANS FALSE_ANS},
                      Case{"Isequal",
                           "f = @(x) x; g = f; isequal(f, g), isequal(@sin, @sin), isequal(f, @(x) x), isequal(f, 1)",
                           TRUE_ANS TRUE_ANS FALSE_ANS FALSE_ANS}));

// The expected output is empty, so nothing may be shown before the refusal. An anonymous function
// is named in the error by its text. The save cases use a folder that is not expected to exist,
// yet the message is about the value, so that check comes before the file's; it also gives the
// path to the handle, as c{2} or s.a.b. In AtWithNothing the text has 5 characters, so its end is
// column 6, and the caret stands after 7 spaces: 2 of indent and 5 of text.
INSTANTIATE_TEST_SUITE_P(
    Refused, FunctionHandles,
    ::testing::Values(
        Case{"TooManyInputs", "f = @(x) x; f(1, 2)", "", "Error using @(x) x\nToo many input arguments.\n", 1},
        Case{"TooManyOutputs", "f = @(x) x; [a, b] = f(2)", "", "Error using @(x) x\nToo many output arguments.\n", 1},
        Case{"Arithmetic", "f = @sin; f + 1", "", "Error: Operator '+' is not defined for function_handle values.\n",
             1},
        Case{"Transposed", "f = @sin; f'", "", "Error: Operator ''' is not defined for function_handle values.\n", 1},
        Case{"Saved", "f = @sin; save('/nonexistent/f.mat', 'f')", "",
             "Error using save\nThe variable 'f' is a function_handle value, which a data file cannot hold.\n", 1},
        Case{"SavedInACell", "c = {1, @sin}; save('/nonexistent/c.mat', 'c')", "",
             "Error using save\nThe variable 'c{2}' is a function_handle value, which a data file cannot hold.\n", 1},
        Case{"SavedInAField", "s.a.b = @(t) t; save('/nonexistent/s.mat', 's')", "",
             "Error using save\nThe variable 's.a.b' is a function_handle value, which a data file cannot hold.\n", 1},
        Case{"ArithmeticOnACell", "c = {@sin}; c + 1", "", "Error: Operator '+' is not defined for cell values.\n", 1},
        Case{"Joined", "f = @sin; [f f]", "", "Error: A function_handle value cannot be joined.\n", 1},
        Case{"SortedInACell", "sort({@sin, 'a'})", "", "Error using sort\nsort of a cell takes a cell of texts only.\n",
             1},
        Case{"Braces", "f = @sin; f{1}", "",
             "Error: A function handle cannot be indexed with {}; it is called with (...).\n", 1},
        Case{"BracesInACell", "c = {@sin}; c{1}{1}", "",
             "Error: A function handle cannot be indexed with {}; it is called with (...).\n", 1},
        Case{"Field", "f = @sin; f.x", "", "Error: Only a struct has fields; this is a function_handle value.\n", 1},
        Case{"SeveralResultsOfAnArray", "x = [1 2]; [a, b] = x(1)", "",
             "Error: Only a function call, c{...} or s.f of a struct array can give several results.\n", 1},
        Case{"FevalOfANumber", "feval(3)", "",
             "Error using feval\nfeval takes a function handle or a function's name as text; this is a double "
             "value.\n",
             1},
        Case{"Func2strOfText", "func2str('sin')", "",
             "Error using func2str\nfunc2str takes a function handle; this is a char value.\n", 1},
        Case{"Str2funcOfNoName", "str2func('1+')", "", "Error using str2func\n'1+' is not a function name.\n", 1},
        Case{"AtWithNothing", "x = @", "",
             "Error: line 1, column 6: Expected a function name or '(' after '@', found the end of the text.\n"
             "  x = @\n       ^\n",
             1}));

}  // namespace
}  // namespace mexhost::testing
