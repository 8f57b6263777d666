// Graphics properties through mexGet and mexSet: copies that change nothing
// until set, names in any case, and every refusal leaving the value as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "arrays.h"
#include "graphics_fixture.h"
#include "mex.h"

namespace mexhost::testing {
namespace {

// One plotted line of two points; its handle.
class LineProperties : public FreshFigures {
 protected:
  void SetUp() override {
    FreshFigures::SetUp();
    graphics::Axes& axes = graphics::current_axes();
    line = graphics::replace_current_lines({0, 1}, {{2, 3}}).at(0);
    axes_handle = axes.handle;
  }
  double line = 0;
  double axes_handle = 0;
};

// Takes ownership of the array that mexGet returns, so each call's copy is freed with its
// ArrayPtr. A null from mexGet becomes a null ArrayPtr.
ArrayPtr get(double handle, const char* name) { return ArrayPtr(const_cast<mxArray*>(mexGet(handle, name))); }

// Writing 4 into the fetched array must leave the line at its default 0.5; only mexSet carries the
// value over. Every check fetches the property afresh, so it sees the line's state and not the
// edited copy.
TEST_F(LineProperties, GetGivesACopyThatCountsOnlyOnceSet) {
  ArrayPtr width = get(line, "LineWidth");
  ASSERT_NE(width, nullptr);
  ASSERT_EQ(real_of(width.get()), std::vector<double>{0.5});
  mxGetPr(width.get())[0] = 4;
  EXPECT_EQ(real_of(get(line, "LineWidth").get()), std::vector<double>{0.5});
  EXPECT_EQ(mexSet(line, "LineWidth", width.get()), 0);
  EXPECT_EQ(real_of(get(line, "LineWidth").get()), std::vector<double>{4});
  EXPECT_EQ(real_of(width.get()), std::vector<double>{4}) << "the value given is only read";
}

TEST_F(LineProperties, NamesMatchInAnyCase) {
  EXPECT_EQ(real_of(get(line, "linewidth").get()), std::vector<double>{0.5});
  ArrayPtr red = matrix({{1, 0, 0}});
  mexSet(line, "COLOR", red.get());
  EXPECT_EQ(real_of(get(line, "Color").get()), (std::vector<double>{1, 0, 0}));
}

// A 3-by-1 column goes in and a 1-by-3 row comes out, so the orientation given is not kept. XData
// still has two elements afterwards: setting one coordinate neither resizes the other nor demands
// that the lengths agree.
TEST_F(LineProperties, DataCanBeReplacedByAVectorOfAnyLength) {
  ArrayPtr column = doubles({3, 1}, {5, 6, 7});
  mexSet(line, "YData", column.get());
  ArrayPtr y = get(line, "YData");
  EXPECT_EQ(dims_of(y.get()), (Dims{1, 3}));
  EXPECT_EQ(real_of(y.get()), (std::vector<double>{5, 6, 7}));
  EXPECT_EQ(real_of(get(line, "XData").get()), (std::vector<double>{0, 1}));
}

// Lookups that fail give null and raise nothing, unlike mexSet, which raises an error for an
// unknown handle or property. Handle 1 is the figure itself, so the last check fails on the
// property and not on the handle.
TEST_F(LineProperties, UnknownHandlesAndPropertiesGiveNull) {
  EXPECT_EQ(mexGet(line + 1000, "LineWidth"), nullptr);
  EXPECT_EQ(mexGet(0, "Type"), nullptr);
  EXPECT_EQ(mexGet(line, "Shading"), nullptr);
  EXPECT_EQ(mexGet(line, nullptr), nullptr);
  EXPECT_EQ(mexGet(axes_handle, "LineWidth"), nullptr) << "axes have no line width";
  EXPECT_EQ(mexGet(1, "Parent"), nullptr) << "a figure has no parent";
}

// The value is a plain function pointer, so that the array is made while the test runs; the small
// functions below supply the values.
struct SetRefusal {
  const char* name;
  const char* property;
  ArrayPtr (*value)();
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const SetRefusal& c) { return out << c.name; }

// Stands for a missing value: the test passes the null pointer straight to mexSet.
ArrayPtr nothing() { return nullptr; }
ArrayPtr zero() { return matrix({{0}}); }
ArrayPtr negative() { return matrix({{-1}}); }
ArrayPtr not_a_number() { return matrix({{NAN}}); }
ArrayPtr infinite() { return matrix({{INFINITY}}); }
// Two valid numbers, so what is wrong is the count: one too many for a width, one too few for a
// colour.
ArrayPtr two() { return matrix({{1, 2}}); }
ArrayPtr empty() { return doubles({0, 0}, {}); }
ArrayPtr int32_two() { return numeric(mxINT32_CLASS, {1, 1}); }
ArrayPtr complex_two() { return doubles({1, 1}, {2}, {1}); }
ArrayPtr text_two() { return text("2"); }
// Only the last channel is out of range, so a check that stopped at the first would miss it.
ArrayPtr too_bright() { return matrix({{0, 0, 2}}); }
ArrayPtr square() { return matrix({{1, 2}, {3, 4}}); }

// Inherits the plotted line and its handle from LineProperties, so every case starts from the same
// valid line.
class LineRefusals : public LineProperties, public ::testing::WithParamInterface<SetRefusal> {};

TEST_P(LineRefusals, RaiseAndKeepEveryProperty) {
  const SetRefusal& c = GetParam();
  // This has to be a copy. A reference, like the one taken after the call, would follow any change
  // and make the comparisons below compare the line with itself.
  const graphics::Line before = first_axes().lines.at(0);
  ArrayPtr value = c.value();
  // If mexSet raises nothing, raised gives an empty optional, which does not equal the message, so
  // a value wrongly accepted fails here too.
  EXPECT_EQ(raised([&] { mexSet(line, c.property, value.get()); }), c.message);
  const graphics::Line& after = first_axes().lines.at(0);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.color, before.color);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
}

constexpr const char* kBadWidth = "\"LineWidth\" must be one positive finite number.";
constexpr const char* kBadColor =
    "\"Color\" must be three numbers from 0 to 1 (red, green and blue), or a colour's letter or name.";

// The width cases each break one part of the rule: sign, finiteness, count, class, complexity or
// text. The read-only cases must be refused whatever the value is, so theirs is arbitrary. The NaN
// colour is also a single number, so its count is wrong as well.
INSTANTIATE_TEST_SUITE_P(
    Mexset, LineRefusals,
    ::testing::Values(SetRefusal{"ZeroWidth", "LineWidth", zero, kBadWidth},
                      SetRefusal{"NegativeWidth", "LineWidth", negative, kBadWidth},
                      SetRefusal{"NotANumberWidth", "LineWidth", not_a_number, kBadWidth},
                      SetRefusal{"InfiniteWidth", "LineWidth", infinite, kBadWidth},
                      SetRefusal{"TwoWidths", "LineWidth", two, kBadWidth},
                      SetRefusal{"EmptyWidth", "LineWidth", empty, kBadWidth},
                      SetRefusal{"IntegerWidth", "LineWidth", int32_two, kBadWidth},
                      SetRefusal{"ComplexWidth", "LineWidth", complex_two, kBadWidth},
                      SetRefusal{"TextWidth", "LineWidth", text_two, kBadWidth},
                      SetRefusal{"NoValue", "LineWidth", nothing, "mexSet was given no value."},
                      SetRefusal{"TwoColorValues", "Color", two, kBadColor},
                      SetRefusal{"ColorAboveOne", "Color", too_bright, kBadColor},
                      SetRefusal{"NotANumberColor", "Color", not_a_number, kBadColor},
                      SetRefusal{"MatrixData", "XData", square, "\"XData\" must be a real double vector."},
                      SetRefusal{"TextData", "YData", text_two, "\"YData\" must be a real double vector."},
                      SetRefusal{"ReadOnlyType", "Type", text_two, "The property \"Type\" of a line is read-only."},
                      SetRefusal{"ReadOnlyParent", "Parent", zero, "The property \"Parent\" of a line is read-only."},
                      SetRefusal{"UnknownProperty", "Shading", zero, "A line has no property \"Shading\"."}),
    [](const auto& info) { return std::string(info.param.name); });

// The handle is looked up before the property: 99.5 is reported as an unknown object although
// "LineWidth" is a real property name. The other messages name the kind of object, so the same
// property can be valid on a line and unknown on an axes.
TEST_F(LineProperties, SetRefusesUnknownHandlesAndOtherObjectsProperties) {
  ArrayPtr one = matrix({{1}});
  EXPECT_EQ(raised([&] { mexSet(99.5, "LineWidth", one.get()); }), "There is no graphics object with handle 99.5.");
  EXPECT_EQ(raised([&] { mexSet(axes_handle, "LineWidth", one.get()); }), "An axes has no property \"LineWidth\".");
  EXPECT_EQ(raised([&] { mexSet(axes_handle, "Children", one.get()); }),
            "The property \"Children\" of an axes is read-only.");
  EXPECT_EQ(raised([&] { mexSet(1, "Type", one.get()); }), "The property \"Type\" of a figure is read-only.");
  EXPECT_EQ(raised([&] { mexSet(line, nullptr, one.get()); }), "mexSet was given no property name.");
}

}  // namespace
}  // namespace mexhost::testing
