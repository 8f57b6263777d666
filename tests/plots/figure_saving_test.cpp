// Saving one figure with print and saveas: the file's name, format and
// resolution, and what they refuse.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

#include "arrays.h"
#include "graphics_fixture.h"
#include "mex_host.h"
#include "png_image.h"

namespace mexhost::testing {
namespace {

namespace fs = std::filesystem;

// Calls print and saveas inside the test process, through the pointer that find_host_function
// gives, and checks the files they leave. The fixture plots one line, so figure 1 is open before
// each test, and it provides a folder for the files. One table of cases lists calls that must
// write a single file of a given format; another lists calls that must raise a message and leave
// the folder empty.
void call(const char* name, const std::vector<ArrayPtr>& args) {
  std::vector<mxArray*> prhs;
  // The raw pointers are borrowed: args keeps the arrays alive until the call is over.
  for (const ArrayPtr& a : args) prhs.push_back(a.get());
  mxArray* result = nullptr;  // a function may give one without a request; ours to free
  find_host_function(name)->function(0, &result, static_cast<int>(prhs.size()), prhs.data());
  ArrayPtr owned(result);
}

// Gives at most the first eight bytes. A shorter file gives what it has, and one that cannot be
// opened gives an empty string, because gcount is then 0.
std::string start_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string start(8, '\0');
  in.read(start.data(), 8);
  return start.substr(0, static_cast<std::size_t>(in.gcount()));
}

class FigureSaving : public FreshFigures {
 protected:
  void SetUp() override {
    FreshFigures::SetUp();
    // The name holds only the process id, so tests of one process reuse it in turn. Removing it in
    // TearDown is what lets the checks for one file, or none, start from an empty folder.
    dir = fs::path(::testing::TempDir()) / ("figure_saving_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    call("plot", arg_list(doubles({1, 2}, {0, 1})));
  }
  void TearDown() override {
    fs::remove_all(dir);
    FreshFigures::TearDown();
  }
  std::string in_dir(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

struct SaveCase {
  const char* name;
  const char* function;
  std::vector<std::string> texts;  // after the figure's handle for saveas; FILE stands for the file's path
  const char* written;             // the file's name
  const char* starts;              // its first bytes
  int png_width;                   // 0 for a file that is not a PNG
};

std::ostream& operator<<(std::ostream& out, const SaveCase& c) { return out << c.name; }

class SavingForms : public FigureSaving, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SavingForms, WriteTheNamedFileInItsFormat) {
  const SaveCase& c = GetParam();
  std::vector<ArrayPtr> args;
  if (std::string(c.function) == "saveas") args.push_back(doubles({1, 1}, {1}));
  // FILE becomes the path of "out", which has no extension, so the function must add the one of
  // the format, as in out.png.
  for (const std::string& t : c.texts) args.push_back(text(t == "FILE" ? in_dir("out") : t));
  call(c.function, args);
  const fs::path file = dir / c.written;
  ASSERT_TRUE(fs::exists(file)) << file;
  // Cuts the bytes read to the length of the expected start, which can be at most eight long.
  EXPECT_EQ(start_of(file).substr(0, std::string(c.starts).size()), c.starts);
  if (c.png_width > 0) {
    EXPECT_EQ(read_png(file).width, c.png_width);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "one file only";
}

// The width in pixels is 560 points times the resolution over 72: 560 * 150 / 72 = 1166.7, rounded
// to 1167, and 560 at -r72. The print cases also put options both before and after the file's
// name.
INSTANTIATE_TEST_SUITE_P(Cases, SavingForms,
                         ::testing::Values(
                             // 560 points at 150 pixels per inch, the resolution unless one is given.
                             SaveCase{"PrintPngByDefault", "print", {"FILE"}, "out.png", "\x89PNG", 1167},
                             SaveCase{
                                 "PrintAtAResolution", "print", {"-dpng", "-r72", "FILE"}, "out.png", "\x89PNG", 560},
                             SaveCase{"PrintSvg", "print", {"FILE", "-dsvg"}, "out.svg", "<?xml", 0},
                             SaveCase{"PrintPdf", "print", {"-dpdf", "FILE"}, "out.pdf", "%PDF", 0},
                             SaveCase{"SaveasByFormatName", "saveas", {"FILE", "pdf"}, "out.pdf", "%PDF", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Neither call names a format apart from the file's name. The upper-case .PDF shows that the case
// of the extension does not matter and that the name is kept as given.
TEST_F(FigureSaving, AnExtensionNamesTheFormat) {
  call("print", arg_list(text(in_dir("a.svg"))));
  call("saveas", arg_list(doubles({1, 1}, {1}), text(in_dir("b.PDF"))));
  EXPECT_EQ(start_of(dir / "a.svg").substr(0, 5), "<?xml");
  EXPECT_EQ(start_of(dir / "b.PDF").substr(0, 4), "%PDF");
}

TEST_F(FigureSaving, AnObjectsHandleSavesItsFigure) {
  call("figure", {});  // figure 2 is current, but the axes of figure 1 are saved
  call("saveas", arg_list(doubles({1, 1}, {first_axes().handle}), text(in_dir("one.png"))));
  const PngImage png = read_png(dir / "one.png");
  // Figure 2 has no axes, so saving it by mistake would give an all-white image and a count of 0.
  EXPECT_GT(png.count_where([](Rgb8 p) { return p != Rgb8{255, 255, 255}; }), 0u) << "figure 1 has a plot";
}

struct RefusalCase {
  const char* name;
  const char* function;
  // Builds the arguments when the test runs, since the folder's path is known only after SetUp.
  std::function<std::vector<ArrayPtr>(const std::string& file)> args;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class SavingRefusals : public FigureSaving, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SavingRefusals, RaiseAndWriteNothing) {
  const RefusalCase& c = GetParam();
  // Built outside the checked call, so that an exception raised here is not taken for the refusal.
  const std::vector<ArrayPtr> args = c.args(in_dir("out"));
  EXPECT_EQ(raised([&] { call(c.function, args); }), c.message);
  EXPECT_TRUE(fs::is_empty(dir));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavingRefusals,
    ::testing::Values(RefusalCase{"PrintWithoutAFile", "print",
                                  [](const std::string&) { return arg_list(text("-dpng")); },
                                  "print needs the name of the file to write."},
                      RefusalCase{"PrintUnknownFormat", "print",
                                  [](const std::string& f) { return arg_list(text("-dgif"), text(f)); },
                                  "print writes -dpng, -dsvg or -dpdf, not -dgif."},
                      RefusalCase{"PrintBadResolution", "print",
                                  [](const std::string& f) { return arg_list(text("-rhigh"), text(f)); },
                                  "print takes the resolution as -rDPI, such as -r300."},
                      RefusalCase{"PrintResolutionOutOfRange", "print",
                                  [](const std::string& f) { return arg_list(text("-r0"), text(f)); },
                                  "The resolution must be from 1 to 2400 pixels per inch."},
                      RefusalCase{"SaveasUnknownExtension", "saveas",
                                  [](const std::string& f) {
                                    return arg_list(doubles({1, 1}, {1}), text(f + ".bmp"));
                                  },
                                  "saveas: name the format, or end the file's name in .png, .svg or .pdf."},
                      RefusalCase{"SaveasNoSuchFigure", "saveas",
                                  [](const std::string& f) {
                                    return arg_list(doubles({1, 1}, {7}), text(f + ".png"));
                                  },
                                  "saveas takes the handle of an open figure or of an object in one."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mexhost::testing
