// Function handle arrays: a 1-by-1 array with no data whose payload, opaque
// to the array library, every copy shares and the last one releases.
#include <gtest/gtest.h>

#include <memory>

#include "arrays.h"
#include "mx_host.h"

namespace mexhost::testing {
namespace {

// Converting to shared_ptr<const void> hides the payload's type but keeps its original deleter, so
// it is still destroyed properly.
ArrayPtr handle_with(std::shared_ptr<const void> payload) {
  return ArrayPtr(create_function_handle_array(std::move(payload)));
}

TEST(FunctionHandleArrays, CopiesShareThePayloadAndTheLastReleasesIt) {
  auto payload = std::make_shared<const int>(7);
  // Observes the payload without keeping it alive, so it expires when the last array lets go.
  std::weak_ptr<const int> watch = payload;
  ArrayPtr h = handle_with(payload);
  // Drops the test's own reference; from here on only arrays hold the payload.
  payload.reset();
  EXPECT_FALSE(watch.expired());
  ArrayPtr copy(mxDuplicateArray(h.get()));
  EXPECT_EQ(function_handle_payload(copy.get()), function_handle_payload(h.get()));

  // In a cell, and in a copy of that cell.
  std::vector<ArrayPtr> elements;
  elements.push_back(ArrayPtr(mxDuplicateArray(h.get())));
  ArrayPtr c = cell({1, 1}, std::move(elements));
  ArrayPtr c_copy(mxDuplicateArray(c.get()));
  EXPECT_EQ(function_handle_payload(mxGetCell_730(c_copy.get(), 0)), function_handle_payload(h.get()));

  // Releases every holder but the copied cell. The payload must survive, which shows that copying
  // a cell takes a reference for the handle inside it.
  h.reset();
  copy.reset();
  c.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(*static_cast<const int*>(function_handle_payload(mxGetCell_730(c_copy.get(), 0))), 7);
  c_copy.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(FunctionHandleArrays, ReadAsAFunctionHandleWithNoData) {
  ArrayPtr h = handle_with(std::make_shared<const int>(1));
  EXPECT_EQ(mxGetClassID(h.get()), mxFUNCTION_CLASS);
  EXPECT_TRUE(mxIsClass(h.get(), "function_handle"));
  EXPECT_FALSE(mxIsClass(h.get(), "double"));
  EXPECT_STREQ(mxGetClassName(h.get()), "function_handle");
  EXPECT_TRUE(mxIsFunctionHandle(h.get()));
  EXPECT_FALSE(mxIsNumeric(h.get()));
  EXPECT_EQ(mxGetNumberOfElements(h.get()), 1u);
  EXPECT_EQ(mxGetData(h.get()), nullptr);
  EXPECT_EQ(mxGetPr(h.get()), nullptr);
  EXPECT_EQ(mxGetPi(h.get()), nullptr);
  // There is no data to read a number from, so this throws instead of returning a made-up value.
  EXPECT_THROW(mxGetScalar(h.get()), CallError);
  ArrayPtr d = numeric(mxDOUBLE_CLASS, {1, 1});
  // Asking an array of another class for its payload gives null, not an error.
  EXPECT_EQ(function_handle_payload(d.get()), nullptr);
}

TEST(FunctionHandleArrays, StayOneByOne) {
  ArrayPtr h = handle_with(std::make_shared<const int>(1));
  // The unary plus turns each lambda into a plain function pointer; the three closure types could
  // not otherwise share one list.
  for (auto reshape : {+[](mxArray* a) { mxSetM_730(a, 3); }, +[](mxArray* a) { mxSetN_730(a, 0); },
                       +[](mxArray* a) {
                         const std::size_t dims[2] = {2, 2};
                         mxSetDimensions_730(a, dims, 2);
                       }}) {
    try {
      reshape(h.get());
      ADD_FAILURE() << "the shape changed";
    } catch (const CallError& e) {
      EXPECT_NE(e.message().find("was given a function handle, which is 1-by-1."), std::string::npos) << e.message();
    }
  }
  // Setting the size it already has is allowed: the refusal depends on the resulting shape, not on
  // the call.
  EXPECT_NO_THROW(mxSetN_730(h.get(), 1));  // the shape it has
  EXPECT_EQ(dims_of(h.get()), (Dims{1, 1}));
}

TEST(FunctionHandleArrays, FingerprintTellsPayloadsApart) {
  ArrayPtr a = handle_with(std::make_shared<const int>(1));
  // An equal value in a separate object. The array library cannot look inside a payload, so the
  // fingerprint must tell the two apart by identity, while a copy, which shares the object,
  // matches.
  ArrayPtr b = handle_with(std::make_shared<const int>(1));
  ArrayPtr a_copy(mxDuplicateArray(a.get()));
  EXPECT_EQ(fingerprint(a.get()), fingerprint(a_copy.get()));
  EXPECT_NE(fingerprint(a.get()), fingerprint(b.get()));
}

}  // namespace
}  // namespace mexhost::testing
