// Damaged data files: a file of each version cut at every byte and with
// bytes flipped at random (fixed seeds) is refused cleanly or loads
// correctly, read in this process (so that the sanitizers watch the
// readers); and the damage users met, each refused in its own words by
// the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "errors.h"
#include "mat_files.h"
#include "plugin_call.h"
#include "program_run.h"

namespace mexhost::testing {
namespace {

using lang::NamedValues;
using lang::RunError;

std::vector<char> bytes_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& file, const char* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

// Whether two arrays have one class, size and value (bit for bit).
bool same(const mxArray* a, const mxArray* b) {
  if (a == nullptr || b == nullptr) return a == b;
  const std::size_t n = mxGetNumberOfElements(a);
  if (mxGetClassID(a) != mxGetClassID(b) || mxIsComplex(a) != mxIsComplex(b) || mxIsSparse(a) != mxIsSparse(b) ||
      mxGetNumberOfDimensions_730(a) != mxGetNumberOfDimensions_730(b) ||
      std::memcmp(mxGetDimensions_730(a), mxGetDimensions_730(b), mxGetNumberOfDimensions_730(a) * sizeof(size_t)) != 0)
    return false;
  if (mxIsCell(a)) {
    for (std::size_t i = 0; i < n; ++i)
      if (!same(mxGetCell_730(a, i), mxGetCell_730(b, i))) return false;
    return true;
  }
  if (mxIsStruct(a)) {
    if (mxGetNumberOfFields(a) != mxGetNumberOfFields(b)) return false;
    for (int f = 0; f < mxGetNumberOfFields(a); ++f) {
      if (std::strcmp(mxGetFieldNameByNumber(a, f), mxGetFieldNameByNumber(b, f)) != 0) return false;
      for (std::size_t i = 0; i < n; ++i)
        if (!same(mxGetFieldByNumber_730(a, i, f), mxGetFieldByNumber_730(b, i, f))) return false;
    }
    return true;
  }
  std::size_t values = n;
  if (mxIsSparse(a)) {
    const std::size_t columns = mxGetN(a);
    if (std::memcmp(mxGetJc_730(a), mxGetJc_730(b), (columns + 1) * sizeof(size_t)) != 0) return false;
    values = mxGetJc_730(a)[columns];
    if (std::memcmp(mxGetIr_730(a), mxGetIr_730(b), values * sizeof(size_t)) != 0) return false;
  }
  const std::size_t bytes = values * mxGetElementSize(a);
  return std::memcmp(mxGetData(a), mxGetData(b), bytes) == 0 &&
         (!mxIsComplex(a) || std::memcmp(mxGetImagData(a), mxGetImagData(b), bytes) == 0);
}

bool same(const NamedValues& a, const NamedValues& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].first != b[i].first || !same(a[i].second.get(), b[i].second.get())) return false;
  return true;
}

// One variable of most classes, nested, sparse, complex and empty among them.
constexpr const char* kVariables =
    "d = [1.5 -2; 3 1e300]; e = zeros(0, 3); f = single([pi 2]); i8 = int8([-128 127]); u64 = uint64(7); "
    "t = [true false]; y = 'h\u00e9'; z = [1+2i, 3-4i]; c = {1, 'two', {int8(3), []}}; "
    "s = struct('a', {1, 'x'}, 'b', {{}, [1 2]}); p = ones(2, 1, 2); sp = sparse([1 0; 0 2.5; 0 0]); "
    "spz = sparse([0 1i; 2 0]); spt = sparse([true false; false true]); ";

class DamagedFile : public ::testing::TestWithParam<const char*> {
 protected:
  // The whole file and what it holds, then the file to damage.
  void SetUp() override {
    ASSERT_EQ(run_statements(std::string(kVariables) + "save('" + whole_.string() + "', '" + GetParam() + "')").status,
              0);
    original_ = bytes_of(whole_);
    ASSERT_GT(original_.size(), 128u);
    expected_ = lang::read_mat_file(whole_.string(), {});
    ASSERT_EQ(expected_.size(), 14u);
  }

  // Reads the damaged bytes: a refusal must name the file (or the class the
  // host cannot hold), a load any values (the sanitizers check their making).
  void expect_refused_or_read(const std::vector<char>& bytes, const std::string& what) {
    write_bytes(damaged_, bytes.data(), bytes.size());
    try {
      (void)lang::read_mat_file(damaged_.string(), {});
    } catch (const RunError& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.rfind("Cannot read " + damaged_.string() + ": ", 0) == 0 ||
                  message.rfind("The variable '", 0) == 0)
          << what << ": " << message;
    }
  }

  TempFolder folder_{std::string("damaged") + GetParam()};
  std::filesystem::path whole_ = folder_.path() / "whole.mat";
  std::filesystem::path damaged_ = folder_.path() / "damaged.mat";
  std::vector<char> original_;
  NamedValues expected_;
};

// A cut between two variables leaves a file of fewer, which is whole; a cut
// anywhere else is refused.
TEST_P(DamagedFile, CutAtAnyByteIsRefusedOrLoadsTheVariablesBeforeIt) {
  // Every byte of a small file; a dense sample of a large one (HDF5's are).
  const std::size_t step = original_.size() <= 4096 ? 1 : original_.size() / 400;
  for (std::size_t length = 0; length < original_.size(); length += step) {
    write_bytes(damaged_, original_.data(), length);
    try {
      const NamedValues values = lang::read_mat_file(damaged_.string(), {});
      const NamedValues before(expected_.begin(), expected_.begin() + static_cast<long>(values.size()));
      EXPECT_TRUE(same(values, before)) << "cut to " << length << " bytes, and loaded other values";
    } catch (const RunError& error) {
      EXPECT_THAT(error.what(), ::testing::StartsWith("Cannot read " + damaged_.string() + ": "))
          << "cut to " << length;
    }
  }
}

TEST_P(DamagedFile, FlippedBytesAreRefusedOrLoad) {
  const bool hdf5 = std::string(GetParam()) == "-v7.3";
  // The HDF5 library's faults on damaged files, contained in the process that reads them, are findings of memcheck's.
  if (hdf5 && under_valgrind()) GTEST_SKIP() << "memcheck reports the HDF5 library's faults in its reading process";
  std::mt19937 random(31);
  std::uniform_int_distribution<std::size_t> place(0, original_.size() - 1), flips(1, 4);
  std::uniform_int_distribution<int> bits(1, 255);
  // A process reads each HDF5 file, which takes longer.
  const int trials = hdf5 ? 60 : 400;
  for (int trial = 0; trial < trials; ++trial) {
    std::vector<char> bytes = original_;
    std::string what = "trial " + std::to_string(trial) + ", bytes";
    for (std::size_t k = flips(random); k > 0; --k) {
      const std::size_t at = place(random);
      bytes[at] = static_cast<char>(bytes[at] ^ bits(random));
      what += " " + std::to_string(at);
    }
    expect_refused_or_read(bytes, what);
  }
}

std::string version_name(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = "V";
  for (const char* c = info.param + 2; *c != '\0'; ++c)
    if (*c != '.') name += *c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Versions, DamagedFile, ::testing::Values("-v6", "-v7", "-v7.3"), version_name);

// Damage users met: a file saved by the program, then cut or patched, and
// what load says of it (and that it says nothing else).
struct Damage {
  const char* name;
  const char* save;   // statements that write d.mat
  long cut;           // bytes to keep (negative: to leave off the end); 0: all
  std::size_t patch;  // where a 32-bit value is written over the file's; 0: nowhere
  std::uint32_t value;
  const char* refusal;  // what load says, after "Cannot read d.mat: "
};

const Damage kDamages[] = {
    {"CompressedCutShort", "x = rand(300); save d.mat x -v7", -340, 0, 0,
     "the file ends after 678,869 of the 679,209 bytes that variable 'x' needs."},
    {"UncompressedCutShort", "a = 1:10; save d.mat a -v6", 200, 0, 0,
     "the file ends after 72 of the 136 bytes that variable 'a' needs."},
    {"StructCutShort", "s.f = 1; save d.mat s -v6", 192, 0, 0,
     "the file ends after 64 of the 136 bytes that variable 's' needs."},
    {"SizeBeyondTheNumbers", "b = [1 2 3]; save d.mat b -v6", 0, 164, 2000000000,
     "variable 'b' is damaged: its size 1x2000000000 needs 2,000,000,000 values, and its real part holds 3."},
    {"SizeBeyondTheText", "c = 'abc'; save d.mat c -v6", 0, 164, 2000000000,
     "variable 'c' is damaged: its size 1x2000000000 needs 2,000,000,000 characters, and its text holds 3."},
    {"HdfCutShort", "s.f = 1; s.g = 'hi'; save d.mat s -v7.3", 5000, 0, 0, "the file ends after 5,000 of its "},
    {"UnknownClass", "b = [1 2 3]; save d.mat b -v6", 0, 144, 42,
     "variable 'b' is damaged: its class 42 is not one a data file holds."},
    {"UnknownElement", "b = [1 2 3]; save d.mat b -v6", 0, 128, 77,
     "the variable at byte 128 has data type 77, which is neither an array nor compressed."},
};

std::ostream& operator<<(std::ostream& out, const Damage& d) { return out << d.name; }

class UsersDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(UsersDamage, IsRefusedInItsOwnWordsAndLoadsNothing) {
  const Damage& d = GetParam();
  TempFolder folder(std::string("users-damage-") + d.name);
  const std::filesystem::path file = folder.path() / "d.mat";
  ASSERT_EQ(run_mexhost({"-e", std::string("cd('") + folder.path().string() + "'); " + d.save}).status, 0);
  std::vector<char> bytes = bytes_of(file);
  if (d.cut > 0) bytes.resize(static_cast<std::size_t>(d.cut));
  if (d.cut < 0) bytes.resize(bytes.size() - static_cast<std::size_t>(-d.cut));
  if (d.patch != 0) std::memcpy(bytes.data() + d.patch, &d.value, sizeof d.value);
  write_bytes(file, bytes.data(), bytes.size());
  ProgramRun run = run_mexhost({"-e", "cd('" + folder.path().string() + "'); kept = 1; S = load('d.mat')"});
  EXPECT_THAT(run.err, ::testing::StartsWith(std::string("Error using load\nCannot read d.mat: ") + d.refusal));
  EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("HDF5")));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, UsersDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A struct of no fields holds nothing, so a file may give it any size; it
// loads at once (a fuzzer's input once spent minutes on its elements).
TEST(UsersDamage, AStructOfNoFieldsLoadsAtAnySize) {
  TempFolder folder("users-damage-fieldless");
  const std::filesystem::path file = folder.path() / "d.mat";
  ASSERT_EQ(run_mexhost({"-e", "cd('" + folder.path().string() + "'); s = struct(); save d.mat s -v6"}).status, 0);
  std::vector<char> bytes = bytes_of(file);
  const std::uint32_t columns = 2000000000;
  std::memcpy(bytes.data() + 164, &columns, sizeof columns);
  write_bytes(file, bytes.data(), bytes.size());
  ProgramRun run =
      run_mexhost({"-e", "cd('" + folder.path().string() + "'); load d.mat; size(s), numel(fieldnames(s))"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "ans =\n            1   2000000000\nans = 0\n");
  EXPECT_EQ(run.status, 0);
}

// 150 flips of one byte each in a file of several variables: each is
// refused or loads, and none crashes or hangs the program.
TEST(UsersDamage, RandomFlipsOfAnUncompressedFileNeverCrash) {
  TempFolder folder("users-damage-flips");
  const std::filesystem::path whole = folder.path() / "whole.mat";
  ASSERT_EQ(run_statements(std::string(kVariables) + "save('" + whole.string() + "', '-v6')").status, 0);
  const std::vector<char> original = bytes_of(whole);
  std::mt19937 random(150);
  std::uniform_int_distribution<std::size_t> place(0, original.size() - 1);
  std::string statements = "cd('" + folder.path().string() + "'); ";
  for (int k = 0; k < 150; ++k) {
    std::vector<char> bytes = original;
    bytes[place(random)] ^= static_cast<char>(1 + k % 255);
    const std::string name = "f" + std::to_string(k) + ".mat";
    write_bytes(folder.path() / name, bytes.data(), bytes.size());
    statements += "try, S = load('" + name + "'); catch e, end; ";
  }
  ProgramRun run = run_mexhost({"-e", statements + "disp('done')"});
  EXPECT_EQ(run.out, "done\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// A version 5 file of double scalars by name, in either byte order, as
// another program may write it.
std::vector<char> version5_file(const std::vector<std::pair<std::string, double>>& variables, bool big_endian) {
  std::vector<char> file(128, ' ');
  auto put = [&](std::vector<char>& to, const void* value, std::size_t size) {
    const char* bytes = static_cast<const char*>(value);
    const std::size_t at = to.size();
    to.insert(to.end(), bytes, bytes + size);
    if (big_endian) std::reverse(to.begin() + static_cast<long>(at), to.end());
  };
  auto put32 = [&](std::vector<char>& to, std::uint32_t v) { put(to, &v, 4); };
  const std::uint16_t version = 0x0100;
  file.resize(124);
  put(file, &version, 2);
  file.push_back(big_endian ? 'M' : 'I');
  file.push_back(big_endian ? 'I' : 'M');
  for (const auto& [name, value] : variables) {
    std::vector<char> array;
    put32(array, 6), put32(array, 8), put32(array, 6), put32(array, 0);  // flags: double
    put32(array, 5), put32(array, 8), put32(array, 1), put32(array, 1);  // dimensions 1x1
    put32(array, 1), put32(array, static_cast<std::uint32_t>(name.size()));
    array.insert(array.end(), name.begin(), name.end());
    array.resize((array.size() + 7) / 8 * 8, 0);
    put32(array, 9), put32(array, 8), put(array, &value, 8);
    put32(file, 14), put32(file, static_cast<std::uint32_t>(array.size()));
    file.insert(file.end(), array.begin(), array.end());
  }
  return file;
}

struct WrittenElsewhere {
  const char* name;
  std::vector<std::pair<std::string, double>> variables;
  bool big_endian;
  const char* statements;  // run on d.mat
  const char* out;
  const char* err;
};

const WrittenElsewhere kWrittenElsewhere[] = {
    {"BigEndian", {{"x", 2.5}, {"y", -1}}, true, "load d.mat; x, y", "x = 2.5000\ny = -1\n", ""},
    {"LongNameRefused",
     {{"x", 1}, {std::string(64, 'a'), 2}},
     false,
     "x = 0; load d.mat; x",
     "",
     "Error using load\nCannot read d.mat: its variable "
     "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' has "
     "no valid name (a letter, then letters, digits or _, at most 63).\n"},
    {"OthersLoadByName", {{"x", 1}, {std::string(64, 'a'), 2}}, false, "load d.mat x; x", "x = 1\n", ""},
    {"TwoOfOneNameRefused",
     {{"x", 1}, {"x", 2}},
     false,
     "load d.mat",
     "",
     "Error using load\nCannot read d.mat: it holds two variables named 'x'.\n"},
};

std::ostream& operator<<(std::ostream& out, const WrittenElsewhere& w) { return out << w.name; }

class DataFileWrittenElsewhere : public ::testing::TestWithParam<WrittenElsewhere> {};

TEST_P(DataFileWrittenElsewhere, LoadsOrIsRefused) {
  const WrittenElsewhere& w = GetParam();
  TempFolder folder(std::string("elsewhere-") + w.name);
  const std::vector<char> bytes = version5_file(w.variables, w.big_endian);
  write_bytes(folder.path() / "d.mat", bytes.data(), bytes.size());
  ProgramRun run = run_mexhost({"-e", "cd('" + folder.path().string() + "'); " + w.statements});
  EXPECT_EQ(run.out, w.out);
  EXPECT_EQ(run.err, w.err);
  EXPECT_EQ(run.status, std::string(w.err).empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Files, DataFileWrittenElsewhere, ::testing::ValuesIn(kWrittenElsewhere),
                         [](const ::testing::TestParamInfo<WrittenElsewhere>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace mexhost::testing
