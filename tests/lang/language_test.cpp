// The host language, feature by feature: tables of statements run through
// mexhost, each with the exact output, errors and exit status it must give.
#include <gtest/gtest.h>

#include "statement_case.h"

namespace mexhost::testing {
namespace {

class Language : public ::testing::TestWithParam<Case> {};

TEST_P(Language, ShowsExactlyThis) { expect_shows_exactly(GetParam()); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Operators, Language,
    ::testing::Values(
        Case{"Precedence", "1 + 2 * 3 ^ 2, (1 + 2) * 3, -2 ^ 2, 2 ^ -1, 2 ^ 3 ^ 2",
             "ans = 19\nans = 9\nans = -4\nans = 0.5000\nans = 64\n"},
        Case{"MatrixProduct", "[1 2; 3 4] * [5 6; 7 8], [1 2 3] * [4; 5; 6]",
             "ans =\n   19   22\n   43   50\nans = 32\n"},
        Case{"ElementwiseProduct", "[1 2; 3 4] .* [5 6; 7 8]", "ans =\n    5   12\n   21   32\n"},
        Case{"Broadcasting", "[1; 2] + [10 20 30], [1 2 3] - 1",
             "ans =\n   11   21   31\n   12   22   32\nans =\n   0   1   2\n"},
        Case{"BroadcastingAcrossPages", "ones(2, 2, 2) .* [1 2]",
             "ans(:,:,1) =\n   1   2\n   1   2\nans(:,:,2) =\n   1   2\n   1   2\n"},
        Case{"Divisions", "[6 8] ./ [2 4], [2 4] .\\ [6 8], 1 / 4, 2 \\ 8, 5 / 0",
             "ans =\n   3   2\nans =\n   3   2\nans = 0.2500\nans = 4\nans = Inf\n"},
        Case{"Powers", "[2 3] .^ 2, [1 2; 3 4] ^ 2, [1 1; 0 1] ^ 0",
             "ans =\n   4   9\nans =\n    7   10\n   15   22\nans =\n   1   0\n   0   1\n"},
        Case{"PowerOfANegativeIsComplex", "[-1 4] .^ 0.5", "ans =\n   0.0000 + 1.0000i   2.0000 + 0.0000i\n"},
        Case{"Transposes", "[1 2; 3 4]', [1+2i, 3-1i]', [1+2i, 3-1i].'",
             "ans =\n   1   3\n   2   4\nans =\n   1.0000 - 2.0000i\n   3.0000 + 1.0000i\n"
             "ans =\n   1.0000 + 2.0000i\n   3.0000 - 1.0000i\n"},
        Case{"TransposeInsideBrackets", "x = [1 2]; [x' x']", "ans =\n   1   1\n   2   2\n"},
        Case{"Comparisons", "[1 2 3] == [1 5 3], 1:3 < 2, 3 >= [1 5], 'abc' ~= 'abd'",
             "ans =\n  1x3 logical array\n   1   0   1\nans =\n  1x3 logical array\n   1   0   0\n"
             "ans =\n  1x2 logical array\n   1   0\nans =\n  1x3 logical array\n   0   0   1\n"},
        Case{"ElementwiseLogic", "[1 0 1] & [1 1 0], [1 0 0] | [0 0 1], ~[1 0]",
             "ans =\n  1x3 logical array\n   1   0   0\nans =\n  1x3 logical array\n   1   0   1\n"
             "ans =\n  1x2 logical array\n   0   1\n"},
        Case{"ShortCircuitSkipsTheRightSide", "true || nosuch, false && nosuch", TRUE_ANS FALSE_ANS},
        Case{"ShortCircuitNeedsScalars", "[1 2] && 1", "",
             "Error: Operator '&&' needs operands that are logical scalars; this one is 1x2 double.\n", 1},
        Case{"IntegersSaturateAndRound", "int8(100) + int8(100), uint8(5) - 10, int16(7) / 2, int32(10) * 0.25, "
                                         "int8(5) / 0, -int8(-128)",
             "ans =\n  int8\n   127\nans =\n  uint8\n   0\nans =\n  int16\n   4\nans =\n  int32\n   3\n"
             "ans =\n  int8\n   127\nans =\n  int8\n   127\n"},
        Case{"ClassesOfResults", "class(single(1) + 1), class(true + true), 'a' + 1, class(int8(1) * 2.5)",
             "ans = 'single'\nans = 'double'\nans = 98\nans = 'int8'\n"},
        Case{"IntegerClassesDoNotMix", "int8(1) + int16(1)", "", "Error: Operator '+' cannot mix int8 and int16.\n", 1},
        Case{"InnerDimensionsMustAgree", "[1 2] * [3 4]", "",
             "Error: Operator '*' needs as many columns on the left as rows on the right: 1x2 and 1x2.\n", 1},
        Case{"SizesMustBroadcast", "[1 2] + [1 2 3]", "",
             "Error: Operator '+' needs arrays of the same size, or a scalar: 1x2 and 1x3.\n", 1},
        Case{"IntegerMatrixProductRefused", "int8([1 2; 3 4]) * int8([1; 1])", "",
             "Error: Operator '*' multiplies integer matrices only by a scalar; convert them with double first.\n", 1},
        Case{"SolveSquare", "[1 2; 3 4] \\ [5; 6]", "ans =\n   -4.0000\n    4.5000\n"},
        Case{"SolveLeastSquares", "[1 1; 1 2; 1 3] \\ [1; 2; 2]", "ans =\n   0.6667\n   0.5000\n"},
        Case{"SolveByRightDivision", "[5 6] / [1 3; 2 4]", "ans =\n   -4.0000    4.5000\n"},
        Case{"SingularWarns", "[1 1; 1 1] \\ [1; 2];", "Warning: Matrix is singular to working precision.\n"},
        Case{"UnderdeterminedRefused", "[1 2] \\ 3", "",
             "Error: Operator '\\' solves square and overdetermined systems; this one has fewer rows than columns.\n",
             1},
        // The result's shape was written one dimension past its end (a heap overflow).
        Case{"ExtremesOfAnEmptyTrailingDimension", "[m, k] = min(zeros(1, 1, 0)), max(zeros(3, 0, 2), [], 2)",
             "m = 1x1x0 empty double\nk = 1x1x0 empty double\nans = 3x0x2 empty double\n"},
        // Dimension numbers and * widths past every integer were converted to one
        // (undefined behaviour, which clang's sanitizer reports).
        Case{"NumbersPastEveryIntegerAsSizes", "size(1, Inf), size(ones(2, 3), 1e20), sprintf('%*d|', Inf, 5)",
             "ans = 1\nans = 1\nans = '5|'\n"},
        // Right division was refused in the words of '\\', with the shapes of the transposes.
        Case{"RightDivisionRefusedInItsOwnTerms",
             "try, [1 2] / [1 2 3]; catch e, disp(e.message), end\n"
             "try, int8(1) / [1 2; 3 4]; catch e, disp(e.message), end\n"
             "[1 2; 3 4; 5 6] / [1 2; 3 4; 5 6]",
             "Operator '/' needs as many columns on both sides: 1x2 and 1x3.\n"
             "Operator '/' solves systems of real doubles only.\n",
             "Error: Operator '/' solves square and overdetermined systems; this one has fewer columns than rows.\n",
             1}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    AssignmentIntoParts, Language,
    ::testing::Values(
        Case{"OneElement", "x = [1 2 3]; x(2) = 7", "x =\n   1   7   3\n"},
        Case{"RowAndColumn", "I = zeros(2); I(1, 1) = 1", "I =\n   1   0\n   0   0\n"},
        Case{"GrowthFillsWithZeros", "x = []; x(3) = 5, y = 1:3; y(5) = 9, z = (1:2)'; z(3) = 4",
             "x =\n   0   0   5\ny =\n   1   2   3   0   9\nz =\n   1\n   2\n   4\n"},
        Case{"GrowthInTwoDimensions", "m = [1 2; 3 4]; m(3, 3) = 9", "m =\n   1   2   0\n   3   4   0\n   0   0   9\n"},
        Case{"EndPlusOne", "x = [1 2 3]; x(end+1) = 4, m = zeros(2); m(:, end+1) = [5; 6]",
             "x =\n   1   2   3   4\nm =\n   0   0   5\n   0   0   6\n"},
        Case{"ColonOfAnEmptyTakesTheValuesSize", "x = []; x(:, 1) = [1; 2], y = []; y(2, :) = [1 2 3]",
             "x =\n   1\n   2\ny =\n   0   0   0\n   1   2   3\n"},
        Case{"DeleteColumnRowAndElements", "m = [1 2 3; 4 5 6]; m(:, 2) = [], m(1, :) = [], x = 1:5; x([2 4]) = []",
             "m =\n   1   3\n   4   6\nm =\n   4   6\nx =\n   1   3   5\n"},
        Case{"AllAndMask", "m = [1 2; 3 4]; m(:) = 10:13, x = 1:3; x(logical([1 0 1])) = 0",
             "m =\n   10   12\n   11   13\nx =\n   0   2   0\n"},
        Case{"ClassFollowsTheUsualRules", "x = [1 2]; x(2) = int8(5), y = int8([1 2]); y(2) = 300, s = 'abc'; s(2) = 'X'",
             "x =\n  1x2 int8 row vector\n   1   5\ny =\n  1x2 int8 row vector\n     1   127\ns = 'aXc'\n"},
        Case{"ComplexValueMakesTheArrayComplex", "x = [1 2]; x(2) = 1i",
             "x =\n   1.0000 + 0.0000i   0.0000 + 1.0000i\n"},
        Case{"CopiesAreIndependent", "x = 1:3; y = x; y(1) = 100; x, y", "x =\n   1   2   3\ny =\n   100     2     3\n"},
        Case{"CellContentsAndParts", "c = {1, 2}; c{2} = 'two'; c(3) = {[4 5]}",
             "c =\n    {[1]}    {'two'}    {1x2 double}\n"},
        Case{"NestedCellParts", "c = {}; c{2}(3) = 7; c{2}, d = {1, {2, 3}}; d{2}{1} = 9; d{2}",
             "ans =\n   0   0   7\nans =\n    {[9]}    {[3]}\n"},
        Case{"StructFields", "s.a = 1; s.b.c = [1 2 3]; s",
             "s =\n  struct with fields:\n    a: 1\n    b: [1x1 struct]\n"},
        Case{"NestedStructParts", "s.f(2) = 5; s.g{2} = 'x'; s.f, s.g, t(2).x = 7; size(t), t(2).x",
             "ans =\n   0   5\nans =\n    {0x0 double}    {'x'}\nans =\n   1   2\nans = 7\n"},
        Case{"DynamicFieldName", "n = 'speed'; s.(n) = 3; s.speed", "ans = 3\n"},
        // struct's field names were judged by the array library, whose message named its function.
        Case{"StructRefusesBadFieldNamesInItsOwnWords",
             "try, struct('', 1); catch e, disp(e.message), end\nstruct('a', 1, 'a', 2)",
             "'' is not a field name: a letter, then letters, digits or _.\n",
             "Error using struct\nThe field name 'a' is given twice.\n", 1},
        Case{"MultipleTargetsTakeParts", "x = zeros(1, 2); [x(1), c{2}] = size(ones(3, 4)); x, c",
             "x =\n   3   0\nc =\n    {0x0 double}    {[4]}\n"},
        Case{"ResultsLeftOutWithTilde", "[~, k] = max([3 9 2])", "k = 2\n"},
        Case{"LinearGrowthOfAMatrixRefused", "m = [1 2; 3 4]; m(5) = 1", "",
             "Error: A linear index past the end can grow only a vector; give a subscript for each dimension.\n", 1},
        // Grown to 6x6, the pages of x were dropped without a word.
        Case{"FoldedDimensionsRefuseToGrow", "x = reshape(1:6, 1, 2, 3); x(2, 6) = 9; size(x)", "",
             "Error: The array has more dimensions than subscripts and cannot grow; give a subscript for each.\n", 1},
        Case{"CountsMustAgree", "x = [1 2 3]; x([1 2]) = [1 2 3]", "",
             "Error: The left side selects 2 elements and the right side holds 3; they must agree, or the right side "
             "be one element.\n", 1},
        Case{"DeletionNeedsColons", "m = [1 2; 3 4]; m(1, 2) = []", "",
             "Error: Deleting needs every subscript but one to be ':'.\n", 1},
        Case{"CellPartsTakeCells", "c = {1, 2}; c(2) = 5", "",
             "Error: A double value cannot be stored with () into a cell: write c(i) = {value}, or c{i} = value.\n", 1},
        Case{"BracesNeedACell", "x = 5; x{2} = 1", "", "Error: Braces {} assign into a cell; this is a double array.\n",
             1},
        Case{"FailedAssignmentKeepsTheValue", "x = [1 2 3]; x(0) = 5", "",
             "Error: Index must hold whole numbers from 1, or be logical; 0 is not one.\n", 1},
        Case{"FieldOfANumber", "x = 1; x.f = 2", "", "Error: Only a struct has fields; this is a double value.\n", 1},
        // The index expressions see the variable's value before the assignment.
        Case{"IndexesReadTheTarget", "x = [1 2 3]; x(x(1)) = 7, x(x > 2) = 0, x(find(x == 2)) = 5, x(length(x)) = 9",
             "x =\n   7   2   3\nx =\n   0   2   0\nx =\n   0   5   0\nx =\n   0   5   9\n"},
        Case{"DeletionsReadTheTarget", "A = [1 2; 1 3]; A(A == 1) = 5, v = [1 5 3 5]; v(v == max(v)) = [], "
                                       "v(numel(v)) = []",
             "A =\n   5   2\n   5   3\nv =\n   1   3\nv = 1\n"},
        Case{"GrowthReadsTheTarget", "s(2).a = 1; s(numel(s) + 1).a = 2; size(s), c = {1, 2}; c{numel(c)} = 5",
             "ans =\n   1   3\nc =\n    {[1]}    {[5]}\n"},
        Case{"NestedPartsReadTheTarget", "s.a = [1 2 3]; s.a(s.a > 1) = 0; s.a, c = {[1 -2 3]}; k = 1; "
                                         "c{k}(c{k} > 0) = 7; c{1}, t(2).x = [1 2]; t(2).x(end + 1) = 3; t(2).x, "
                                         "n.a.b = [4 5]; n.a.b(end) = n.a.b(1); n.a.b",
             "ans =\n   1   0   0\nans =\n    7   -2    7\nans =\n   1   2   3\nans =\n   4   4\n"},
        Case{"FailedSelfReadingAssignmentKeepsTheValue",
             "x = [1 2 3]; try, x(x(1), 0) = 7; catch, end, x, s.a = [1 2]; try, s.a(s.a(1), 5, 0) = 1; catch, end, "
             "s.a, c = {1}; try, c{c{1} + 1}(0) = 1; catch, end, c",
             "x =\n   1   2   3\nans =\n   1   2\nc =\n    {[1]}\n"},
        Case{"WritesInALoopLeaveCopiesAlone", "x = zeros(1, 3); y = x; for k = 1:3, x(k) = k; end, x, y, c = {1, 2}; "
                                              "d = c; d{1} = 5; c{1}, s.a = 1; t = s; t.a = 2; s.a, x(x) = [7 8 9]",
             "x =\n   1   2   3\ny =\n   0   0   0\nans = 1\nans = 1\nx =\n   7   8   9\n"}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ControlFlow, Language,
    ::testing::Values(
        Case{"ForOverARange", "for k = 1:3, disp(k), end", "1\n2\n3\n"},
        Case{"ForOverAHugeRangeTakesEachInTurn", "for k = 1:1e15, if k > 3, break, end, end, k, for k = int8(1):2, "
                                                 "disp(class(k)), end",
             "k = 4\nint8\nint8\n"},
        Case{"ForOverColumns", "for c = [1 2; 3 4], disp(c'), end", "   1   3\n   2   4\n"},
        Case{"ForOverACellGivesCells", "for e = {1, 'a'}, disp(class(e)), end", "cell\ncell\n"},
        Case{"ForOverNothing", "for k = [], disp(k), end, for k = zeros(0, 3), disp(1), end, disp('done')", "done\n"},
        Case{"WhileAndBreak", "k = 0; while true, k = k + 1; if k > 3, break, end, end, k", "k = 4\n"},
        Case{"Continue", "s = 0; for k = 1:10, if mod(k, 2), continue, end, s = s + k; end, s", "s = 30\n"},
        Case{"IfElseifElse", "for x = [1 5 20], if x > 10, disp('big'), elseif x > 3, disp('medium'), else, "
                             "disp('small'), end, end",
             "small\nmedium\nbig\n"},
        Case{"ConditionsNeedEveryElement", "if [], disp('yes'), else, disp('no'), end, if [1 1 0], disp('yes'), "
                                           "else, disp('no'), end",
             "no\nno\n"},
        Case{"SwitchOnNumbersAndCells", "switch 3, case 1, disp('one'), case {2, 3}, disp('two or three'), "
                                        "otherwise, disp('other'), end",
             "two or three\n"},
        Case{"SwitchOnText", "switch 'b', case 'a', disp(1), case 'b', disp(2), end, switch 'z', case 'a', disp(1), "
                             "otherwise, disp('none'), end",
             "2\nnone\n"},
        Case{"TryCatchWithIdentifier", "try, error('pkg:bad', 'Value %d is %s', 4, 'bad'); catch err, "
                                       "err.identifier, err.message, end",
             "ans = 'pkg:bad'\nans = 'Value 4 is bad'\n"},
        Case{"TryCatchOfARunError", "try, x = [1 2]; x(3), catch e, disp(e.message), end, disp('on')",
             "Index exceeds the array's bounds: 3 is past 2.\non\n"},
        Case{"CatchWithoutAName", "try, error('boom'); catch, disp('caught'), end", "caught\n"},
        Case{"ErrorWithoutIdentifier", "try, error('plain message'); catch err, err, end",
             "err =\n  struct with fields:\n       message: 'plain message'\n    identifier: ''\n"},
        Case{"ErrorStopsTheStatements", "error('Value %d', 3), disp('never')", "", "Error: Value 3\n", 1},
        Case{"ErrorOfOneArgumentIsTakenAsWritten", "error('100%% sure\\n')", "", "Error: 100%% sure\\n\n", 1},
        Case{"Warnings", "warning('careful %d', 2); warning('off'); warning('hidden'); warning('on'); disp('after')",
             "Warning: careful 2\nafter\n"},
        Case{"LatestErrorAndWarning", "warning('my:id', 'hello %d', 1); [m, id] = lastwarn, try, error('q:r', 'boom'), "
                                      "catch, end, [m, id] = lasterr, old = lastwarn('set'), [m, id] = lastwarn",
             "Warning: hello 1\nm = 'hello 1'\nid = 'my:id'\nm = 'boom'\nid = 'q:r'\nold = 'hello 1'\nm = 'set'\n"
             "id = ''\n"},
        Case{"Assertions", "assert(true), assert(1 == 1, 'fine'), assert(1 == 2, 'Expected %d, got %d', 1, 2)", "",
             "Error: Expected 1, got 2\n", 1},
        Case{"AssertionOfAnArray", "assert([1 1 0])", "", "Error: Assertion failed.\n", 1},
        Case{"BreakOutsideALoop", "break", "", "Error: break stands only inside a loop.\n", 1},
        Case{"BlockNeverClosed", "if true, disp(1)", "",
             "Error: line 1, column 1: The 'if' of line 1 is never closed with 'end'.\n  if true, disp(1)\n  ^\n", 1}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Functions, Language,
    ::testing::Values(
        Case{"DefinedAfterUse", "[a, b] = twice(3)\nfunction [a, b] = twice(x)\n  a = 2 * x;\n  b = nargin;\nend",
             "a = 6\nb = 1\n"},
        Case{"OwnVariables", "x = 1; f(5), x\nfunction f(y)\n  x = y;\nend", "x = 1\n"},
        Case{"EndLeftOut", "g(2)\nfunction r = g(v)\n  r = v + 1;", "ans = 3\n"},
        Case{"ReturnEarly", "h(-1), h(1)\nfunction r = h(v)\n  r = 0;\n  if v < 0, return, end\n  r = v;\nend",
             "ans = 0\nans = 1\n"},
        Case{"Varargin", "count(1, 2, 3)\nfunction n = count(varargin)\n  n = numel(varargin);\nend", "ans = 3\n"},
        Case{"Recursion", "fact(5)\nfunction r = fact(n)\n  if n <= 1, r = 1; else, r = n * fact(n - 1); end\nend",
             "ans = 120\n"},
        Case{"UnsetOutputWithoutAnAnswerAsked", "k()\nfunction r = k()\nend", ""},
        Case{"UnsetOutput", "x = k()\nfunction r = k()\nend", "", "Error using k\nThe output 'r' was not set.\n", 1},
        Case{"TooManyInputs", "k(1)\nfunction k()\nend", "", "Error using k\nToo many input arguments.\n", 1},
        Case{"ErrorNamesTheFunction", "k()\nfunction k()\n  error('inside');\nend", "", "Error using k\ninside\n", 1},
        Case{"EndlessRecursionStops", "f(1)\nfunction f(n)\n  f(n + 1);\nend", "",
             "Error using f\nFunctions call each other too deeply: more than 256 calls are running.\n", 1}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Builtins, Language,
    ::testing::Values(
        Case{"Sums", "sum([1 2; 3 4]), sum([1 2; 3 4], 2), sum([]), sum(zeros(0, 3)), prod([1 2 3 4])",
             "ans =\n   4   6\nans =\n   3\n   7\nans = 0\nans =\n   0   0   0\nans = 24\n"},
        Case{"CumulativeSums", "cumsum([1 2 3]), cumsum([1 2; 3 4], 2)", "ans =\n   1   3   6\nans =\n   1   3\n   3   7\n"},
        Case{"SumsKeepIntegerClasses", "sum(int8([100 100])), class(sum(true(1, 3)))",
             "ans =\n  int8\n   127\nans = 'double'\n"},
        Case{"MaxAndMin", "[m, k] = max([3 9 2 9]), max([1 5; 7 2]), min([4 NaN 1]), max([1 5], [3 2]), max(NaN)",
             "m = 9\nk = 2\nans =\n   7   5\nans = 1\nans =\n   3   5\nans = NaN\n"},
        Case{"Magnitudes", "abs([-1.5 2]), abs(int8(-128)), abs(3+4i)",
             "ans =\n   1.5000   2.0000\nans =\n  int8\n   127\nans = 5\n"},
        Case{"RootsExponentsLogarithms", "sqrt(16), sqrt(-4), exp(0), log(1), log(-1)",
             "ans = 4\nans = 0.0000 + 2.0000i\nans = 1\nans = 0\nans = 0.0000 + 3.1416i\n"},
        Case{"Rounding", "[floor(-2.5), ceil(-2.5), round(-2.5), round(2.5), fix(-2.5)]",
             "ans =\n   -3   -2   -3    3   -2\n"},
        Case{"Remainders", "[mod(-7, 3), rem(-7, 3), mod(5, 0), rem(5, 0), mod(5.5, 2)], mod(int8(-7), int8(3))",
             "ans =\n    2.0000   -1.0000    5.0000       NaN    1.5000\nans =\n  int8\n   2\n"},
        Case{"AnyAndAll", "any([0 0 1]), all([1 1 0]), any([]), all([]), any([0 NaN]), any([0 1; 0 0])",
             TRUE_ANS FALSE_ANS FALSE_ANS TRUE_ANS FALSE_ANS "ans =\n  1x2 logical array\n   0   1\n"},
        Case{"Find", "find([0 3 0 5]), find([0; 1; 1]), find([0 1 1 1], 2), [r, c] = find([0 1; 1 0])",
             "ans =\n   2   4\nans =\n   2\n   3\nans =\n   2   3\nr =\n   2\n   1\nc =\n   1\n   2\n"},
        Case{"SizesAndShapes", "isempty([]), length(zeros(3, 7)), length([]), ndims(ones(2, 3, 4)), ndims(5)",
             TRUE_ANS "ans = 7\nans = 0\nans = 3\nans = 2\n"},
        Case{"Eye", "eye(2), eye(2, 3), class(eye(2, 'int8'))",
             "ans =\n   1   0\n   0   1\nans =\n   1   0   0\n   0   1   0\nans = 'int8'\n"},
        Case{"Linspace", "linspace(0, 1, 5), linspace(1, 2, 1), size(linspace(0, 1, 0)), numel(linspace(0, 1))",
             "ans =\n        0   0.2500   0.5000   0.7500   1.0000\nans = 2\nans =\n   1   0\nans = 100\n"},
        Case{"Repmat", "repmat([1 2], 2, 2), repmat('ab', 1, 3)", "ans =\n   1   2   1   2\n   1   2   1   2\nans = 'ababab'\n"},
        Case{"EmptyDimensionsReturnAtOnce", "size(eye(1e9, 0)), size(repmat(zeros(0, 1), 1e15, 1))",
             "ans =\n   1000000000            0\nans =\n   0   1\n"},
        Case{"ClassTests", "[isa(int8(1), 'integer'), isa(1, 'float'), isa(1, 'numeric'), isa('a', 'char'), "
                           "iscell({}), ischar('a'), isnumeric('a'), islogical(true), isstruct(1), isreal(1i)]",
             "ans =\n  1x10 logical array\n   1   1   1   1   1   1   0   1   0   0\n"},
        Case{"SpecialValues", "isnan([1 NaN]), isinf([Inf -Inf 1])",
             "ans =\n  1x2 logical array\n   0   1\nans =\n  1x3 logical array\n   1   1   0\n"},
        Case{"Strcmp", "strcmp('abc', 'abc'), strcmp('abc', 'ab'), strcmp({'a', 'b'}, 'a'), strcmp(1, 1)",
             TRUE_ANS FALSE_ANS "ans =\n  1x2 logical array\n   1   0\n" FALSE_ANS},
        Case{"Exist", "x = 1; [exist('x'), exist('sum'), exist('echotext'), exist('nosuchthing'), exist('/'), "
                      "exist('x', 'var')]",
             "ans =\n   1   5   3   0   7   1\n"},
        Case{"Sprintf", "sprintf('%d|%5.2f|%s|%c', 3, pi, 'ab', 65), sprintf('%d,', [1 2 3]), sprintf('%d', 1.5), "
                        "sprintf('%x %o %e', 255, 8, 12345.678)",
             "ans = '3| 3.14|ab|A'\nans = '1,2,3,'\nans = '1.500000e+00'\nans = 'ff 10 1.234568e+04'\n"},
        Case{"SprintfRecyclesAndStops", "sprintf('%s=%d;', 'a', 1, 'b', 2), sprintf('%d and %d', 1), "
                                        "sprintf('100%%'), sprintf('%d', Inf), sprintf('%5s|%-5s|', 'ab', 'cd')",
             "ans = 'a=1;b=2;'\nans = '1 and '\nans = '100%'\nans = 'Inf'\nans = '   ab|cd   |'\n"},
        Case{"Fprintf", "fprintf('%d: %s\\n', 7, 'seven'); fprintf(1, 'tab\\there\\n'); fprintf('end')",
             "7: seven\ntab\there\nend"},
        Case{"FprintfToStandardError", "fprintf(2, 'to %s\\n', 'err');", "", "to err\n"},
        Case{"Num2str", "num2str(pi), num2str(42), num2str(-0.5), num2str([1 2 3]), num2str(1.23456789, 8), "
                        "num2str(1+2i), num2str(7, '%05d')",
             "ans = '3.1416'\nans = '42'\nans = '-0.5'\nans = '1  2  3'\nans = '1.2345679'\nans = '1+2i'\n"
             "ans = '00007'\n"},
        Case{"Num2strOfAMatrix", "num2str([10 2; 3 400])", "ans =\n    '10    2'\n    ' 3  400'\n"},
        Case{"Mat2str", "mat2str([1 2; 3 4]), mat2str(pi), mat2str(pi, 4), mat2str([true false]), mat2str('it''s'), "
                        "mat2str(zeros(0, 3)), mat2str([])",
             "ans = '[1 2;3 4]'\nans = '3.14159265358979'\nans = '3.142'\nans = '[true false]'\nans = ''it''s''\n"
             "ans = 'zeros(0,3)'\nans = '[]'\n"},
        Case{"TicToc", "tic; t = toc; t >= 0 && t < 60", TRUE_ANS},
        Case{"TocWithoutTic", "toc", "", "Error using toc\nStart the timer with tic first.\n", 1},
        Case{"WhoAndWhos", "b = 1; a = 'xy'; who, whos",
             "Your variables are:\na  b\n  Name  Size            Bytes  Class     Attributes\n"
             "  a     1x2                 4  char\n  b     1x1                 8  double\n"},
        Case{"WhoGivesACell", "b = 1; a = 2; c = who", "c =\n    {'a'}\n    {'b'}\n"},
        Case{"HelpOfABuiltin", "help sum",
             "  sum(x), sum(x, dim): the sum along the first dimension that is not 1, or dim\n  sum is a built-in.\n"},
        Case{"HelpOfAFunction", "help twice\nfunction r = twice(x)\n  r = 2 * x;\nend",
             "twice is a function defined in this session, at line 2.\n"},
        Case{"HelpOfAnUnknownName", "help nosuch", "",
             "Error using help\n'nosuch' is neither a function, a built-in nor a plug-in on the path.\n", 1},
        Case{"ClearAllClearsFunctionsToo", "x = 1; clear all; exist('x'), f\nfunction f()\nend", "ans = 0\n",
             "Error: Unknown name 'f': it is neither a variable, a function, a built-in nor a plug-in on the path.\n",
             1},
        Case{"RefusedForItsOutputCountBeforeItActs", "x = 1; y = clear", "",
             "Error using clear\nIt gives no result to assign.\n", 1},
        Case{"DispRefusedBeforeItShows", "y = disp(7)", "", "Error using disp\nIt gives no result to assign.\n", 1},
        Case{"FigureExportSaysWhichFolderFailed", "try, exportfigures('/proc/nope'), catch e, disp(e.message), end, "
                                                  "exportfigures('/proc/version/x')",
             "Cannot make the folder /proc/nope: No such file or directory.\n",
             "Error using exportfigures\nCannot make the folder /proc/version/x: Not a directory.\n", 1},
        Case{"ClearKeepsTheWorkspaceWhenRefused", "x = 1; try, y = clear; catch, end, x", "x = 1\n"}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Limits, Language,
    ::testing::Values(
        Case{"RangeEndNotOvershot", "numel(0:1:2.9999999999), numel(10:-1:9.0000000001), numel(0:0.1:1), "
                                    "numel(1e10:1:1e10+4.9)",
             "ans = 3\nans = 2\nans = 11\nans = 5\n"},
        Case{"RangeLastElementIsTheEnd", "r = 0:0.1:0.3; r(end) == 0.3, x = 10:-1:9.0000000001; x(end) == 9.0000000001",
             TRUE_ANS TRUE_ANS},
        Case{"InfiniteStepGivesTheFirstElement", "1:Inf:5, 1:-Inf:5", "ans = 1\nans = 1x0 empty double\n"},
        Case{"InfiniteRangeRefused", "1:Inf", "", "Error: A range of that many elements is too large.\n", 1},
        Case{"IndexOfInfinity", "x = [1 2 3]; x(Inf)", "", "Error: Index exceeds the array's bounds: Inf is past 3.\n", 1},
        Case{"IndexOfAHugeNumber", "x = [1 2 3]; x(1e20)", "",
             "Error: Index exceeds the array's bounds: 1e+20 is past 3.\n", 1},
        Case{"AssignmentAtAHugeIndex", "x = 1; x(1e20) = 2", "", "Error: Index 1e+20 is too large to grow an array to.\n",
             1},
        Case{"AssignmentAtInfinity", "x = 1; x(Inf) = 2", "", "Error: Index Inf is too large to grow an array to.\n", 1}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    FieldsOfStructArrays, Language,
    ::testing::Values(
        Case{"JoinedAndGathered", "s = struct('a', {1, 2, 3}, 'b', {'x', 'yy', 'z'}); [s.a], {s.b}, numel({s(2:3).a})",
             "ans =\n   1   2   3\nans =\n    {'x'}    {'yy'}    {'z'}\nans = 2\n"},
        Case{"AsArgumentsAndSeveralResults", "s = struct('a', {4, 'two'}); [p, q] = s.a; disp(p), disp(q), "
                                             "isequal({s.a}, {4, 'two'})",
             "4\ntwo\n" TRUE_ANS},
        Case{"EachShownAsAns", "s = struct('a', {1, 2}); s.a", "ans = 1\nans = 2\n"},
        Case{"EmptyFieldsAreEmpty", "t(3).f = 5; [t.f], size({t.f})", "ans = 5\nans =\n   1   3\n"},
        Case{"TooFewValuesRefused", "s = struct('a', {1, 2}); [p, q, r] = s.a", "",
             "Error: The struct array gives 2 values for 3 names.\n", 1},
        Case{"NoSuchFieldRefused", "s = struct('a', {1, 2}); [s.b]", "", "Error: This struct has no field 'b'.\n", 1}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    GlobalAndPersistent, Language,
    ::testing::Values(
        Case{"GlobalIsOneValueWhereverDeclared",
             "function bump()\n  global counter\n  counter = counter + 1;\nend\n"
             "global counter\ncounter = 10; bump(); bump(); counter, counter(2) = 7; bump(); counter",
             "counter = 12\ncounter =\n   13    8\n"},
        Case{"GlobalStartsEmptyAndStaysLocalElsewhere",
             "function show()\n  disp(exist('g'))\n  global g\n  disp(isempty(g))\nend\nshow(), g = 1; show()",
             "0\n1\n0\n1\n"},
        Case{"PersistentKeepsItsValueBetweenCalls",
             "function n = calls()\n  persistent k\n  if isempty(k), k = 0; end\n  k = k + 1; n = k;\nend\n"
             "function n = others()\n  persistent k\n  if isempty(k), k = 100; end\n  k = k + 1; n = k;\nend\n"
             "calls(); others(); calls(), others()",
             "ans = 2\nans = 102\n"},
        Case{"PersistentOnlyInAFunction", "persistent k", "",
             "Error using persistent\npersistent stands only inside a function.\n", 1}),
    case_name);
// clang-format on

}  // namespace
}  // namespace mexhost::testing
