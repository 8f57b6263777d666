// The graphics host functions as a user at the prompt calls them, in the
// host language: annotations and controls, get and set, command syntax, and
// every refusal naming the function with a clear message. And the same
// functions reached by plug-ins through mexCallMATLAB.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string_view>

#include <unistd.h>

#include "arrays.h"
#include "graphics_fixture.h"
#include "mex.h"
#include "png_image.h"
#include "program_run.h"

namespace mexhost::testing {
namespace {

// Checks the graphics functions from two sides. The session and refusal tables run the mexhost
// program with -e and compare what it prints, to the character, and its exit status; the
// resolution test runs it the same way and reads the PNG it wrote. The remaining tests stay inside
// the test process, calling the functions through mexCallMATLAB or their table entries, and look
// directly at the open figures, axes and lines.
ProgramRun run_statements(const std::string& statements) { return run_mexhost({"-e", statements}); }

// A statement ended by a comma, or the last one, shows its value, while a semicolon keeps it
// quiet. The text expected in out therefore comes from the comma-ended statements and the last
// one.
struct SessionCase {
  const char* name;
  const char* statements;
  const char* out;  // standard output, exactly
};

std::ostream& operator<<(std::ostream& out, const SessionCase& c) { return out << c.name; }

class FigureSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(FigureSession, ShowsExactlyThis) {
  const SessionCase& c = GetParam();
  ProgramRun run = run_statements(c.statements);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.status, 0);
}

// Two cases are worth tracing. In FiguresByNumber, figure(3) makes 3 current, a plain figure then
// takes the lowest free number, 1, and closing 3 leaves 1 current; after close all the next figure
// is 1 again, and clf leaves it with 0 children. In AxisAndLimits the data gives x limits 0 to 10,
// axis sets 2 to 4 and turns the mode to manual, and xlim('auto') brings 0 to 10 back.
INSTANTIATE_TEST_SUITE_P(
    Graphics, FigureSession,
    ::testing::Values(
        SessionCase{"LineSpecification",
                    "h = plot([1 2 3], 'r--o'); get(h, 'LineStyle'), get(h, 'Marker'), get(h, 'Color')",
                    "ans = '--'\nans = 'o'\nans =\n   1   0   0\n"},
        SessionCase{"MarkerAloneDrawsNoLine", "h = plot(1:3, [4 5 6], 'x'); get(h, 'LineStyle'), get(h, 'XData')",
                    "ans = 'none'\nans =\n   1   2   3\n"},
        SessionCase{"PairsAndProperties",
                    "h = plot(1:2, [1 2], 'k', 1:3, [3 2 1], 'LineWidth', 2); size(h), get(h(2), 'LineWidth'), "
                    "get(h(1), 'Color')",
                    "ans =\n   2   1\nans = 2\nans =\n   0   0   0\n"},
        SessionCase{"YAloneAgainstItsIndex", "h = plot([5; 6; 7]); get(h, 'XData')", "ans =\n   1   2   3\n"},
        SessionCase{"MatrixAloneOneLinePerColumn", "h = plot([1 2; 3 4; 5 6]); size(h), get(h(2), 'YData')",
                    "ans =\n   2   1\nans =\n   2   4   6\n"},
        SessionCase{"HoldOnKeepsLinesAndTheirColoursGoOn",
                    "hold on; a = plot([1 2]); b = plot([2 1]); numel(get(gca, 'Children')), "
                    "isequal(get(a, 'Color'), get(b, 'Color')), get(gca, 'NextPlot')",
                    "ans = 2\nans =\n  logical\n   0\nans = 'add'\n"},
        SessionCase{"HoldOffReplacesAndResets",
                    "plot([1 2]); title('old'); hold on; hold off; plot([2 1]); numel(get(gca, 'Children')), "
                    "get(gca, 'Title')",
                    "ans = 1\nans = ''\n"},
        SessionCase{"Annotations",
                    "plot([1 2]); title('Growth'); xlabel('time'); ylabel('size'); legend('first'); grid on; "
                    "a = gca; get(a, 'Title'), get(a, 'XLabel'), get(a, 'YLabel'), get(a, 'XGrid'), "
                    "get(a, 'LegendVisible'), get(get(a, 'Children'), 'DisplayName')",
                    "ans = 'Growth'\nans = 'time'\nans = 'size'\nans = 'on'\nans = 'on'\nans = 'first'\n"},
        SessionCase{"GridAndLegendOff",
                    "plot([1 2]); grid on; grid off; legend('a'); legend off; "
                    "get(gca, 'YGrid'), get(gca, 'LegendVisible')",
                    "ans = 'off'\nans = 'off'\n"},
        SessionCase{"AxisAndLimits",
                    "plot([0 10], [0 1]); xlim, axis([2 4 -1 1]); axis, get(gca, 'XLimMode'), xlim('auto'); xlim",
                    "ans =\n    0   10\nans =\n    2    4   -1    1\nans = 'manual'\nans =\n    0   10\n"},
        SessionCase{"AxisTightFitsTheData", "plot([0.5 6.2], [0.1 0.9]); axis tight; axis",
                    "ans =\n   0.5000   6.2000   0.1000   0.9000\n"},
        SessionCase{"FiguresByNumber",
                    "figure(3); a = gcf, figure; b = gcf, close(3); c = gcf, close all; figure, clf; "
                    "numel(get(gcf, 'Children'))",
                    "a = 3\nb = 1\nc = 1\nans = 1\nans = 0\n"},
        SessionCase{"PositionIsItsSize", "f = figure; set(f, 'Position', [10 20 300 200]); get(f, 'Position')",
                    "ans =\n    10    20   300   200\n"},
        SessionCase{"SetManyObjectsAtOnce",
                    "h = plot([1 2; 3 4]); set(h, 'Color', 'g', 'MarkerSize', 9); get(h(2), 'Color'), "
                    "get(h(1), 'MarkerSize')",
                    "ans =\n   0   1   0\nans = 9\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  const char* statements;
  const char* err;  // standard error, exactly
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class FigureRefusals : public ::testing::TestWithParam<RefusalCase> {};

// Standard error holds a line with "Error using" and the function's name, then the message, and
// the program ends with status 1. Earlier statements in a case only prepare the figure; the last
// one is refused.
TEST_P(FigureRefusals, NameTheFunctionAndChangeNothing) {
  const RefusalCase& c = GetParam();
  ProgramRun run = run_statements(c.statements);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, 1);
}

// Each limit is broken in a plain way: [2 1] decreases, 1.5 is not a whole number, a width of 0 is
// below the least of 1, and two names are given for one line.
INSTANTIATE_TEST_SUITE_P(
    Graphics, FigureRefusals,
    ::testing::Values(
        RefusalCase{"BadLimits", "set(gca, 'XLim', [2 1])",
                    "Error using set\n\"XLim\" must be two finite numbers, the first below the second.\n"},
        RefusalCase{"HoldWord", "hold maybe", "Error using hold\nhold takes 'on' or 'off'.\n"},
        RefusalCase{"TitleNumber", "title(3)", "Error using title\ntitle takes its text as a char row.\n"},
        RefusalCase{
            "AxisThree",
            "axis([1 2 3])",
            "Error using axis\naxis takes [x0 x1 y0 y1], each pair finite and increasing, or 'auto' or "
            "'tight'.\n",
        },
        RefusalCase{"UnknownStyle", "h = plot([1 2]); set(h, 'LineStyle', '~')",
                    "Error using set\n\"LineStyle\" must be '-', '--', ':', '-.' or 'none'.\n"},
        RefusalCase{
            "UnknownMarker",
            "h = plot([1 2]); set(h, 'Marker', 'q')",
            "Error using set\n\"Marker\" must be 'o', '+', '*', '.', 'x', 's', 'd', '^', 'v', '<', '>' or "
            "'none'.\n",
        },
        RefusalCase{"NoSuchFigure", "close(4)", "Error using close\nThere is no figure 4 to close.\n"},
        RefusalCase{"FigureNumber", "figure(1.5)",
                    "Error using figure\nfigure takes a figure's number, one whole number from 1 up.\n"},
        RefusalCase{"TooManyNames", "plot([1 2]); legend('a', 'b')",
                    "Error using legend\nlegend was given 2 names for 1 line.\n"},
        RefusalCase{"GetUnknown", "h = plot([1 2]); get(h, 'Shading')",
                    "Error using get\nA line has no property \"Shading\".\n"},
        RefusalCase{
            "PositionTooSmall",
            "set(gcf, 'Position', [0 0 0 10])",
            "Error using set\n\"Position\" must be four finite numbers [left bottom width height], the "
            "width and height from 1 to 10000 pixels.\n",
        }),
    [](const auto& info) { return std::string(info.param.name); });

// A figure is 560 by 420 points, so 144 pixels per inch gives 144 / 72 = 2 pixels per point, or
// 1120 by 840.
TEST(FigureExportOption, ResolutionScalesThePng) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("figure_session_resolution_" + std::to_string(::getpid()));
  ProgramRun run = run_statements("plot([1 2]); exportfigures('" + dir.string() + "', 'Resolution', 144)");
  EXPECT_EQ(run.err, "");
  PngImage png = read_png(dir / "figure1.png");
  EXPECT_EQ(png.width, 1120);
  EXPECT_EQ(png.height, 840);
  EXPECT_TRUE(std::filesystem::exists(dir / "figure1.pdf"));
  // The folder of the first run has to go, or the last check could not tell whether the refused
  // run made one.
  std::filesystem::remove_all(dir);
  ProgramRun refused = run_statements("plot([1 2]); exportfigures('" + dir.string() + "', 'Resolution', 0)");
  EXPECT_EQ(refused.err, "Error using exportfigures\nThe resolution must be from 1 to 2400 pixels per inch.\n");
  EXPECT_FALSE(std::filesystem::exists(dir)) << "nothing is written";
}

class HostFunctionCalls : public FreshFigures {};

struct OutputsCase {
  const char* name;
  // One more than the function can give, so each case asks for the smallest number that must be
  // refused.
  int nlhs;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const OutputsCase& c) { return out << c.name << "_" << c.nlhs; }

class HostFunctionOutputs : public FreshFigures, public ::testing::WithParamInterface<OutputsCase> {};

// A call by name asking more results than the entry's outputs is refused
// before the function runs: no figure opens, no slot is filled.
TEST_P(HostFunctionOutputs, AreRefusedBeforeTheFunctionRuns) {
  const OutputsCase& c = GetParam();
  // Ties the cases to the registered entries: plot gives 1 and is asked for 2, clf gives 0 and is
  // asked for 1. A change to an entry's outputs shows up here first.
  EXPECT_EQ(find_host_function(c.name)->outputs, c.nlhs - 1);
  ArrayPtr row = matrix({{1, 2, 3}});
  mxArray* args[] = {row.get()};
  // string_view compares the characters, where == on two char pointers would compare addresses.
  // The other functions get a count of 0, so they are passed no argument though args holds one.
  const int nrhs = std::string_view(c.name) == "plot" ? 1 : 0;
  // One slot more than the largest nlhs, 2, so the check that all stay null also covers the slot
  // past the request.
  mxArray* results[3] = {nullptr, nullptr, nullptr};
  EXPECT_EQ(raised([&] { mexCallMATLAB(c.nlhs, results, nrhs, args, c.name); }), c.message);
  EXPECT_THAT(results, ::testing::Each(nullptr));
  EXPECT_TRUE(graphics::open_figures().empty());
}

INSTANTIATE_TEST_SUITE_P(Graphics, HostFunctionOutputs,
                         ::testing::Values(OutputsCase{"plot", 2, "\"plot\" gives at most 1 result, not 2."},
                                           OutputsCase{"gcf", 2, "\"gcf\" gives at most 1 result, not 2."},
                                           OutputsCase{"gca", 2, "\"gca\" gives at most 1 result, not 2."},
                                           OutputsCase{"clf", 1, "\"clf\" gives no result, not 1."},
                                           OutputsCase{"hold", 1, "\"hold\" gives no result, not 1."}),
                         [](const auto& info) { return std::string(info.param.name); });

// mexCallMATLAB reaches every graphics host function by name.
TEST_F(HostFunctionCalls, ReachEveryAnnotationThroughMexCallMatlab) {
  auto call = [](const char* name, auto&&... args) {
    // The closing nullptr keeps the array from having no elements when there are no arguments, as
    // in call("clf"), and sizeof...(args) does not count it. Temporaries passed in live until the
    // call expression ends, so the raw pointers hold throughout.
    mxArray* raw[] = {args.get()..., nullptr};
    mxArray* result = nullptr;
    mexCallMATLAB(0, &result, static_cast<int>(sizeof...(args)), raw, name);
    // No result was asked for, yet a function may still fill the first slot, and that array is the
    // caller's to free.
    destroy_host_array(result);
  };
  call("plot", matrix({{1, 2, 3}}));
  call("title", text("T"));
  call("xlabel", text("X"));
  call("ylabel", text("Y"));
  call("legend", text("one"));
  call("grid", text("on"));
  call("hold", text("on"));
  call("xlim", matrix({{0, 4}}));
  call("ylim", matrix({{-1, 5}}));
  const graphics::Axes& axes = first_axes();
  EXPECT_EQ(axes.title, "T");
  EXPECT_EQ(axes.x_label, "X");
  EXPECT_EQ(axes.y_label, "Y");
  EXPECT_TRUE(axes.legend && axes.x_grid && axes.y_grid && axes.hold);
  EXPECT_EQ(axes.lines.at(0).display_name, "one");
  EXPECT_EQ(axes.x_limits, (graphics::Limits{0, 4}));
  EXPECT_EQ(axes.y_limits, (graphics::Limits{-1, 5}));
  call("axis", matrix({{1, 2, 3, 4}}));
  EXPECT_EQ(first_axes().y_limits, (graphics::Limits{3, 4}));
  // Opens figure 5 beside figure 1 and makes it current, so clf acts on figure 5. That figure must
  // stay open, as at(5) throws on a missing number.
  call("figure", matrix({{5}}));
  EXPECT_EQ(graphics::open_figures().size(), 2u);
  call("clf");
  EXPECT_TRUE(graphics::open_figures().at(5).axes.empty());
  call("close", text("all"));
  EXPECT_TRUE(graphics::open_figures().empty());
}

// The valid LineWidth pair comes before the refused Color pair, so a set that applied pairs as it
// read them would leave widths of 3. Finding 0.5 on both lines shows that nothing is applied until
// all pairs have been accepted.
TEST_F(HostFunctionCalls, SetChangesNothingWhenAnyPairIsRefused) {
  std::vector<double> handles = graphics::replace_current_lines({0, 1}, {{0, 1}, {1, 0}});
  ArrayPtr both = doubles({2, 1}, handles);
  ArrayPtr width_name = text("LineWidth"), width = matrix({{3}}), color_name = text("Color"), color = text("purple");
  mxArray* args[5] = {both.get(), width_name.get(), width.get(), color_name.get(), color.get()};
  EXPECT_THAT(raised([&] { find_host_function("set")->function(0, nullptr, 5, args); }),
              ::testing::Optional(::testing::StartsWith("\"Color\" must be")));
  for (const graphics::Line& line : first_axes().lines) EXPECT_EQ(line.width, 0.5);
  // Assigning a new array frees the old one, which args[4] still points at, so the pointer has to
  // be taken again before the next call.
  color = text("m");
  args[4] = color.get();
  find_host_function("set")->function(0, nullptr, 5, args);
  for (const graphics::Line& line : first_axes().lines) {
    EXPECT_EQ(line.width, 3);
    EXPECT_EQ(line.color, (graphics::Rgb{1, 0, 1}));
  }
}

}  // namespace
}  // namespace mexhost::testing
