#include "parser.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "lexer.h"
#include "operators.h"

namespace mexhost::lang {

namespace {

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Program program() {
    Program p;
    functions_ = &p.functions;
    p.statements = block({}, nullptr);
    return p;
  }

 private:
  const Token& peek(std::size_t ahead = 0) const {
    std::size_t i = pos_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  bool at(std::string_view symbol) const { return peek().is(symbol); }
  bool at_keyword(std::string_view word) const { return peek().kind == TokenKind::name && peek().text == word; }
  bool at_end() const { return peek().kind == TokenKind::end; }
  // Takes the keyword word when it comes next.
  bool take_keyword(std::string_view word) {
    if (!at_keyword(word)) return false;
    ++pos_;
    return true;
  }
  const Token& take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

  static std::string shown(const Token& t) {
    switch (t.kind) {
      case TokenKind::number: return "the number " + t.text;
      case TokenKind::bad_number: return "'" + t.text + "'";
      case TokenKind::text: return "text '" + t.text + "'";
      case TokenKind::name: return "'" + t.text + "'";
      case TokenKind::symbol: return "'" + t.text + "'";
      case TokenKind::line_break: return "the end of the line";
      case TokenKind::end: return "the end of the text";
    }
    return "?";
  }

  // A statement that is no command reads its words as numbers: whatever the
  // parser meets there, the malformed number is the fault to report.
  [[noreturn]] static void fail(const Token& at, const std::string& message) {
    if (at.kind == TokenKind::bad_number) throw SyntaxError(at.place, "Bad number '" + at.text + "'.");
    throw SyntaxError(at.place, message);
  }

  void expect(std::string_view symbol) {
    if (!at(symbol)) fail(peek(), "Expected '" + std::string(symbol) + "', found " + shown(peek()) + ".");
    ++pos_;
  }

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
      if (peek().kind == TokenKind::name)
        for (std::string_view closer : closers)
          if (peek().text == closer) return statements;
      if (at_keyword("function")) {
        if (functions_ == nullptr || opened != nullptr) fail(peek(), "A function cannot be defined inside a block.");
        function_definition();
        continue;
      }
      Statement s = statement();
      if (at(";")) {
        s.quiet = true;
        ++pos_;
      } else if (at(",") || peek().kind == TokenKind::line_break) {
        ++pos_;
      } else if (!at_end() && !is_block_statement(s.kind) && !closes_block(peek())) {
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
    if (!take_keyword(word)) return;
    Clause clause;
    clause.body = block({"end"}, &opened);
    s.clauses.push_back(std::move(clause));
  }

  void expect_end(const Token& opened) {
    if (at_end()) block({}, &opened);  // says that the block is never closed
    if (!at_keyword("end"))
      fail(peek(), "Expected 'end' to close the '" + opened.text + "' of line " + std::to_string(opened.place.line) +
                       ", found " + shown(peek()) + ".");
    ++pos_;
  }

  Statement statement() {
    DepthGuard guard(*this, peek());
    Statement s;
    s.place = peek().place;
    const Token& first = peek();
    if (first.kind == TokenKind::name && is_keyword(first.text)) return keyword_statement(std::move(s));
    if (is_multi_assign()) return multi_assign(std::move(s));
    if (is_command()) {
      s.kind = StatementKind::command;
      s.value = expression_alternative();
      s.name = take().text;
      while (!ends_statement(peek())) {
        std::string word = take().text;
        while (!ends_statement(peek()) && !peek().space_before) word += take().text;
        s.words.push_back(std::move(word));
      }
      return s;
    }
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

  // One reader per statement a keyword begins; each gets the statement with
  // its place and the keyword, already taken.
  using KeywordStatement = Statement (Parser::*)(Statement s, const Token& keyword);
  struct KeywordEntry {
    std::string_view word;
    KeywordStatement read;
  };

  Statement keyword_statement(Statement s) {
    static constexpr KeywordEntry kKeywordStatements[] = {
        {"if", &Parser::if_statement},
        {"for", &Parser::for_statement},
        {"while", &Parser::while_statement},
        {"switch", &Parser::switch_statement},
        {"try", &Parser::try_statement},
        {"break", &Parser::break_statement},
        {"continue", &Parser::continue_statement},
        {"return", &Parser::return_statement},
    };
    const Token& keyword = take();
    for (const KeywordEntry& entry : kKeywordStatements)
      if (keyword.text == entry.word) return (this->*entry.read)(std::move(s), keyword);
    fail(keyword, "'" + keyword.text + "' here belongs to no block.");
  }

  // if test ... elseif test ... else ... end
  Statement if_statement(Statement s, const Token& keyword) {
    s.kind = StatementKind::if_block;
    do {
      Clause clause;
      clause.test = expression();
      clause.body = block({"elseif", "else", "end"}, &keyword);
      s.clauses.push_back(std::move(clause));
    } while (take_keyword("elseif"));
    last_clause(s, "else", keyword);
    expect_end(keyword);
    return s;
  }

  // for name = values ... end, or for (name = values) ... end
  Statement for_statement(Statement s, const Token& keyword) {
    s.kind = StatementKind::for_loop;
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

  // while test ... end
  Statement while_statement(Statement s, const Token& keyword) {
    s.kind = StatementKind::while_loop;
    s.value = expression();
    s.body = block({"end"}, &keyword);
    expect_end(keyword);
    return s;
  }

  // switch value, case test ... otherwise ... end
  Statement switch_statement(Statement s, const Token& keyword) {
    s.kind = StatementKind::switch_block;
    s.value = expression();
    skip_separators();
    while (take_keyword("case")) {
      Clause clause;
      clause.test = expression();
      clause.body = block({"case", "otherwise", "end"}, &keyword);
      s.clauses.push_back(std::move(clause));
    }
    last_clause(s, "otherwise", keyword);
    expect_end(keyword);
    return s;
  }

  // try ... catch err ... end
  Statement try_statement(Statement s, const Token& keyword) {
    s.kind = StatementKind::try_block;
    s.body = block({"catch", "end"}, &keyword);
    if (take_keyword("catch")) {
      // "catch err" names the error; the name is on the catch's own line.
      if (peek().kind == TokenKind::name && !is_keyword(peek().text) && !peek(1).is("(") && !peek(1).is("="))
        s.name = take().text;
      s.handler = block({"end"}, &keyword);
    }
    expect_end(keyword);
    return s;
  }

  Statement break_statement(Statement s, const Token&) {
    s.kind = StatementKind::break_loop;
    return s;
  }
  Statement continue_statement(Statement s, const Token&) {
    s.kind = StatementKind::continue_loop;
    return s;
  }
  Statement return_statement(Statement s, const Token&) {
    s.kind = StatementKind::return_early;
    return s;
  }

  // function [a, b] = name(x, y) ... end; the end may be left out when the
  // next function or the end of the text follows.
  void function_definition() {
    auto f = std::make_shared<FunctionDefinition>();
    f->place = take().place;
    if (at("[")) {
      ++pos_;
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
          f->inputs.emplace_back();
          continue;
        }
        f->inputs.push_back(expect_name("an input name"));
      }
      ++pos_;
    }
    auto* outer = functions_;
    functions_ = nullptr;  // no function inside a function
    f->body = block({"end", "function"}, nullptr);
    functions_ = outer;
    if (at_keyword("end")) ++pos_;
    functions_->push_back(std::move(f));
  }

  // "[a, b] = ...": a bracket, the matching closer, then "=".
  bool is_multi_assign() const {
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

  // "format long", "clear x y", "disp 'hi'", "save ../out/data.mat x -v7.3": a
  // name, then words after a space. A word is a run of tokens with no space
  // between them: names, numbers, texts and the symbols of file names and
  // options; a word may start with '-' and a name (an option), and the first
  // may start with '/' or '.' (a file name).
  bool is_command() const {
    if (peek().kind != TokenKind::name || !peek(1).space_before) return false;
    auto in_word = [](const Token& t) {
      static constexpr std::string_view kSymbols[] = {".", "/", "./", "\\", "-", ":", "~", "*", "+"};
      return t.kind == TokenKind::name || t.kind == TokenKind::number || t.kind == TokenKind::bad_number ||
             t.kind == TokenKind::text ||
             (t.kind == TokenKind::symbol &&
              std::find(std::begin(kSymbols), std::end(kSymbols), t.text) != std::end(kSymbols));
    };
    std::size_t i = 1;
    for (; !ends_statement(peek(i)); ++i) {
      const Token& t = peek(i);
      if (!in_word(t)) return false;
      if (!t.space_before) continue;  // within a word
      const bool starts = t.kind == TokenKind::name || t.kind == TokenKind::number || t.kind == TokenKind::bad_number ||
                          t.kind == TokenKind::text;
      const bool option = t.is("-") && peek(i + 1).kind == TokenKind::name && !peek(i + 1).space_before;
      const bool path =
          i == 1 && (t.is("/") || t.is(".") || t.is("./")) && !ends_statement(peek(i + 1)) && !peek(i + 1).space_before;
      if (!starts && !option && !path) return false;
    }
    return i > 1 && peek(1).kind != TokenKind::number;
  }

  // What a command reads as when its name is a variable ("x -1" beside
  // "save f.mat x -v7"): the expression, when the whole statement is one.
  ExprPtr expression_alternative() {
    const std::size_t start = pos_;
    ExprPtr e;
    try {
      e = expression();
      if (!ends_statement(peek())) e = nullptr;
    } catch (const SyntaxError&) {
      e = nullptr;
    }
    pos_ = start;
    return e;
  }

  ExprPtr node(ExprKind kind, SourcePlace place) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->place = place;
    return e;
  }

  ExprPtr expression() {
    DepthGuard guard(*this, peek());
    return binary(1);
  }

  // The operator at the next token with that fixity; null when there is none.
  const Operator* operator_at(Fixity fixity) const {
    return peek().kind == TokenKind::symbol ? find_operator(peek().text, fixity) : nullptr;
  }

  // Operands of one precedence joined left to right into one chain; the
  // range and the prefix operators have parsers of their own.
  ExprPtr binary(int precedence) {
    if (precedence == kRangePrecedence) return range();
    if (precedence == kPrefixPrecedence) return prefix();
    auto infix_here = [&]() -> const Operator* {
      const Operator* o = operator_at(Fixity::infix);
      return o != nullptr && o->precedence == precedence ? o : nullptr;
    };
    ExprPtr first = binary(precedence + 1);
    if (infix_here() == nullptr) return first;
    ExprPtr chain = node(ExprKind::chain, first->place);
    chain->operands.push_back(std::move(first));
    while (const Operator* o = infix_here()) {
      SourcePlace place = take().place;
      chain->links.push_back({o->op, binary(precedence + 1), place});
    }
    return chain;
  }

  ExprPtr range() {
    ExprPtr first = binary(kRangePrecedence + 1);
    if (!at(":")) return first;
    ExprPtr r = node(ExprKind::range, first->place);
    r->operands.push_back(std::move(first));
    ++pos_;
    r->operands.push_back(binary(kRangePrecedence + 1));
    if (at(":")) {
      ++pos_;
      r->operands.push_back(binary(kRangePrecedence + 1));
    }
    return r;
  }

  // Signs before an operand, each applying to all that follows it: "-~x".
  ExprPtr signed_operand(ExprPtr (Parser::*operand)()) {
    DepthGuard guard(*this, peek());
    if (const Operator* o = operator_at(Fixity::prefix)) {
      ExprPtr e = node(ExprKind::prefix, take().place);
      e->op = o->op;
      e->operands.push_back(signed_operand(operand));
      return e;
    }
    return (this->*operand)();
  }

  ExprPtr prefix() { return signed_operand(&Parser::power); }

  // A value, then transposes and powers, left to right: "a'^2".
  ExprPtr power() {
    ExprPtr base = postfix();
    ExprPtr chain;
    for (;;) {
      const Operator* transpose = operator_at(Fixity::postfix);
      const Operator* raise = operator_at(Fixity::infix);
      if (raise != nullptr && raise->precedence != kPowerPrecedence) raise = nullptr;
      if (transpose == nullptr && raise == nullptr) return chain ? std::move(chain) : std::move(base);
      if (!chain) {
        chain = node(ExprKind::chain, base->place);
        chain->operands.push_back(std::move(base));
      }
      SourcePlace place = take().place;
      if (transpose != nullptr)
        chain->links.push_back({transpose->op, nullptr, place});
      else
        chain->links.push_back({raise->op, exponent(), place});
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
        ++pos_;
        step.kind = StepKind::field;
        step.field = take().text;
      } else if (at(".") && peek(1).is("(")) {
        pos_ += 2;
        step.kind = StepKind::dynamic_field;
        step.args.push_back(expression());
        expect(")");
      } else {
        break;
      }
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
    ++index_depth_;
    if (!at(closer)) {
      for (;;) {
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
      return inner;
    }
    if (at("[")) return matrix(ExprKind::matrix, "]");
    if (at("{")) return matrix(ExprKind::cell, "}");
    if (at("@")) return handle();
    fail(t, "Expected a value, found " + shown(t) + ".");
  }

  // @name, or @(parameters) body, whose text is kept as written.
  ExprPtr handle() {
    const std::size_t start = pos_;
    const SourcePlace place = take().place;
    if (peek().kind == TokenKind::name && !is_keyword(peek().text)) {
      ExprPtr e = node(ExprKind::handle, place);
      e->text = take().text;
      return e;
    }
    if (!at("(")) fail(peek(), "Expected a function name or '(' after '@', found " + shown(peek()) + ".");
    ++pos_;
    ExprPtr e = node(ExprKind::anonymous, place);
    while (!at(")")) {
      if (peek().kind == TokenKind::name && !is_keyword(peek().text)) {
        e->parameters.push_back(take().text);
      } else if (at("~")) {
        ++pos_;
        e->parameters.emplace_back();
      } else {
        fail(peek(), "Expected a parameter name, found " + shown(peek()) + ".");
      }
      if (!at(",")) break;
      ++pos_;
    }
    expect(")");
    const int depth = index_depth_;
    index_depth_ = 0;  // "end" in the body belongs to the body's own indexing
    e->body = expression();
    index_depth_ = depth;
    e->text = written(start, pos_);
    return e;
  }

  // Tokens [first, last) as the source has them, blanks between them as one
  // space (a continuation too); a row break inside brackets is "; ".
  std::string written(std::size_t first, std::size_t last) const {
    std::string text;
    bool space = false;
    for (std::size_t k = first; k < last; ++k) {
      const Token& t = tokens_[k];
      space = space || t.space_before;
      if (t.written.empty() && !t.is(";")) continue;  // a column separator the lexer put in
      if (space && k != first) text += ' ';
      text += t.written.empty() ? std::string_view(";") : t.written;
      space = t.written.empty();
    }
    return text;
  }

  // Rows split by ';', items by ','; empty rows and a trailing separator are allowed.
  ExprPtr matrix(ExprKind kind, std::string_view closer) {
    ExprPtr e = node(kind, take().place);
    std::vector<ExprPtr> row;
    while (!at(closer)) {
      if (at(";")) {
        ++pos_;
        if (!row.empty()) e->rows.push_back(std::move(row));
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

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  int index_depth_ = 0;  // inside (...) or {...} after a name, where "end" means the last position
  static constexpr int kMaxDepth = 500;
  int depth_ = 0;
  std::vector<std::shared_ptr<const FunctionDefinition>>* functions_ = nullptr;
};

}  // namespace

Program parse(std::string_view source) { return Parser(tokenize(source)).program(); }

}  // namespace mexhost::lang
