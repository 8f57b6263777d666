// Sparse matrices in the language: made, shown, read and checked against
// full arrays, and through plug-ins that call the host by name.
#include <gtest/gtest.h>

#include "statement_case.h"

namespace mexhost::testing {
namespace {

// Runs statement lists about sparse matrices through the mexhost program and compares what comes
// back with fixed text. Each row below is handed to the one test body, which passes it to
// expect_shows_exactly; that starts a run of its own, so no variable carries over from row to row.
// The fixture plug-ins are on the path in these runs, which the matmul and pageflip rows rely on.
class SparseLanguage : public ::testing::TestWithParam<Case> {};

// Whole strings are compared, so a change in spacing fails a row. The checks do not stop at the
// first mismatch: output, errors and status are all reported.
TEST_P(SparseLanguage, ShowsExactlyThis) { expect_shows_exactly(GetParam()); }

// A row that ends after its output also demands empty errors and status 0, the defaults in Case.
// Triplets at one place add up: 4 and 6 both fall on (1,1) and show as 10. Entries are listed
// column by column, so (3,1) comes before (2,3).
INSTANTIATE_TEST_SUITE_P(
    Sparse, SparseLanguage,
    ::testing::Values(
        Case{"ShownAsPlacesAndValues", "S = sparse([1 0 0; 0 0 2.5; 3 0 0])",
             "S =\n   (1,1)    1\n   (3,1)    3\n   (2,3)    2.5000\n"},
        Case{"AllZero", "S = sparse(2, 3)", "S =\n   All zero sparse: 2x3\n"},
        Case{"TripletsAddAtOnePlace", "S = sparse([1 2 1], [1 1 1], [4 5 6], 2, 2); full(S)",
             "ans =\n   10    0\n    5    0\n"},
        Case{"QueriesAndConversions",
             "A = [0 2; 3 0; 0 4]; S = sparse(A); issparse(S), issparse(A), nnz(S), nonzeros(S)', size(S), "
             "isequal(full(S), A), isequal(S, A)",
             TRUE_ANS "ans =\n  logical\n   0\nans = 3\nans =\n   3   2   4\nans =\n   3   2\n" TRUE_ANS TRUE_ANS},
        Case{"ReadAndMultiplied",
             "A = [0 2; 3 0; 0 4]; S = sparse(A); S(2, 1), S(:, 2)', isequal(S * [1; 2], A * [1; 2]), "
             "isequal([1 2 3] * S, [1 2 3] * A)",
             "ans = 3\nans =\n   2   0   4\n" TRUE_ANS TRUE_ANS},
        Case{"TransposesStaySparse",
             "S = sparse([0 2; 3 0]); T = S'; issparse(T), isequal(full(T), [0 3; 2 0]), "
             "isequal(transpose(S), S.'), [i, j, v] = find(T)",
             TRUE_ANS TRUE_ANS TRUE_ANS "i =\n   2\n   1\nj =\n   1\n   2\nv =\n   2\n   3\n"},
        Case{"LogicalSparse", "L = sparse([true false; false true]); class(L), nnz(L)", "ans = 'logical'\nans = 2\n"},
        Case{"ModulesRefuseSparseArguments", "matmul(sparse(1), 1)", "",
             "Error using matmul\nReal double matrices are required!\n", 1},
        Case{"PageflipRefusesSparse", "pageflip(sparse([1 2]))", "",
             "Error using pageflip\nReal double input is required!\n", 1},
        Case{"Refusals", "sparse(int8(1))", "",
             "Error using sparse\nsparse takes double or logical values; this is a int8 value.\n", 1}),
    case_name);

}  // namespace
}  // namespace mexhost::testing
