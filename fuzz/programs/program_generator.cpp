/*
 * Builds a short program in the host's language from a seed, as statements that each carry their
 * text and the property the checker holds them to. One pseudo-random stream decides everything:
 * statement() picks a form, the form's method joins fixed text with expressions from value(),
 * numeric() and index(), and these call one another with falling depth until they reach literals
 * and names. A statement may fail when it runs, but it must be readable, since check_program
 * reports a syntax error under any property. The order of draws is part of the result, so changing
 * the choices gives old seeds new programs.
 */
#include "program_generator.h"

#include <initializer_list>
#include <random>
#include <string>

namespace mexhost::programs {
namespace {

// The variables a program uses: few, so that indexes read the target often.
// Each name leans to one kind of value; any may come to hold any.
constexpr const char* kNumeric[] = {"x", "y", "A"};
constexpr const char* kStructs[] = {"s", "t"};
constexpr const char* kCells[] = {"c", "d"};
// The struct literals use these same two names, so s.a and s.b often find a field that exists. A
// name added here alone would be missing from those literals.
constexpr const char* kFields[] = {"a", "b"};

// One Writer makes one program: its methods return pieces of text and advance random_ as a side
// effect. A draw whose value is then left out still moves the stream, so removing it changes the
// rest of the program as well.
class Writer {
 public:
  explicit Writer(std::uint64_t seed) : random_(seed) {}

  // At most seven opening assignments, each kept two times in three, then 3 to 12 drawn
  // statements. identity() may add a set-up statement to a draw, so the longest program has 7 + 2
  // * 12 = 31 statements.
  Program program() {
    Program p;
    // Most variables exist from the start, so that statements reach past
    // the check of names.
    for (const char* x : kNumeric)
      if (!chance(3)) p.push_back({std::string(x) + " = " + numeric_literal(), Property::unchanged_on_failure, {}});
    for (const char* s : kStructs)
      if (!chance(3)) p.push_back({std::string(s) + " = " + struct_literal(), Property::unchanged_on_failure, {}});
    for (const char* c : kCells)
      if (!chance(3)) p.push_back({std::string(c) + " = " + cell_literal(), Property::unchanged_on_failure, {}});
    const int count = 3 + below(10);
    for (int k = 0; k < count; ++k) {
      // statement() may itself append to p, so its result is taken first and appended after: a
      // set-up statement lands directly before the one that needs it.
      Statement s = statement(p);
      p.push_back(std::move(s));
    }
    return p;
  }

 private:
  // Uniform in [0, n), the same on every standard library (the
  // distributions of <random> are not).
  int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  // True one time in one_in: chance(3) holds for one draw in three. The argument must be at least
  // 1, as below() takes a remainder by it.
  bool chance(int one_in) { return below(one_in) == 0; }
  template <std::size_t N>
  std::string pick(const char* const (&names)[N]) {
    return names[below(static_cast<int>(N))];
  }
  // Needs at least one option, because an empty list would make below() divide by zero.
  std::string pick(std::initializer_list<const char*> options) {
    return *(options.begin() + below(static_cast<int>(options.size())));
  }
  // Taken when an option is a std::string, such as one made by value(). The caller's whole list is
  // built before the pick, so the options that lose have drawn from random_ too: pick({"", ", " +
  // value(0)}) runs value(0) even when the empty option wins.
  std::string pick(std::initializer_list<std::string> options) {
    return *(options.begin() + below(static_cast<int>(options.size())));
  }
  // Both ends are included: number(3, 5) is 3 + below(3), thus 3, 4 or 5, and number(-3, 3) has
  // seven outcomes. high must not be less than low, or below() gets zero or a negative count.
  std::string number(int low, int high) { return std::to_string(low + below(high - low + 1)); }

  std::string numeric_name() { return pick(kNumeric); }
  std::string struct_name() { return pick(kStructs); }
  std::string cell_name() { return pick(kCells); }
  std::string field() { return pick(kFields); }
  // Mostly a name of the kind asked for, sometimes any.
  std::string any_name() {
    switch (below(3)) {
      case 0: return numeric_name();
      case 1: return struct_name();
      default: return cell_name();
    }
  }

  // Each option must read as an expression alone and inside brackets or an argument list. Texts,
  // logicals and the empty cell(0, 1) are among them, so operators also meet operands that are not
  // plain numbers.
  std::string numeric_literal() {
    return pick({"0", "1", "2", "3", "-1", "0.5", "NaN", "Inf", "-0", "[]", "[1 2 3]", "[3; 1; 2]", "[1 2; 3 4]",
                 "(1:4)", "(5:-1:1)", "zeros(2, 3)", "ones(1, 0)", "zeros(0, 3)", "eye(3)", "int8([1 -2 3])",
                 "uint8(200)", "int16([7; -7])", "uint64(18446744073709551615)", "single([1.5 2])", "true",
                 "[true false true]", "'abc'", "['ab'; 'cd']", "''", "2i", "[1+2i 3]", "reshape(1:8, 2, 2, 2)",
                 "reshape(1:6, 1, 2, 3)", "logical([0 1])", "1e3", "[0.25 NaN -Inf]", "cell(0, 1)",
                 // Values whose display takes a scale, exponents, columns or pages.
                 "[1e10 1]", "[1e-5 1]", "1e-320", "1/3", "(1:25)", "[pi; exp(1)] * 1e5", "int64(-9223372036854775808)",
                 "single(pi)", "zeros(3, 0, 2)", "[1e5+1i, 2]", "-[0.5 2]", "uint8([])", "char([72 105; 33 33])",
                 "[NaN; -Inf]"});
  }

  std::string cell_literal() {
    return pick({"{}", "{1}", "{1, 'two'}", "{1, 'two'; [3 4], {}}", "{[1 2 3], {4, {5}}}", "cell(2)", "cell(1, 3)",
                 "{struct('a', 1)}", "{int8(1), true, 'x'}", "{[]; 2}", "cell(2, 2, 2)", "{1e10, -0.5; 2i, ''}", "{{}}",
                 "{zeros(0, 3), struct('a', {})}"});
  }

  // Texts are short: one of four letters taken as sizes (repmat(x, s.b))
  // asks for some hundred million elements, which the host may make but
  // not fill in a statement's time under the sanitizers.
  std::string struct_literal() {
    return pick({"struct('a', 1)", "struct('a', {1, 2})", "struct('a', [1 2 3], 'b', 'txt')",
                 "struct('a', {}, 'b', {})", "struct('a', {{1, 2}})", "struct()",
                 "struct('a', {1, [2 3], 'x'}, 'b', 0)", "struct('b', struct('a', [1 2]))"});
  }

  // An index into target: many read the target itself.
  std::string index(const std::string& target) {
    // target is the text of an expression, not only a name: assignment() passes s.a or c{1} as
    // well, and many options repeat it, so index("s.a") can give s.a == max(s.a). The forms with
    // end have a meaning only between subscript brackets, so callers must put the result inside ()
    // or {}.
    switch (below(28)) {
      case 0: return "1";
      case 1: return "2";
      case 2: return number(3, 5);
      case 3: return "end";
      case 4: return "end - 1";
      case 5: return "end + 1";
      case 6: return "numel(" + target + ")";
      case 7: return "numel(" + target + ") + 1";
      case 8: return "length(" + target + ")";
      case 9: return ":";
      case 10: return "1:end";
      case 11: return "[1 2]";
      case 12: return target + " > 1";
      case 13: return target + " == max(" + target + ")";
      case 14: return "find(" + target + " > 1)";
      case 15: return target + "(1)";
      case 16: return target + "(end)";
      case 17: return "true";
      case 18: return "[true false]";
      case 19: return "~isnan(" + target + ")";
      case 20: return "min(2, end)";
      case 21: return "end:-1:1";
      case 22: return numeric_name() + "(1)";
      case 23: return "2:end";
      case 24: return "[]";
      // Mixes values that cannot be an index (0, 1.5, -1, NaN) with unusual ones that can, such as
      // the repeated [1 1] and a matrix of indexes.
      case 25: return pick({"0", "1.5", "-1", "NaN", "'a'", "[1 1]", "int8(2)", "[2 1; 1 2]"});
      case 26: return "size(" + target + ", 1)";
      // Counts a variable that need not have anything to do with target, so the index can lie
      // outside it.
      default: return "numel(" + any_name() + ")";
    }
  }

  std::string subscripts(const std::string& target) {
    // Two subscripts in 6 of 18 cases, three in 1 of 18 (a twelfth of the remaining two thirds)
    // and one in 11 of 18.
    if (chance(3)) return index(target) + ", " + index(target);
    if (chance(12)) return index(target) + ", " + index(target) + ", " + index(target);
    return index(target);
  }

  // A value of any kind; depth bounds the nesting.
  std::string value(int depth) {
    // Six draws in eight are numeric, one is a cell and one a struct. The three methods come back
    // here only with depth - 1, which is what ends the recursion.
    switch (below(8)) {
      case 0: return cell_value(depth);
      case 1: return struct_value(depth);
      default: return numeric(depth);
    }
  }

  std::string cell_value(int depth) {
    const std::string c = cell_name();
    // At depth 0 the draw is cut to the first two cases, a literal or a name, so these must stay
    // first and free of recursion. A deeper case that passed depth on unchanged could recurse
    // without end.
    switch (depth <= 0 ? below(2) : below(7)) {
      case 0: return cell_literal();
      case 1: return c;
      case 2: return c + "(" + subscripts(c) + ")";
      case 3: return "{" + value(depth - 1) + ", " + value(depth - 1) + "}";
      case 4: return "gridflip(" + cell_value(depth - 1) + ")";
      case 5: return "[" + cell_value(depth - 1) + ", " + cell_value(depth - 1) + "]";
      default: return "repmat(" + cell_value(depth - 1) + ", 1, 2)";
    }
  }

  std::string struct_value(int depth) {
    const std::string s = struct_name();
    // The same cut as in cell_value(): cases 0 and 1 are the leaves. Case 3 gives a nested struct
    // when value() returns a struct, and can give a struct array when it returns a cell with
    // several elements.
    switch (depth <= 0 ? below(2) : below(5)) {
      case 0: return struct_literal();
      case 1: return s;
      case 2: return s + "(" + index(s) + ")";
      case 3: return "struct('" + field() + "', " + value(depth - 1) + ")";
      default: return s + "." + field();
    }
  }

  std::string numeric(int depth) {
    // A third of the calls stop here whatever the depth. With two operands a level, numeric(2)
    // joins at most 2 * 2 = 4 leaves, which keeps statements short.
    if (depth <= 0 || chance(3)) return numeric_atom();
    const std::string a = numeric(depth - 1);
    switch (below(12)) {
      case 0:
      case 1:
        // The outer brackets let the result serve as an operand of a further operator without
        // regrouping: in (x + 1) .* y the sum stays together.
        return "(" + a + " " + pick({"+", "-", ".*", "*", "./", "==", ">", "<=", "&", "|", ".^", "~=", "/", "\\"}) +
               " " + numeric(depth - 1) + ")";
      case 2: return pick({"-", "~", "+"}) + a;
      // The brackets matter when a is a text: a quote put straight after 'abc' would form a
      // doubled quote, which reads as a quote inside the text, and the text would not end where it
      // should.
      case 3: return "(" + a + ")" + pick({"'", ".'"});
      case 4:
        return pick({"sum",    "prod", "cumsum", "max",     "min",   "abs",      "floor",   "round",
                     "sqrt",   "any",  "all",    "find",    "numel", "length",   "isempty", "double",
                     "single", "int8", "uint16", "logical", "char",  "isnan",    "ndims",   "size",
                     "real",   "imag", "fix",    "exp",     "not",   "transpose"}) +
               "(" + a + ")";
      case 5:
        if (chance(3))  // sizes held to 3 or less: see sizes()
          return pick({"repmat", "reshape", "zeros", "ones"}) + "(" + a + ", " + sizes(depth - 1) + ")";
        return pick({"mod", "rem", "max", "min", "isequal", "strcmp", "size", "sum", "cumsum", "linspace", "any",
                     "all"}) +
               "(" + a + ", " + numeric(depth - 1) + ")";
      case 6: return "[" + a + ", " + numeric(depth - 1) + "]";
      case 7: return "[" + a + "; " + numeric(depth - 1) + "]";
      case 8: return "(" + a + ":" + numeric(depth - 1) + ")";
      case 9: return pick({"matmul", "pageflip", "echotext", "charrows"}) + "(" + a + pick({"", ", 2"}) + ")";
      case 10: return "numel(" + value(depth - 1) + ")";
      default: return "isequal(" + value(depth - 1) + ", " + value(depth - 1) + ")";
    }
  }

  // Sizes of any value but at most 3 each: a text taken as sizes ('txt' is
  // 116x120x116) makes millions of elements, and showing them takes more
  // memory than the limit allows, where the sanitizers' allocator aborts
  // instead of failing as the host's does.
  std::string sizes(int depth) { return "min(" + numeric(depth) + ", 3)"; }

  std::string numeric_atom() {
    const std::string x = numeric_name();
    const std::string s = struct_name();
    const std::string c = cell_name();
    switch (below(10)) {
      case 0:
      case 1:
      case 2: return numeric_literal();
      case 3: return x;
      case 4: return x + "(" + subscripts(x) + ")";
      case 5: return s + "." + field();
      case 6: return c + "{" + index(c) + "}";
      case 7: return s + "(" + index(s) + ")." + field();
      // Names rather than values: end_of_nothing begins with the keyword end, and no statement
      // made here assigns it. x(1, 2) names x itself, whichever numeric variable was drawn above.
      case 8: return pick({"pi", "true", "false", "i", "numel(" + x + ")", "end_of_nothing", "x(1, 2)"});
      default: return s + "." + field() + "(" + index(s + "." + field()) + ")";
    }
  }

  // The assignment forms, with their targets and deletion.
  std::string assignment() {
    const std::string x = numeric_name();
    const std::string s = struct_name();
    const std::string c = cell_name();
    const std::string f = field();
    const std::string sf = s + "." + f;
    switch (below(26)) {
      case 0: return x + " = " + numeric(2);
      case 1: return any_name() + " = " + value(2);
      case 2:
      case 3: return x + "(" + subscripts(x) + ") = " + numeric(1);
      case 4: return x + "(" + subscripts(x) + ") = []";
      case 5: return c + "{" + subscripts(c) + "} = " + value(1);
      // Each index(c) call draws afresh, so the element read inside the second subscript need not
      // be the element assigned to. identity() does the opposite and reuses one drawn index where
      // both sides must agree.
      case 6: return c + "{" + index(c) + "}(" + index(c + "{" + index(c) + "}") + ") = " + numeric(1);
      // Half of the values are wrapped in braces. The others go bare into a () assignment, where
      // the value may or may not be a cell.
      case 7: return c + "(" + subscripts(c) + ") = " + (chance(2) ? "{" + value(1) + "}" : value(1));
      case 8: return c + "(" + subscripts(c) + ") = []";
      case 9: return c + "{" + index(c) + "} = []";
      case 10: return sf + " = " + value(1);
      case 11: return sf + "(" + subscripts(sf) + ") = " + numeric(1);
      case 12: return s + "(" + index(s) + ")." + f + " = " + value(1);
      case 13: return sf + "." + field() + " = " + value(1);
      // Field names computed at run time: two that the struct literals use, then a text that is no
      // identifier, an empty text and a number.
      case 14: return s + ".(" + pick({"'a'", "'b'", "'not a name'", "''", "1"}) + ") = " + numeric(1);
      case 15: return sf + "{" + index(sf) + "} = " + value(1);
      case 16: return s + "(" + index(s) + ")." + f + "(end + 1) = " + numeric(0);
      // A mask made from the field itself: for s.a = [1 2 3] it selects the second and third
      // elements.
      case 17: return sf + "(" + sf + " > 1) = " + numeric(0);
      case 18: return s + "(" + index(s) + ") = []";
      case 19: return sf + "(" + index(sf) + ") = []";
      case 20: return c + "{" + index(c) + "}(" + c + "{" + index(c) + "} > 0) = " + numeric(0);
      // Assigns two outputs at once, or one with the other dropped. Under unchanged_on_failure a
      // failing call must leave both old variables in place, not just one of them.
      case 21: return pick({"[m, k] = max(", "[m, k] = min(", "[r, q] = size(", "[m, ~] = max("}) + numeric(1) + ")";
      case 22: return s + "(" + index(s) + ") = " + struct_value(1);
      case 23: return x + "(" + index(x) + ")." + f + " = " + numeric(0);
      case 24: return c + "{" + index(c) + "}." + f + " = " + value(0);
      default: return x + "(" + index(x) + "){" + index(x) + "} = " + numeric(0);
    }
  }

  // Mostly expressions and commands run for their effect or their output. Failing is allowed, as
  // simple statements get unchanged_on_failure, which says nothing about success.
  std::string call_statement() {
    const std::string x = numeric_name();
    switch (below(22)) {
      case 0: return any_name();
      case 1: return "disp(" + value(1) + ")";
      case 2: return value(2);
      // Two calls in one statement, but neither assigns a variable, so unchanged_on_failure still
      // fits if the second one fails after the first has printed.
      case 3: return "fprintf('%g|', " + numeric(1) + "); fprintf('\\n')";
      case 4:
        return pick({"num2str(", "mat2str(", "class(", "size(", "isempty(", "fieldnames(", "isstruct("}) + value(1) +
               ")";
      case 5: return "sprintf('%d,%s;', " + numeric(1) + ", " + value(0) + ")";
      case 6: return "isfield(" + struct_value(1) + ", '" + field() + "')";
      case 7:
        return pick({"who",
                     "whos",
                     "lastwarn",
                     "lasterr",
                     "format long",
                     "format short",
                     "exist('x')",
                     "exist('matmul')",
                     "help matmul",
                     "help sum",
                     "help gridflip",
                     "help nosuch",
                     "[w1, i1] = lastwarn",
                     "lasterr('')",
                     "lastwarn('set', 'gen:set')",
                     "help needs_missing",
                     "help noentry",
                     "help oldversion",
                     "help hello_c",
                     "help x"});
      case 8: return "clear " + any_name();
      case 9: return "warning('gen:warned', 'careful with %d', " + numeric(0) + ")";
      // Raises an error whose message holds a drawn value. The fixed words of such messages must
      // keep clear of what internal_text() looks for, such as std:: or mex followed by a capital,
      // or the checker would report the generator's own text.
      case 10: return "error('gen:failed', 'failed with %s', mat2str(" + numeric(0) + "))";
      case 11: return "matmul(" + numeric(1) + ", " + numeric(1) + ")";
      case 12: return "gridflip(" + cell_value(1) + ")";
      case 13: return "pageflip(" + numeric(1) + ")";
      case 14: return pick({"echotext(", "charrows("}) + value(1) + ")";
      case 15:
        // needs_missing, noentry, oldversion and interface_probe are names that
        // names_fixture_plugin() searches for in the statement's text to excuse messages with
        // internal names. Another plug-in that provokes such messages on purpose has to be added
        // to that list too.
        return pick({"h = trigcurves();", "widecurves();", "hello_c()", "r = hello_c();", "needs_missing(1)",
                     "noentry()", "oldversion()", "interface_probe()", "close all", "plot(1:3)"});
      case 16:
        // The modes that change their argument are not in this list: identity() uses those,
        // because it must first set up g and then have g compared.
        return "misbehaves('" +
               pick({"return_arg", "set_arg_cell", "share_element", "same_twice", "leak", "leak_then_fail",
                     "unassigned", "throw", "raise_empty", "temporaries", "fine"}) +
               // One argument after the mode, never a list of none (c{[]}): the
               // plug-in reads it unchecked.
               "', " + pick({numeric_literal(), cell_literal(), struct_literal(), any_name()}) + ")";
      case 17: return "assert(" + numeric(1) + ")";
      case 18: return x + "(" + subscripts(x) + ")";
      case 19: return "numel(" + value(1) + ", " + index(x) + ")";
      case 20:
        // rand may appear here because no property compares its result. In identity(), two
        // evaluations of it would differ and give a false finding.
        if (chance(2))
          return pick({"zeros", "ones", "cell", "eye", "rand", "repmat", "reshape"}) + "(" + sizes(1) + ", " +
                 sizes(0) + ")";
        return pick({"linspace", "struct", "cumsum", "prod", "find"}) + "(" + numeric(1) + ", " + numeric(0) + ")";
      default:
        return pick({"double", "int32", "uint8", "logical", "char", "single", "abs", "floor"}) + "(" + value(1) + ")";
    }
  }

  // An integer-valued double matrix of the given size, built by the language.
  std::string integer_matrix(int rows, int cols) {
    const std::string r = std::to_string(rows);
    const std::string c = std::to_string(cols);
    // For the sizes used here, 0 to 3 each way, the entries are whole numbers from -3 to 9, so
    // sums and products are exact in a double whatever the order of the additions. A size of 0 is
    // allowed: reshape(1:0, 0, 3) has no elements to place.
    switch (below(4)) {
      case 0: return "reshape(1:" + std::to_string(rows * cols) + ", " + r + ", " + c + ")";
      case 1: return "mod(reshape(1:" + std::to_string(rows * cols) + ", " + r + ", " + c + "), 3) - 1";
      case 2: return "zeros(" + r + ", " + c + ")";
      default: return "ones(" + r + ", " + c + ") * " + number(-3, 3);
    }
  }

  // Identities that must hold, each with the property the checker holds it to.
  // The statements that set up an identity go into program first.
  Statement identity(Program& program) {
    const std::string x = numeric_name();
    const std::string s = struct_name();
    const std::string c = cell_name();
    // The checker tests keeps_variable and changes_nothing even when the statement fails, so those
    // cases may use any variable and index. Under succeeds an error is itself a finding, so those
    // cases are built from literals alone: a variable might be missing or hold another kind of
    // value.
    switch (below(15)) {
      // Changes a copy and expects the original intact, which would not hold if the assignment
      // wrote into storage that both share. The index reads the original, not y2. If the original
      // does not exist beforehand, the checker has nothing to compare and skips the test.
      case 0: return {"y2 = " + x + "; y2(" + subscripts(x) + ") = " + numeric(1), Property::keeps_variable, x};
      case 1: return {"y2 = " + x + "; y2(" + subscripts(x) + ") = []", Property::keeps_variable, x};
      case 2:
        return {"u2 = " + s + "; u2." + field() + "(" + index(s + "." + field()) + ") = " + numeric(0),
                Property::keeps_variable, s};
      case 3: return {"d2 = " + c + "; d2{" + index(c) + "} = " + value(0), Property::keeps_variable, c};
      case 4: return {"d2 = " + c + "; d2{" + index(c) + "}(2) = 7", Property::keeps_variable, c};
      case 5: {
        // Drawn once and used on both sides, so the same elements are read and written back. With
        // x = [1 2 3] and the index x > 1, elements 2 and 3 receive their own values. Two separate
        // draws would select different elements and really change x.
        const std::string i = subscripts(x);
        return {x + "(" + i + ") = " + x + "(" + i + ")", Property::changes_nothing, {}};
      }
      case 6: {
        const std::string i = index(c);
        return {pick({c + "{" + i + "} = " + c + "{" + i + "}", c + "(" + i + ") = " + c + "(" + i + ")"}),
                Property::changes_nothing,
                {}};
      }
      case 7: {
        const std::string f = field();
        const std::string i = index(s);
        // Drawn for the field, yet the last option below applies it to c{k}. That works because
        // both sides repeat the same text, so they select alike whatever it refers to.
        const std::string j = index(s + "." + f);
        const std::string k = index(c);
        return {pick({s + "." + f + " = " + s + "." + f, s + "(" + i + ") = " + s + "(" + i + ")",
                      s + "(" + i + ")." + f + " = " + s + "(" + i + ")." + f,
                      s + "." + f + "(" + j + ") = " + s + "." + f + "(" + j + ")",
                      c + "{" + k + "}(" + j + ") = " + c + "{" + k + "}(" + j + ")"}),
                Property::changes_nothing,
                {}};
      }
      case 8: {
        // The inner size k is shared, so the product is defined for every draw, sizes of 0
        // included. The largest possible entry is 3 * 9 * 9 = 243, far within exact doubles, so
        // isequal can demand full equality between the plug-in and the operator.
        const int m = below(4), k = below(4), n = below(4);
        const std::string a = integer_matrix(m, k);
        const std::string b = integer_matrix(k, n);
        return {"assert(isequal(matmul(" + a + ", " + b + "), (" + a + ") * (" + b + ")))", Property::succeeds, {}};
      }
      case 9: {
        // The sizes in each option multiply to 24, for example 3 * 2 * 2 * 2, as reshape requires.
        // A shape with another product would fail and be reported under succeeds.
        const std::string a = "reshape(1:" + std::to_string(24) + ", " +
                              pick({"2, 3, 4", "4, 6", "1, 24", "24, 1", "3, 2, 2, 2", "2, 12"}) + ")";
        return {"assert(isequal(pageflip(pageflip(" + a + ")), " + a + "))", Property::succeeds, {}};
      }
      case 10: {
        // Two flips must give the grid back, the empty cell included. None of these grids holds
        // NaN, which is unequal to itself and would spoil the comparison.
        const std::string grid =
            pick({"{1, 'two'; [3 4], {}}", "{1, 2, 3}", "{}", "{{1}; 'a'; int8(3)}", "cell(2, 3)"});
        return {"assert(isequal(gridflip(gridflip(" + grid + ")), " + grid + "))", Property::succeeds, {}};
      }
      case 11: {
        const std::string text = pick({"'abc'", "['ab'; 'cd']", "''", "'x'"});
        return {"assert(isequal(charrows(" + text + "), " + text + "))", Property::succeeds, {}};
      }
      case 13: {
        const std::string a = integer_matrix(below(4), below(4));
        // 'a,b,,c' has an empty piece between its two commas. With CollapseDelimiters false it
        // splits into four pieces and joins back unchanged; collapsing would lose a comma and give
        // 'a,b,c'.
        const std::string t = pick({"'a,b,,c'", "'abc'", "''", "'x y'", "'A,B'"});
        // The str2double option checks only that the text converts to a finite number: -7 gives -7
        // * 0, which equals 0, while a failed conversion gives NaN, and NaN * 0 is still NaN. The
        // other options either undo a change or apply a function again that should then change
        // nothing.
        return {pick({"assert(isequal(fliplr(fliplr(" + a + ")), " + a + "))",
                      "assert(isequal(flipud(flipud(" + a + ")), " + a + "))",
                      "assert(isequal(sort(sort(" + a + ")), sort(" + a + ")))",
                      "assert(isequal(unique(unique(" + a + ")), unique(" + a + ")))",
                      "assert(isequal(circshift(circshift(" + a + ", 1), -1), " + a + "))",
                      "assert(isequal(strjoin(strsplit(" + t + ", ',', 'CollapseDelimiters', false), ','), " + t + "))",
                      "assert(isequal(strrep(" + t + ", 'a', 'a'), " + t + "))",
                      "assert(isequal(regexprep(" + t + ", 'b', 'b'), " + t + "))",
                      "assert(isequal(upper(lower(" + t + ")), upper(" + t + ")))",
                      "assert(isequal(str2double(int2str(" + number(-50, 50) + ")) * 0, 0))"}),
                Property::succeeds,
                {}};
      }
      case 12: {
        const std::string a = integer_matrix(below(4), below(4));
        // The matrix stands in brackets before the two transposes because its text can be a
        // difference: after mod(...) - 1 they would otherwise apply to the 1 alone.
        return {pick({"assert(isequal((" + a + ").'.', " + a + "))",
                      "assert(isequal(reshape(" + a + ", size(" + a + ")), " + a + "))",
                      "assert(isequal(sum(sum(" + a + ")), sum(reshape(" + a + ", 1, []))))",
                      "assert(isequal([" + a + "], " + a + "))"}),
                Property::succeeds,
                {}};
      }
      default: {
        // The plug-in adds 1 to the first element of its double argument
        // (or of the first element of a cell), which must not be seen.
        const bool element = chance(2);
        const std::string data = pick({"1", "[1 2 3]", "[2; 3]", "NaN", "-0", "[1 2; 3 4]"});
        // Appended here, ahead of the statement returned below, so that g exists when the checker
        // takes its hashes. Without it the comparison of g would be skipped, or would use whatever
        // an earlier draw left there.
        program.push_back({"g = " + (element ? "{" + data + ", 'x'}" : data), Property::unchanged_on_failure, {}});
        // The hashes are taken around this statement alone. If the plug-in's change reached the
        // variable, a g of 1 would have become 2 and be reported, whether the call succeeded or
        // failed.
        return {"misbehaves('" +
                    (element ? std::string("change_arg_element") : pick({"change_arg", "change_arg_then_fail"})) +
                    "', g)",
                Property::keeps_variable, "g"};
      }
    }
  }

  // A simple statement: an assignment or a call, never a block.
  std::string simple() {
    // Assignments get two draws in eight, the six other groups one each. block() and
    // session_line() place the result between separators in a one-line construct, so it carries no
    // closing semicolon and must not need a line of its own.
    switch (below(8)) {
      case 0:
      case 1: return assignment();
      case 2: return shape_change();
      case 3: return text_call();
      case 4: return computation();
      case 5: return library_call();
      case 6: return collection();
      default: return call_statement();
    }
  }

  // Lists from cells and struct arrays, struct arrays growing and shrinking,
  // text beyond ASCII.
  std::string collection() {
    const std::string s = struct_name();
    const std::string c = cell_name();
    const std::string x = numeric_name();
    const std::string f = field();
    switch (below(12)) {
      case 0: {
        // One draw selects both the opening and the closing text, so they match: 2 gives
        // numel(c{:}). With c{[]} the list is empty and the brackets receive no value at all.
        const int bracket = below(3);
        const char* open[] = {"[", "{", "numel("};
        const char* close[] = {"]", "}", ")"};
        return open[bracket] + c + "{" + pick({":", "1:end", "[]", "end:-1:1", "2:end"}) + "}" + close[bracket];
      }
      case 1: return chance(2) ? "[" + s + "." + f + "]" : "{" + s + "." + f + "}";
      case 2: return x + " = [" + c + "{:}]";
      // On a struct array of two elements, end + 2 assigns the fourth, so a third appears that no
      // statement gave a value.
      case 3: return s + "(" + pick({"3", "end + 1", "end + 2"}) + ")." + f + " = " + numeric(0);
      // [1 1] names the first element twice and [] names none, so the new length is not simply the
      // old one less the number of indexes.
      case 4: return s + "(" + pick({"1", "end", "[1 1]", ":", "[]"}) + ") = []";
      case 5: return s + " = [" + s + ", " + s + "]";
      case 6: return c + "(" + pick({"2, :", ":, 1", "end, :", ":, end"}) + ") = []";
      case 7:
        // The texts go beyond one byte a character: 955 needs two bytes in UTF-8, and 128512 lies
        // above 65535, so it takes two units in UTF-16. char([955 0 65]) has a zero in the middle,
        // where code that treats text as a C string would cut it short.
        return x + " = " +
               pick({"'\u00e9t\u00e9'", "char(955)", "double('\u20ac')", "upper('stra\u00dfe')", "['\u03bb', 'x']",
                     "char([955 0 65])", "sprintf('%s', char(128512))"});
      // With 0 the range is empty, and with 3 the source 1:3 fits exactly. With 1 or 2 the counts
      // differ, so the assignment should fail and leave the variable at its old length.
      case 8: return x + "(end + 1:end + " + number(0, 3) + ") = " + pick({"1", "1:3", "[]", x + "(1)"});
      // Source and target are the same variable in opposite order. Copying in place from the last
      // element would turn [1 2 3] into [1 2 1] instead of [3 2 1], because the first value is
      // overwritten before it is read.
      case 9: return x + "(end:-1:1) = " + x;
      case 10:
        // gen_f exists only if function_definition() was drawn earlier in the program and nothing
        // has cleared it since, so these forms meet it both defined and undefined.
        return pick({"clear all", "clear functions", "clear gen_f", "exist('gen_f')", "help gen_f",
                     "[a1, b1] = gen_f(1)", "format long", "format short", "disp(" + s + ")", "disp(" + c + ")"});
      default: return "[p1, p2] = gen_g(" + value(0) + ", " + value(0) + ")";
    }
  }

  // The data and text functions, with arguments of any kind.
  std::string library_call() {
    // Chosen without regard to the arguments and outputs drawn below, so wrong kinds, wrong counts
    // and too many outputs are all part of the test. Only a crash, a hang, an internal name in a
    // message or a changed variable counts against such a call.
    const std::string f = pick(
        {"mean",      "median",   "std",        "var",      "diff",   "sort",    "unique",    "fliplr",   "flipud",
         "circshift", "magic",    "kron",       "trace",    "dot",    "cross",   "norm",      "det",      "inv",
         "rank",      "strcmpi",  "strncmp",    "strncmpi", "upper",  "lower",   "strtrim",   "strsplit", "strjoin",
         "strcat",    "strrep",   "str2double", "int2str",  "regexp", "regexpi", "regexprep", "isrow",    "iscolumn",
         "isvector",  "isscalar", "isa",        "ceil",     "sin",    "log",     "exist"});
    switch (below(5)) {
      case 0: return f + "(" + value(1) + ")";
      case 1: return f + "(" + value(1) + ", " + value(0) + ")";
      case 2: return f + "(" + value(0) + ", " + value(0) + ", " + value(0) + ")";
      case 3:
        // The second part adds nothing, one argument or two. ', (' is a pattern with an unclosed
        // group when the function takes one, and '$2$1' swaps the two groups of the pattern before
        // it.
        return f + "(" + pick({"'a,b,,c'", "'  padded  '", "'MiXeD'", "''", "{'ab', 'c'}", "['ab'; 'cd']", "'12.5'"}) +
               pick({"", ", ','", ", 'b'", ", 'a', 'z'", ", '[a-z]+'", ", '(\\w)(\\w)', '$2$1'", ", 2", ", 'once'",
                     ", 'match'", ", 'tokens'", ", '('"}) +
               ")";
      default: return "[" + pick({"u, k", "u, k, n", "m, k"}) + "] = " + f + "(" + value(1) + ")";
    }
  }

  // Growth, deletion and changes of class by assignment, and the nested
  // forms of each.
  std::string shape_change() {
    const std::string x = numeric_name();
    const std::string s = struct_name();
    const std::string c = cell_name();
    const std::string f = field();
    switch (below(24)) {
      // Whether the new row fits depends on the columns: for a 2 by 2 matrix [1 2] adds a third
      // row, while [1 2 3] does not fit and must leave the matrix as it was.
      case 0: return x + "(end + 1, :) = " + pick({"1", "[1 2]", "[1 2 3]", x + "(1, :)", x + "(end, :)"});
      case 1: return x + "(:, end + 1) = " + pick({"1", "[1; 2]", x + "(:, 1)", x + "(:, end)"});
      case 2: return x + "(" + pick({":, 1", "1, :", ":, end", "end, :", ":, [1 1]", "[], :", ":, :"}) + ") = []";
      case 3: return x + "(:) = " + pick({"0", "[]", x + "(end:-1:1)", "1:numel(" + x + ")", "'a'"});
      case 4:
        return x + "(" + pick({"2, 2, 2", "1, 1, 3", ":, :, 2", "end, end, end + 1", "1, end + 1, 1"}) +
               ") = " + numeric(0);
      case 5:
        // Stores a value of another class in part of the variable, so the whole array may have to
        // change class or the assignment be refused.
        return x + "(" + index(x) + ") = " +
               pick({"int8(5)", "1i", "'z'", "true", "single(2.5)", "uint64(7)", "NaN", "{1}", "struct('a', 1)"});
      case 6: return s + "." + f + "." + field() + "(" + pick({"2", "end + 1", "end"}) + ") = " + numeric(0);
      case 7: return s + "(" + pick({"2", "end + 1", "end"}) + ")." + f + "." + field() + " = " + numeric(0);
      case 8: return c + "{" + pick({"2", "end", "1"}) + "}{" + pick({"3", "end + 1", "end"}) + "} = " + value(0);
      case 9: return s + "." + f + "{" + pick({"2", "end + 1"}) + "}(" + pick({"3", "end + 1"}) + ") = " + numeric(0);
      case 10: return struct_name() + "(end + 1) = " + struct_value(1);
      case 11: return s + "(" + index(s) + ")." + f + " = []";
      case 12: return s + " = rmfield(" + s + ", '" + f + "')";
      case 13: return c + "(" + pick({"cellfun('isempty', " + c + ")", "end", "[]", "1:2:end", ":"}) + ") = []";
      case 14: return x + " = " + x + pick({"'", ".'", "(:)", "(:)'", "(end:-1:1)", "([1 end])"});
      case 15:
        // The mask on the left is drawn, but the negated source on the right always uses > 1. For
        // [1 2 3], the left > 1 selects two elements and matches the two values -2 and -3, while
        // == 0 selects none and the counts differ.
        return x + "(" + x + pick({" > 1", " == 0", " < 0", " ~= 1"}) +
               ") = " + pick({"[]", "0", "-" + x + "(" + x + " > 1)", "NaN"});
      case 16:
        return x + "(" + pick({"end", "1", "end + 2"}) + ", " + pick({"end + 1", "1", "end"}) + ") = " + numeric(0);
      case 17: return x + " = [" + x + ", " + pick({x, "1", "[]", "'a'", "int8(1)", "true"}) + "]";
      case 18: return x + " = [" + x + "; " + pick({x, "1", "[]", "ones(1, 3)"}) + "]";
      case 19: return c + " = [" + c + ", " + pick({c, "{1}", "{}", "1", "cell(2)"}) + "]";
      case 20: return struct_name() + " = [" + s + ", " + pick({s, struct_literal()}) + "]";
      // The cell is stored in itself, so the stored part has to be the old value: {1} becomes {1,
      // {1}}. Keeping a reference to the growing cell instead would make a cycle. The next case
      // does the same with a struct.
      case 21: return c + "{end + 1} = " + c;
      case 22: return s + "." + f + " = " + s;
      default:
        // The logical masks have one, three or four elements whatever the size of the variable, so
        // they can be longer than it.
        return x + "(" + pick({"'a'", "true", "logical([1 0 1])", "[true true true true]", "int8(3)"}) +
               ") = " + numeric(0);
    }
  }

  // Text: formats, conversions and their odd arguments.
  std::string text_call() {
    switch (below(10)) {
      case 0:
      case 1:
        // The format and the number of arguments are drawn apart: there may be none, one or two
        // values for a format that wants another number. '%' alone and '%q' are no valid
        // conversions, and '%*d' takes its width from an argument.
        return pick({"sprintf(", "fprintf("}) + "'" +
               pick({"%d", "%5.2f", "%s", "%c",   "%x",   "%e",  "%g",   "%%",    "%-5d|", "%+d", "%*d",   "%.10s",
                     "%o", "%u",    "%i", "%5s|", "%.3e", "%#x", "%05d", "%d %s", "%",     "%q",  "%d\\n", "\\t%g"}) +
               "'" + pick({"", ", " + value(0), ", " + numeric(1) + ", " + value(0), ", " + numeric(0) + ", 'text'"}) +
               ")";
      case 2: return "num2str(" + numeric(1) + pick({"", ", 4", ", '%8.3f'", ", 0", ", -1"}) + ")";
      case 3: return "mat2str(" + value(1) + pick({"", ", 3", ", 0"}) + ")";
      case 4: return "disp(" + pick({"sprintf('%d', ", "num2str(", "mat2str(", "char(", "class("}) + value(0) + "))";
      case 5: return pick({"strcmp(", "isequal(", "strcmp("}) + value(0) + ", " + value(0) + ")";
      case 6:
        // 70000 is above 65535 but still a code point, while 1e10 is past 1114111, the last one of
        // Unicode. -1, NaN and 65.5 are no code points either.
        return "char(" + pick({"[72 105]", "-1", "70000", "1e10", "NaN", "[]", "{'a', 'bc'}", "65.5", "true"}) + ")";
      case 7:
        return pick({"double(", "int8(", "uint16(", "logical(", "single("}) +
               pick({"'abc'", "[]", "NaN", "2i", "-Inf", "{1}", "[1e300 -1e300]", "uint64(18446744073709551615)"}) +
               ")";
      case 8:
        return "error(" + pick({"'gen:id', 'value %d', ", "'plain %s', ", "'gen:id', ", "'%d', "}) + value(0) + ")";
      default:
        return pick({"warning('gen:id', 'value %d', " + value(0) + ")", "warning('plain %s', " + value(0) + ")",
                     "warning('off')", "warning('on')", "warning(" + value(0) + ")"});
    }
  }

  // Arithmetic, reductions and array building with their edge cases.
  std::string computation() {
    const std::string x = numeric_name();
    switch (below(10)) {
      case 0:
        return pick({"sum", "prod", "cumsum", "max", "min", "any", "all", "mean", "find"}) + "(" + numeric(1) +
               pick({"", ", 1", ", 2", ", 3", ", 0", ", []", ", 'all'"}) + ")";
      case 1: return pick({"max", "min"}) + "(" + numeric(1) + ", [], " + pick({"1", "2", "3"}) + ")";
      case 2:
        // Sizes that are negative, fractional, NaN, infinite or a text. They are fixed options,
        // not drawn values, so the finite ones stay small enough to build and show within the
        // checker's limits.
        return pick({"zeros", "ones", "eye", "cell", "rand", "true", "false"}) + "(" +
               pick({"-1", "0", "2, -3", "2, 3", "[2 3]", "1, 2, 2", "'a'", "NaN", "Inf", "2.5", "[]", "1, 0"}) + ")";
      case 3:
        return "reshape(" + numeric(0) + ", " + pick({"[]", "1", "2, []", "[], 2", "0, 0", "-1, 1", "1, 1, []"}) + ")";
      case 4: return "repmat(" + value(0) + ", " + pick({"0", "-1", "[2 2]", "1, 2, 2", "[]", "2, 0"}) + ")";
      case 5: return "linspace(" + pick({"1, 2, 0", "1, 2, 1", "0, 1, 3", "1, 1, 2", "Inf, 1, 3", "1, 2, -1"}) + ")";
      case 6: return x + " " + pick({"\\", "/", "^", ".^", "*"}) + " " + numeric(0);
      case 7:
        // Cases at the edge of a type or an operation: int8(100) * 2 is 200, above the int8 limit
        // of 127; exp(710) is past the largest double, whose logarithm is about 709.8; [1 2; 2 4]
        // has determinant 0, so the division has no unique answer.
        return pick({"[1 2; 3 4] \\ [1; 2]",
                     "[1 2; 2 4] \\ [1; 2]",
                     "[1 2; 3 4] ^ -1",
                     "2 ^ [1 2; 3 4]",
                     "[1 2; 3 4] / [1 2; 3 4]",
                     "ones(3, 2) \\ [1; 2; 3]",
                     "int8(100) * 2",
                     "uint8(3) - 5",
                     "int8(1) + int16(1)",
                     "single(1) + int8(1)",
                     "(-8) ^ (1 / 3)",
                     "[1 2] * [3 4]",
                     "int32(7) / int32(2)",
                     "idivide(7, 2)",
                     "mod(-7, 3)",
                     "rem(-7, 3)",
                     "mod(5, 0)",
                     "uint64(18446744073709551615) - 1",
                     "int64(9223372036854775807) + 1",
                     "abs(int8(-128))",
                     "-int8(-128)",
                     "bitand(12, 10)",
                     "1 / 0",
                     "0 / 0",
                     "sqrt(-4)",
                     "log(-1)",
                     "exp(710)"});
      case 8:
        return pick({"[r, q] = size(", "[r, q, p] = size(", "[m, k] = max(", "[m, k] = min(", "[q, r] = find("}) +
               numeric(1) + ")";
      default:
        return pick({"size(", "numel(", "length(", "ndims("}) + value(0) + pick({"", ", 1", ", 3", ", 0", ", [1 2]"}) +
               ")";
    }
  }

  // A function of the session, defined on one line; later statements call it.
  std::string function_definition() {
    // b is read only where nargin shows it was passed, as later calls give one argument or two.
    // The body r = gen_f(a); calls itself without end, so the host has to stop it with an error of
    // its own; overflowing the stack would end the child process and be reported.
    const std::string body =
        pick({"r = a; r(end + 1) = 1;", "r = a(end);", "r = numel(a); if nargin > 1, r = r + b; end",
              "r = {a}; r{end + 1} = nargout;", "s.a = a; s.a(s.a > 1) = 0; r = s;", "r = a; r(r > 1) = [];",
              "r = gen_f(a);", "error('gen:inner', 'inner %d', nargin); r = 1;",
              "if nargin < 2, r = a; return; end; r = b;", "r = a; for k = 1:numel(r), r(k) = k; end"});
    // Returns its arguments in reverse order: [p1, p2] = gen_g(1, 'x') puts 'x' in p1 and 1 in p2.
    // The definition takes the place of gen_f in one draw out of four.
    if (chance(4)) return "function varargout = gen_g(varargin), varargout = varargin(end:-1:1); end";
    return "function r = gen_f(a, b), " + body + " end";
  }

  std::string block() {
    // Every form is written on one line, with a comma after its header and a semicolon before end,
    // because the checker runs a statement as a single text.
    switch (below(6)) {
      case 0: return "for k = " + pick({"1:3", "[]", "[1 2; 3 4]", "{1, 2}", "'ab'"}) + ", " + simple() + "; end";
      case 1: return "if " + numeric(1) + ", " + simple() + "; else, " + simple() + "; end";
      // Ends after three rounds because no form of simple() assigns w; a new form that did could
      // keep the loop running until the checker interrupts it. clear all removes w, which makes
      // the next test fail rather than repeat.
      case 2: return "w = 0; while w < 3, w = w + 1; " + simple() + "; end";
      // The caught message is printed, so internal_text() still sees it in the output although the
      // statement itself succeeds. In the next form the message is dropped, and what remains
      // visible is a crash, a hang or a foreign exception.
      case 3: return "try, " + simple() + "; catch err, disp(err.message); end";
      case 4: return "try, " + simple() + "; " + simple() + "; catch, end";
      default:
        return "switch " + numeric(0) + ", case 1, " + simple() + "; case {2, 'a'}, " + simple() + "; otherwise, " +
               simple() + "; end";
    }
  }

  // What a scientist types: loops filling cells and structs, loops that
  // break and continue, text built and printed, logical indexing, end in
  // ranges, errors caught and reported, handles over elements, figures.
  std::string session_line() {
    // x and y are drawn separately and can be the same variable, so lines that use both also cover
    // a value combined with itself.
    const std::string x = numeric_name();
    const std::string y = numeric_name();
    const std::string s = struct_name();
    const std::string c = cell_name();
    const std::string f = field();
    const std::string n = number(0, 4);
    switch (below(25)) {
      case 0: return "for k = 1:" + n + ", " + c + "{end + 1} = sprintf('item %d', k); end";
      case 1: return "for k = 1:numel(" + c + "), " + s + "(k)." + f + " = " + c + "{k}; end";
      case 2:
        // Adds up the elements that are not above 1: for [1 2 0.5] the 2 is skipped and the total
        // is 1.5.
        return "total = 0; for k = 1:numel(" + x + "), if " + x + "(k) > 1, continue; end, total = total + " + x +
               "(k); end, total";
      case 3:
        // w grows by one each round and the body leaves it alone, so the loop ends after at most
        // four rounds. With a bound of 3 and [5 6 7 8], rounds 1 and 2 double the first two
        // elements, and round 3 breaks before touching the third.
        return "w = 0; while true, w = w + 1; if w >= " + n + " || w > numel(" + x + "), break; end, " + x +
               "(w) = " + x + "(w) * 2; end";
      case 4:
        return "names = fieldnames(" + s + "); for k = 1:numel(names), v = " + s +
               "(1).(names{k}); disp(class(v)); end";
      case 5:
        return x + "(" + x + " " + pick({">", "<", ">=", "=="}) + " " +
               pick({"mean(" + x + "(:))", "median(" + x + "(:))", "0", "max(" + x + "(:)) / 2"}) +
               ") = " + pick({"0", "NaN", "[]", "-1"});
      case 6:
        // end takes part in arithmetic here. (end+1)/2 is the middle of an odd length, 3 for five
        // elements, but 2.5 for four, which is no valid index.
        return x + "(" +
               pick({"2:end-1", "end-1:end", "1:2:end", "end:-2:1", "[1, end]", "max(1, end-2):end", "(end+1)/2",
                     "ceil(end/2)", "1:min(3, end)"}) +
               ")";
      case 7: return c + "(" + pick({"2:end", "1:end-1", "end", "[end 1]"}) + ")";
      case 8: return s + "(end)." + f + pick({"", "(end)", "(2:end)"});
      case 9:
        return "try, error('lab:" + pick({"range", "input", "data"}) + "', '" +
               pick({"bad value %d", "%s failed", "%g out of %g", "no %%d here"}) + "', " + value(0) +
               "); catch e, fprintf('%s: %s\\n', e.identifier, e.message); end";
      case 10:
        return "fprintf('" +
               pick({"%s=%g\\n", "%6.2f %6.2f\\n", "%d: %s\\n", "%-8s|%8.3e|\\n", "[%5.1f]", "%i, ", "%c%c\\n",
                     "%3$s %1$s\\n", "%.0f%%\\n", "%x %o %E\\n"}) +
               "', " + pick({"'" + x + "', " + x, x, "1:3, 'ab'", c + "{:}", "'label', pi", value(0)}) + ")";
      case 11:
        return "disp(" +
               pick({"['value: ', num2str(" + x + ")]", "['n = ', int2str(numel(" + x + "))]",
                     "sprintf('%.3f ', " + x + ")",
                     "strjoin(cellfun(@num2str, num2cell(" + x + "), 'UniformOutput', false), ', ')",
                     "[num2str(numel(" + c + ")) ' cells']", "upper(strtrim(sprintf('  %s  ', 'done')))"}) +
               ")";
      case 12:
        // Some handles do not fit every element: v * 2 fails on a nested cell, and @(v) {v}
        // returns a cell where arrayfun, called without UniformOutput, expects a plain scalar.
        return pick({"r = cellfun(@numel, " + c + ")", "r = cellfun(@isempty, " + c + ")",
                     "r = cellfun(@(v) v * 2, " + c + ", 'UniformOutput', false)", "r = arrayfun(@(v) v^2, " + x + ")",
                     "r = arrayfun(@(v) {v}, " + x + ")", "r = cellfun(@class, " + c + ", 'UniformOutput', false)",
                     "r = arrayfun(@(e) numel(e." + f + "), " + s + ")"});
      case 13:
        // The last body uses a workspace variable next to its argument, so the handle has to keep
        // the value that variable had when the handle was made.
        return "g2 = @(v) " + pick({"v.^2 + 1", "sum(v(:)) / numel(v)", "v(end)", "[v, v]", x + " + v"}) + "; " +
               pick({"g2(" + x + ")", "g2(" + y + ")", "func2str(g2)", "feval(g2, 1:3)", "g2(" + c + ")"});
      case 14:
        // With ', 2' the sort runs along the rows, so for a column such as [3; 1; 2] each order is
        // 1, and indexing with it repeats the first element.
        return "[~, order] = sort(" + x + pick({"", ", 'descend'", ", 2", ", 'ascend'"}) + "); " + x +
               pick({"(order)", "(order(1))", "(order(end:-1:1))"});
      case 15:
        return pick({"str2double(strsplit('1,2,,x,3.5', ','))", "regexp('a1b22c333', '\\d+', 'match')",
                     "regexp('x=1, y=2', '(\\w)=(\\d)', 'tokens')", "strrep(sprintf('%d,', 1:4), ',', ';')",
                     "num2str(pi, 8)", "mat2str(" + x + ")", "sprintf('%5s|%-5s|', 'ab', 'cd')",
                     "strcat('a', {'b', 'c'}, 'd')", "lower({'AB', 'Cd'})", "fliplr([upper('ab'), 'cd'])"});
      case 16:
        return "switch " + pick({"lower('ABC')", "class(" + x + ")", "numel(" + c + ")", "'x'"}) + ", case " +
               pick({"'abc'", "{'double', 'char'}", "0", "{1, 2}"}) +
               ", disp('matched'); otherwise, disp('other'); end";
      case 17:
        // The val fields hold 1, 2 and 0 numbers, so [s.val] is [1 2 3]: its length equals the
        // number of structs by coincidence, and the mask [s.val] > 1 selects structs 2 and 3.
        return s + " = struct('name', {'a', 'b', 'c'}, 'val', {1, [2 3], []}); " +
               pick({"[" + s + ".val]", "{" + s + ".name}", s + "(2)", s + "([" + s + ".val] > 1)", "numel(" + s + ")",
                     s + "(end).name"});
      case 18:
        // Figures stay open from one statement to the next, so hold and axis settings can affect
        // later plots of the same program. check_program() closes them all at its end.
        return pick({"figure; ", "", "close all; ", "hold on; "}) + "plot(" +
               pick(
                   {x, x + ", " + y, "1:3, " + x + ", 'r--o'", x + ", 'LineWidth', 2", "linspace(0, 1, 5), (0:4).^2"}) +
               "); " +
               pick({"title('run')", "xlabel('t'); ylabel('v')", "legend('a')", "grid on", "axis tight", "xlim([0 2])",
                     "hold off", "close"});
      // Keeps the squares of the odd numbers: a bound of 4 gives [1 9], and a bound of 0 never
      // enters the loop and shows the empty array.
      case 19: return "acc = []; for k = 1:" + n + ", if mod(k, 2) == 0, continue; end, acc(end + 1) = k^2; end, acc";
      case 20:
        return "data = struct(); for k = 1:" + n + ", data.(sprintf('f%d', k)) = k * " + x + "; end, fieldnames(data)";
      case 21:
        return "m = " + pick({"magic(4)", "reshape(1:12, 3, 4)", "eye(3)", x}) + "; m(" +
               pick({"m > 5", "2:end, :", ":, end", "end, 2:end", "logical(eye(size(m)))", "m == max(m(:))"}) + ")";
      case 23:
        return pick({"vertcat(" + c + "{:})", "horzcat(" + c + "{:})", "vertcat(" + x + ", " + y + ")",
                     "num2cell(" + x + ")", "num2cell(" + c + ")", "num2cell(" + s + ")", "NaN(" + n + ", 2)",
                     "Inf(1, " + n + ", 'single')", "NaN(min(" + x + ", 3))", "horzcat(" + s + ", " + s + ")"});
      case 22:
        return "if isempty(" + x + "), disp('empty'); elseif any(isnan(" + x +
               "(:))), disp('nan'); else, fprintf('%g\\n', max(" + x + "(:))); end";
      default: return "try, " + simple() + "; catch e, fprintf(2, '%s\\n', e.message); end";
    }
  }

  Statement statement(Program& program) {
    // Session lines take 3 of 15 statements, identities 2, blocks, definitions and calls of gen_f
    // 1 each, and simple statements the remaining 7.
    if (chance(5)) return {session_line(), Property::compound, {}};
    switch (below(12)) {
      case 0:
      case 1: return identity(program);
      // A block may fail after one of its parts has already assigned something, so
      // unchanged_on_failure would give false findings here. compound leaves only the checks made
      // on every statement, and session lines have it for the same reason.
      case 2: return {block(), Property::compound, {}};
      case 3: return {function_definition(), Property::unchanged_on_failure, {}};
      case 4:
        // Nothing ensures that gen_f has been defined by now. A call to an undefined function
        // simply fails, and the property then requires that no variable changed.
        return {"gen_f(" + value(1) + pick({"", ", 2", ", " + value(0)}) + ")", Property::unchanged_on_failure, {}};
      default: return {simple(), Property::unchanged_on_failure, {}};
    }
  }

  // The only state of a Writer besides the text being built. Seeded once in the constructor and
  // never reseeded, so the n-th draw depends on the seed and on all the draws before it.
  std::mt19937_64 random_;
};

}  // namespace

// Each call uses its own Writer and shares nothing, so a program can be made again from its seed
// alone. The runner relies on this: after a child process crashes, the parent generates the same
// program again to report it.
Program generate_program(std::uint64_t seed) { return Writer(seed).program(); }

}  // namespace mexhost::programs
