// The common interface called by the host itself (outside any plug-in
// call): what each function gives, and the misuse it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>

#include "arrays.h"
#include "mx_host.h"

namespace mexhost::testing {
namespace {

// Calls the array functions directly and checks results, refusals and ownership. The table of
// Created rows feeds one parameterised test, which builds the array through make and compares its
// class, shape and first element; the later tests each take one area, such as subscripts,
// reshaping, struct fields, text or scratch memory. Misuse shows up in two ways that callers must
// tell apart: many queries answer null, 0 or -1, while calls that cannot be carried out throw
// CallError. Arrays are held in ArrayPtr, so those handed to a cell or struct are passed as raw
// pointers instead.
struct Created {
  const char* name;
  std::function<mxArray*()> make;
  mxClassID class_id;
  Dims dims;
  double first;  // the first element as mxGetScalar reads it
};
std::ostream& operator<<(std::ostream& out, const Created& c) { return out << c.name; }

class CreationTest : public ::testing::TestWithParam<Created> {};

TEST_P(CreationTest, GivesTheClassShapeAndValue) {
  const Created& c = GetParam();
  ArrayPtr a(c.make());
  EXPECT_EQ(mxGetClassID(a.get()), c.class_id);
  EXPECT_STREQ(mxGetClassName(a.get()), class_name(c.class_id));
  EXPECT_TRUE(mxIsClass(a.get(), class_name(c.class_id)));
  EXPECT_EQ(dims_of(a.get()), c.dims);
  // An empty array has no first element to compare, and mxGetScalar throws for a cell, so the
  // value in rows of those kinds is not looked at.
  if (mxGetNumberOfElements(a.get()) != 0 && c.class_id != mxCELL_CLASS && c.class_id != mxSTRUCT_CLASS) {
    EXPECT_EQ(mxGetScalar(a.get()), c.first);
  }
}

const std::size_t kDims3[3] = {2, 1, 3};
const char* kFields[2] = {"a", "b2"};
// Rows of unequal length are padded with blanks to the longest. These three give a 3-by-3 array,
// which read down its columns is "a xb y  z".
const char* kRows[3] = {"ab", "", "xyz"};

INSTANTIATE_TEST_SUITE_P(
    Interface, CreationTest,
    ::testing::Values(
        Created{"DoubleScalar", [] { return mxCreateDoubleScalar(-2.5); }, mxDOUBLE_CLASS, {1, 1}, -2.5},
        Created{"UninitNumericMatrix",
                [] { return mxCreateUninitNumericMatrix(2, 1, mxUINT8_CLASS, mxREAL); },
                mxUINT8_CLASS,
                {2, 1},
                0},
        Created{"UninitNumericArray",
                [] {
                  // The uninitialised creators are still expected to give 0 as the first element,
                  // here for a complex array of three dimensions.
                  size_t dims[3] = {1, 2, 2};
                  return mxCreateUninitNumericArray(3, dims, mxSINGLE_CLASS, mxCOMPLEX);
                },
                mxSINGLE_CLASS,
                {1, 2, 2},
                0},
        Created{"NumericMatrix",
                [] { return mxCreateNumericMatrix_730(2, 3, mxINT16_CLASS, mxREAL); },
                mxINT16_CLASS,
                {2, 3},
                0},
        Created{"NumericMatrixOfCharClass",
                [] { return mxCreateNumericMatrix_730(2, 3, mxCHAR_CLASS, mxREAL); },
                mxCHAR_CLASS,
                {2, 3},
                0},
        Created{"LogicalMatrix", [] { return mxCreateLogicalMatrix_730(0, 4); }, mxLOGICAL_CLASS, {0, 4}, 0},
        Created{"LogicalArray", [] { return mxCreateLogicalArray_730(3, kDims3); }, mxLOGICAL_CLASS, {2, 1, 3}, 0},
        Created{"LogicalScalar", [] { return mxCreateLogicalScalar(true); }, mxLOGICAL_CLASS, {1, 1}, 1},
        Created{"StringFromNChars", [] { return mxCreateStringFromNChars_730("hello", 2); }, mxCHAR_CLASS, {1, 2}, 'h'},
        Created{"CharMatrixFromStrings",
                [] { return mxCreateCharMatrixFromStrings_730(3, kRows); },
                mxCHAR_CLASS,
                {3, 3},
                'a'},
        Created{"StructMatrix", [] { return mxCreateStructMatrix_730(1, 2, 2, kFields); }, mxSTRUCT_CLASS, {1, 2}, 0},
        Created{"StructArray",
                [] { return mxCreateStructArray_730(3, kDims3, 0, nullptr); },
                mxSTRUCT_CLASS,
                {2, 1, 3},
                0}),
    [](const auto& info) { return std::string(info.param.name); });

// Pairs 14 classes with 14 predicates, 196 checks in all, so a predicate that also accepts a
// neighbouring class, such as int8 for uint8, is caught.
TEST(Interface, ClassTestsAnswerForTheirClassOnly) {
  using Test = bool (*)(const mxArray*);
  const struct {
    mxClassID id;
    Test test;
  } tests[] = {{mxDOUBLE_CLASS, mxIsDouble}, {mxSINGLE_CLASS, mxIsSingle},   {mxINT8_CLASS, mxIsInt8},
               {mxUINT8_CLASS, mxIsUint8},   {mxINT16_CLASS, mxIsInt16},     {mxUINT16_CLASS, mxIsUint16},
               {mxINT32_CLASS, mxIsInt32},   {mxUINT32_CLASS, mxIsUint32},   {mxINT64_CLASS, mxIsInt64},
               {mxUINT64_CLASS, mxIsUint64}, {mxLOGICAL_CLASS, mxIsLogical}, {mxCHAR_CLASS, mxIsChar},
               {mxCELL_CLASS, mxIsCell},     {mxSTRUCT_CLASS, mxIsStruct}};
  for (const auto& of : tests) {
    // The struct is made here with no fields at all; the other classes come from sample_of_class.
    ArrayPtr a =
        of.id == mxSTRUCT_CLASS ? ArrayPtr(mxCreateStructMatrix_730(1, 1, 0, nullptr)) : sample_of_class(of.id);
    for (const auto& t : tests)
      EXPECT_EQ(t.test(a.get()), t.id == of.id) << class_name(of.id) << " " << class_name(t.id);
    EXPECT_FALSE(mxIsSparse(a.get()));
    EXPECT_FALSE(mxIsFunctionHandle(a.get()));
  }
  // A scalar needs exactly one element, so the 1-by-2 row fails both scalar tests although its
  // class is logical.
  ArrayPtr yes(mxCreateLogicalScalar(true)), no(mxCreateLogicalScalar(false)), row(mxCreateLogicalMatrix_730(1, 2));
  EXPECT_TRUE(mxIsLogicalScalarTrue(yes.get()));
  EXPECT_TRUE(mxIsLogicalScalar(no.get()));
  EXPECT_FALSE(mxIsLogicalScalarTrue(no.get()));
  EXPECT_FALSE(mxIsLogicalScalar(row.get()));
  EXPECT_TRUE(mxIsScalar(yes.get()));
  EXPECT_FALSE(mxIsScalar(row.get()));
  EXPECT_TRUE(std::isnan(mxGetNaN()));
  EXPECT_TRUE(mxIsInf(mxGetInf()) && !mxIsFinite(mxGetInf()) && mxIsNaN(mxGetNaN()) && mxIsFinite(1.0));
  // Eps is the gap between 1 and the next larger double, so the sum must land exactly on that
  // neighbour.
  EXPECT_EQ(1.0 + mxGetEps(), std::nextafter(1.0, 2.0));
}

TEST(Interface, ScalarReadsTheFirstElementOfEveryNumberClass) {
  // The value is -2^40, which does not fit in 32 bits but is exact as a double, so a read through
  // a narrower integer would show.
  ArrayPtr big(mxCreateNumericMatrix_730(1, 1, mxINT64_CLASS, mxREAL));
  *static_cast<std::int64_t*>(mxGetData(big.get())) = -(std::int64_t{1} << 40);
  EXPECT_EQ(mxGetScalar(big.get()), -1099511627776.0);
  ArrayPtr empty(mxCreateDoubleMatrix_730(0, 0, mxREAL));
  // Empty input yields 0, whereas a cell, which holds arrays and not numbers, is refused below.
  EXPECT_EQ(mxGetScalar(empty.get()), 0);
  ArrayPtr c(mxCreateCellMatrix_730(1, 1));
  EXPECT_THROW(mxGetScalar(c.get()), CallError);
  EXPECT_EQ(mxGetLogicals(c.get()), nullptr);
  EXPECT_EQ(mxGetData(c.get()), nullptr);
  EXPECT_EQ(mxGetImagData(big.get()), nullptr);
}

TEST(Interface, SingleSubscriptIsColumnMajorAndRefusesOutOfRange) {
  ArrayPtr a(mxCreateNumericArray_730(3, kDims3, mxDOUBLE_CLASS, mxREAL));
  const std::size_t last[3] = {1, 0, 2}, middle[2] = {0, 2}, beyond[3] = {2, 0, 0};
  // In a 2-by-1-by-3 array the strides are 1, 2 and 2, so {1, 0, 2} gives 1 + 0 * 2 + 2 * 2 = 5.
  EXPECT_EQ(mxCalcSingleSubscript_730(a.get(), 3, last), 5u);
  // With two subscripts the array counts as 2-by-3, and {0, 2} gives 0 + 2 * 2 = 4.
  EXPECT_EQ(mxCalcSingleSubscript_730(a.get(), 2, middle), 4u);  // the last subscript spans the rest
  // Row 2 is out of range as subscripts start at 0 and there are two rows.
  EXPECT_THROW(mxCalcSingleSubscript_730(a.get(), 3, beyond), CallError);
  EXPECT_THROW(mxCalcSingleSubscript_730(a.get(), 1, nullptr), CallError);
}

TEST(Interface, ShapeSettersKeepDataAndZeroWhatGrows) {
  ArrayPtr a = doubles({2, 2}, {1, 2, 3, 4});
  // Going from 2-by-2 to 2-by-3 adds one column, whose two elements must read as zero.
  mxSetN_730(a.get(), 3);
  EXPECT_EQ(real_of(a.get()), (std::vector<double>{1, 2, 3, 4, 0, 0}));
  // Reshaping keeps elements by storage order, not by subscript. The six values cut to 1-by-3
  // become 1, 2, 3, not the old first row 1, 3, 0; the check of {1, 2} below depends on this.
  mxSetM_730(a.get(), 1);
  EXPECT_EQ(dims_of(a.get()), (Dims{1, 3}));
  const std::size_t dims[3] = {1, 1, 2};
  EXPECT_EQ(mxSetDimensions_730(a.get(), dims, 3), 0);
  EXPECT_EQ(dims_of(a.get()), (Dims{1, 1, 2}));
  EXPECT_EQ(real_of(a.get()), (std::vector<double>{1, 2}));
  // 2^62 * 8 is 2^65, which wraps to 0 in a 64-bit size, so an unchecked product would pass for an
  // empty array.
  const std::size_t huge[2] = {std::size_t{1} << 62, 8};
  EXPECT_THROW(mxSetDimensions_730(a.get(), huge, 2), CallError);
  EXPECT_EQ(dims_of(a.get()), (Dims{1, 1, 2}));  // a refused shape leaves the array as it was

  ArrayPtr c(mxCreateCellMatrix_730(1, 2));
  mxSetCell_730(c.get(), 1, mxCreateDoubleScalar(5));
  mxSetN_730(c.get(), 1);  // the dropped element is destroyed
  // Growing back must give an empty slot, not the pointer to the array destroyed by the shrink.
  mxSetN_730(c.get(), 2);
  EXPECT_EQ(mxGetCell_730(c.get(), 1), nullptr);
}

TEST(Interface, StructFieldsByNameAndNumber) {
  // Field numbers start at 0 in the order given: "a" is 0 and "b2" is 1.
  ArrayPtr s(mxCreateStructMatrix_730(2, 1, 2, kFields));
  EXPECT_EQ(mxGetNumberOfFields(s.get()), 2);
  EXPECT_EQ(mxGetFieldNumber(s.get(), "b2"), 1);
  EXPECT_EQ(mxGetFieldNumber(s.get(), "c"), -1);
  EXPECT_EQ(mxGetFieldNameByNumber(s.get(), 2), nullptr);
  mxSetField_730(s.get(), 1, "b2", mxCreateString("v"));
  EXPECT_EQ(mxGetFieldByNumber_730(s.get(), 1, 1), mxGetField_730(s.get(), 1, "b2"));
  // The struct has elements 0 and 1, so index 2 is past the end, and the getter answers null where
  // a setter would have to throw.
  EXPECT_EQ(mxGetField_730(s.get(), 2, "b2"), nullptr);
  EXPECT_EQ(mxAddField(s.get(), "c"), 2);
  // Adding a name that exists returns its present number and adds no second field; a name that is
  // not valid gives -1.
  EXPECT_EQ(mxAddField(s.get(), "a"), 0);
  EXPECT_EQ(mxAddField(s.get(), "1bad"), -1);
  EXPECT_EQ(codes_of(mxGetField_730(s.get(), 1, "b2")), u"v");
  // Removing field 0 moves "b2" down from 1 to 0, and its values must move with it. Field numbers
  // fetched earlier are stale after this.
  mxRemoveField(s.get(), 0);
  EXPECT_STREQ(mxGetFieldNameByNumber(s.get(), 0), "b2");
  EXPECT_EQ(codes_of(mxGetField_730(s.get(), 1, "b2")), u"v");
  ArrayPtr copy(mxDuplicateArray(s.get()));
  EXPECT_EQ(fingerprint(copy.get()) == fingerprint(s.get()), false);  // elements are new arrays
  EXPECT_EQ(codes_of(mxGetField_730(copy.get(), 1, "b2")), u"v");
  EXPECT_NE(mxGetField_730(copy.get(), 1, "b2"), mxGetField_730(s.get(), 1, "b2"));

  ArrayPtr number = matrix({{1}});
  EXPECT_EQ(mxGetNumberOfFields(number.get()), 0);
  EXPECT_EQ(mxGetField_730(number.get(), 0, "a"), nullptr);
  // Unlike the getters, setters throw on an unknown field or an array that is no struct, since
  // otherwise the value passed would be dropped without notice.
  EXPECT_THROW(mxSetField_730(s.get(), 0, "nosuch", nullptr), CallError);
  EXPECT_THROW(mxSetFieldByNumber_730(s.get(), 0, 5, nullptr), CallError);
  EXPECT_THROW(mxSetField_730(number.get(), 0, "a", nullptr), CallError);
  EXPECT_THROW(mxRemoveField(s.get(), 4), CallError);
  // Field names must be distinct and valid, and their count must not be negative.
  const char* twice[2] = {"x", "x"};
  const char* invalid[1] = {"a b"};
  EXPECT_THROW(mxCreateStructMatrix_730(1, 1, 2, twice), CallError);
  EXPECT_THROW(mxCreateStructMatrix_730(1, 1, 1, invalid), CallError);
  EXPECT_THROW(mxCreateStructMatrix_730(1, 1, -1, nullptr), CallError);
}

TEST(Interface, TextComesBackAsUtf8InScratchMemory) {
  ArrayPtr a = text("gr\xc3\xbc\xc3\x9f");
  char* s = mxArrayToString(a.get());
  EXPECT_STREQ(s, "gr\xc3\xbc\xc3\x9f");
  mxFree(s);
  ArrayPtr number = matrix({{1}});
  // Asking for the text of a number is not an error: the answer is null, which callers must check
  // before using it.
  EXPECT_EQ(mxArrayToUTF8String(number.get()), nullptr);
  EXPECT_THROW(mxCreateStringFromNChars_730(nullptr, 2), CallError);
  EXPECT_EQ(codes_of(ArrayPtr(mxCreateCharMatrixFromStrings_730(3, kRows)).get()), u"a xb y  z");
}

TEST(Interface, ReallocKeepsTheContentsAndFreesTheOldBlock) {
  auto* block = static_cast<char*>(mxMalloc(4));
  // Four bytes include the terminator, so the grown block can be compared as a C string.
  std::memcpy(block, "abc", 4);
  auto* grown = static_cast<char*>(mxRealloc(block, 1000));
  EXPECT_STREQ(grown, "abc");
  // A null block makes mxRealloc act as a plain allocation.
  auto* fresh = static_cast<char*>(mxRealloc(nullptr, 8));
  mxFree(fresh);
  // The original block is not freed here because mxRealloc already gave it up; freeing it too
  // would be a double free.
  mxFree(grown);
  int local = 0;
  EXPECT_THROW(mxRealloc(&local, 8), CallError);
}

TEST(Interface, DataSettersTakeOnlyScratchBlocksLargeEnough) {
  ArrayPtr a(mxCreateNumericMatrix_730(1, 2, mxINT32_CLASS, mxREAL));
  auto* block = static_cast<std::int32_t*>(mxCalloc(2, 4));
  // The array was zero before, so reading 9 back proves that the new block is in use.
  block[1] = 9;
  mxSetData(a.get(), block);
  EXPECT_EQ(mxGetScalar(a.get()), 0);
  EXPECT_EQ(static_cast<std::int32_t*>(mxGetData(a.get()))[1], 9);
  // Complexity follows the imaginary block: setting one makes the array complex, and setting null
  // makes it real again.
  mxSetImagData(a.get(), mxCalloc(2, 4));
  EXPECT_TRUE(mxIsComplex(a.get()));
  mxSetImagData(a.get(), nullptr);
  EXPECT_FALSE(mxIsComplex(a.get()));
  std::int32_t local[2];
  EXPECT_THROW(mxSetData(a.get(), local), CallError);
  // Two int32 elements need 8 bytes, and this block has only 4.
  EXPECT_THROW(mxSetData(a.get(), mxCalloc(1, 4)), CallError);
  // Character arrays refuse mxSetPr and mxSetImagData, and cells refuse mxSetData, even when the
  // block comes from scratch memory.
  ArrayPtr chars = text("x");
  EXPECT_THROW(mxSetPr(chars.get(), static_cast<double*>(mxCalloc(1, 8))), CallError);
  EXPECT_THROW(mxSetImagData(chars.get(), mxCalloc(1, 8)), CallError);
  ArrayPtr c(mxCreateCellMatrix_730(1, 1));
  EXPECT_THROW(mxSetData(c.get(), mxCalloc(1, 8)), CallError);
  reset_array_state();  // the refused blocks stay the host's until then
}

TEST(Interface, DestroyArrayAndTheCheckedHandles) {
  // Held as a raw pointer, because an ArrayPtr would destroy it once more at the end of the scope.
  mxArray* a = mxCreateDoubleScalar(1);
  mxDestroyArray(a);
  EXPECT_FALSE(is_live_array(a));
  EXPECT_THROW(mxDestroyArray(a), CallError);  // destroyed twice
  mxDestroyArray(nullptr);
  // The unary plus turns each lambda into a plain function pointer; without it the lambdas have
  // different types and the braced list would not compile. Null is harmless to mxDestroyArray but
  // refused by these six.
  for (auto f : {+[] { mxGetClassName(nullptr); }, +[] { mxIsStruct(nullptr); }, +[] { mxGetNumberOfFields(nullptr); },
                 +[] { mxSetM_730(nullptr, 1); }, +[] { mxGetScalar(nullptr); }, +[] { mxArrayToString(nullptr); }})
    EXPECT_THROW(f(), CallError);
}

}  // namespace
}  // namespace mexhost::testing
