// The array library as the host and plug-ins see it.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "arrays.h"
#include "mx_host.h"

namespace mexhost::testing {
namespace {

// The dimensions asked for, those the array should report, and the M, N and element count that
// follow from them.
struct ShapeCase {
  Dims given;
  Dims kept;
  std::size_t m, n, count;
};

// Lets GoogleTest name the failing case by its dimensions instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const ShapeCase& c) {
  out << "dims";
  for (std::size_t d : c.given) out << ' ' << d;
  return out;
}

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, KeepsTwoDimensionsAndDropsTrailingSingletons) {
  const ShapeCase& c = GetParam();
  ArrayPtr a = numeric(mxDOUBLE_CLASS, c.given);
  // No dimensions at all become 0-by-0 and a single 4 becomes 4-by-1. Only trailing ones are
  // dropped: {2, 3, 1, 1} becomes {2, 3}, while {2, 1, 1, 5} keeps its inner ones.
  EXPECT_EQ(dims_of(a.get()), c.kept);
  EXPECT_EQ(mxGetM(a.get()), c.m);
  // N is the product of every dimension after the first, so {0, 3, 2} gives 6 columns even though
  // the array holds no elements.
  EXPECT_EQ(mxGetN(a.get()), c.n);
  EXPECT_EQ(mxGetNumberOfElements(a.get()), c.count);
  EXPECT_EQ(mxIsEmpty(a.get()), c.count == 0);
}

INSTANTIATE_TEST_SUITE_P(Arrays, ShapeTest,
                         ::testing::Values(ShapeCase{{}, {0, 0}, 0, 0, 0}, ShapeCase{{4}, {4, 1}, 4, 1, 4},
                                           ShapeCase{{2, 3}, {2, 3}, 2, 3, 6}, ShapeCase{{2, 3, 1, 1}, {2, 3}, 2, 3, 6},
                                           ShapeCase{{2, 1, 1, 5}, {2, 1, 1, 5}, 2, 5, 10},
                                           ShapeCase{{1, 1, 1}, {1, 1}, 1, 1, 1},
                                           ShapeCase{{0, 3, 2}, {0, 3, 2}, 0, 6, 0},
                                           ShapeCase{{3, 0}, {3, 0}, 3, 0, 0}));

TEST(Arrays, EachClassAnswersItsOwnChecksOnly) {
  // The expected answers for one class. Logical is the one row that is not numeric, although its
  // elements are one byte wide like those of int8.
  struct ClassCase {
    mxClassID id;
    std::size_t element_size;
    bool is_double, is_numeric, is_logical;
  };
  for (ClassCase c : {ClassCase{mxDOUBLE_CLASS, 8, true, true, false}, ClassCase{mxSINGLE_CLASS, 4, false, true, false},
                      ClassCase{mxINT8_CLASS, 1, false, true, false}, ClassCase{mxUINT8_CLASS, 1, false, true, false},
                      ClassCase{mxINT16_CLASS, 2, false, true, false}, ClassCase{mxUINT16_CLASS, 2, false, true, false},
                      ClassCase{mxINT32_CLASS, 4, false, true, false}, ClassCase{mxUINT32_CLASS, 4, false, true, false},
                      ClassCase{mxINT64_CLASS, 8, false, true, false}, ClassCase{mxUINT64_CLASS, 8, false, true, false},
                      ClassCase{mxLOGICAL_CLASS, 1, false, false, true}}) {
    ArrayPtr a = numeric(c.id, {2, 2});
    EXPECT_EQ(mxGetClassID(a.get()), c.id);
    EXPECT_EQ(mxGetElementSize(a.get()), c.element_size) << class_name_of(a.get());
    EXPECT_EQ(mxIsDouble(a.get()), c.is_double) << class_name_of(a.get());
    EXPECT_EQ(mxIsNumeric(a.get()), c.is_numeric) << class_name_of(a.get());
    EXPECT_EQ(mxIsLogical(a.get()), c.is_logical) << class_name_of(a.get());
    EXPECT_FALSE(mxIsChar(a.get()));
    EXPECT_FALSE(mxIsCell(a.get()));
    EXPECT_FALSE(mxIsSparse(a.get()));
    // Plug-ins write integer results through mxGetPr: it gives the data block of every class.
    EXPECT_EQ(static_cast<void*>(mxGetPr(a.get())), mxGetData(a.get())) << class_name_of(a.get());
    // A real array has no imaginary block, so a plug-in can tell it from a complex one by this
    // null.
    EXPECT_EQ(mxGetPi(a.get()), nullptr);
    // With no elements there is no data block, whatever the class: callers get null and must not
    // read through it.
    EXPECT_EQ(mxGetPr(numeric(c.id, {0, 3}).get()), nullptr) << class_name_of(a.get());
  }
  ArrayPtr c = text("x");
  EXPECT_TRUE(mxIsChar(c.get()));
  EXPECT_FALSE(mxIsNumeric(c.get()));
  EXPECT_EQ(static_cast<void*>(mxGetPr(c.get())), mxGetChars(c.get()));
  // The elements of a cell are arrays, not numbers, so mxGetPr does not expose them.
  EXPECT_EQ(mxGetPr(ArrayPtr(mxCreateCellMatrix_730(1, 1)).get()), nullptr);
  ArrayPtr z = numeric(mxDOUBLE_CLASS, {1, 1}, true);
  EXPECT_TRUE(mxIsComplex(z.get()));
  EXPECT_NE(mxGetPi(z.get()), nullptr);
  ArrayPtr zi = numeric(mxINT32_CLASS, {2, 1}, true);
  // As with mxGetPr, the imaginary block comes back for integer classes too, not just for double.
  EXPECT_EQ(static_cast<void*>(mxGetPi(zi.get())), mxGetImagData(zi.get()));
}

// Each typed accessor answers for a real array of its own class only; its
// setter hands a scratch block over as mxSetData does, and changes nothing else.
TEST(Arrays, TypedAccessorsAnswerForTheirOwnRealClassOnly) {
  // One accessor pair behind common signatures. The real functions differ in pointer type, so
  // lambdas without captures wrap them and convert to these plain function pointers.
  struct Typed {
    mxClassID id;
    void* (*get)(const mxArray*);
    int (*set)(mxArray*, void*);
  };
// Pastes NAME onto mxGet and mxSet, so one entry names both halves of a pair and they cannot be
// mismatched.
#define TYPED(ID, NAME, TYPE)                                                     \
  Typed {                                                                         \
    ID, [](const mxArray* a) -> void* { return mxGet##NAME(a); },                 \
        [](mxArray* a, void* p) { return mxSet##NAME(a, static_cast<TYPE*>(p)); } \
  }
  const Typed kTyped[] = {TYPED(mxDOUBLE_CLASS, Doubles, mxDouble), TYPED(mxSINGLE_CLASS, Singles, mxSingle),
                          TYPED(mxINT8_CLASS, Int8s, mxInt8),       TYPED(mxUINT8_CLASS, Uint8s, mxUint8),
                          TYPED(mxINT16_CLASS, Int16s, mxInt16),    TYPED(mxUINT16_CLASS, Uint16s, mxUint16),
                          TYPED(mxINT32_CLASS, Int32s, mxInt32),    TYPED(mxUINT32_CLASS, Uint32s, mxUint32),
                          TYPED(mxINT64_CLASS, Int64s, mxInt64),    TYPED(mxUINT64_CLASS, Uint64s, mxUint64)};
#undef TYPED
  for (const Typed& t : kTyped) {
    ArrayPtr own = numeric(t.id, {2, 3});
    EXPECT_EQ(t.get(own.get()), mxGetData(own.get())) << class_name(t.id);
    // A complex array of the right class is refused as well.
    EXPECT_EQ(t.get(numeric(t.id, {2, 3}, true).get()), nullptr) << class_name(t.id);
    for (const Typed& other : kTyped) {
      if (other.id == t.id) continue;
      ArrayPtr a = numeric(other.id, {2, 3});
      EXPECT_EQ(t.get(a.get()), nullptr) << class_name(t.id) << " of " << class_name(other.id);
      // Six elements of 8 bytes, the widest class in the table, so the block is large enough for
      // each of them and a refusal can only be about the class.
      void* block = mxMalloc(6 * 8);
      void* before = mxGetData(a.get());
      // A refusal returns 0 and leaves the block with the caller, which is why it is freed below.
      EXPECT_EQ(t.set(a.get(), block), 0);
      EXPECT_EQ(mxGetData(a.get()), before);
      mxFree(block);
    }
    EXPECT_EQ(t.get(text("x").get()), nullptr);
    // Sized for the class under test. Once the setter returns 1 the block belongs to the array and
    // is released with it, so freeing it here would free it twice.
    void* block = mxCalloc(6, mxGetElementSize(own.get()));
    EXPECT_EQ(t.set(own.get(), block), 1);
    EXPECT_EQ(t.get(own.get()), block);
  }
}

TEST(Arrays, ClassesThisHostLacksAreRefusedByName) {
  const std::size_t dims[2] = {1, 1};
  for (mxClassID id : {mxFUNCTION_CLASS, mxOPAQUE_CLASS, mxOBJECT_CLASS}) {
    // Caught by hand rather than with EXPECT_THROW, because the message has to be read: it must
    // name the class refused.
    try {
      mxCreateNumericArray_730(2, dims, id, mxREAL);
      ADD_FAILURE() << "class " << id << " was created";
    } catch (const CallError& e) {
      EXPECT_NE(e.message().find("which this host does not have"), std::string::npos) << e.message();
      EXPECT_NE(e.message().find(class_name(id)), std::string::npos) << e.message();
    }
  }
  // Index arrays made with this class have 64-bit unsigned elements.
  EXPECT_EQ(mxINDEX_CLASS, mxUINT64_CLASS);
}

TEST(Arrays, CreationRefusesWhatCannotExist) {
  // Half the largest size_t times 4 is about twice what a size_t can hold, so the element count
  // overflows before the element size even matters. An unchecked product would wrap around to a
  // wrong size.
  const std::size_t huge[2] = {std::numeric_limits<std::size_t>::max() / 2, 4};
  EXPECT_THROW(mxCreateNumericArray_730(2, huge, mxDOUBLE_CLASS, mxREAL), CallError);
  EXPECT_THROW(mxCreateNumericArray_730(2, huge, mxCHAR_CLASS, mxREAL), CallError);
  const std::size_t small[2] = {1, 1};
  // Cell arrays are not made by the numeric creator; they have their own functions.
  EXPECT_THROW(mxCreateNumericArray_730(2, small, mxCELL_CLASS, mxREAL), CallError);
  // Logical and char arrays have no imaginary part, so asking for one is an error rather than
  // being ignored.
  EXPECT_THROW(mxCreateNumericArray_730(2, small, mxLOGICAL_CLASS, mxCOMPLEX), CallError);
  EXPECT_THROW(mxCreateNumericArray_730(2, small, mxCHAR_CLASS, mxCOMPLEX), CallError);
  EXPECT_THROW(mxGetM(nullptr), CallError);
  // The same overflow, this time in count times size for a scratch block.
  EXPECT_THROW(mxCalloc(std::numeric_limits<std::size_t>::max() / 2, 4), CallError);
}

TEST(Arrays, DuplicateIsDeepAndEqual) {
  std::vector<ArrayPtr> elements;
  elements.push_back(doubles({1, 2}, {1, 2}, {3, 4}));
  // An unset slot, which has to stay null in the copy instead of becoming an empty array.
  elements.push_back(nullptr);
  elements.push_back(text("hé"));
  ArrayPtr original = cell({1, 3}, std::move(elements));
  ArrayPtr copy(mxDuplicateArray(original.get()));
  mxArray* first = mxGetCell_730(copy.get(), 0);
  // A different pointer proves the element was copied too; a shallow copy would leave two cells
  // owning one array.
  EXPECT_NE(first, mxGetCell_730(original.get(), 0));
  EXPECT_EQ(real_of(first), (std::vector<double>{1, 2}));
  EXPECT_EQ(mxGetPi(first)[1], 4.0);
  EXPECT_EQ(mxGetCell_730(copy.get(), 1), nullptr);
  EXPECT_EQ(codes_of(mxGetCell_730(copy.get(), 2)), u"hé");
  EXPECT_EQ(mxDuplicateArray(nullptr), nullptr);
}

TEST(Arrays, CellsHoldOneElementPerSlotAndRefuseBadIndices) {
  ArrayPtr c(mxCreateCellMatrix_730(2, 2));
  // Slots are numbered 0 to 3. Slot 3 exists but is unset and slot 4 is out of range; reading
  // gives null for both, so null alone does not tell them apart. Writing to slot 4 throws.
  EXPECT_EQ(mxGetCell_730(c.get(), 3), nullptr);
  EXPECT_EQ(mxGetCell_730(c.get(), 4), nullptr);
  EXPECT_THROW(mxSetCell_730(c.get(), 4, nullptr), CallError);
  ArrayPtr number = matrix({{1}});
  EXPECT_THROW(mxSetCell_730(number.get(), 0, nullptr), CallError);
  // Held as a raw pointer because the cell takes ownership when it is placed; an ArrayPtr would
  // destroy it a second time.
  mxArray* e = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  mxSetCell_730(c.get(), 0, e);
  mxSetCell_730(c.get(), 1, e);  // already placed: the second slot gets a copy
  EXPECT_EQ(mxGetCell_730(c.get(), 0), e);
  EXPECT_NE(mxGetCell_730(c.get(), 1), e);
  EXPECT_NE(mxGetCell_730(c.get(), 1), nullptr);
}

TEST(Arrays, ScratchBlocksAreZeroedAndAligned) {
  auto* block = static_cast<unsigned char*>(mxCalloc(100, 3));
  ASSERT_NE(block, nullptr);
  // Data handed to plug-ins may be read with 16-byte vector instructions, which can require this
  // alignment.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
  // Covers all 100 * 3 bytes; the fatal check stops at the first non-zero one instead of reporting
  // up to 300.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(block[i], 0) << i;
  mxFree(block);
  mxFree(nullptr);
}

TEST(Arrays, FingerprintSeesEveryKindOfChange) {
  ArrayPtr a = matrix({{1, 2}, {3, 4}});
  std::uint64_t before = fingerprint(a.get());
  ArrayPtr same = matrix({{1, 2}, {3, 4}});
  // Equal contents in a separate array give the same value, so addresses play no part in it.
  EXPECT_EQ(fingerprint(same.get()), before);
  // Storage runs down the columns, so {1, 3, 2, 4} is the very data of the 2-by-2 matrix and the
  // shape alone differs.
  ArrayPtr reshaped = doubles({4, 1}, {1, 3, 2, 4});
  EXPECT_NE(fingerprint(reshaped.get()), before);
  // Index 3 is element (2,2). Going from 4 to -4 flips just the sign bit, the smallest kind of
  // change to notice.
  mxGetPr(a.get())[3] = -4;
  EXPECT_NE(fingerprint(a.get()), before);
}

}  // namespace
}  // namespace mexhost::testing
