// The host functions about figures and objects: figure, close, clf, gcf,
// gca, get and set.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "graphics_host_functions.h"
#include "graphics_objects.h"
#include "graphics_properties.h"
#include "graphics_registry.h"
#include "graphics_values.h"
#include "mx_host.h"

namespace mexhost::graphics {

namespace {

// A figure's number: one whole number from 1 up.
int figure_number(const mxArray* value, const char* function) {
  std::optional<std::vector<double>> v = real_values(value);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
  // range is tested before the cast on return, which is undefined for a double that no int can
  // hold; 3 passes, 2.5 fails the floor test and 0 is below the range.
  if (!v || v->size() != 1 || !((*v)[0] >= 1 && (*v)[0] <= INT_MAX) || std::floor((*v)[0]) != (*v)[0])
    raise(std::string(function) + " takes a figure's number, one whole number from 1 up.");
  return static_cast<int>((*v)[0]);
}

// k counts from 0 as prhs does, while the message counts from 1: a bad name in prhs[1] is reported
// as argument 2.
std::string property_name(const mxArray* value, const char* function, int k) {
  std::optional<std::string> name = text_value(value);
  if (!name)
    raise(std::string(function) + ": argument " + std::to_string(k + 1) + " must be a property name, as text.");
  return *name;
}

}  // namespace

void figure(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("figure", nrhs, 0, 1);
  // 0 only fills the place when no number is given; figure_number refuses it, so it cannot be
  // mistaken for a request.
  const int number = nrhs == 1 ? figure_number(prhs[0], "figure") : 0;
  mxArray* result = number_array(0);  // first, as it may raise
  *mxGetPr(result) = (nrhs == 1 ? select_figure(number) : new_figure()).handle;
  plhs[0] = result;
}

void close(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  check_counts("close", nrhs, 0, 1);
  if (nrhs == 0) {
    // current_figure opens a figure when none is open, so without the test a bare close would make
    // one just to close it.
    if (!open_figures().empty()) close_figure(static_cast<int>(current_figure().handle));
    return;
  }
  // An empty optional differs from "all", so a number goes on to the checks below. The match is
  // exact: 'ALL' is refused as text.
  if (text_value(prhs[0]) == "all") return close_all_figures();
  if (mxIsChar(prhs[0])) raise("close takes a figure's number or 'all'.");
  const int number = figure_number(prhs[0], "close");
  if (!close_figure(number)) raise("There is no figure " + std::to_string(number) + " to close.");
}

void clf(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* /*prhs*/[]) {
  check_counts("clf", nrhs, 0, 0);
  Figure& figure = current_figure();
  figure.axes.clear();
  // This must be reset together with the axes, or it would still name one that the line above
  // removed.
  figure.current_axes = 0;
  mark_changed();
}

void gcf(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* /*prhs*/[]) {
  check_counts("gcf", nrhs, 0, 0);
  mxArray* result = number_array(0);
  *mxGetPr(result) = current_figure().handle;
  plhs[0] = result;
}

void gca(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* /*prhs*/[]) {
  check_counts("gca", nrhs, 0, 0);
  mxArray* result = number_array(0);
  *mxGetPr(result) = current_axes().handle;
  plhs[0] = result;
}

void get_function(int /*nlhs*/, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  check_counts("get", nrhs, 2, 2);
  std::optional<std::vector<double>> handle = real_values(prhs[0]);
  if (!handle || handle->size() != 1) raise("get takes one object's handle, a real double scalar.");
  plhs[0] = get_property_or_raise((*handle)[0], property_name(prhs[1], "get", 1));
}

void set_function(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  check_counts("set", nrhs, 3, kAnyCount);
  std::optional<std::vector<double>> handles = real_values(prhs[0]);
  if (!handles || handles->empty()) raise("set takes the handles of one or more objects, real doubles.");
  if ((nrhs - 1) % 2 != 0) raise("set takes property names each followed by its value.");
  std::vector<std::string> names;
  // Names sit at odd places with their values right after them, so names[p] belongs to prhs[2 * p
  // + 2]: names[1] comes from prhs[3] and its value is prhs[4].
  for (int k = 1; k < nrhs; k += 2) names.push_back(property_name(prhs[k], "set", k));
  // Every value is checked before any is set, so that a refusal changes nothing.
  for (double handle : *handles)
    for (std::size_t p = 0; p < names.size(); ++p) check_property(handle, names[p], prhs[2 * p + 2]);
  for (double handle : *handles)
    for (std::size_t p = 0; p < names.size(); ++p) set_property(handle, names[p], prhs[2 * p + 2]);
}

}  // namespace mexhost::graphics
