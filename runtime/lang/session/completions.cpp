/*
 * Splits the prefix at its last dot. Without a dot, it filters the names visible_names finds; with
 * one, it walks from a variable of the innermost frame through nested structs and offers the last
 * one's fields, each spelled with the full path in front. Both ways go through offer, whose set
 * sorts the names and drops repeats.
 */
#include "completions.h"

#include <set>

#include "mx_host.h"
#include "name_resolver.h"

namespace mexhost::lang {

std::vector<std::string> completions(const Workspace& ws, std::string_view prefix) {
  std::set<std::string> names;
  auto offer = [&](std::string_view name) {
    if (name.substr(0, prefix.size()) == prefix) names.emplace(name);
  };
  // "s.f" or "s.inner.f": the fields of the struct the part before the last dot names.
  if (const std::size_t dot = prefix.rfind('.'); dot != std::string_view::npos) {
    std::string_view path = prefix.substr(0, dot);
    const std::size_t first_dot = path.find('.');
    const auto found = ws.frames.back().variables.find(std::string(path.substr(0, first_dot)));
    if (found == ws.frames.back().variables.end()) return {};
    const mxArray* s = found->second.get();
    // For the path "s.inner", at starts at 1 and next is npos, so field is "inner" and one step
    // ends the walk; a null s ends it early.
    for (std::size_t at = first_dot; at != std::string_view::npos && s != nullptr;) {
      const std::size_t next = path.find('.', at + 1);
      const std::string field(path.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
      s = mxGetClassID(s) == mxSTRUCT_CLASS && mxGetNumberOfElements(s) == 1 ? mxGetField_730(s, 0, field.c_str())
                                                                             : nullptr;
      at = next;
    }
    if (s == nullptr || mxGetClassID(s) != mxSTRUCT_CLASS) return {};
    for (int f = 0; f < mxGetNumberOfFields(s); ++f) offer(std::string(path) + "." + mxGetFieldNameByNumber(s, f));
    return {names.begin(), names.end()};
  }
  for (const VisibleName& visible : visible_names(ws)) offer(visible.name);
  return {names.begin(), names.end()};
}

}  // namespace mexhost::lang
