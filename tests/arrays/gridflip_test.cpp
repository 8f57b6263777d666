// gridflip: its refusals, and every element copied to its transposed place.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "plugin_call.h"

namespace mexhost::testing {
namespace {

// Each RefusalCase supplies a function that builds its arguments, so the arrays are made inside
// the running test and not while the table of cases is set up.
class GridflipRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(GridflipRefusals, RefusesWithItsMessage) {
  // The vector is a named local so that the arrays behind the handles outlive the call.
  std::vector<ArrayPtr> args = GetParam().make_args();
  EXPECT_TRUE(failed_with(call_plugin("gridflip", 1, handles(args)), GetParam().message));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Gridflip, GridflipRefusals,
    ::testing::Values(RefusalCase{"NoArgument", [] { return std::vector<ArrayPtr>{}; },
                                  "Wrong number of input arguments!"},
                      RefusalCase{"Double", [] { return arg_list(matrix({{1, 2}})); }, "Cell input is required!"},
                      RefusalCase{"Text", [] { return arg_list(text("ab")); }, "Cell input is required!"},
                      RefusalCase{"Logical", [] { return arg_list(sample_of_class(mxLOGICAL_CLASS)); },
                                  "Cell input is required!"},
                      RefusalCase{"ThreeDimensionalCell", [] { return arg_list(cell({1, 1, 2}, std::vector<ArrayPtr>(2))); },
                                  "Cell input must be two-dimensional!"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct FlipCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* name;
  std::size_t m, n;
  std::set<std::size_t> empty_cells;  // linear indices of the input that hold nothing
};

// Names the case in reports; printed as raw bytes it would read its padding.
std::ostream& operator<<(std::ostream& out, const FlipCase& c) { return out << c.name; }

// Element k of the input: a different array for each k, of several classes.
ArrayPtr element(std::size_t k) {
  // k goes into the contents as well as choosing the class, so two elements of one class still
  // differ: 1 gives the text "cell 1", 4 gives "cell 4", and 5 gives a cell holding 5.
  switch (k % 3) {
    case 0: return matrix({{static_cast<double>(k), -1}});
    case 1: return text("cell " + std::to_string(k));
    default: {
      std::vector<ArrayPtr> inner;
      inner.push_back(matrix({{static_cast<double>(k)}}));
      return cell({1, 1}, std::move(inner));
    }
  }
}

// Equal class, shape and contents, cells compared element by element.
bool same_value(const mxArray* a, const mxArray* b) {
  // A cell that holds nothing equals only another that holds nothing; this also ends the recursion
  // before a null reaches the queries below.
  if (a == nullptr || b == nullptr) return a == b;
  if (mxGetClassID(a) != mxGetClassID(b) || dims_of(a) != dims_of(b) || mxIsComplex(a) != mxIsComplex(b)) return false;
  const std::size_t count = mxGetNumberOfElements(a);
  // Cells are compared by recursion because a copied cell holds different element pointers, which
  // a comparison of bytes would report as a difference.
  if (mxIsCell(a)) {
    for (std::size_t k = 0; k < count; ++k)
      if (!same_value(mxGetCell_730(a, k), mxGetCell_730(b, k))) return false;
    return true;
  }
  // With no elements the data pointers are never handed to memcmp.
  return count == 0 || std::memcmp(mxGetData(a), mxGetData(b), count * mxGetElementSize(a)) == 0;
}

class GridflipTransposes : public ::testing::TestWithParam<FlipCase> {};

TEST_P(GridflipTransposes, PlacesACopyOfEachElementAtItsTransposedPlace) {
  const FlipCase& c = GetParam();
  std::vector<ArrayPtr> elements;
  // k runs down the columns, the same order in which empty_cells counts.
  for (std::size_t k = 0; k < c.m * c.n; ++k) elements.push_back(c.empty_cells.count(k) ? nullptr : element(k));
  ArrayPtr input = cell({c.m, c.n}, std::move(elements));
  const std::uint64_t before = fingerprint(input.get());

  CallOutcome out = call_plugin("gridflip", 1, {input.get()});  // strict: a shared element would fail it
  ASSERT_TRUE(succeeded(out));
  // Fatal, since the next line indexes the results.
  ASSERT_EQ(out.results.size(), 1u);
  const mxArray* flipped = out.results[0].get();
  ASSERT_TRUE(mxIsCell(flipped));
  EXPECT_EQ(dims_of(flipped), (Dims{c.n, c.m}));
  for (std::size_t i = 0; i < c.m; ++i) {
    for (std::size_t j = 0; j < c.n; ++j) {
      const mxArray* original = mxGetCell_730(input.get(), i + j * c.m);
      // The output has n rows, so its column stride is c.n, not c.m. In the 2-by-3 case the
      // element at i = 0, j = 1 is number 2 of the input and must be number 1 of the output.
      const mxArray* placed = mxGetCell_730(flipped, j + i * c.n);
      if (original == nullptr) {
        EXPECT_EQ(placed, nullptr) << i << "," << j;
        // An empty cell has nothing more to compare, and the checks below need an element on both
        // sides.
        continue;
      }
      ASSERT_NE(placed, nullptr) << i << "," << j;
      EXPECT_NE(placed, original) << "the element itself was placed, not a copy";
      EXPECT_TRUE(same_value(placed, original)) << i << "," << j;
    }
  }
  // The plug-in must leave its input as it was, checked after the elements have been read.
  EXPECT_EQ(fingerprint(input.get()), before);
}

// In EmptyCells, input index 4 of the 3-by-2 cell is row 1, column 1, so the gap has to move to
// output index 3.
INSTANTIATE_TEST_SUITE_P(Gridflip, GridflipTransposes,
                         ::testing::Values(FlipCase{"TwoByThree", 2, 3, {}}, FlipCase{"Row", 1, 5, {}},
                                           FlipCase{"Column", 4, 1, {}}, FlipCase{"OneByOne", 1, 1, {}},
                                           FlipCase{"NoRows", 0, 3, {}}, FlipCase{"NoColumns", 3, 0, {}},
                                           FlipCase{"EmptyCells", 3, 2, {0, 4}},
                                           FlipCase{"OnlyEmptyCells", 2, 2, {0, 1, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mexhost::testing
