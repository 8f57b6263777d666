// Character arrays rendered as UTF-8 and read back.
#include <gtest/gtest.h>

#include "arrays.h"

namespace mexhost::testing {
namespace {

// Converts UTF-8 to character arrays with text and back with mxGetString_730, comparing stored
// codes where a round trip alone could hide an error. The cases cover malformed bytes, short
// buffers and unpaired surrogates.
TEST(Text, RoundTripsEveryKindOfCharacter) {
  for (const char* utf8 : {"", "plain", "h\xc3\xa9llo w\xc3\xb6rld \xe2\x9c\x93", "\xf0\x9f\x99\x82 ok"}) {
    ArrayPtr a = text(utf8);
    // Four bytes per stored code is more than UTF-8 needs, plus one for the terminator.
    std::string back(4 * mxGetNumberOfElements(a.get()) + 1, '\0');
    ASSERT_EQ(mxGetString_730(a.get(), back.data(), back.size()), 0);
    EXPECT_STREQ(back.c_str(), utf8);
  }
  // One character outside the basic plane takes two elements, a surrogate pair.
  EXPECT_EQ(codes_of(text("\xf0\x9f\x99\x82").get()), u"\U0001F642");
  EXPECT_EQ(dims_of(text("").get()), (Dims{1, 0}));
}

TEST(Text, MalformedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(codes_of(text("a\xff"
                          "b\xc3")
                         .get()),
            u"a\uFFFDb\uFFFD");
  EXPECT_EQ(codes_of(text("\xc0\xaf").get()), u"\uFFFD\uFFFD");  // overlong '/'
}

TEST(Text, GetStringNeverSplitsACharacterAndSaysWhenCutShort) {
  ArrayPtr a = text("a\xc3\xa9z");  // 3 characters, 4 bytes
  char buf[8];
  EXPECT_EQ(mxGetString_730(a.get(), buf, 5), 0);
  EXPECT_STREQ(buf, "a\xc3\xa9z");
  // The terminator needs one of the 4 bytes, so "z" is dropped.
  EXPECT_EQ(mxGetString_730(a.get(), buf, 4), 1);
  EXPECT_STREQ(buf, "a\xc3\xa9");
  // Two usable bytes would cut the two-byte character in half, so only "a" is written.
  EXPECT_EQ(mxGetString_730(a.get(), buf, 3), 1);
  EXPECT_STREQ(buf, "a");
  ArrayPtr number = matrix({{1}});
  EXPECT_EQ(mxGetString_730(number.get(), buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "");
}

TEST(Text, ColumnMajorOrderAndLoneSurrogatesSurvive) {
  ArrayPtr m = char_rows({"ab", "cd"});
  char buf[8];
  ASSERT_EQ(mxGetString_730(m.get(), buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "acbd");
  ArrayPtr lone = chars({1, 2}, u"\xD800x");
  ASSERT_EQ(mxGetString_730(lone.get(), buf, sizeof buf), 0);
  EXPECT_EQ(codes_of(text(buf).get()), u"\xD800x");
}

}  // namespace
}  // namespace mexhost::testing
