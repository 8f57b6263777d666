/*
 * Turns source text into a syntax tree by recursive descent over a token list made beforehand. One
 * position moves through that list: lookahead leaves it alone, and reading methods stop just after
 * what they read. Control goes from blocks to statements, which try keywords, bracketed targets
 * and command form before an expression. Expressions descend from the loosest operators to the
 * tightest, then to subscripts and single values. A SyntaxError ends the whole parse, so counters
 * and pointers are not restored when one is thrown.
 */
#include "parser.h"

#include <array>
#include <initializer_list>

#include "lexer.h"

namespace mexhost::lang {

// Not reversible: subtract and negate both give "-", and add and unary_plus both give "+".
const char* op_symbol(Op op) {
  switch (op) {
    case Op::add: return "+";
    case Op::subtract: return "-";
    case Op::times: return ".*";
    case Op::divide: return "./";
    case Op::left_divide: return ".\\";
    case Op::power: return ".^";
    case Op::equal: return "==";
    case Op::not_equal: return "~=";
    case Op::less: return "<";
    case Op::less_equal: return "<=";
    case Op::greater: return ">";
    case Op::greater_equal: return ">=";
    case Op::elementwise_and: return "&";
    case Op::elementwise_or: return "|";
    case Op::matrix_times: return "*";
    case Op::matrix_divide: return "/";
    case Op::matrix_left_divide: return "\\";
    case Op::matrix_power: return "^";
    case Op::short_and: return "&&";
    case Op::short_or: return "||";
    case Op::transpose: return ".'";
    case Op::conjugate_transpose: return "'";
    case Op::negate: return "-";
    case Op::unary_plus: return "+";
    case Op::logical_not: return "~";
  }
  return "?";
}

namespace {

struct OpSpelling {
  std::string_view symbol;
  Op op;
};

// The binary operators by precedence, loosest first; the range (":") sits
// between comparison and addition, and prefix and power operators bind tighter.
constexpr std::array<OpSpelling, 1> kOrOr = {{{"||", Op::short_or}}};
constexpr std::array<OpSpelling, 1> kAndAnd = {{{"&&", Op::short_and}}};
constexpr std::array<OpSpelling, 1> kOr = {{{"|", Op::elementwise_or}}};
constexpr std::array<OpSpelling, 1> kAnd = {{{"&", Op::elementwise_and}}};
// Order inside a table has no effect, since find_op compares whole symbols: a "<=" token cannot
// match the "<" row.
constexpr std::array<OpSpelling, 6> kCompare = {{{"==", Op::equal},
                                                 {"~=", Op::not_equal},
                                                 {"<", Op::less},
                                                 {"<=", Op::less_equal},
                                                 {">", Op::greater},
                                                 {">=", Op::greater_equal}}};
constexpr std::array<OpSpelling, 2> kAdd = {{{"+", Op::add}, {"-", Op::subtract}}};
constexpr std::array<OpSpelling, 6> kMultiply = {{{"*", Op::matrix_times},
                                                  {"/", Op::matrix_divide},
                                                  {"\\", Op::matrix_left_divide},
                                                  {".*", Op::times},
                                                  {"./", Op::divide},
                                                  {".\\", Op::left_divide}}};

// Values must run from loosest to tightest without gaps, because binary() reaches the next level
// as level + 1. kRangeLevel has no table, as range() handles it, and kMultiplyLevel must stay
// last, since binary() goes on to prefix() from there.
enum Level { kOrOrLevel, kAndAndLevel, kOrLevel, kAndLevel, kCompareLevel, kRangeLevel, kAddLevel, kMultiplyLevel };

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  // With no closers, block() returns only at the end of the text. Meanwhile functions_ points into
  // the local result, so definitions land in p.functions and not among the statements.
  Program program() {
    Program p;
    functions_ = &p.functions;
    p.statements = block({}, nullptr);
    return p;
  }

 private:
  // Looking past the end gives the last token again, so lookahead needs no bounds test. This
  // relies on a list that is not empty and ends with a token of kind end, which the scans in
  // is_multi_assign() and is_command() need in order to stop.
  const Token& peek(std::size_t ahead = 0) const {
    std::size_t i = pos_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  bool at(std::string_view symbol) const { return peek().is(symbol); }
  bool at_keyword(std::string_view word) const { return peek().kind == TokenKind::name && peek().text == word; }
  bool at_end() const { return peek().kind == TokenKind::end; }
  // The last token is returned but never passed, so pos_ stays inside the list.
  const Token& take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

  static std::string shown(const Token& t) {
    switch (t.kind) {
      case TokenKind::number: return "the number " + t.text;
      case TokenKind::text: return "text '" + t.text + "'";
      case TokenKind::name: return "'" + t.text + "'";
      case TokenKind::symbol: return "'" + t.text + "'";
      case TokenKind::line_break: return "the end of the line";
      case TokenKind::end: return "the end of the text";
    }
    return "?";
  }

  // Being noreturn lets target_of(), keyword_statement() and primary() end in a call to it without
  // returning a value.
  [[noreturn]] static void fail(const Token& at, const std::string& message) { throw SyntaxError(at.place, message); }

  void expect(std::string_view symbol) {
    if (!at(symbol)) fail(peek(), "Expected '" + std::string(symbol) + "', found " + shown(peek()) + ".");
    ++pos_;
  }

  // Keywords arrive as name tokens, so they are refused here; otherwise "for end = 1" would take
  // "end" as its loop variable.
  std::string expect_name(const char* what) {
    if (peek().kind != TokenKind::name || is_keyword(peek().text))
      fail(peek(), std::string("Expected ") + what + ", found " + shown(peek()) + ".");
    return take().text;
  }

  static bool ends_statement(const Token& t) {
    return t.is(",") || t.is(";") || t.kind == TokenKind::line_break || t.kind == TokenKind::end;
  }

  void skip_separators() {
    while (at(",") || at(";") || peek().kind == TokenKind::line_break) ++pos_;
  }

  // Bounds the recursion, so that deeply nested text fails as an error rather than overflowing the stack.
  class DepthGuard {
   public:
    // Throws on the 501st level. In an expression statement the outermost value sits at level 3
    // (statement, expression, signs) and a pair of parentheses adds 2, so 248 nested pairs reach
    // 499 and one more pair fails.
    DepthGuard(Parser& parser, const Token& at) : parser_(parser) {
      if (++parser_.depth_ > kMaxDepth) throw SyntaxError(at.place, "Expressions nest too deeply.");
    }
    ~DepthGuard() { --parser_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    Parser& parser_;
  };

  // Statements up to one of the closing keywords (not taken) or the end of
  // the text. opened names the block that must be closed before the end,
  // or is null at the top level and in a function, which may end there.
  Block block(std::initializer_list<std::string_view> closers, const Token* opened) {
    Block statements;
    for (;;) {
      skip_separators();
      if (at_end()) {
        if (opened != nullptr)
          throw SyntaxError(opened->place,
                            "The '" + opened->text + "' of line " + std::to_string(opened->place.line) +
                                " is never closed with 'end'.",
                            true);
        return statements;
      }
      // Closers are looked for only where a statement could start, and before the test for
      // "function": in a function's body that word is a closer, which ends the body instead of
      // starting a nested definition.
      if (peek().kind == TokenKind::name)
        for (std::string_view closer : closers)
          if (peek().text == closer) return statements;
      if (at_keyword("function")) {
        if (functions_ == nullptr || opened != nullptr) fail(peek(), "A function cannot be defined inside a block.");
        function_definition();
        continue;
      }
      Statement s = statement();
      // Only ";" sets quiet. One separator is taken here and further ones by skip_separators(), so
      // "x = 1;;" gives one quiet statement.
      if (at(";")) {
        s.quiet = true;
        ++pos_;
      } else if (at(",") || peek().kind == TokenKind::line_break) {
        ++pos_;
      } else if (!at_end() && !is_block_statement(s.kind) && !closes_block(peek())) {
        // Reached by "x = 1 y = 2". The conditions above let a statement follow directly after a
        // block's "end", and let a closing word follow a statement, as in "if a, x = 1 end".
        fail(peek(), "Expected the end of the statement, found " + shown(peek()) + ".");
      }
      statements.push_back(std::move(s));
    }
  }

  static bool is_block_statement(StatementKind k) {
    return k == StatementKind::if_block || k == StatementKind::for_loop || k == StatementKind::while_loop ||
           k == StatementKind::switch_block || k == StatementKind::try_block;
  }
  static bool closes_block(const Token& t) {
    return t.kind == TokenKind::name &&
           (t.text == "end" || t.text == "else" || t.text == "elseif" || t.text == "case" || t.text == "otherwise" ||
            t.text == "catch" || t.text == "function");
  }

  // The closing "else" or "otherwise" clause of s, if the block has one.
  void last_clause(Statement& s, const char* word, const Token& opened) {
    if (!at_keyword(word)) return;
    ++pos_;
    // The clause's test stays unset, which tells it from the clauses before it. Only "end" closes
    // the body, so a second "else" is read as a statement and fails in keyword_statement().
    Clause clause;
    clause.body = block({"end"}, &opened);
    s.clauses.push_back(std::move(clause));
  }

  void expect_end(const Token& opened) {
    // Reached by a switch without clauses; elsewhere block() has already thrown at the end of the
    // text.
    if (at_end()) block({}, &opened);  // says that the block is never closed
    if (!at_keyword("end"))
      fail(peek(), "Expected 'end' to close the '" + opened.text + "' of line " + std::to_string(opened.place.line) +
                       ", found " + shown(peek()) + ".");
    ++pos_;
  }

  Statement statement() {
    // Nested blocks recurse through here, so they count towards the same limit as nested
    // expressions.
    DepthGuard guard(*this, peek());
    Statement s;
    s.place = peek().place;
    const Token& first = peek();
    if (first.kind == TokenKind::name && is_keyword(first.text)) return keyword_statement(std::move(s));
    // Order matters: a bracketed target list would otherwise be read as a matrix, and "hold on"
    // would fail as two values side by side.
    if (is_multi_assign()) return multi_assign(std::move(s));
    if (is_command()) {
      s.kind = StatementKind::command;
      s.name = take().text;
      while (!ends_statement(peek())) s.words.push_back(take().text);
      return s;
    }
    // The left side of an assignment is read as an ordinary expression and converted once "="
    // shows up.
    ExprPtr e = expression();
    if (at("=")) {
      const Token& equals = take();
      s.kind = StatementKind::assign;
      s.targets.push_back(target_of(std::move(e), equals));
      s.value = expression();
      return s;
    }
    s.kind = StatementKind::expression;
    s.value = std::move(e);
    return s;
  }

  // "x", "x(i)", "c{i}.f": a name, then any subscripts and fields.
  static Target target_of(ExprPtr e, const Token& equals) {
    // Consumes e: the steps are moved out of its node. Other kinds of node fail, such as the chain
    // for "a'". The error is placed at the token passed in, which is "=" for a single assignment
    // and the target's first token in multi_assign().
    Target t;
    t.place = e->place;
    if (e->kind == ExprKind::name && !is_keyword(e->text)) {
      t.name = e->text;
      return t;
    }
    if (e->kind == ExprKind::postfix && e->operands[0]->kind == ExprKind::name) {
      t.name = e->operands[0]->text;
      t.steps = std::move(e->steps);
      return t;
    }
    fail(equals, "Only a name, or a part of one, can be assigned to.");
  }

  Statement keyword_statement(Statement s) {
    // The reference points into tokens_, so it holds while nested blocks are read; block() and
    // expect_end() use it to name the line where the block opened.
    const Token& keyword = take();
    const std::string& word = keyword.text;
    if (word == "if") {
      s.kind = StatementKind::if_block;
      // One clause per pass. "if a, x, elseif b, y, else, z, end" gives three: two from this loop
      // and the third from last_clause(). block() stops at the closing word without taking it, so
      // it can be examined here.
      for (;;) {
        Clause clause;
        clause.test = expression();
        clause.body = block({"elseif", "else", "end"}, &keyword);
        s.clauses.push_back(std::move(clause));
        if (at_keyword("elseif")) {
          ++pos_;
          continue;
        }
        last_clause(s, "else", keyword);
        expect_end(keyword);
        return s;
      }
    }
    if (word == "for") {
      s.kind = StatementKind::for_loop;
      // Remembered so that ")" is demanded only after "(": both "for i = 1:3" and "for (i = 1:3)"
      // are read.
      const bool parenthesized = at("(");
      if (parenthesized) ++pos_;
      s.name = expect_name("the loop variable");
      expect("=");
      s.value = expression();
      if (parenthesized) expect(")");
      s.body = block({"end"}, &keyword);
      expect_end(keyword);
      return s;
    }
    if (word == "while") {
      s.kind = StatementKind::while_loop;
      s.value = expression();
      s.body = block({"end"}, &keyword);
      expect_end(keyword);
      return s;
    }
    if (word == "switch") {
      s.kind = StatementKind::switch_block;
      s.value = expression();
      // The line break after the switch value must be passed here, as no block() call precedes the
      // first case to skip it.
      skip_separators();
      while (at_keyword("case")) {
        ++pos_;
        Clause clause;
        clause.test = expression();
        clause.body = block({"case", "otherwise", "end"}, &keyword);
        s.clauses.push_back(std::move(clause));
      }
      last_clause(s, "otherwise", keyword);
      expect_end(keyword);
      return s;
    }
    if (word == "try") {
      s.kind = StatementKind::try_block;
      s.body = block({"catch", "end"}, &keyword);
      if (at_keyword("catch")) {
        // A name followed by "(" or "=" begins the handler's first statement instead: "catch x =
        // 1" assigns to x.
        ++pos_;
        // "catch err" names the error; the name is on the catch's own line.
        if (peek().kind == TokenKind::name && !is_keyword(peek().text) && !peek(1).is("(") && !peek(1).is("="))
          s.name = take().text;
        s.handler = block({"end"}, &keyword);
      }
      expect_end(keyword);
      return s;
    }
    if (word == "break" || word == "continue" || word == "return") {
      s.kind = word == "break"      ? StatementKind::break_loop
               : word == "continue" ? StatementKind::continue_loop
                                    : StatementKind::return_early;
      return s;
    }
    // Reached by a word such as "else" or "end" where the enclosing block does not list it as a
    // closer.
    fail(keyword, "'" + word + "' here belongs to no block.");
  }

  // function [a, b] = name(x, y) ... end; the end may be left out when the
  // next function or the end of the text follows.
  void function_definition() {
    auto f = std::make_shared<FunctionDefinition>();
    f->place = take().place;
    if (at("[")) {
      ++pos_;
      // Commas are optional between names. At the end of the text expect_name() throws, so the
      // loop cannot run on.
      while (!at("]")) {
        if (at(",")) {
          ++pos_;
          continue;
        }
        f->outputs.push_back(expect_name("an output name"));
      }
      ++pos_;
      expect("=");
      f->name = expect_name("the function's name");
    } else {
      f->name = expect_name("the function's name");
      // In "function r = f(x)" the first name turns out to be the output once "=" follows, so it
      // moves to outputs and the next name is the function's.
      if (at("=")) {
        ++pos_;
        f->outputs.push_back(f->name);
        f->name = expect_name("the function's name");
      }
    }
    if (at("(")) {
      ++pos_;
      while (!at(")")) {
        if (at(",")) {
          ++pos_;
          continue;
        }
        if (at("~")) {
          ++pos_;
          // An ignored input keeps its place under an empty name: "f(~, b)" has two inputs, and b
          // is still the second.
          f->inputs.emplace_back();
          continue;
        }
        f->inputs.push_back(expect_name("an input name"));
      }
      ++pos_;
    }
    auto* outer = functions_;
    functions_ = nullptr;  // no function inside a function
    // No opening token is passed, so the text may end here without an error. Without an "end", all
    // statements up to the next "function" belong to this body.
    f->body = block({"end", "function"}, nullptr);
    // Must be restored before the push below, which goes through this pointer.
    functions_ = outer;
    if (at_keyword("end")) ++pos_;
    functions_->push_back(std::move(f));
  }

  // "[a, b] = ...": a bracket, the matching closer, then "=".
  bool is_multi_assign() const {
    // Looks ahead without taking anything. The depth for "[a(1), b] = f" runs 1, 2, 1, 0, and the
    // token after that closer decides, so "[a, b] == c" stays an expression.
    if (!at("[")) return false;
    int depth = 0;
    for (std::size_t i = 0;; ++i) {
      const Token& t = peek(i);
      if (t.kind == TokenKind::end) return false;
      if (t.is("[") || t.is("(") || t.is("{")) ++depth;
      if (t.is("]") || t.is(")") || t.is("}")) --depth;
      if (depth == 0) return peek(i + 1).is("=");
    }
  }

  Statement multi_assign(Statement s) {
    s.kind = StatementKind::multi_assign;
    ++pos_;
    while (!at("]")) {
      if (at(",")) {
        ++pos_;
        continue;
      }
      // "~" is a skipped output only right before "," or "]". It gives a target with an empty
      // name, so in "[~, i] = max(x)" i is still the second of two targets.
      if (at("~") && (peek(1).is(",") || peek(1).is("]"))) {
        Target ignored;
        ignored.place = take().place;
        s.targets.push_back(std::move(ignored));
        continue;
      }
      const Token& start = peek();
      s.targets.push_back(target_of(postfix(), start));
    }
    ++pos_;
    expect("=");
    s.value = expression();
    return s;
  }

  // "format long", "clear x y", "disp 'hi'": a name, then words after a space.
  bool is_command() const {
    // For "clear x y" the loop ends at i = 3 and the test holds. "a - b" stops at the "-", and "x
    // 5" is refused by the number test, so both go on as expressions.
    if (peek().kind != TokenKind::name || !peek(1).space_before) return false;
    std::size_t i = 1;
    for (; !ends_statement(peek(i)); ++i) {
      const Token& t = peek(i);
      const bool word = t.kind == TokenKind::name || t.kind == TokenKind::number || t.kind == TokenKind::text;
      if (!word || (i > 1 && !t.space_before)) return false;
    }
    return i > 1 && peek(1).kind != TokenKind::number;
  }

  ExprPtr node(ExprKind kind, SourcePlace place) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->place = place;
    return e;
  }

  ExprPtr expression() {
    DepthGuard guard(*this, peek());
    return binary(kOrOrLevel);
  }

  template <std::size_t N>
  const OpSpelling* find_op(const std::array<OpSpelling, N>& ops) const {
    // A text token may hold the same characters as an operator, so its kind is checked before its
    // text.
    if (peek().kind != TokenKind::symbol) return nullptr;
    for (const OpSpelling& o : ops)
      if (peek().text == o.symbol) return &o;
    return nullptr;
  }

  const OpSpelling* op_at(int level) const {
    switch (level) {
      case kOrOrLevel: return find_op(kOrOr);
      case kAndAndLevel: return find_op(kAndAnd);
      case kOrLevel: return find_op(kOr);
      case kAndLevel: return find_op(kAnd);
      case kCompareLevel: return find_op(kCompare);
      case kAddLevel: return find_op(kAdd);
      case kMultiplyLevel: return find_op(kMultiply);
      default: return nullptr;
    }
  }

  // Operands of one precedence level joined left to right into one chain.
  ExprPtr binary(int level) {
    if (level == kRangeLevel) return range();
    auto operand = [&] { return level == kMultiplyLevel ? prefix() : binary(level + 1); };
    ExprPtr first = operand();
    // With no operator the operand is returned unwrapped. target_of() depends on this: a plain "x"
    // passes through every level and is still a name node.
    if (op_at(level) == nullptr) return first;
    ExprPtr chain = node(ExprKind::chain, first->place);
    chain->operands.push_back(std::move(first));
    // "a - b - c" becomes one chain with first operand a and links (-, b) and (-, c). Operands are
    // read one level tighter, so in "1 + 2 * 3" the link's operand is the whole chain for 2 * 3.
    while (const OpSpelling* o = op_at(level)) {
      SourcePlace place = take().place;
      chain->links.push_back({o->op, operand(), place});
    }
    return chain;
  }

  ExprPtr range() {
    ExprPtr first = binary(kAddLevel);
    if (!at(":")) return first;
    ExprPtr r = node(ExprKind::range, first->place);
    r->operands.push_back(std::move(first));
    ++pos_;
    r->operands.push_back(binary(kAddLevel));
    // Operands keep the written order: "1:9" gives two, while "1:2:9" gives three with the last
    // bound at index 2 instead of 1, so readers must look at the count.
    if (at(":")) {
      ++pos_;
      r->operands.push_back(binary(kAddLevel));
    }
    return r;
  }

  // Signs before an operand, each applying to all that follows it: "-~x".
  ExprPtr signed_operand(ExprPtr (Parser::*operand)()) {
    // The recursion below does not pass through expression(), so a long run of signs needs its own
    // guard.
    DepthGuard guard(*this, peek());
    if (at("-") || at("+") || at("~")) {
      const Token& t = take();
      ExprPtr e = node(ExprKind::prefix, t.place);
      e->op = t.text == "-" ? Op::negate : t.text == "+" ? Op::unary_plus : Op::logical_not;
      e->operands.push_back(signed_operand(operand));
      return e;
    }
    // The operand method decides how far a sign reaches. With power(), "-a^2" negates the square;
    // with postfix(), "2^-1^2" puts only -1 in the first exponent, and "^2" becomes the next link
    // of the chain.
    return (this->*operand)();
  }

  ExprPtr prefix() { return signed_operand(&Parser::power); }

  // A value, then transposes and powers, left to right: "a'^2".
  ExprPtr power() {
    ExprPtr base = postfix();
    if (!at("'") && !at(".'") && !at("^") && !at(".^")) return base;
    // "2^3^2" has base 2 and links ^3 and ^2; joined left to right that is 64, not 512.
    ExprPtr chain = node(ExprKind::chain, base->place);
    chain->operands.push_back(std::move(base));
    for (;;) {
      if (at("'") || at(".'")) {
        const Token& t = take();
        // A transpose link has a null operand, so code that walks a chain must look at the op
        // first.
        chain->links.push_back({t.text == "'" ? Op::conjugate_transpose : Op::transpose, nullptr, t.place});
      } else if (at("^") || at(".^")) {
        const Token& t = take();
        chain->links.push_back({t.text == "^" ? Op::matrix_power : Op::power, exponent(), t.place});
      } else {
        return chain;
      }
    }
  }

  // The operand of a power may carry signs of its own: "2^-1".
  ExprPtr exponent() { return signed_operand(&Parser::postfix); }

  // A name, then any subscripts and fields, in one node.
  ExprPtr postfix() {
    ExprPtr base = primary();
    if (base->kind != ExprKind::name) return base;
    ExprPtr e;
    for (;;) {
      Step step;
      step.place = peek().place;
      if (at("(") || at("{")) {
        const bool brace = at("{");
        ++pos_;
        step.kind = brace ? StepKind::brace : StepKind::paren;
        step.args = arguments(brace ? "}" : ")");
      } else if (at(".") && peek(1).kind == TokenKind::name && !peek(1).space_before) {
        // Keywords are not refused after the dot, so "s.end" is a field.
        ++pos_;
        step.kind = StepKind::field;
        step.field = take().text;
      } else if (at(".") && peek(1).is("(")) {
        // Passes "." and "(" together. As arguments() is not used, index_depth_ does not rise, and
        // "end" in here is a position only when an outer subscript surrounds it.
        pos_ += 2;
        step.kind = StepKind::dynamic_field;
        step.args.push_back(expression());
        expect(")");
      } else {
        break;
      }
      // Made at the first step, so a name without steps stays a name node. "c{2}.f(3)" gives one
      // node: operand c, then brace, field and paren steps in order.
      if (!e) {
        e = node(ExprKind::postfix, base->place);
        e->operands.push_back(std::move(base));
      }
      e->steps.push_back(std::move(step));
    }
    return e ? std::move(e) : std::move(base);
  }

  std::vector<ExprPtr> arguments(std::string_view closer) {
    std::vector<ExprPtr> args;
    // Raised before the arguments are read, so that primary() takes "end" as a position, also
    // inside nested brackets as in "x([1, end])". Calls and subscripts look alike here, so
    // "f(end)" is read the same way.
    ++index_depth_;
    if (!at(closer)) {
      for (;;) {
        // A lone ":" must be caught here, because no expression can start with it. In "x(1:3)" the
        // argument starts with 1 and reaches range().
        if (at(":") && (peek(1).is(",") || peek(1).is(closer))) {
          args.push_back(node(ExprKind::colon_all, take().place));
        } else {
          args.push_back(expression());
        }
        if (!at(",")) break;
        ++pos_;
      }
    }
    expect(closer);
    --index_depth_;
    return args;
  }

  ExprPtr primary() {
    const Token& t = peek();
    switch (t.kind) {
      case TokenKind::number: {
        ExprPtr e = node(ExprKind::number, t.place);
        e->number = t.number;
        e->imaginary = t.imaginary;
        ++pos_;
        return e;
      }
      case TokenKind::text: {
        ExprPtr e = node(ExprKind::text, t.place);
        e->text = t.text;
        ++pos_;
        return e;
      }
      case TokenKind::name: {
        // Must come before the keyword test, which would refuse "end" inside a subscript too.
        if (t.text == "end" && index_depth_ > 0) {
          ++pos_;
          return node(ExprKind::end, t.place);
        }
        if (is_keyword(t.text)) fail(t, "Expected a value, found the keyword '" + t.text + "'.");
        ExprPtr e = node(ExprKind::name, t.place);
        e->text = t.text;
        ++pos_;
        return e;
      }
      default: break;
    }
    if (at("(")) {
      ++pos_;
      ExprPtr inner = expression();
      expect(")");
      // Parentheses leave no node: in "(a + b) * c" the grouping survives as a chain nested in the
      // first operand.
      return inner;
    }
    if (at("[")) return matrix(ExprKind::matrix, "]");
    if (at("{")) return matrix(ExprKind::cell, "}");
    fail(t, "Expected a value, found " + shown(t) + ".");
  }

  // Rows split by ';', items by ','; empty rows and a trailing separator are allowed.
  ExprPtr matrix(ExprKind kind, std::string_view closer) {
    ExprPtr e = node(kind, take().place);
    std::vector<ExprPtr> row;
    // "[1, 2; 3]" gives the rows {1, 2} and {3}; row lengths are not compared at this stage.
    while (!at(closer)) {
      if (at(";")) {
        ++pos_;
        if (!row.empty()) e->rows.push_back(std::move(row));
        // A moved-from vector has no guaranteed content, so it is emptied before the next row.
        row.clear();
      } else if (at(",")) {
        ++pos_;
      } else {
        row.push_back(expression());
        if (!at(",") && !at(";") && !at(closer))
          fail(peek(), "Expected ',', ';' or '" + std::string(closer) + "', found " + shown(peek()) + ".");
      }
    }
    ++pos_;
    if (!row.empty()) e->rows.push_back(std::move(row));
    return e;
  }

  // Must not change while parsing, because references and pointers to its tokens are held across
  // nested calls.
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  int index_depth_ = 0;  // inside (...) or {...} after a name, where "end" means the last position
  static constexpr int kMaxDepth = 500;
  int depth_ = 0;
  // Where definitions are collected, inside the Program being built; null while a function's body
  // is read.
  std::vector<std::shared_ptr<const FunctionDefinition>>* functions_ = nullptr;
};

}  // namespace

Program parse(std::string_view source) { return Parser(tokenize(source)).program(); }

}  // namespace mexhost::lang
