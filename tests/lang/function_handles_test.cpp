// Function handles and anonymous functions: making, showing and calling
// them directly and through feval, cellfun and arrayfun, and the places
// that cannot hold one refusing it.
#include <gtest/gtest.h>

#include "statement_case.h"

namespace mexhost::testing {
namespace {

class FunctionHandles : public ::testing::TestWithParam<Case> {};

TEST_P(FunctionHandles, ShowExactlyThis) { expect_shows_exactly(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    MadeAndCalled, FunctionHandles,
    ::testing::Values(
        Case{"AnonymousShownAndCalled", "f = @(x) x .^ 2\nf(3)",
             "f =\n  function_handle with value:\n    @(x)x.^2\nans = 9\n"},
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

INSTANTIATE_TEST_SUITE_P(
    Queries, FunctionHandles,
    ::testing::Values(Case{"Disp", "disp(@(x) x + 1), disp(@sin)", "@(x)x+1\n@sin\n"},
                      Case{"Func2str", "func2str(@(x) x.^2 + 1), func2str(@sin), func2str(@(a, ~) a * 'it''s')",
                           "ans = '@(x)x.^2+1'\nans = 'sin'\nans = '@(a,~)a*'it''s''\n"},
                      Case{"Str2func", "s = str2func('@(t) t + 1'); s(1), q = str2func('cos'); q(0), func2str(s)",
                           "ans = 2\nans = 1\nans = '@(t)t+1'\n"},
                      Case{"ClassAndIsa", "f = @(x) x; class(f), isa(f, 'function_handle'), isa(f, 'numeric')",
                           "ans = 'function_handle'\n" TRUE_ANS FALSE_ANS},
                      Case{"Isequal",
                           "f = @(x) x; g = f; isequal(f, g), isequal(@sin, @sin), isequal(f, @(x) x), isequal(f, 1)",
                           TRUE_ANS TRUE_ANS FALSE_ANS FALSE_ANS}));

INSTANTIATE_TEST_SUITE_P(
    Refused, FunctionHandles,
    ::testing::Values(
        Case{"TooManyInputs", "f = @(x) x; f(1, 2)", "", "Error using @(x)x\nToo many input arguments.\n", 1},
        Case{"TooManyOutputs", "f = @(x) x; [a, b] = f(2)", "", "Error using @(x)x\nToo many output arguments.\n", 1},
        Case{"ToAPlugin", "hello_c(@sin)", "",
             "Error using hello_c\nA function handle cannot be passed to hello_c, which takes arrays only.\n", 1},
        Case{"InACell", "c = {@sin}", "", "Error: A cell cannot hold a function handle yet.\n", 1},
        Case{"InAField", "s.a = @sin", "",
             "Error: A function handle can be assigned only to a whole variable; a part of one cannot hold it yet.\n",
             1},
        Case{"Arithmetic", "f = @sin; f + 1", "", "Error: Operator '+' is not defined for function_handle values.\n",
             1},
        Case{"Transposed", "f = @sin; f'", "", "Error: Operator ''' is not defined for function_handle values.\n", 1},
        Case{"Saved", "f = @sin; save('/nonexistent/f.mat', 'f')", "",
             "Error using save\nThe variable 'f' is a function_handle value, which a data file cannot hold.\n", 1},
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
