/*
 * Splits source text into tokens in one forward pass: the main loop looks at the next character
 * and hands over to the method for that kind of token, which moves the position past it. Two
 * pieces of state link these methods: whether a space came just before, and the stack of open
 * brackets. Together they decide where a space inside a matrix becomes a comma and a line break
 * becomes a semicolon, so later stages see explicit separators. The first malformed piece ends the
 * pass with a SyntaxError; otherwise an end token closes the list.
 */
#include "lexer.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace mexhost::lang {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Expects one of the three opening brackets; anything but '(' and '[' is answered with '}'.
char closer_of(char open) { return open == '(' ? ')' : open == '[' ? ']' : '}'; }

struct OpenBracket {
  char symbol;
  SourcePlace place;
};

// Good for one run, which moves the token list out of the object.
class Lexer {
 public:
  explicit Lexer(std::string_view source) : source_(source) {}

  std::vector<Token> run() {
    while (pos_ < source_.size()) {
      char c = source_[pos_];
      if (is_blank(c)) {
        skip_blanks();
      } else if (c == '%') {
        skip_to_line_end();
      } else if (source_.substr(pos_, 3) == "...") {
        // The rest of the line after the dots is dropped like a comment. The break is taken here,
        // so line_break() never sees it; this is how an expression in '(' can go on to the next
        // line.
        skip_to_line_end();  // continuation: the line break that follows is only a space
        if (pos_ < source_.size()) advance();
        after_space_ = true;
      } else if (c == '\n') {
        line_break();
      } else if (is_digit(c) || (c == '.' && is_digit(peek(1)))) {
        number();
      } else if (is_letter(c)) {
        name();
      } else if (c == '\'' && !after_space_ && previous_ends_value()) {
        // Only a quote that touches a value is refused: a' fails here, while a 'b' and (' reach
        // text().
        throw SyntaxError(here(), "Transposing with ' is not part of this language; text starts after a space or "
                                  "an operator.");
      } else if (c == '\'') {
        text();
      } else {
        symbol(c);
      }
    }
    if (!open_.empty()) {
      const OpenBracket& open = open_.back();
      // The innermost open bracket is reported. The last argument is true for '[' and '{', which
      // may stay open across line breaks, and false for '('.
      throw SyntaxError(open.place,
                        std::string("Unbalanced brackets: '") + open.symbol + "' is never closed.",
                        open.symbol != '(');
    }
    push({TokenKind::end, "", 0, false, here()});
    return std::move(tokens_);
  }

 private:
  char peek(std::size_t ahead) const {
    // Past the end this gives '\0', which fails every character test here, so scanning loops stop
    // without a bounds check of their own.
    return pos_ + ahead < source_.size() ? source_[pos_ + ahead] : '\0';
  }
  // Columns count from 1 in chars, so a tab counts as one.
  SourcePlace here() const { return {line_, static_cast<int>(pos_ - line_start_) + 1}; }
  void advance() {
    // Line breaks must be passed through here too, or the places in later tokens and messages
    // would be off.
    if (source_[pos_] == '\n') {
      ++line_;
      line_start_ = pos_ + 1;
    }
    ++pos_;
  }

  // Only the innermost bracket counts: in [f(1 -2)] the parentheses switch the matrix rule off,
  // and 1 -2 stays a subtraction.
  bool in_matrix() const { return !open_.empty() && open_.back().symbol != '('; }

  bool previous_ends_value() const {
    if (tokens_.empty()) return false;
    const Token& t = tokens_.back();
    return t.kind == TokenKind::number || t.kind == TokenKind::text || t.kind == TokenKind::name ||
           t.is(")") || t.is("]") || t.is("}");
  }

  // Inside a matrix, "a b", "a -b" and "a 'b'" hold two values; "a - b" holds one.
  bool next_starts_value() const {
    char c = peek(0);
    // A sign starts a value only when something touches it on the right.
    if (c == '+' || c == '-') return !is_blank(peek(1)) && peek(1) != '\n';
    return is_name_char(c) || c == '.' || c == '\'' || c == '(' || c == '[' || c == '{';
  }

  void push(Token token) {
    // Each token uses up the space before it, so one gap yields at most one separator.
    after_space_ = false;
    tokens_.push_back(std::move(token));
  }

  void skip_blanks() {
    while (pos_ < source_.size() && is_blank(source_[pos_])) advance();
    after_space_ = true;
  }

  void skip_to_line_end() {
    while (pos_ < source_.size() && source_[pos_] != '\n') advance();
  }

  void insert_separator_if_needed() {
    // Must run before the value's own token is pushed, while the last token is still the one left
    // of the gap. After '[', ',' or ';' nothing is inserted, since no value has ended there.
    if (after_space_ && in_matrix() && previous_ends_value() && next_starts_value())
      push({TokenKind::symbol, ",", 0, false, here()});
  }

  void line_break() {
    SourcePlace place = here();
    if (!open_.empty() && open_.back().symbol == '(')
      throw SyntaxError(open_.back().place, "Unbalanced brackets: '(' is not closed on its line.");
    // Each break gives a ';', even after a written one or on an empty line, so the reader of the
    // tokens may meet several in a row.
    if (in_matrix())
      push({TokenKind::symbol, ";", 0, false, place});
    else
      push({TokenKind::line_break, "\n", 0, false, place});
    advance();
  }

  void number() {
    insert_separator_if_needed();
    SourcePlace place = here();
    std::size_t start = pos_;
    while (is_digit(peek(0))) advance();
    if (peek(0) == '.') {
      advance();
      while (is_digit(peek(0))) advance();
    }
    if (peek(0) == 'e' || peek(0) == 'E') {
      advance();
      if (peek(0) == '+' || peek(0) == '-') advance();
      if (!is_digit(peek(0))) bad_number(start, place);
      while (is_digit(peek(0))) advance();
    }
    std::string_view digits = source_.substr(start, pos_ - start);
    bool imaginary = false;
    // The suffix counts only when the name ends with it: 2i is imaginary, 2if is a bad number. It
    // stays out of digits, which was cut before.
    if ((peek(0) == 'i' || peek(0) == 'j') && !is_name_char(peek(1))) {
      imaginary = true;
      advance();
    }
    if (is_name_char(peek(0)) || peek(0) == '.') bad_number(start, place);
    double value = 0;
    // from_chars leaves value untouched when out of range, so 1e999 would otherwise come out as 0.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc::result_out_of_range)
      value = std::strtod(std::string(digits).c_str(), nullptr);  // gives Inf, or 0 for an underflow
    push({TokenKind::number, std::string(digits), value, imaginary, place});
  }

  [[noreturn]] void bad_number(std::size_t start, SourcePlace place) {
    // Extends over everything glued to the number, so 12ab.5 is quoted whole rather than cut at
    // the first wrong character.
    std::size_t end = pos_;
    while (end < source_.size() && (is_name_char(source_[end]) || source_[end] == '.')) ++end;
    throw SyntaxError(place, "Bad number '" + std::string(source_.substr(start, end - start)) + "'.");
  }

  void name() {
    insert_separator_if_needed();
    SourcePlace place = here();
    std::size_t start = pos_;
    while (is_name_char(peek(0))) advance();
    push({TokenKind::name, std::string(source_.substr(start, pos_ - start)), 0, false, place});
  }

  void text() {
    insert_separator_if_needed();
    SourcePlace place = here();
    advance();
    std::string characters;
    for (;;) {
      if (pos_ >= source_.size() || source_[pos_] == '\n')
        throw SyntaxError(place, "Unterminated text: the closing quote is missing.");
      if (source_[pos_] == '\'') {
        // A doubled quote stands for one: the first is skipped and the second is appended below,
        // so 'it''s' gives it's.
        if (peek(1) != '\'') break;
        advance();
      }
      characters += source_[pos_];
      advance();
    }
    advance();
    push({TokenKind::text, std::move(characters), 0, false, place});
  }

  void symbol(char c) {
    static constexpr std::string_view kSymbols = "()[]{}=+-:,;";
    if (kSymbols.find(c) == std::string_view::npos) {
      throw SyntaxError(here(), c == '"' ? std::string("Text is written in single quotes: '...'.")
                                         : std::string("Unexpected character '") + c + "'.");
    }
    // Done before the bracket goes on the stack: in [a (1)] a pushed '(' would already hide the
    // matrix and lose the comma.
    if (c == '(' || c == '[' || c == '{') insert_separator_if_needed();
    SourcePlace place = here();
    if (c == '(' || c == '[' || c == '{') open_.push_back({c, place});
    if (c == ')' || c == ']' || c == '}') {
      if (open_.empty())
        throw SyntaxError(place, std::string("Unbalanced brackets: '") + c + "' has no opening bracket.");
      // Checking against the innermost bracket catches crossed pairs such as ([)], where ')' meets
      // '['.
      if (closer_of(open_.back().symbol) != c) {
        const OpenBracket& open = open_.back();
        throw SyntaxError(place, std::string("Unbalanced brackets: '") + c + "' cannot close '" + open.symbol +
                                     "' of line " + std::to_string(open.place.line) + ", column " +
                                     std::to_string(open.place.column) + ".");
      }
      open_.pop_back();
    }
    if ((c == '+' || c == '-') && after_space_) insert_separator_if_needed();
    push({TokenKind::symbol, std::string(1, c), 0, false, place});
    advance();
  }

  std::string_view source_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::size_t line_start_ = 0;
  bool after_space_ = false;
  // Brackets not yet closed, innermost last, with their places for error messages.
  std::vector<OpenBracket> open_;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> tokenize(std::string_view source) { return Lexer(source).run(); }

}  // namespace mexhost::lang
