/*
 * Cuts source text into tokens in one pass from left to right. Lexer::run looks at the current
 * byte and hands over to one method, which moves pos_ past what it reads and pushes a token or,
 * for blanks, comments and continuations, none. What a quote, a blank or a line break means
 * depends on what came before, so the methods share the stack of open brackets, the tokens so far
 * and whether a blank was just passed. Inside [ ] and { } the lexer itself adds the commas and
 * semicolons that blanks and line breaks stand for.
 */
#include "lexer.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#include "operators.h"

namespace mexhost::lang {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }
// A carriage return counts as blank, so the one before the line break in a "\r\n" ending yields no
// token.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char closer_of(char open) { return open == '(' ? ')' : open == '[' ? ']' : '}'; }

constexpr std::array<std::string_view, 15> kKeywords = {"if",        "elseif", "else",     "end",      "for",
                                                        "while",     "break",  "continue", "switch",   "case",
                                                        "otherwise", "try",    "catch",    "function", "return"};

// The operator of two characters at the start of rest, if any: read before
// one character, so that ".*" is not read as "." and "*".
std::string_view two_char_operator(std::string_view rest) {
  for (const Operator& o : operators())
    if (o.symbol.size() == 2 && rest.substr(0, 2) == o.symbol) return o.symbol;
  return {};
}

bool is_one_char_symbol(char c) {
  if (kPunctuation.find(c) != std::string_view::npos) return true;
  for (const Operator& o : operators())
    if (o.symbol.size() == 1 && o.symbol[0] == c) return true;
  return false;
}

struct OpenBracket {
  char symbol;
  SourcePlace place;
  bool parameters = false;  // the parameter list of "@(x) ..."
};

class Lexer {
 public:
  explicit Lexer(std::string_view source) : source_(source) {
    if (source_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a byte-order mark says only that the text is UTF-8
  }

  std::vector<Token> run() {
    while (pos_ < source_.size()) {
      char c = source_[pos_];
      if (is_blank(c)) {
        skip_blanks();
      } else if (c == '%') {
        comment();
      } else if (source_.substr(pos_, 3) == "...") {
        continuation();
      } else if (c == '\n') {
        line_break();
      } else if (is_digit(c) || (c == '.' && is_digit(peek(1)))) {
        number();
      } else if (is_letter(c)) {
        name();
      } else if (c == '\'' && quote_transposes()) {
        push_symbol("'", 1);
      } else if (c == '\'') {
        text();
      } else {
        symbol();
      }
    }
    if (!open_.empty()) {
      // The innermost bracket is reported. Only an open '[' or '{' is marked incomplete, since '('
      // has to close on its line and more lines could not help.
      const OpenBracket& open = open_.back();
      throw SyntaxError(open.place, std::string("Unbalanced brackets: '") + open.symbol + "' is never closed.",
                        open.symbol != '(');
    }
    push({TokenKind::end, "", 0, false, here()});
    return std::move(tokens_);
  }

 private:
  char peek(std::size_t ahead) const { return pos_ + ahead < source_.size() ? source_[pos_ + ahead] : '\0'; }
  SourcePlace here() const { return {line_, static_cast<int>(pos_ - line_start_) + 1}; }
  // Steps over one byte and keeps line_ and line_start_ right, so a line break must be passed
  // through here and not by raising pos_ directly. The caller makes sure that pos_ is inside the
  // source.
  void advance() {
    if (source_[pos_] == '\n') {
      ++line_;
      line_start_ = pos_ + 1;
    }
    ++pos_;
  }

  bool in_matrix() const { return !open_.empty() && open_.back().symbol != '('; }

  // Tells whether the last token can close a value, which decides between transpose and text and
  // whether a blank separates. A keyword cannot, except "end" inside brackets, where it stands for
  // an index as in "x(end)".
  bool previous_ends_value() const {
    if (tokens_.empty()) return false;
    const Token& t = tokens_.back();
    if (t.kind == TokenKind::name) return !is_keyword(t.text) || (t.text == "end" && !open_.empty());
    // "{@(x) x + 1}": the body follows its parameters, as one value.
    if (tokens_.size() == parameters_closed_at_) return false;
    return t.kind == TokenKind::number || t.kind == TokenKind::bad_number || t.kind == TokenKind::text || t.is(")") ||
           t.is("]") || t.is("}") || t.is("'") || t.is(".'");
  }

  // A quote right after a value transposes it; after a space it starts text
  // inside brackets ("[a 'b']") and in a command ("disp 'hi'").
  bool quote_transposes() const {
    if (!previous_ends_value()) return false;
    if (!after_space_) return true;
    if (in_matrix()) return false;
    // In "disp 'hi'" the name is the first token of its statement, so the quote opens text; in "y
    // = x '" the name follows "=", so the quote transposes.
    const bool command_word = tokens_.back().kind == TokenKind::name &&
                              (tokens_.size() == 1 || tokens_[tokens_.size() - 2].kind == TokenKind::line_break ||
                               tokens_[tokens_.size() - 2].is(";") || tokens_[tokens_.size() - 2].is(","));
    return !command_word;
  }

  // Inside a matrix, "a b", "a -b" and "a 'b'" hold two values; "a - b" holds one.
  bool next_starts_value() const {
    char c = peek(0);
    if (c == '+' || c == '-') return !is_blank(peek(1)) && peek(1) != '\n';
    if (c == '~' || c == '!') return peek(1) != '=';
    if (c == '.') return is_digit(peek(1));
    return is_name_char(c) || c == '\'' || c == '(' || c == '[' || c == '{' || c == '@';
  }

  // Every token starts on the line being read: texts end on their line, and
  // a continuation is no token.
  void push(Token token) {
    // pos_ must already stand just past the token. A separator the lexer adds starts at pos_
    // itself, so its written part is empty.
    const std::size_t start = line_start_ + static_cast<std::size_t>(token.place.column) - 1;
    token.written = source_.substr(start, pos_ - start);
    token.space_before = after_space_;
    after_space_ = false;
    tokens_.push_back(std::move(token));
  }

  void push_symbol(std::string_view text, std::size_t length) {
    SourcePlace place = here();
    for (std::size_t k = 0; k < length; ++k) advance();
    push({TokenKind::symbol, std::string(text), 0, false, place});
  }

  void skip_blanks() {
    while (pos_ < source_.size() && is_blank(source_[pos_])) advance();
    after_space_ = true;
  }

  void skip_to_line_end() {
    while (pos_ < source_.size() && source_[pos_] != '\n') advance();
  }

  // "%" to the end of the line, or "%{" ... "%}" on lines of their own.
  void comment() {
    const bool block_start = (peek(1) == '{') && line_is_blank_around(pos_, 2);
    if (!block_start) {
      skip_to_line_end();
      return;
    }
    SourcePlace place = here();
    // Blocks nest: the first pass reads the opening "%{" itself and makes depth 1, and the "%}"
    // that brings it back to 0 ends the comment. The line break after it is left for line_break().
    int depth = 0;
    for (;;) {
      std::size_t line_end = source_.find('\n', pos_);
      std::string_view line = source_.substr(pos_, line_end == std::string_view::npos ? line_end : line_end - pos_);
      std::size_t first = line.find_first_not_of(" \t\r");
      std::string_view trimmed = first == std::string_view::npos ? std::string_view() : line.substr(first);
      while (!trimmed.empty() && is_blank(trimmed.back())) trimmed.remove_suffix(1);
      if (trimmed == "%{") ++depth;
      if (trimmed == "%}") --depth;
      skip_to_line_end();
      if (depth == 0) return;
      if (pos_ >= source_.size()) throw SyntaxError(place, "The block comment '%{' is never closed.", true);
      advance();
    }
  }

  // The bytes at [at, at + length) are the line's only ones but blanks.
  bool line_is_blank_around(std::size_t at, std::size_t length) const {
    for (std::size_t k = at; k > line_start_; --k)
      if (!is_blank(source_[k - 1])) return false;
    for (std::size_t k = at + length; k < source_.size() && source_[k] != '\n'; ++k)
      if (!is_blank(source_[k])) return false;
    return true;
  }

  // "..." to the end of the line: the line break that follows is only a space.
  void continuation() {
    SourcePlace place = here();
    skip_to_line_end();
    if (pos_ >= source_.size()) throw SyntaxError(place, "The statement goes on past the end of the text.", true);
    // Passing the line break here keeps line_break() from ending the statement, starting a matrix
    // row or refusing an open '('.
    advance();
    after_space_ = true;
  }

  void insert_separator_if_needed() {
    // In "[a -b]" the '-' comes after a blank and a value and has no blank behind it, so the
    // tokens inside become a , - b. Callers do this before they take their place or change open_,
    // and the push clears after_space_, so the same blank cannot give a second comma.
    if (after_space_ && in_matrix() && previous_ends_value() && next_starts_value())
      push({TokenKind::symbol, ",", 0, false, here()});
  }

  void line_break() {
    SourcePlace place = here();
    if (!open_.empty() && open_.back().symbol == '(')
      throw SyntaxError(open_.back().place, "Unbalanced brackets: '(' is not closed on its line.");
    if (in_matrix())
      push({TokenKind::symbol, ";", 0, false, place});
    else
      push({TokenKind::line_break, "\n", 0, false, place});
    // Comes after the push, because it moves line_start_, from which push() works out where the
    // token starts.
    advance();
  }

  void number() {
    insert_separator_if_needed();
    SourcePlace place = here();
    std::size_t start = pos_;
    while (is_digit(peek(0))) advance();
    // "2.^x" and "2.*x" are 2 .^ x and 2 .* x.
    const bool operator_follows =
        peek(1) == '*' || peek(1) == '/' || peek(1) == '\\' || peek(1) == '^' || peek(1) == '\'';
    if (peek(0) == '.' && !operator_follows) {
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
    // The suffix counts only when no name character follows it: "3i" is 3 and imaginary, while
    // "3in" falls through to the bad number below. digits was taken before it, so it holds no
    // suffix.
    if ((peek(0) == 'i' || peek(0) == 'j') && !is_name_char(peek(1))) {
      imaginary = true;
      advance();
    }
    // Takes in the whole run, so "1.2.3" is one bad_number token and not 1.2 and .3. Nothing is
    // thrown here, unlike for an exponent without digits.
    if (is_name_char(peek(0)) || (peek(0) == '.' && is_digit(peek(1)))) {
      while (is_name_char(peek(0)) || peek(0) == '.') advance();
      push({TokenKind::bad_number, std::string(source_.substr(start, pos_ - start)), 0, false, place});
      return;
    }
    double value = 0;
    // from_chars leaves value as it is when the number is out of range, so strtod decides the
    // result; it needs a copy because digits is a view with no zero byte at its end.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc::result_out_of_range)
      value = std::strtod(std::string(digits).c_str(), nullptr);  // gives Inf, or 0 for an underflow
    push({TokenKind::number, std::string(digits), value, imaginary, place});
  }

  [[noreturn]] void bad_number(std::size_t start, SourcePlace place) {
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

  // Any byte but a line break belongs to the text, a zero byte too.
  void text() {
    insert_separator_if_needed();
    SourcePlace place = here();
    advance();
    std::string characters;
    for (;;) {
      if (pos_ >= source_.size() || source_[pos_] == '\n')
        throw SyntaxError(place, "Unterminated text: the closing quote is missing.");
      // Two quotes stand for one: in "'it''s'" the first of the pair is skipped and the second
      // added. A quote followed by anything else, or by the end of the source, closes the text.
      if (source_[pos_] == '\'') {
        if (peek(1) != '\'') break;
        advance();
      }
      characters += source_[pos_];
      advance();
    }
    advance();
    push({TokenKind::text, std::move(characters), 0, false, place});
  }

  void symbol() {
    const char c = source_[pos_];
    if (std::string_view two = two_char_operator(source_.substr(pos_)); !two.empty()) {
      push_symbol(two, 2);
      return;
    }
    if (c == '!' || c == '"' || !is_one_char_symbol(c)) {
      throw SyntaxError(here(), c == '"'   ? std::string("Text is written in single quotes: '...'.")
                                : c == '!' ? std::string("Not is written '~', and not equal '~='.")
                                           : std::string("Unexpected character '") + printable(c) + "'.");
    }
    // A '(' directly after a name, as in "[f(1)]", belongs to that name; after a blank, as in "[f
    // (1)]", it starts a second value. This comes before open_ grows, as in_matrix() has to see
    // the bracket around it.
    if (c == '(' || c == '[' || c == '{' || c == '~' || c == '@') insert_separator_if_needed();
    if ((c == '+' || c == '-') && after_space_) insert_separator_if_needed();
    SourcePlace place = here();
    if (c == '(' || c == '[' || c == '{')
      open_.push_back({c, place, c == '(' && !tokens_.empty() && tokens_.back().is("@")});
    if (c == ')' || c == ']' || c == '}') {
      if (open_.empty())
        throw SyntaxError(place, std::string("Unbalanced brackets: '") + c + "' has no opening bracket.");
      if (closer_of(open_.back().symbol) != c) {
        const OpenBracket& open = open_.back();
        throw SyntaxError(place, std::string("Unbalanced brackets: '") + c + "' cannot close '" + open.symbol +
                                     "' of line " + std::to_string(open.place.line) + ", column " +
                                     std::to_string(open.place.column) + ".");
      }
      // The ')' is not pushed yet, so the size after it is one more: in "{@(x) x}" four tokens
      // stand before it and the mark is 5, which stops a comma before the body.
      if (open_.back().parameters) parameters_closed_at_ = tokens_.size() + 1;
      open_.pop_back();
    }
    push_symbol(std::string_view(&c, 1), 1);
  }

  static std::string printable(char c) {
    // Made unsigned first, since a negative char would index kHex out of range. The byte 0xc3
    // gives "\xc3".
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) return std::string(1, c);
    static constexpr char kHex[] = "0123456789abcdef";
    return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
  }

  std::string_view source_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::size_t line_start_ = 0;
  bool after_space_ = false;
  std::vector<OpenBracket> open_;
  std::vector<Token> tokens_;
  std::size_t parameters_closed_at_ = 0;  // tokens_.size() just after the latest ')' of "@(...)"
};

}  // namespace

bool is_keyword(std::string_view name) {
  for (std::string_view k : kKeywords)
    if (k == name) return true;
  return false;
}

// A Lexer serves one run, which moves its tokens out, so each call makes a new one.
std::vector<Token> tokenize(std::string_view source) { return Lexer(source).run(); }

}  // namespace mexhost::lang
