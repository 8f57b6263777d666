// Data files: every class the host has written in each version and read
// back, by the host and by independent readers (matio's matdump; SciPy and
// h5py where installed), and the data demo. The command forms, text files and
// refusals are language cases (tests/lang/cases/data).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_names.h"
#include "program_run.h"
#include "value.h"

namespace mexhost::testing {
namespace {

// One variable of each class, some of them empty, nested or complex.
constexpr const char* kEveryClass =
    "d = [1.5 -2; 3 1e300]; e = zeros(0, 3); f = single([pi 2]); i8 = int8([-128 127]); u16 = uint16(65535); "
    "i32 = int32([1; -2]); u32 = uint32(7); i64 = int64(-9007199254740992) - 1; u64 = uint64(18446744073709551615); "
    "u8 = uint8(1:3); i16 = int16(-3); t = [true false; false true]; y = 'h\u00e9llo'; m = ['ab'; 'cd']; "
    "z = [1+2i, 3-4i]; zs = single(1i); c = {1, 'two', {int8(3), []}}; s = struct('a', {1, 'x'}, 'b', {{}, [1 2]}); "
    "n = struct(); p = ones(2, 3, 2); sp = sparse([1 0; 0 2.5; 0 0]); spz = sparse([0 1i; 2 0]); "
    "spt = sparse([true false; false true]); spe = sparse(3, 2); spc = {sparse([0 3])}; ";

// One && chain over S, the struct that load returns, so a single ok stands for the whole file.
// Sparse fields are compared with full matrices, which isequal accepts, hence the separate
// issparse and islogical terms. S.i64 is -9007199254740993, which a double cannot hold exactly, so
// a value taken through double on the way would come back changed. The last term counts the
// fields: kEveryClass sets 25 variables, and a variable added there needs the count raised and a
// term of its own.
constexpr const char* kCheckEveryClass =
    "ok = isequal(S.d, [1.5 -2; 3 1e300]) && isequal(size(S.e), [0 3]) && isa(S.f, 'single') && "
    "isequal(S.f, single([pi 2])) && isequal(S.i8, int8([-128 127])) && isa(S.u16, 'uint16') && "
    "S.u16 == 65535 && isa(S.i32, 'int32') && isequal(S.i32, int32([1; -2])) && isa(S.u32, 'uint32') && "
    "isequal(S.i64, int64(-9007199254740992) - 1) && isequal(S.u64, uint64(18446744073709551615)) && "
    "isa(S.u8, 'uint8') && isa(S.i16, 'int16') && islogical(S.t) && isequal(S.t, [true false; false true]) && "
    "ischar(S.y) && isequal(S.y, 'h\u00e9llo') && isequal(S.m, ['ab'; 'cd']) && isequal(S.z, [1+2i, 3-4i]) && "
    "isa(S.zs, 'single') && ~isreal(S.zs) && iscell(S.c) && isequal(S.c{2}, 'two') && isa(S.c{3}{1}, 'int8') && "
    "isequal(size(S.s), [1 2]) && isequal(S.s(2).a, 'x') && isequal(S.s(2).b, [1 2]) && iscell(S.s(1).b) && "
    "isstruct(S.n) && isempty(fieldnames(S.n)) && isequal(S.p, ones(2, 3, 2)) && issparse(S.sp) && "
    "isequal(S.sp, [1 0; 0 2.5; 0 0]) && issparse(S.spz) && isequal(S.spz, [0 1i; 2 0]) && issparse(S.spt) && "
    "islogical(S.spt) && isequal(S.spt, [true false; false true]) && issparse(S.spe) && isequal(size(S.spe), [3 2]) "
    "&& nnz(S.spe) == 0 && issparse(S.spc{1}) && isequal(S.spc{1}, [0 3]) && numel(fieldnames(S)) == 25";

// The parameter is the version option as save takes it, such as "-v7"; it goes unchanged into the
// statement and the folder's name.
class EveryClass : public ::testing::TestWithParam<const char*> {};

// Saves, clears, loads and compares in one run of the host. The clear drops the variables just
// made, so the comparison can draw on nothing but what load put in S.
TEST_P(EveryClass, ComesBackWithItsClassSizeAndValue) {
  TempFolder folder(std::string("round-trip") + GetParam());
  const std::string file = (folder.path() / "all.mat").string();
  // The chain starts with a std::string because + does not join two C strings. kEveryClass ends in
  // "; " so that save can follow it directly, while kCheckEveryClass ends without one, which is
  // why "; disp(ok)" brings its own.
  ProgramRun run = run_statements(std::string(kEveryClass) + "save('" + file + "', '" + GetParam() +
                                  "'); clear; S = load('" + file + "'); " + kCheckEveryClass + "; disp(ok)");
  // The error text is compared first, so a refused statement is reported in the host's own words
  // before the missing "1". The exact output also shows that save and load print nothing
  // themselves.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "1\n");
  EXPECT_EQ(run.status, 0);
}

// "-v7.3" as V73, for the test's name.
std::string version_name(const ::testing::TestParamInfo<const char*>& info) {
  // GoogleTest accepts only letters, digits and underscores in a parameter's name, and the names
  // within a suite must differ; the leading V keeps the name from being a bare number.
  std::string name = "V";
  // Starts after the "-v", so "-v6" gives "6" and "-v7.3" gives "73" once the dot is dropped. A
  // parameter shorter than two characters would put the start beyond its terminator.
  for (const char* c = info.param + 2; *c != '\0'; ++c)
    if (*c != '.') name += *c;
  return name;
}

// The dash stays in the parameter, as save needs it, and version_name shapes only the test's name,
// as in Versions/EveryClass.ComesBackWithItsClassSizeAndValue/V73.
INSTANTIATE_TEST_SUITE_P(Versions, EveryClass, ::testing::Values("-v6", "-v7", "-v7.3"), version_name);

// The tests that run this tool have no skip, unlike those that need SciPy, so it has to be present
// at this path wherever they run.
constexpr const char* kMatdump = "/usr/bin/matdump";  // of Debian's matio-tools

// The same file read by matio's own reader: names, sizes, classes and values.
class Matdump : public ::testing::TestWithParam<const char*> {};

// Takes the host's load out of the loop: an error that save and load share would cancel out in
// EveryClass, but not here. The expected lines are the same for the three versions.
TEST_P(Matdump, ReadsWhatTheHostWrote) {
  TempFolder folder(std::string("matdump") + GetParam());
  const std::string file = (folder.path() / "all.mat").string();
  // An assertion rather than an expectation, since without the file the checks below would report
  // nothing but consequences.
  ASSERT_EQ(run_statements(std::string(kEveryClass) + "save('" + file + "', '" + GetParam() + "')").status, 0);
  ProgramRun whos = run_program(kMatdump, {"-f", "whos", file});
  ASSERT_EQ(whos.status, 0) << whos.err;
  // Each entry is searched as it stands, so its column spacing must match matdump's. The byte
  // counts are elements times width: d is 4 x 8 = 32, f is 2 x 4 = 8, y is 5 characters of 2 bytes
  // = 10, and z is 2 elements x 2 parts x 8 = 32. The logical t appears as uint8 with one byte an
  // element, the sparse ones with 0 bytes, and for c and s only the size is compared.
  for (const char* line :
       {"d                          2x2                  32  mxDOUBLE_CLASS",
        "e                          0x3                   0  mxDOUBLE_CLASS",
        "f                          1x2                   8  mxSINGLE_CLASS",
        "i64                        1x1                   8  mxINT64_CLASS",
        "u64                        1x1                   8  mxUINT64_CLASS",
        "t                          2x2                   4  mxUINT8_CLASS",
        "y                          1x5                  10  mxCHAR_CLASS",
        "m                          2x2                   8  mxCHAR_CLASS",
        "z                          1x2                  32  mxDOUBLE_CLASS", "c                          1x3",
        "s                          1x2", "p                          2x3x2                96  mxDOUBLE_CLASS",
        "sp                         3x2                   0  mxSPARSE_CLASS",
        "spt                        2x2                   0  mxSPARSE_CLASS",
        "spe                        3x2                   0  mxSPARSE_CLASS"})
    EXPECT_NE(whos.out.find(line), std::string::npos) << line << "\n" << whos.out;
  // Only the named variables are printed; i8 and u64 are there for the ends of their ranges.
  ProgramRun values = run_program(kMatdump, {"-d", file, "d", "i8", "u64", "z", "y", "sp", "spz", "spt"});
  ASSERT_EQ(values.status, 0) << values.err;
  // Full matrices come row by row, sparse ones column by column with indices from 1: for spz = [0
  // 1i; 2 0] that puts (2,1) before (1,2). "Sparse Array" followed at once by a line break is the
  // plain real form, since the complex and logical ones carry a suffix on that line.
  for (const char* text :
       {"1.5 -2 \n3 1e+300 \n", "-128 127 \n", "18446744073709551615 \n", "1 + 2i 3 + -4i \n", "h\u00e9llo\n",
        "Sparse Array\n", "    (1,1)  1\n    (2,2)  2.5\n", "Sparse Array (complex)\n",
        "    (2,1)  2 + 0i\n    (1,2)  0 + 1i\n", "Sparse Array (logical)\n", "    (1,1)  1\n    (2,2)  1\n"})
    EXPECT_NE(values.out.find(text), std::string::npos) << text << "\n" << values.out;
}

INSTANTIATE_TEST_SUITE_P(Versions, Matdump, ::testing::Values("-v6", "-v7", "-v7.3"), version_name);

// The system's Python, which has SciPy and h5py when they are installed.
std::string system_python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Three files are made from the same variables and handed to one Python script, which asserts on
// types and shapes as well as values.
TEST(DataFiles, SciPyReadsVersionsFiveAndSevenAndH5pyReadsSevenThree) {
  // Importing both modules in a throwaway run tells a missing package from a file that cannot be
  // read: the first skips the test, the second fails it.
  if (run_program(system_python(), {"-c", "import scipy.io, h5py"}).status != 0)
    GTEST_SKIP() << "SciPy or h5py is not installed";
  TempFolder folder("python-readers");
  const std::string v6 = (folder.path() / "v6.mat").string(), v7 = (folder.path() / "v7.mat").string(),
                    v73 = (folder.path() / "v73.mat").string();
  // The second save names no version, so the test also holds the host to a default that SciPy's
  // loadmat can read, which the HDF5-based 7.3 form is not.
  ASSERT_EQ(run_statements(std::string(kEveryClass) + "save('" + v6 + "', '-v6'); save('" + v7 + "'); save('" + v73 +
                           "', '-v7.3')")
                .status,
            0);
  const std::string script = R"(
import sys, numpy as np, scipy.io as sio, h5py
for name in sys.argv[1:3]:
    m = sio.loadmat(name, uint16_codec='utf_16_le')  # the codes of char arrays
    assert m['d'].dtype == np.float64 and m['d'].tolist() == [[1.5, -2], [3, 1e300]]
    assert m['e'].shape == (0, 3)
    assert m['f'].dtype == np.float32 and m['i8'].dtype == np.int8 and m['i8'].tolist() == [[-128, 127]]
    assert m['u16'].dtype == np.uint16 and m['i64'].dtype == np.int64 and m['i64'][0, 0] == -9007199254740993
    assert m['u64'].dtype == np.uint64 and m['u64'][0, 0] == 18446744073709551615
    assert m['t'].tolist() == [[1, 0], [0, 1]]  # SciPy gives logical arrays as uint8
    assert m['y'][0] == 'h\u00e9llo' and m['m'].tolist() == ['ab', 'cd']
    assert m['z'].dtype == np.complex128 and m['z'].tolist() == [[1+2j, 3-4j]] and m['zs'].dtype == np.complex64
    assert m['c'].shape == (1, 3) and m['c'][0, 1][0] == 'two' and m['c'][0, 2][0, 0].dtype == np.int8
    assert m['s'].shape == (1, 2) and m['s'][0, 1]['a'][0] == 'x' and m['s'][0, 1]['b'].tolist() == [[1, 2]]
    assert m['p'].shape == (2, 3, 2)
    sparse = {k: m[k] for k in ('sp', 'spz', 'spt', 'spe')}
    assert all(v.format == 'csc' for v in sparse.values()) and m['spc'][0, 0].format == 'csc'
    assert sparse['sp'].dtype == np.float64 and sparse['sp'].toarray().tolist() == [[1, 0], [0, 2.5], [0, 0]]
    assert sparse['spz'].dtype == np.complex128 and sparse['spz'].toarray().tolist() == [[0, 1j], [2, 0]]
    assert sparse['spt'].toarray().tolist() == [[1, 0], [0, 1]] and sparse['spt'].nnz == 2
    assert sparse['spe'].shape == (3, 2) and sparse['spe'].nnz == 0
    assert m['spc'][0, 0].toarray().tolist() == [[0, 3]]
f = h5py.File(sys.argv[3], 'r')
cls = lambda k: f[k].attrs['MATLAB_class'].decode()
assert cls('d') == 'double' and f['d'][()].T.tolist() == [[1.5, -2], [3, 1e300]]
assert cls('t') == 'logical' and cls('i64') == 'int64' and f['i64'][()][0, 0] == -9007199254740993
assert cls('f') == 'single' and cls('u16') == 'uint16' and cls('y') == 'char'
assert ''.join(map(chr, f['y'][()].T[0])) == 'h\u00e9llo'
assert cls('c') == 'cell' and cls('s') == 'struct' and f['p'][()].shape == (2, 3, 2)
z = f['z'][()].T[0]
assert [complex(v['real'], v['imag']) for v in z] == [1+2j, 3-4j]
sparse = lambda k: (f[k].attrs['MATLAB_sparse'], f[k]['ir'][()].tolist(), f[k]['jc'][()].tolist())
assert cls('sp') == 'double' and sparse('sp') == (3, [0, 1], [0, 1, 2]) and f['sp']['data'][()].tolist() == [1, 2.5]
assert cls('spz') == 'double' and sparse('spz') == (2, [1, 0], [0, 1, 2])
assert [complex(v['real'], v['imag']) for v in f['spz']['data'][()]] == [2, 1j]
assert cls('spt') == 'logical' and sparse('spt') == (2, [0, 1], [0, 1, 2]) and f['spt']['data'][()].tolist() == [1, 1]
print('read')
)";
  // With -c, sys.argv[0] is "-c" itself, so argv[1:3] are the v6 and v7 files and argv[3] is the
  // 7.3 one; the order of these arguments matters.
  ProgramRun read = run_program(system_python(), {"-c", script, v6, v7, v73});
  EXPECT_EQ(read.err, "");
  // The script prints this word last, so it appears only when no assert before it has stopped the
  // run.
  EXPECT_EQ(read.out, "read\n");
}

// Sparse matrices another writer made as the host does not: rows out of
// order within a column, two values at one place (added), logical values.
TEST(DataFiles, SparseMatricesSciPyWroteAreReadInOrderWithRepeatsAdded) {
  if (run_program(system_python(), {"-c", "import scipy.io"}).status != 0) GTEST_SKIP() << "SciPy is not installed";
  TempFolder folder("scipy-sparse");
  const std::string file = (folder.path() / "from_scipy.mat").string();
  // The arrays are values, rows and column starts. For u, starts [0, 3, 3] put all three values in
  // the first column at rows 2, 0, 1, giving [1 0; 2 0; 3 0]. For d, starts [0, 2, 3] put 3 and 1
  // both at row 1 of the first column, which add up to 4, and 5 at row 0 of the second, giving [0
  // 5; 4 0]. The constructor keeps such arrays as given.
  const std::string script = R"(
import sys, numpy as np, scipy.io as sio, scipy.sparse as sp
u = sp.csc_matrix((np.array([3.0, 1.0, 2.0]), np.array([2, 0, 1]), np.array([0, 3, 3])), shape=(3, 2))
d = sp.csc_matrix((np.array([3.0, 1.0, 5.0]), np.array([1, 1, 0]), np.array([0, 2, 3])), shape=(2, 2))
b = sp.csc_matrix(np.array([[True, False], [False, True]]))
sio.savemat(sys.argv[1], {'u': u, 'd': d, 'b': b}, do_compression=True)
)";
  ASSERT_EQ(run_program(system_python(), {"-c", script, file}).status, 0);
  // load without an output sets u, d and b as variables. The fourth number shown is nnz(d), 2 and
  // not 3, so the repeated place counts once; the others are truth values. find then lists the
  // places of u in the order they are held, rows 1, 2, 3.
  ProgramRun run = run_statements("load('" + file +
                                  "'); disp([issparse(u) isequal(u, [1 0; 2 0; 3 0]) issparse(d) nnz(d) "
                                  "isequal(d, [0 5; 4 0]) issparse(b) islogical(b) isequal(b, logical(eye(2)))]); "
                                  "[i, j] = find(u); disp([i j])");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "   1   1   1   2   1   1   1   1\n   1   1\n   2   1\n   3   1\n");
}

// The data demo as a user runs it: in the folder of a data file the test
// makes, under strict mode; its results read back by matdump and the host.
TEST(DataDemo, LoadsTheFileRunsEveryModuleChecksEachAndSavesTheResults) {
  TempFolder folder("data-demo");
  // The seed makes the data repeatable. The sizes fix what is expected below: A is 5x4 and B 4x3,
  // so A * B is 5x3. The labels are out of order and carry stray spaces, which the results must no
  // longer show. Both runs get the folder as their working folder, so the bare file names meet
  // there.
  ProgramRun made = run_mexhost(
      {"-e",
       "rand('seed', 7); A = floor(rand(5, 4) * 10); B = rand(4, 3); grid = {1, 'two', [3 4]; {5}, int8(6), []}; "
       "pages = rand(3, 4, 2); block = ['abc'; 'def']; labels = {' beta', 'alpha ', 'gamma'}; "
       "save measurements.mat"},
      "", {}, folder.path());
  ASSERT_EQ(made.status, 0) << made.err;
  // Has to follow the run above, which leaves measurements.mat in the same folder.
  ProgramRun run = run_mexhost({"--strict", MEXHOST_DATA_SCRIPT}, "", {}, folder.path());
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "All 7 checks passed; the results are in results.mat.\n");
  EXPECT_EQ(run.status, 0);
  ProgramRun whos = run_program(kMatdump, {"-f", "whos", (folder.path() / "results.mat").string()});
  // C takes 5 x 3 x 8 = 120 bytes; turned holds the 24 values of the 3x4x2 pages as 4x3x2, 24 x 8
  // = 192 bytes.
  for (const char* line :
       {"C                          5x3                 120  mxDOUBLE_CLASS",
        "turned                     4x3x2               192  mxDOUBLE_CLASS", "summary                    1x1"})
    EXPECT_NE(whos.out.find(line), std::string::npos) << line << "\n" << whos.out;
  // Recomputes the product from the saved inputs in a new run, so the demo's own report of passed
  // checks is not the only evidence.
  ProgramRun check = run_mexhost({"-e",
                                  "m = load('measurements.mat'); r = load('results.mat'); "
                                  "disp(isequal(r.C, m.A * m.B)), disp(r.summary.labels)"},
                                 "", {}, folder.path());
  EXPECT_EQ(check.out, "1\nALPHA, BETA, GAMMA\n");
}

// Names from the system through the host's text (its 16-bit codes included)
// and back, byte for byte; valid UTF-8 is left as it is.
TEST(FileNames, EveryByteSequenceComesBackAndValidUtf8StaysAsItIs) {
  // valid says whether the host's text must equal the bytes; a false one must differ from them,
  // and both kinds must come back unchanged.
  struct Name {
    const char* bytes;
    bool valid;
  };
  // The valid names have characters of one, two and four bytes. Mind the letters after an escape:
  // \x takes as many hex digits as follow, so a letter from a to f there would become part of the
  // byte.
  for (const Name& name : {Name{"plain.mat", true}, Name{"h\xC3\xA9llo", true}, Name{"\xF0\x9F\x98\x80", true},
                           Name{"\xC0\x80", false},          // an overlong form
                           Name{"\xED\xA0\x80", false},      // a surrogate
                           Name{"\xED\xB2\x80x", false},     // the form a byte takes in the host's text
                           Name{"\xE2\x82", false},          // a character cut short
                           Name{"\xF4\x90\x80\x80", false},  // past U+10FFFF
                           Name{"caf\xE9\xFF\xFE.txt", false}}) {
    // Built from a C string, so a name ends at its first zero byte, as file names do on the
    // system.
    const std::string bytes = name.bytes;
    const std::string text = lang::file_name_text(bytes);
    // Compares two truth values, so an invalid name left unchanged fails just as a changed valid
    // one does. The \xED\xB2\x80 case needs this: kept as it is, it would be taken on the way back
    // for one escaped byte.
    EXPECT_EQ(text == bytes, name.valid) << bytes;
    // text_row's result is a temporary that lives until the end of the full expression, which is
    // long enough for the pointer from get().
    EXPECT_EQ(lang::file_name_bytes(lang::text_of(lang::text_row(text).get())), bytes) << bytes;
  }
}

// The system's names are bytes: one in Latin-1 (caf\xE9) and one with a byte
// no encoding uses (\xFF), as dir gives them, open, load, save and delete the
// very files, and no file of another name appears (after . and .., which dir lists first).
TEST(FileNames, ThatAreNotUtf8PassFromDirToLoadSaveFopenAndDelete) {
  TempFolder folder("names-not-utf8");
  ASSERT_EQ(run_mexhost({"-e", "x = 42; save a.mat x"}, "", {}, folder.path()).status, 0);
  // On POSIX systems a path holds plain bytes, so these names reach the system without any
  // conversion.
  const std::filesystem::path data = folder.path() / "caf\xE9.mat", text = folder.path() / "t\xFF.txt";
  // Renamed here and not saved by the host under this name, so the host first meets the bytes
  // through dir.
  std::filesystem::rename(folder.path() / "a.mat", data);
  // The unnamed stream closes at the end of the statement, so the line is on disk before the host
  // opens the file.
  std::ofstream(text) << "first line\n";
  // d(3) and d(4) rely on the order of the listing: after . and .. comes the name starting with c,
  // then the one with t. The second save replaces x by y in the same file, which the final load
  // shows as 7; exist gives 2 for a file.
  ProgramRun run = run_mexhost({"-e",
                                "d = dir('.'); data = d(3).name; text = d(4).name; S = load(data); disp(S.x), "
                                "f = fopen(text); disp(fgetl(f)), fclose(f); y = 7; save(data, 'y'); delete(text); "
                                "disp(exist(data, 'file')), T = load(data); disp(T.y)"},
                               "", {}, folder.path());
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "42\nfirst line\n2\n7\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  // One name is left: the text file was deleted, and save wrote to the existing data file and not
  // to a new one with its name spelled otherwise.
  EXPECT_EQ(names, std::vector<std::string>{"caf\xE9.mat"});
}

}  // namespace
}  // namespace mexhost::testing
