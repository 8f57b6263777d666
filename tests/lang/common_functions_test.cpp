// The common numerical and text functions: tables of statements with the
// exact output they must give, and identities holding each function to its
// plain definition (sums in order, as the operators add).
#include <gtest/gtest.h>

#include "statement_case.h"

namespace mexhost::testing {
namespace {

// Runs short statements through the program's numerical, text and calling functions and compares
// what they show with literal text. The tables all feed this one suite, and a single test body
// hands each row to expect_shows_exactly. The prefix of a table, such as Texts or
// RegularExpressions, becomes part of the test name, which is why both of these may have a row
// named Split. Where a result depends on random numbers or rounding, the row has the program
// compare two computations and expects TRUE_ANS, a string literal joined to its neighbours.
class CommonFunctions : public ::testing::TestWithParam<Case> {};

// A row gives its name, the statements and the expected output, and for a refusal also the error
// text and the status 1. Refusal rows leave the output empty, so they also hold that nothing is
// shown before the error. A new case needs only a new row.
TEST_P(CommonFunctions, ShowExactlyThis) { expect_shows_exactly(GetParam()); }

// The identities use isequal, so they hold to the last bit: adding in another order inside mean,
// var or std may break them. The first std takes weight 1 and divides by the count: the eight
// values have mean 5 and squared deviations summing to 32, and 32 / 8 = 4 has the root 2. Without
// the weight the divisor is one less. Integer classes differ by function: mean of int8 1 and 2 is
// the double 1.5, median stays int8 and rounds to 2, and diff of uint8 5 and 3 saturates at 0.
INSTANTIATE_TEST_SUITE_P(
    Statistics, CommonFunctions,
    ::testing::Values(
        Case{"MeanAlongEachDimension",
             "mean([1 2; 3 4]), mean([1 2; 3 4], 2), mean(int8([1 2])), class(mean(single(1)))",
             "ans =\n   2   3\nans =\n   1.5000\n   3.5000\nans = 1.5000\nans = 'single'\n"},
        Case{"MeanIsTheSumInOrderOverTheCount",
             "x = rand(3, 5) * 1e3; isequal(mean(x), sum(x) / 3), isequal(mean(x, 2), sum(x, 2) / 5)",
             TRUE_ANS TRUE_ANS},
        Case{"MeanOfNothingIsNaN", "mean([]), mean(zeros(0, 3))", "ans = NaN\nans =\n   NaN   NaN   NaN\n"},
        Case{"Median",
             "median([3 1 2]), median([4 1 3 2]), median([1 NaN 3]), median(int8([1 2])), median([1 3; 5 7], 2)",
             "ans = 2\nans = 2.5000\nans = NaN\nans =\n  int8\n   2\nans =\n   2\n   6\n"},
        Case{"StdAndVarMatchTheirDefinition",
             "x = rand(1, 9); m = sum(x) / 9; s = 0; for v = x, s = s + (v - m) ^ 2; end\n"
             "isequal(var(x), s / 8), isequal(std(x), sqrt(s / 8)), isequal(std(x, 1), sqrt(s / 9))",
             TRUE_ANS TRUE_ANS TRUE_ANS},
        Case{"StdForms", "std([2 4 4 4 5 5 7 9], 1), std(5), std([1 2; 3 5]), std([1 2; 3 5], 0, 2)",
             "ans = 2\nans = 0\nans =\n   1.4142   2.1213\nans =\n   0.7071\n   1.4142\n"},
        Case{"StdWeightVectorsRefused", "std([1 2], [1 1])", "",
             "Error using std\nstd takes the weight 0 or 1; weight vectors are not supported.\n", 1},
        Case{"Diff",
             "diff([1 4 9 16]), diff([1 4 9 16], 2), diff([1 2; 4 8]), diff([1 2; 4 8], 1, 2), diff(5), "
             "diff(uint8([5 3]))",
             "ans =\n   3   5   7\nans =\n   2   2\nans =\n   3   6\nans =\n   1\n   4\nans = 0x1 empty double\n"
             "ans =\n  uint8\n   0\n"},
        Case{"ReductionsOfTextRefused", "median({1})", "",
             "Error using median\nmedian takes numbers; this is a cell value.\n", 1}),
    case_name);

// Equal values keep their order in both directions, so descending is not ascending reversed: in [1
// NaN 2 1] the ones come out with places 1 and 4. NaN sorts as the largest value, last when
// ascending and first when descending, and unique keeps every NaN. For x = [3 1 3 2 1], i holds
// the first place of each value (2, 4, 1) and j the place in u of each element; both are columns
// although x is a row. A positive circshift moves towards higher indices: shifting 1:5 by 2 puts 1
// in third place.
INSTANTIATE_TEST_SUITE_P(
    Ordering, CommonFunctions,
    ::testing::Values(
        Case{"SortWithPlaces", "[s, k] = sort([3 1 NaN 2 1])",
             "s =\n     1     1     2     3   NaN\nk =\n   2   5   4   1   3\n"},
        Case{"SortDescendingPutsNaNFirstAndKeepsTies", "[s, k] = sort([1 NaN 2 1], 'descend')",
             "s =\n   NaN     2     1     1\nk =\n   2   3   1   4\n"},
        Case{"SortAlongEachDimension", "sort([3 1; 2 4]), sort([3 1; 2 4], 2), sort([3 1; 2 4], 2, 'descend')",
             "ans =\n   2   1\n   3   4\nans =\n   1   3\n   2   4\nans =\n   3   1\n   4   2\n"},
        Case{"SortKeepsTheClass", "sort(int8([3 -1])), sort('cab'), sort([true false])",
             "ans =\n  1x2 int8 row vector\n   -1    3\nans = 'abc'\nans =\n  1x2 logical array\n   0   1\n"},
        Case{"SortTextsOfACell", "sort({'pear', 'apple', 'fig'})", "ans =\n    {'apple'}    {'fig'}    {'pear'}\n"},
        Case{"SortRefusals", "sort([1 2], 'up')", "", "Error using sort\nThe sort mode is 'ascend' or 'descend'.\n", 1},
        Case{"SortOfComplexRefused", "sort([1i 2])", "", "Error using sort\nsort of complex values is not supported.\n",
             1},
        Case{"Unique", "x = [3 1 3 2 1]; [u, i, j] = unique(x)\nisequal(u(j), x), isequal(x(i), u)",
             "u =\n   1   2   3\ni =\n   2\n   4\n   1\nj =\n   3\n   1\n   3\n   2\n   1\n" TRUE_ANS TRUE_ANS},
        Case{"UniqueShapesAndOrders",
             "unique([2; 1; 2]), unique([3 1 3], 'stable'), unique({'b', 'a', 'b'}), unique([NaN NaN])",
             "ans =\n   1\n   2\nans =\n   3   1\nans =\n    {'a'}    {'b'}\nans =\n   NaN   NaN\n"},
        Case{"UniqueOptionRefused", "unique([1 2], 'rows')", "",
             "Error using unique\nunique takes the options 'sorted' and 'stable'; 'rows' is not supported.\n", 1},
        Case{"Flips", "fliplr([1 2 3]), flipud([1 2; 3 4]), fliplr({'a', 2})",
             "ans =\n   3   2   1\nans =\n   3   4\n   1   2\nans =\n    {[2]}    {'a'}\n"},
        Case{"FlipOfPagesRefused", "fliplr(ones(2, 2, 2))", "",
             "Error using fliplr\nfliplr takes matrices of two dimensions; this is 2x2x2.\n", 1},
        Case{"Circshift",
             "circshift(1:5, 2), circshift(1:5, -1), circshift([1 2; 3 4], 1, 2), circshift([1 2; 3 4], [1 1]), "
             "circshift([1; 2; 3], 1)",
             "ans =\n   4   5   1   2   3\nans =\n   2   3   4   5   1\nans =\n   2   1\n   4   3\nans =\n   4   3\n   "
             "2   1\n"
             "ans =\n   3\n   1\n   2\n"},
        Case{"CircshiftWholeShiftsOnly", "circshift(1:3, 0.5)", "",
             "Error using circshift\nShifts must be whole numbers.\n", 1}),
    case_name);

// The loop over magic squares prints a size only when a check fails, so 'checked' alone means that
// 3 to 10 all passed; for n = 3 the sum is 3 * 10 / 2 = 15. Size 2 is left out because its square
// has unequal sums. Two norm rows pull against each other: ordinary values must give exactly the
// root of the summed squares, yet 1e200, whose square overflows a double, must still give a finite
// norm. dot conjugates its first argument, so [1i 2] with [1 1] gives 2 - 1i. A singular inv warns
// within the normal output and is no error.
INSTANTIATE_TEST_SUITE_P(
    Matrices, CommonFunctions,
    ::testing::Values(
        Case{"MagicSquaresOfEachKind", "magic(3), magic(4), magic(2)",
             "ans =\n   8   1   6\n   3   5   7\n   4   9   2\nans =\n   16    2    3   13\n    5   11   10    8\n"
             "    9    7    6   12\n    4   14   15    1\nans =\n   4   3\n   1   2\n"},
        Case{"MagicSumsAgree",
             "for n = 3:10, m = magic(n); s = n * (n^2 + 1) / 2; "
             "ok = all(sum(m) == s) && all(sum(m, 2) == s) && trace(m) == s && trace(fliplr(m)) == s "
             "&& isequal(sort(m(:))', 1:n^2); if ~ok, disp(n), end, end, disp('checked')",
             "checked\n"},
        Case{"Kron", "kron([1 2], [1; 10]), kron(eye(2), [1 2])",
             "ans =\n    1    2\n   10   20\nans =\n   1   2   0   0\n   0   0   1   2\n"},
        Case{"TraceDotCross",
             "trace([1 2; 3 4]), dot([1 2 3], [4 5 6]), dot([1 2; 3 4], [1 1; 1 1]), dot([1i 2], [1 1]), "
             "cross([1 0 0], [0 1 0])",
             "ans = 5\nans = 32\nans =\n   4   6\nans = 2.0000 - 1.0000i\nans =\n   0   0   1\n"},
        Case{"DotIsTheSumOfProductsInOrder",
             "a = rand(1, 50); b = rand(1, 50); isequal(dot(a, b), sum(a .* b)), "
             "isequal(dot(a, b), a * b')",
             TRUE_ANS TRUE_ANS},
        Case{"Norms",
             "norm([3 4]), norm([3 4], 1), norm([3 -4], Inf), norm([1 2 3], 3) - 36^(1/3), norm([1 2; 3 4], 1), "
             "norm([1 2; 3 4], Inf), norm([1 2; 3 4], 'fro')^2, norm(magic(4)), norm([1e200 1e200]) / 1e200",
             "ans = 5\nans = 7\nans = 4\nans = 0\nans = 6\nans = 7\nans = 30\nans = 34\nans = 1.4142\n"},
        Case{"NormIsTheRootOfTheSquaresInOrder", "x = rand(1, 30); isequal(norm(x), sqrt(sum(x .^ 2)))", TRUE_ANS},
        Case{"TwoNormOfAMatrixIsItsLargestSingularValue", "A = [2 0; 0 -3]; norm(A), abs(norm([1 1; 1 1]) - 2) < 1e-14",
             "ans = 3\n" TRUE_ANS},
        Case{"NormKindRefused", "norm([1 2; 3 4], 3)", "",
             "Error using norm\nnorm of a matrix takes the kinds 1, 2, Inf and 'fro'; other kinds are not supported.\n",
             1},
        Case{"DetAndInv",
             "det([1 2; 3 4]), det(magic(3)), det([1 2; 2 4]), det([]), inv([2 0; 0 4]), "
             "A = [4 7; 2 6]; max(max(abs(inv(A) * A - eye(2)))) < 1e-15",
             "ans = -2\nans = -360\nans = 0\nans = 1\nans =\n   0.5000        0\n        0   0.2500\n" TRUE_ANS},
        Case{"InvOfSingularWarns", "inv([1 1; 1 1]);", "Warning: Matrix is singular to working precision.\n"},
        Case{"SquareNeeded", "det([1 2 3])", "", "Error using det\ndet needs a square matrix; this is 1x3.\n", 1},
        Case{"InvOfComplexRefused", "inv([1i 0; 0 1])", "",
             "Error using inv\ninv of a complex matrix is not supported.\n", 1},
        Case{"Rank",
             "rank(magic(4)), rank(eye(3)), rank([1 2; 2 4]), rank(zeros(2, 3)), rank([1 2 3; 4 5 6]), "
             "rank([1 0; 0 1e-10]), rank([1 0; 0 1e-10], 1e-5)",
             "ans = 3\nans = 3\nans = 1\nans = 0\nans = 2\nans = 2\nans = 1\n"},
        Case{"CrossNeedsThreeElements", "cross([1 2], [3 4])", "",
             "Error using cross\ncross takes two vectors of three elements; this is 1x2.\n", 1}),
    case_name);

// The answers are joined into one array, to be read in the order of the calls: a row is a row, a
// column is not, 5 counts as a vector and as a scalar, a 2x2 matrix is no vector, [] is no scalar,
// and 1x2x2 is no row because of its third dimension. The generator rows compare sequences and
// never state a number, so they hold that seeding restarts the sequence, and that rng('default')
// and rand('seed', 0) start the same one, whatever the numbers are.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CommonFunctions,
    ::testing::Values(Case{"ShapeQuestions",
                           "[isrow([1 2]), isrow([1; 2]), iscolumn([1; 2]), isvector(5), isvector(ones(2)), "
                           "isscalar(5), isscalar([]), isrow(ones(1, 2, 2))]",
                           "ans =\n  1x8 logical array\n   1   0   1   1   0   1   0   0\n"},
                      Case{"RngRestartsTheNumbers",
                           "rng(7); a = rand(1, 3); rng(7); isequal(a, rand(1, 3)), rng('default'); b = rand; "
                           "rand('seed', 0); b == rand",
                           TRUE_ANS TRUE_ANS},
                      Case{"RngGeneratorRefused", "rng(1, 'philox')", "",
                           "Error using rng\nrng takes the generator 'twister' only; 'philox' is not supported.\n", 1}),
    case_name);

// A doubled backslash in C++ reaches the program as the two characters \t or \n; strsplit and
// strjoin turn them into a tab or newline themselves, hence the code 10 between 120 and 121.
// strcat drops trailing spaces of plain text but keeps those inside cells: 'a ' and 'b ' lose
// theirs, {'a '} does not. strsplit merges neighbouring delimiters unless told otherwise, so
// 'a,,b' gives two pieces, or three with CollapseDelimiters false. int2str rounds halves away from
// zero: 2.5 gives 3 and -0.5 gives -1. strcmp with a number answers false and raises no error.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommonFunctions,
    ::testing::Values(
        Case{"Case", "upper('abc Z1'), lower({'AB', 'Cd'}), size(upper(['ab'; 'cd']))",
             "ans = 'ABC Z1'\nans =\n    {'ab'}    {'cd'}\nans =\n   2   2\n"},
        Case{"Comparisons",
             "[strcmp('a', 'a'), strcmp('a', 1), strcmpi('ABC', 'abc'), strncmp('abcd', 'abxx', 2), "
             "strncmp('ab', 'abc', 3), strncmpi('ABc', 'abd', 2)], strcmp({'a', 'b'}, 'a')",
             "ans =\n  1x6 logical array\n   1   0   1   1   0   1\nans =\n  1x2 logical array\n   1   0\n"},
        Case{"Trim", "strtrim(sprintf('  a b \\t\\n')), strtrim({' x', 'y '})",
             "ans = 'a b'\nans =\n    {'x'}    {'y'}\n"},
        Case{"Split",
             "strsplit('a b  c'), strsplit('a,,b', ','), strsplit('a, b;c', {', ', ';'}), "
             "numel(strsplit('a,,b', ',', 'CollapseDelimiters', false)), strsplit(sprintf('a\\tb'), '\\t')",
             "ans =\n    {'a'}    {'b'}    {'c'}\nans =\n    {'a'}    {'b'}\nans =\n    {'a'}    {'b'}    {'c'}\n"
             "ans = 3\nans =\n    {'a'}    {'b'}\n"},
        Case{"Join", "strjoin({'a', 'b', 'c'}, ', '), strjoin({'x', 'y'}), double(strjoin({'x', 'y'}, '\\n'))",
             "ans = 'a, b, c'\nans = 'x y'\nans =\n   120    10   121\n"},
        Case{"Strcat", "strcat('a ', 'b ', 'c'), strcat({'a '}, 'b'), strcat({'x', 'y'}, '_', {'1', '2'})",
             "ans = 'abc'\nans =\n    {'a b'}\nans =\n    {'x_1'}    {'y_2'}\n"},
        Case{"Strrep", "strrep('hello world', 'o', '0'), strrep('aaa', 'aa', 'b'), strrep({'ab', 'b'}, 'b', 'c')",
             "ans = 'hell0 w0rld'\nans = 'ba'\nans =\n    {'ac'}    {'c'}\n"},
        Case{"Str2double",
             "str2double('3.5e2'), str2double(' -Inf '), str2double('1,000'), str2double('2-3i'), "
             "str2double('1x'), str2double(5), str2double({'1', 'x'})",
             "ans = 350\nans = -Inf\nans = 1000\nans = 2.0000 - 3.0000i\nans = NaN\nans = NaN\nans =\n     1   NaN\n"},
        Case{"Int2str", "int2str(2.5), int2str([1.2 3.7; -0.5 10])", "ans = '3'\nans =\n    ' 1   4'\n    '-1  10'\n"},
        Case{"TextFunctionsNameWhatTheyTake", "upper(5)", "",
             "Error using upper\nupper takes text or a cell of texts; this is a double value.\n", 1}),
    case_name);

// Positions count characters from 1, not bytes: the accented e takes two bytes in UTF-8, yet the t
// after it is at 2. Results come in the order of the options, and 'once' gives the bare value
// where the plain form gives a cell or list, with '' for a text not found. Several expressions are
// applied in turn, each to the result of the one before: 'abc' becomes '1bc', then '1b3'. In a
// replacement $0 is the whole match, so '${2}$0' on 'ab' gives 'b' and 'ab'. The bad expression is
// reported at 3, one past its two characters.
INSTANTIATE_TEST_SUITE_P(
    RegularExpressions, CommonFunctions,
    ::testing::Values(
        Case{"StartsByDefault", "regexp('ab12cd345', '\\d+'), [s, e] = regexp('ab12cd345', '\\d+')",
             "ans =\n   3   7\ns =\n   3   7\ne =\n   4   9\n"},
        Case{"OutputsInTheOrderAsked", "[m, s] = regexp('ab12cd345', '\\d+', 'match', 'start')",
             "m =\n    {'12'}    {'345'}\ns =\n   3   7\n"},
        Case{"TokensAndNames",
             "[t, n] = regexp('x=1, y=22', '(?<key>\\w)=(?<val>\\d+)', 'tokens', 'names'); t{2}, n(2).val, size(n)",
             "ans =\n    {'y'}    {'22'}\nans = '22'\nans =\n   1   2\n"},
        Case{"TokensOfAnExpressionWithoutGroupsAreTheMatches", "t = regexp('a1b2', '\\d', 'tokens'); t{2}",
             "ans =\n    {'2'}\n"},
        Case{"TokenExtents", "e = regexp('xaby', 'a(b)', 'tokenExtents'); e{1}", "ans =\n   3   3\n"},
        Case{"Split", "regexp('a1b22c', '\\d+', 'split')", "ans =\n    {'a'}    {'b'}    {'c'}\n"},
        Case{"Once",
             "regexp('abcb', 'b', 'match', 'once'), regexp('abc', 'x', 'match', 'once'), "
             "regexp('abcb', 'b', 'once'), regexp('abc', 'x')",
             "ans = 'b'\nans = ''\nans = 2\nans = 1x0 empty double\n"},
        Case{"IgnoringCase", "regexp('ABC', 'b', 'match', 'ignorecase'), regexpi('ABC', 'b')",
             "ans =\n    {'B'}\nans = 2\n"},
        Case{"PositionsCountCharacters", "regexp('\u00e9t\u00e9', 't')", "ans = 2\n"},
        Case{"EachTextOfACell", "regexp({'a1', 'b22'}, '\\d+', 'match')", "ans =\n    {1x1 cell}    {1x1 cell}\n"},
        Case{"EmptyMatchesAreLeftOut", "regexp('abc', 'x*', 'match')", "ans = 1x0 empty cell\n"},
        Case{"Replace",
             "regexprep('hello world', '(\\w+) (\\w+)', '$2 $1'), regexprep('aaa', 'a', 'b', 'once'), "
             "regexprep('AbA', 'a', '-', 'ignorecase'), regexprep('a,b', ',', '\\t') == sprintf('a\\tb')",
             "ans = 'world hello'\nans = 'baa'\nans = '-b-'\nans =\n  1x3 logical array\n   1   1   1\n"},
        Case{"ReplaceInEachTextAndWithSeveralExpressions",
             "regexprep({'aa', 'ba'}, 'a', 'x'), regexprep('abc', {'a', 'c'}, {'1', '3'}), regexprep('ab', '(a)(b)', "
             "'${2}$0')",
             "ans =\n    {'xx'}    {'bx'}\nans = '1b3'\nans = 'bab'\n"},
        Case{"BadExpressionSaysWhere", "regexp('a', 'b(')", "",
             "Error using regexp\nThe expression is not valid at character 3: missing closing parenthesis.\n", 1},
        Case{"UnknownOptionNamed", "regexp('a', 'a', 'lineanchors')", "",
             "Error using regexp\nregexp takes the options 'match', 'tokens', 'names', 'start', 'end', 'split', "
             "'tokenExtents', 'once', 'ignorecase' and 'matchcase'; 'lineanchors' is not supported.\n",
             1}),
    case_name);

// Uniform results take the shape of the input, and each call must give one value. That is why
// 'class' is refused on {1}: its answer 'double' is a text of six characters. One complex result
// makes the whole array complex, so the root of 4 is shown as 2.0000 + 0.0000i beside that of -1.
// The error handler receives the error, with the index of the failing call, and then the inputs:
// 'x' is second, so fallback shows my:text and returns -2, and the calls go on to 8. The
// identifier therefore appears before the array.
INSTANTIATE_TEST_SUITE_P(
    CallsByName, CommonFunctions,
    ::testing::Values(
        Case{"Feval", "feval('max', [3 9 2]), [m, k] = feval('max', [3 9 2])", "ans = 9\nm = 9\nk = 2\n"},
        Case{"CellfunUniform", "cellfun('isempty', {1, [], 'a', ''}), cellfun('numel', {1:3, 'ab'; {}, 5})",
             "ans =\n  1x4 logical array\n   0   1   0   1\nans =\n   3   2\n   0   1\n"},
        Case{"CellfunIntoCells", "c = cellfun('upper', {'a', 'bc'}, 'UniformOutput', false)",
             "c =\n    {'A'}    {'BC'}\n"},
        Case{"ArrayfunWithSeveralResultsAndInputs",
             "function [a, b] = pair(x, y)\n  a = x + y; b = x * y;\nend\n[s, p] = arrayfun('pair', [1 2 3], [4 5 6])",
             "s =\n   5   7   9\np =\n    4   10   18\n"},
        Case{"ComplexResultsWidenTheArray", "arrayfun('sqrt', [4 -1])",
             "ans =\n   2.0000 + 0.0000i   0.0000 + 1.0000i\n"},
        Case{"ErrorHandlerGivesTheResultInstead",
             "function r = strict(x)\n  if ischar(x), error('my:text', 'no text'); end\n  r = x;\nend\n"
             "function r = fallback(err, x)\n  disp(err.identifier), r = -err.index;\nend\n"
             "cellfun('strict', {7, 'x', 8}, 'ErrorHandler', 'fallback')",
             "my:text\nans =\n    7   -2    8\n"},
        Case{"NonScalarResultNeedsCells", "cellfun('size', {1:3})", "",
             "Error using cellfun\nThe result at 1 is not one value; give 'UniformOutput', false.\n", 1},
        Case{"MixedClassesNeedCells", "cellfun('class', {1})", "",
             "Error using cellfun\nThe result at 1 is not one value; give 'UniformOutput', false.\n", 1},
        Case{"SizesMustAgree", "arrayfun('plus', [1 2], [1 2 3])", "",
             "Error using arrayfun\narrayfun needs inputs of one size: 1x2 and 1x3.\n", 1},
        Case{"NotAFunction", "cellfun(1, {1})", "",
             "Error using cellfun\ncellfun takes a function handle or a function's name as text; this is a double "
             "value.\n",
             1}),
    case_name);

}  // namespace
}  // namespace mexhost::testing
