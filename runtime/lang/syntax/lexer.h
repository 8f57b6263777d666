// Splits source text into tokens. Inside [...] and {...} it also turns the
// spaces between two values into a column separator and a line break into a
// row separator, so that the parser sees "[1 -2]" as "[1, -2]".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"

namespace mexhost::lang {

enum class TokenKind {
  number,      // value in number; imaginary for a trailing i or j
  bad_number,  // digits running into letters or a second point ("1.txt", "7.dat", "12abc"), in text:
               // part of a word of a command (load data-1.txt), an error anywhere else
  text,        // '...' with '' read as one quote; the characters in text
  name,        // an identifier or a keyword, in text
  symbol,      // an operator (operators.h) or punctuation, in text
  line_break,  // ends a statement, outside brackets
  end,         // end of the source
};

struct Token {
  TokenKind kind;
  std::string text;
  double number = 0;
  bool imaginary = false;
  SourcePlace place;
  bool space_before = false;      // blanks between this token and the one before, on the same line
  std::string_view written = {};  // its characters in the source; empty for a separator the lexer inserted

  bool is(std::string_view symbol) const { return kind == TokenKind::symbol && text == symbol; }
};

// The words that begin or end blocks; they cannot name variables.
bool is_keyword(std::string_view name);

// Throws SyntaxError at the first bad number, unterminated text, unknown
// character or unbalanced bracket; the error is marked incomplete when more
// lines could complete the text (an open bracket, a final "...").
std::vector<Token> tokenize(std::string_view source);

}  // namespace mexhost::lang
