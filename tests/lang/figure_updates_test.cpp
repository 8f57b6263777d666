// drawnow and pause in the language: they run whether or not a window shows
// the figures, and misuse is refused by name.
#include <gtest/gtest.h>

#include "statement_case.h"

namespace mexhost::testing {
namespace {

class FigureUpdates : public ::testing::TestWithParam<Case> {};

TEST_P(FigureUpdates, ShowExactlyThis) { expect_shows_exactly(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Figures, FigureUpdates,
    ::testing::Values(
        Case{"DrawnowAndPauseLetTheStatementsGoOn",
             "h = plot(1:3); drawnow; drawnow limitrate; drawnow('update'); pause(0); pause(0.01); disp(numel(h))",
             "1\n"},
        Case{"DrawnowTakesOnlyItsOptions", "drawnow('soon')", "",
             "Error using drawnow\ndrawnow takes no argument, or one of 'limitrate', 'nocallbacks', 'update', "
             "'expose'.\n",
             1},
        Case{"PauseTakesATime", "pause(-1)", "",
             "Error using pause\npause takes the time to wait, in seconds: a real number from 0 up (Inf waits for "
             "Ctrl-C).\n",
             1},
        // Refused by the entry's count of outputs before the function runs, as a built-in's.
        Case{"PauseGivesNoResult", "x = pause(0)", "", "Error using pause\nIt gives no result to assign.\n", 1},
        Case{"TitleGivesNoResult", "t = title('x')", "", "Error using title\nIt gives no result to assign.\n", 1},
        Case{"PlotGivesOneResult", "[a, b] = plot(1:3)", "", "Error using plot\nToo many output arguments.\n", 1}),
    case_name);

}  // namespace
}  // namespace mexhost::testing
