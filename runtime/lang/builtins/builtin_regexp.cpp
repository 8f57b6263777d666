// Regular expressions through PCRE2, on the 16-bit character codes that char
// arrays hold (so positions are the ones indexing uses): regexp, regexpi,
// regexprep.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "format_text.h"
#include "text_codes.h"

namespace mexhost::lang {

namespace {

// Deleter that lets a unique_ptr own a PCRE2 handle, so the compiled expression is released on
// each way out, including when a RunError is thrown.
struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// A compiled expression with the names of its named groups.
struct Pattern {
  // Sole owner of the compiled code, which makes a Pattern movable but not copyable; the other
  // functions take it by const reference.
  std::unique_ptr<pcre2_code, CodeFree> code;
  // Number of capture groups, named or not. find_matches gives each Match exactly this many
  // entries, so a group number from names, less one, is a valid index there.
  std::uint32_t groups = 0;
  std::vector<std::pair<std::uint32_t, std::string>> names;  // group number, name, in group order
};

// Turns an expression into a Pattern, or throws RunError with PCRE2's own message. PCRE2_UTF is
// not passed, so by default one 16-bit code counts as one character, and the offsets that come
// back index the char array directly.
Pattern compile(const std::u16string& expression, bool ignore_case) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  Pattern p;
  // The length is passed explicitly, so a zero code inside the expression does not end it.
  p.code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                             ignore_case ? PCRE2_CASELESS : 0, &error, &offset, nullptr));
  if (!p.code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, 256);
    std::u16string text(reinterpret_cast<const char16_t*>(message));
    // PCRE2 counts the offset from 0 and the message counts from 1, so offset 4 is reported as
    // character 5.
    throw RunError("The expression is not valid at character " + std::to_string(offset + 1) + ": " +
                   text_of(code_row(text).get()) + ".");
  }
  pcre2_pattern_info(p.code.get(), PCRE2_INFO_CAPTURECOUNT, &p.groups);
  std::uint32_t count = 0, entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(p.code.get(), PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(p.code.get(), PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(p.code.get(), PCRE2_INFO_NAMETABLE, &table);
  // In the 16-bit library each table entry is one unit holding the group number, followed by the
  // zero-terminated name; entry_size is counted in those units too. The names are copied out, so
  // they don't depend on the table.
  for (std::uint32_t k = 0; k < count; ++k) {
    PCRE2_SPTR entry = table + k * entry_size;
    std::u16string name(reinterpret_cast<const char16_t*>(entry + 1));
    p.names.emplace_back(entry[0], text_of(code_row(name).get()));
  }
  // PCRE2 lists names alphabetically. Sorting the pairs orders them by group number, so
  // (?<b>x)(?<a>y) gives the fields b, a.
  std::sort(p.names.begin(), p.names.end());
  return p;
}

// One match: where it starts and ends (one past), and each group's, -1 for a
// group that took no part.
struct Match {
  // Positions count from 0 here and end is one past the last character. Adding 1 to start gives
  // the language's position, while end already equals the position of the last character: 'bc' in
  // 'abcd' has start 1, end 3, and is reported as 2 and 3.
  std::size_t start = 0, end = 0;
  std::vector<std::pair<long long, long long>> groups;
};

// The matches from left to right, not overlapping; empty matches are left
// out, as they are by default in this language.
std::vector<Match> find_matches(const Pattern& p, const std::u16string& subject, bool once) {
  std::unique_ptr<pcre2_match_data, MatchDataFree> data(pcre2_match_data_create_from_pattern(p.code.get(), nullptr));
  std::vector<Match> matches;
  InterruptPoll poll;
  for (std::size_t at = 0; at <= subject.size();) {
    // The whole subject is passed with a starting offset, not a shortened copy, so anchors and
    // lookbehind still see the text before at: ^a on 'aaa' matches once, not three times.
    // PCRE2_NOTEMPTY makes the search pass over empty matches, so x* on 'ax' finds only the x.
    const int rc = pcre2_match(p.code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), at,
                               PCRE2_NOTEMPTY, data.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(rc, message, 256);
      throw RunError("Matching failed: " + text_of(code_row(reinterpret_cast<const char16_t*>(message)).get()) + ".");
    }
    // The vector belongs to data and is overwritten by the next pcre2_match, so its positions are
    // copied into a Match before the loop goes on.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    Match m{ovector[0], ovector[1], {}};
    for (std::uint32_t g = 1; g <= p.groups; ++g) {
      // rc is one more than the highest group that was set. With (a)|(b), matching 'a' gives rc 2,
      // so group 2 is unset because 2 < 2 fails; matching 'b' gives rc 3, and group 1 is
      // recognised by PCRE2_UNSET.
      const bool set = static_cast<int>(g) < rc && ovector[2 * g] != PCRE2_UNSET;
      m.groups.emplace_back(set ? static_cast<long long>(ovector[2 * g]) : -1,
                            set ? static_cast<long long>(ovector[2 * g + 1]) : -1);
    }
    matches.push_back(m);
    if (once) break;
    // The next search begins where this match ended, which keeps matches from overlapping: aa on
    // 'aaaa' gives 0 to 2 and 2 to 4. The other branch moves at past start when the end does not
    // lie beyond it.
    at = m.end > m.start ? m.end : m.start + 1;
    poll.tick();
  }
  return matches;
}

// Builds a 1-by-n double row; with no values it is 1-by-0, not 0-by-0.
Value row_of(const std::vector<double>& values) {
  ArrayPtr out(mxCreateDoubleMatrix_730(1, values.size(), mxREAL));
  std::copy(values.begin(), values.end(), mxGetPr(out.get()));
  return share(std::move(out));
}

// Builds a 1-by-n cell. A cell array owns its elements while the Values keep their own arrays, so
// each element is a duplicate; storing the same pointer would give it two owners.
Value cell_row(const std::vector<Value>& values) {
  ArrayPtr out(mxCreateCellMatrix_730(1, values.size()));
  for (std::size_t k = 0; k < values.size(); ++k) mxSetCell_730(out.get(), k, mxDuplicateArray(values[k].get()));
  return share(std::move(out));
}

enum class Output { start, end, token_extents, match, tokens, names, split };

struct Request {
  // Kept in the order the caller named them, which is the order of the results. A name given twice
  // yields that output twice.
  std::vector<Output> outputs;
  bool once = false, ignore_case = false;
};

// The options after the expression: which results, in which order, and how.
Request request_of(std::span<const Value> options, bool ignore_case) {
  // ignore_case starts from the function called, and later options override it, the last one
  // winning: regexpi with 'matchcase' respects case.
  Request r;
  r.ignore_case = ignore_case;
  for (const Value& v : options) {
    const std::string o = text_argument(v, "An option");
    if (o == "match")
      r.outputs.push_back(Output::match);
    else if (o == "tokens")
      r.outputs.push_back(Output::tokens);
    else if (o == "names")
      r.outputs.push_back(Output::names);
    else if (o == "start")
      r.outputs.push_back(Output::start);
    else if (o == "end")
      r.outputs.push_back(Output::end);
    else if (o == "split")
      r.outputs.push_back(Output::split);
    else if (o == "tokenExtents")
      r.outputs.push_back(Output::token_extents);
    else if (o == "once")
      r.once = true;
    else if (o == "ignorecase")
      r.ignore_case = true;
    else if (o == "matchcase")
      r.ignore_case = false;
    else
      throw RunError(
          "regexp takes the options 'match', 'tokens', 'names', 'start', 'end', 'split', 'tokenExtents', "
          "'once', 'ignorecase' and 'matchcase'; '" +
          o + "' is not supported.");
  }
  // 'once' and the case options add no output, so a call with only those still gets this default
  // list, in this order.
  if (r.outputs.empty())
    r.outputs = {Output::start,  Output::end,   Output::token_extents, Output::match,
                 Output::tokens, Output::names, Output::split};
  return r;
}

// The groups' texts of a match (the whole match when there are no groups).
Value tokens_of(const Match& m, const std::u16string& s) {
  std::vector<Value> texts;
  if (m.groups.empty()) texts.push_back(code_row(s.substr(m.start, m.end - m.start)));
  // A group that took no part gives an empty text instead of being dropped, so token k always
  // belongs to group k.
  for (const auto& [from, to] : m.groups)
    texts.push_back(
        code_row(from < 0 ? u"" : s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))));
  return cell_row(texts);
}

// One row per group, holding its first and last position, or a single row for the whole match when
// the expression has no groups.
Value extents_of(const Match& m) {
  const std::size_t rows = m.groups.empty() ? 1 : m.groups.size();
  ArrayPtr out(mxCreateDoubleMatrix_730(rows, 2, mxREAL));
  double* e = mxGetPr(out.get());
  for (std::size_t k = 0; k < rows; ++k) {
    const auto [from, to] = m.groups.empty() ? std::pair<long long, long long>(static_cast<long long>(m.start),
                                                                               static_cast<long long>(m.end))
                                             : m.groups[k];
    // Column-major storage: the starts fill the first column and the ends the second. For (\d+) on
    // 'ab123' the group runs from 2 to 5, giving the row 3, 5. An unset group gives 0, -1.
    e[k] = from < 0 ? 0 : static_cast<double>(from + 1);
    e[k + rows] = from < 0 ? -1 : static_cast<double>(to);
  }
  return share(std::move(out));
}

// The named groups of each match as a struct array (one element per match).
Value names_of(const Pattern& p, const std::vector<Match>& matches, const std::u16string& s, bool once) {
  std::vector<const char*> fields;
  // These pointers lead into the strings held by p.names, which must stay unchanged until the
  // struct array has been created.
  for (const auto& n : p.names) fields.push_back(n.second.c_str());
  // Without named groups the result is a 1-by-1 struct with no fields, however many matches there
  // are.
  if (fields.empty()) return share(ArrayPtr(mxCreateStructMatrix_730(1, 1, 0, nullptr)));
  const std::size_t count = matches.size();
  // No match gives a 0-by-0 struct array that still has the field names; otherwise there is one
  // element per match, and 'once' leaves at most one.
  ArrayPtr out(once || count == 0 ? mxCreateStructMatrix_730(count == 0 ? 0 : 1, count == 0 ? 0 : 1,
                                                             static_cast<int>(fields.size()), fields.data())
                                  : mxCreateStructMatrix_730(1, count, static_cast<int>(fields.size()), fields.data()));
  for (std::size_t k = 0; k < count; ++k)
    for (std::size_t f = 0; f < p.names.size(); ++f) {
      // Group numbers start at 1 and the groups vector at 0, hence the - 1.
      const auto [from, to] = matches[k].groups[p.names[f].first - 1];
      const std::u16string text =
          from < 0 ? u"" : s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
      mxSetFieldByNumber_730(out.get(), k, static_cast<int>(f), mxDuplicateArray(code_row(text).get()));
    }
  return share(std::move(out));
}

// Matches a single text and builds its outputs. The search runs once and every output is derived
// from the same list of matches.
std::vector<Value> results_for(const std::u16string& s, const Pattern& p, const Request& r, int nlhs) {
  const std::vector<Match> matches = find_matches(p, s, r.once);
  const bool none = matches.empty();
  std::vector<Value> results;
  // Only outputs the caller receives are built, and at least one even when nlhs is 0. With the
  // seven defaults and nlhs 2, just start and end are computed.
  const std::size_t wanted = std::min(r.outputs.size(), static_cast<std::size_t>(std::max(nlhs, 1)));
  for (std::size_t k = 0; k < wanted; ++k) {
    std::vector<double> places;
    std::vector<Value> values;
    switch (r.outputs[k]) {
      case Output::start:
      case Output::end:
        for (const Match& m : matches)
          places.push_back(static_cast<double>(r.outputs[k] == Output::start ? m.start + 1 : m.end));
        // With 'once' the result is the bare value, or an empty one when nothing matched; without
        // it, a row with a place per match. The match, tokens and tokenExtents cases follow the
        // same pattern, with a cell as the row.
        results.push_back(r.once ? (none ? empty_double() : double_scalar(places[0])) : row_of(places));
        break;
      case Output::match:
        for (const Match& m : matches) values.push_back(code_row(s.substr(m.start, m.end - m.start)));
        results.push_back(r.once ? (none ? text_row("") : values[0]) : cell_row(values));
        break;
      case Output::tokens:
        for (const Match& m : matches) values.push_back(tokens_of(m, s));
        results.push_back(r.once ? (none ? share(ArrayPtr(mxCreateCellMatrix_730(0, 0))) : values[0])
                                 : cell_row(values));
        break;
      case Output::token_extents:
        for (const Match& m : matches) values.push_back(extents_of(m));
        results.push_back(r.once ? (none ? empty_double() : values[0]) : cell_row(values));
        break;
      case Output::names: results.push_back(names_of(p, matches, s, r.once)); break;
      // The pieces between matches, as a cell even with 'once'. The text after the last match is
      // always added, so n matches give n + 1 pieces: ',' on 'a,b,' gives 'a', 'b' and an empty
      // text.
      case Output::split: {
        std::size_t from = 0;
        for (const Match& m : matches) {
          values.push_back(code_row(s.substr(from, m.start - from)));
          from = m.end;
        }
        values.push_back(code_row(s.substr(from)));
        results.push_back(cell_row(values));
        break;
      }
    }
  }
  return results;
}

// regexp(s, expression, options...): the outputs the options name, in their
// order, or start, end, tokenExtents, match, tokens, names and split. For a
// cell of texts, each output is a cell of the results for each text.
template <bool ignore_case>
std::vector<Value> regexp(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 2, static_cast<std::size_t>(-1));
  const Request r = request_of(args.subspan(2), ignore_case);
  // Compiled once, before the subject is looked at, and reused for each text of a cell.
  const Pattern p = compile(codes_of(args[1].get(), "The expression"), r.ignore_case);
  const mxArray* subject = args[0].get();
  if (!is_text_cell(subject)) return results_for(codes_of(subject, "The text"), p, r, nlhs);
  Dims dims = dims_of(subject);
  std::vector<ArrayPtr> cells;
  // Must agree with the count in results_for, since each[k] is read below for every k under this
  // bound.
  const std::size_t wanted = std::min(r.outputs.size(), static_cast<std::size_t>(std::max(nlhs, 1)));
  // Each output cell takes the subject's dimensions, so a 2-by-3 cell of texts gives 2-by-3 cells,
  // with element i holding the result for text i.
  for (std::size_t k = 0; k < wanted; ++k) cells.push_back(make_array(mxCELL_CLASS, dims));
  for (std::size_t i = 0; i < mxGetNumberOfElements(subject); ++i) {
    const std::vector<Value> each = results_for(codes_of(mxGetCell_730(subject, i), "Each text"), p, r, nlhs);
    for (std::size_t k = 0; k < wanted; ++k) mxSetCell_730(cells[k].get(), i, mxDuplicateArray(each[k].get()));
  }
  std::vector<Value> results;
  for (ArrayPtr& c : cells) results.push_back(share(std::move(c)));
  return results;
}

// The replacement for one match: $0 the whole match, $1..$9 a group's text,
// ${N} any group; the escapes \n, \t and the like already read.
std::u16string replacement(const std::u16string& rep, const Match& m, const std::u16string& s) {
  std::u16string out;
  auto group = [&](std::size_t g) -> std::u16string {
    if (g == 0) return s.substr(m.start, m.end - m.start);
    // A group number the expression doesn't have, or a group that took no part, is replaced by
    // nothing instead of raising an error.
    if (g > m.groups.size() || m.groups[g - 1].first < 0) return u"";
    const auto [from, to] = m.groups[g - 1];
    return s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  };
  for (std::size_t i = 0; i < rep.size(); ++i) {
    // Only one digit is read here, so $12 is group 1 followed by a literal 2; group 12 needs
    // ${12}.
    if (rep[i] == '$' && i + 1 < rep.size() && rep[i + 1] >= '0' && rep[i + 1] <= '9') {
      out += group(rep[++i] - '0');
    } else if (rep[i] == '$' && i + 1 < rep.size() && rep[i + 1] == '{') {
      const std::size_t close = rep.find('}', i);
      std::size_t g = 0;
      // Requires a closing brace with at least one character before it, so ${} and an unclosed ${1
      // both reach the error below, as does ${1a} through the digit check.
      bool digits = close != std::u16string::npos && close > i + 2;
      for (std::size_t j = i + 2; digits && j < close; ++j) {
        digits = rep[j] >= '0' && rep[j] <= '9';
        g = g * 10 + (rep[j] - '0');
      }
      if (!digits) throw RunError("A replacement names a group as ${N}, N its number.");
      out += group(g);
      // Leaves i on the closing brace; the loop's own increment then steps past it.
      i = close;
    } else {
      // Any other character is copied as it is, including a $ that no digit or brace follows.
      out += rep[i];
    }
  }
  return out;
}

// Copies the text between matches and puts the replacement in place of each match. All matches are
// found in s beforehand, so inserted text is not searched again by the same expression: a replaced
// by aa turns 'aba' into 'aabaa'.
std::u16string replaced(const std::u16string& s, const Pattern& p, const std::u16string& rep, bool once) {
  std::u16string out;
  std::size_t from = 0;
  for (const Match& m : find_matches(p, s, once)) {
    out += s.substr(from, m.start - from) + replacement(rep, m, s);
    from = m.end;
  }
  return out + s.substr(from);
}

// The expressions or replacements: a text or a cell of texts.
std::vector<std::u16string> texts_of(const Value& v, const std::string& what, bool escapes) {
  std::vector<Value> items;
  if (mxGetClassID(v.get()) == mxCELL_CLASS) {
    if (!is_text_cell(v.get())) throw RunError(what + " must be a text or a cell of texts.");
    for (std::size_t i = 0; i < mxGetNumberOfElements(v.get()); ++i)
      items.push_back(share(ArrayPtr(mxDuplicateArray(mxGetCell_730(v.get(), i)))));
  } else {
    items.push_back(v);
  }
  std::vector<std::u16string> texts;
  for (const Value& item : items) {
    codes_of(item.get(), what);
    // Escapes are expanded for replacements only. Expressions go through unchanged, because PCRE2
    // reads their backslashes itself.
    texts.push_back(escapes ? codes_of(text_row(with_escapes(text_of(item.get()))).get(), what)
                            : codes_of(item.get(), what));
  }
  return texts;
}

// regexprep(s, expression, replacement, options...): every match (or the
// first, with 'once') replaced; 'ignorecase' too. Cells of expressions apply
// in turn, each with its replacement (or the one); a cell of texts gives a
// cell.
std::vector<Value> regexprep(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 3, static_cast<std::size_t>(-1));
  bool once = false, ignore_case = false;
  for (const Value& v : args.subspan(3)) {
    const std::string o = text_argument(v, "An option");
    if (o == "once")
      once = true;
    else if (o == "ignorecase")
      ignore_case = true;
    else if (o == "matchcase")
      ignore_case = false;
    else
      throw RunError("regexprep takes the options 'once', 'ignorecase' and 'matchcase'; '" + o + "' is not supported.");
  }
  const std::vector<std::u16string> expressions = texts_of(args[1], "The expression", false);
  const std::vector<std::u16string> replacements = texts_of(args[2], "The replacement", true);
  if (replacements.size() != 1 && replacements.size() != expressions.size())
    throw RunError("Give one replacement, or one for each expression.");
  std::vector<Pattern> patterns;
  // All expressions are compiled before any text is processed, so an invalid one stops the call
  // before any replacing begins.
  for (const std::u16string& e : expressions) patterns.push_back(compile(e, ignore_case));
  auto apply = [&](std::u16string s) {
    // Each expression works on the result of the one before, so order matters: {'a','b'} with
    // {'b','c'} turns 'a' into 'b' and then into 'c'.
    for (std::size_t k = 0; k < patterns.size(); ++k)
      s = replaced(s, patterns[k], replacements[replacements.size() == 1 ? 0 : k], once);
    return code_row(s);
  };
  const mxArray* subject = args[0].get();
  if (!is_text_cell(subject)) return {apply(codes_of(subject, "The text"))};
  Dims dims = dims_of(subject);
  ArrayPtr out = make_array(mxCELL_CLASS, dims);
  for (std::size_t i = 0; i < mxGetNumberOfElements(subject); ++i)
    mxSetCell_730(out.get(), i, mxDuplicateArray(apply(codes_of(mxGetCell_730(subject, i), "Each text")).get()));
  return {share(std::move(out))};
}

// regexp and regexpi are the same template, differing only in the starting value of ignore_case;
// their 7 equals the length of the default output list in request_of.
constexpr BuiltinEntry kEntries[] = {
    {"regexp", regexp<false>, 7,
     "regexp(s, expr), regexp(s, expr, 'match', 'tokens', 'names', 'start', 'end', 'split', 'once', ...): the matches"},
    {"regexpi", regexp<true>, 7, "regexpi(s, expr, ...): regexp with the letters in either case alike"},
    {"regexprep", regexprep, 1,
     "regexprep(s, expr, replacement), ..., 'once'), ..., 'ignorecase'): the matches replaced; $0, $1... their texts"},
};

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run.
std::span<const BuiltinEntry> regexp_builtins() { return kEntries; }

}  // namespace mexhost::lang
