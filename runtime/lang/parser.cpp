#include "parser.h"

#include "lexer.h"

namespace mexhost::lang {

namespace {

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::vector<Statement> program() {
    std::vector<Statement> statements;
    for (;;) {
      while (at(",") || at(";") || peek().kind == TokenKind::line_break) ++pos_;
      if (peek().kind == TokenKind::end) return statements;
      Statement s = statement();
      if (at(";")) {
        s.quiet = true;
      } else if (!at(",") && peek().kind != TokenKind::line_break && peek().kind != TokenKind::end) {
        fail(peek(), "Expected the end of the statement, found " + shown(peek()) + ".");
      }
      statements.push_back(std::move(s));
    }
  }

 private:
  const Token& peek(std::size_t ahead = 0) const {
    std::size_t i = pos_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  bool at(std::string_view symbol) const { return peek().is(symbol); }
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

  [[noreturn]] static void fail(const Token& at, const std::string& message) { throw SyntaxError(at.place, message); }

  void expect(std::string_view symbol) {
    if (!at(symbol)) fail(peek(), "Expected '" + std::string(symbol) + "', found " + shown(peek()) + ".");
    ++pos_;
  }

  Statement statement() {
    Statement s;
    s.place = peek().place;
    if (is_multi_assign()) {
      s.kind = StatementKind::multi_assign;
      ++pos_;
      while (!at("]")) {
        if (at(",")) {
          ++pos_;
          continue;
        }
        s.targets.push_back(take().text);
      }
      ++pos_;
      expect("=");
      s.value = expression();
      if (s.value->kind != ExprKind::name && s.value->kind != ExprKind::call)
        throw SyntaxError(s.value->place, "Only a function call can give several results.");
      return s;
    }
    if (peek().kind == TokenKind::name && peek(1).is("=")) {
      s.kind = StatementKind::assign;
      s.targets.push_back(take().text);
      ++pos_;
      s.value = expression();
      return s;
    }
    s.kind = StatementKind::expression;
    if (peek().kind == TokenKind::name && peek().text == "clear" &&
        (peek(1).kind == TokenKind::name || ends_statement(peek(1)))) {
      s.value = clear_command();
      return s;
    }
    s.value = expression();
    if (at("=")) fail(peek(), "Only a name, or [names], can be assigned to.");
    return s;
  }

  // "clear x y" is clear('x', 'y').
  ExprPtr clear_command() {
    ExprPtr call = node(ExprKind::call, peek().place);
    ExprPtr name = node(ExprKind::name, peek().place);
    name->text = take().text;
    call->operands.push_back(std::move(name));
    while (peek().kind == TokenKind::name) {
      ExprPtr text = node(ExprKind::text, peek().place);
      text->text = take().text;
      call->args.push_back(std::move(text));
    }
    return call;
  }

  static bool ends_statement(const Token& t) {
    return t.is(",") || t.is(";") || t.kind == TokenKind::line_break || t.kind == TokenKind::end;
  }

  // "[a, b] = ..." : a bracket of names only, then "=".
  bool is_multi_assign() const {
    if (!at("[")) return false;
    std::size_t i = 1;
    bool any = false;
    for (;; ++i) {
      const Token& t = peek(i);
      if (t.kind == TokenKind::name) {
        any = true;
      } else if (!t.is(",")) {
        break;
      }
    }
    return any && peek(i).is("]") && peek(i + 1).is("=");
  }

  ExprPtr node(ExprKind kind, SourcePlace place) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->place = place;
    return e;
  }

  // Bounds the recursion, so that deeply nested text fails as an error rather than overflowing the stack.
  class DepthGuard {
   public:
    DepthGuard(Parser& parser, const Token& at) : parser_(parser) {
      if (++parser_.depth_ > kMaxDepth) throw SyntaxError(at.place, "Expressions nest too deeply.");
    }
    ~DepthGuard() { --parser_.depth_; }

   private:
    Parser& parser_;
  };

  ExprPtr expression() {
    DepthGuard guard(*this, peek());
    ExprPtr first = additive();
    if (!at(":")) return first;
    ExprPtr range = node(ExprKind::range, first->place);
    range->operands.push_back(std::move(first));
    ++pos_;
    range->operands.push_back(additive());
    if (at(":")) {
      ++pos_;
      range->operands.push_back(additive());
    }
    return range;
  }

  ExprPtr additive() {
    ExprPtr left = unary();
    while (at("+") || at("-")) {
      const Token& op = take();
      ExprPtr e = node(op.text == "+" ? ExprKind::plus : ExprKind::minus, op.place);
      e->operands.push_back(std::move(left));
      e->operands.push_back(unary());
      left = std::move(e);
    }
    return left;
  }

  ExprPtr unary() {
    DepthGuard guard(*this, peek());
    if (at("-") || at("+")) {
      const Token& op = take();
      ExprPtr e = node(op.text == "-" ? ExprKind::negate : ExprKind::plus, op.place);
      e->operands.push_back(unary());
      return e;
    }
    return postfix();
  }

  ExprPtr postfix() {
    ExprPtr base = primary();
    if (base->kind != ExprKind::name) return base;
    while (at("(") || at("{")) {
      bool brace = at("{");
      ExprPtr e = node(brace ? ExprKind::brace : ExprKind::call, peek().place);
      ++pos_;
      e->operands.push_back(std::move(base));
      e->args = arguments(brace ? "}" : ")");
      base = std::move(e);
    }
    return base;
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
        ExprPtr e = node(t.text == "end" && index_depth_ > 0 ? ExprKind::end : ExprKind::name, t.place);
        e->text = t.text;
        ++pos_;
        return e;
      }
      default: break;
    }
    if (at("(")) {
      ++pos_;
      int saved = index_depth_;
      index_depth_ = 0;
      ExprPtr inner = expression();
      index_depth_ = saved;
      expect(")");
      return inner;
    }
    if (at("[")) return matrix(ExprKind::matrix, "]");
    if (at("{")) return matrix(ExprKind::cell, "}");
    fail(t, "Expected a value, found " + shown(t) + ".");
  }

  // Rows split by ';', items by ','; empty rows and a trailing separator are allowed.
  ExprPtr matrix(ExprKind kind, std::string_view closer) {
    ExprPtr e = node(kind, take().place);
    int saved = index_depth_;
    index_depth_ = 0;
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
    index_depth_ = saved;
    return e;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  int index_depth_ = 0;
  static constexpr int kMaxDepth = 500;
  int depth_ = 0;  // inside (...) or {...} after a name, where "end" means the last position
};

}  // namespace

std::vector<Statement> parse(std::string_view source) { return Parser(tokenize(source)).program(); }

}  // namespace mexhost::lang
