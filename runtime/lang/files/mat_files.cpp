#include "mat_files.h"

#include <H5Epublic.h>
#include <H5public.h>
#include <matio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "errors.h"
#include "file_replacement.h"
#include "matio_handles.h"
#include "plugin_path.h"

namespace mexhost::lang {

namespace {

struct ClassPair {
  mxClassID host;
  matio_classes file_class;
  matio_types file_type;
};

constexpr ClassPair kClasses[] = {
    {mxDOUBLE_CLASS, MAT_C_DOUBLE, MAT_T_DOUBLE}, {mxSINGLE_CLASS, MAT_C_SINGLE, MAT_T_SINGLE},
    {mxINT8_CLASS, MAT_C_INT8, MAT_T_INT8},       {mxUINT8_CLASS, MAT_C_UINT8, MAT_T_UINT8},
    {mxINT16_CLASS, MAT_C_INT16, MAT_T_INT16},    {mxUINT16_CLASS, MAT_C_UINT16, MAT_T_UINT16},
    {mxINT32_CLASS, MAT_C_INT32, MAT_T_INT32},    {mxUINT32_CLASS, MAT_C_UINT32, MAT_T_UINT32},
    {mxINT64_CLASS, MAT_C_INT64, MAT_T_INT64},    {mxUINT64_CLASS, MAT_C_UINT64, MAT_T_UINT64},
    {mxLOGICAL_CLASS, MAT_C_UINT8, MAT_T_UINT8},  {mxCHAR_CLASS, MAT_C_CHAR, MAT_T_UINT16},
};

const ClassPair* pair_of_host(mxClassID c) {
  for (const ClassPair& p : kClasses)
    if (p.host == c) return &p;
  return nullptr;
}

// A sparse matrix as the file keeps it: 32-bit row indices and column
// starts, the values of the nonzeros (real and imaginary parts apart).
VarPtr sparse_to_file(const std::string& name, const mxArray* a, const std::string& path) {
  const std::size_t m = mxGetM(a), n = mxGetN(a);
  const std::size_t* jc = mxGetJc_730(a);
  const std::size_t count = jc[n];
  constexpr std::size_t kLimit = std::numeric_limits<mat_uint32_t>::max();
  if (m > kLimit || n >= kLimit || count > kLimit)
    throw RunError("The variable '" + path + "' is a sparse matrix too large for a data file's 32-bit indices.");
  std::vector<mat_uint32_t> rows(mxGetIr_730(a), mxGetIr_730(a) + count);
  std::vector<mat_uint32_t> starts(jc, jc + n + 1);
  const bool logical = mxIsLogical(a);
  mat_complex_split_t parts{mxGetData(a), mxGetImagData(a)};
  mat_sparse_t sparse{};
  sparse.nzmax = sparse.nir = sparse.ndata = static_cast<mat_uint32_t>(count);
  sparse.ir = rows.data();
  sparse.njc = static_cast<mat_uint32_t>(n + 1);
  sparse.jc = starts.data();
  sparse.data = mxIsComplex(a) ? &parts : mxGetData(a);
  int flags = logical ? MAT_F_LOGICAL : 0;
  if (mxIsComplex(a)) flags |= MAT_F_COMPLEX;
  std::size_t dims[2] = {m, n};
  // matio copies the indices and values.
  VarPtr v(Mat_VarCreate(name.c_str(), MAT_C_SPARSE, logical ? MAT_T_UINT8 : MAT_T_DOUBLE, 2, dims, &sparse, flags));
  if (!v) throw RunError("The variable '" + path + "' could not be prepared for the file.");
  return v;
}

// The file's variable for a host array; name is the variable's (or the
// field's), path what a refusal names ("s.data{2}").
VarPtr to_file(const std::string& name, const mxArray* a, const std::string& path) {
  std::vector<std::size_t> dims = dims_of(a);
  const int rank = static_cast<int>(dims.size());
  const std::size_t n = mxGetNumberOfElements(a);
  const mxClassID c = mxGetClassID(a);
  if (c == mxCELL_CLASS) {
    std::vector<matvar_t*> cells(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
      const mxArray* e = mxGetCell_730(a, i);
      ArrayPtr empty;
      if (e == nullptr) {
        empty.reset(mxCreateDoubleMatrix_730(0, 0, mxREAL));
        e = empty.get();
      }
      try {
        cells[i] = to_file("", e, path + "{" + std::to_string(i + 1) + "}").release();
      } catch (...) {
        for (matvar_t* made : cells) Mat_VarFree(made);
        throw;
      }
    }
    // matio copies the pointers and owns the cells from here on.
    VarPtr v(
        Mat_VarCreate(name.c_str(), MAT_C_CELL, MAT_T_CELL, rank, dims.data(), n == 0 ? nullptr : cells.data(), 0));
    if (!v) {
      for (matvar_t* made : cells) Mat_VarFree(made);
      throw RunError("The variable '" + path + "' could not be prepared for the file.");
    }
    return v;
  }
  if (c == mxSTRUCT_CLASS) {
    const int fields = mxGetNumberOfFields(a);
    std::vector<std::string> names;
    std::vector<const char*> field_names;
    for (int f = 0; f < fields; ++f) names.emplace_back(mxGetFieldNameByNumber(a, f));
    for (const std::string& f : names) field_names.push_back(f.c_str());
    field_names.push_back(nullptr);
    VarPtr v(Mat_VarCreateStruct2(name.c_str(), rank, dims.data(), field_names.data()));
    if (!v) throw RunError("The variable '" + path + "' could not be prepared for the file.");
    for (std::size_t i = 0; i < n; ++i)
      for (int f = 0; f < fields; ++f) {
        const mxArray* e = mxGetFieldByNumber_730(a, i, f);
        ArrayPtr empty;
        if (e == nullptr) {
          empty.reset(mxCreateDoubleMatrix_730(0, 0, mxREAL));
          e = empty.get();
        }
        const std::string where = path + (n == 1 ? "" : "(" + std::to_string(i + 1) + ")") + "." + names[f];
        Mat_VarSetStructFieldByIndex(v.get(), static_cast<std::size_t>(f), i, to_file(names[f], e, where).release());
      }
    return v;
  }
  if (mxIsSparse(a)) return sparse_to_file(name, a, path);
  const ClassPair* p = pair_of_host(c);
  if (p == nullptr)
    throw RunError("The variable '" + path + "' is a " + class_name_of(a) + " value, which a data file cannot hold.");
  int flags = 0;
  if (c == mxLOGICAL_CLASS) flags |= MAT_F_LOGICAL;
  mat_complex_split_t parts{mxGetData(a), mxGetImagData(a)};
  void* data = n == 0 ? nullptr : mxGetData(a);
  if (mxIsComplex(a)) {
    flags |= MAT_F_COMPLEX;
    data = n == 0 ? nullptr : &parts;
  }
  VarPtr v(Mat_VarCreate(name.c_str(), p->file_class, p->file_type, rank, dims.data(), data, flags));
  if (!v) throw RunError("The variable '" + path + "' could not be prepared for the file.");
  return v;
}

std::string system_reason() { return std::strerror(errno); }

// At exit the HDF5 library closes the files still open; one whose close
// failed (its disk full) it fails to close again, and crashes. Every file
// the host opens is closed by the host, so the library's exit handler is
// left out (this must run before any other call of the library).
[[maybe_unused]] const herr_t kNoHdf5ExitHandler = H5dont_atexit();

// Writes the prepared variables as a data file named path (file: what the
// user named, for errors).
void write_variables(const std::string& path, const std::vector<VarPtr>& prepared, MatVersion version,
                     const std::string& file) {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // its failures are reported here, without its own diagnostics
  errno = 0;
  FilePtr out(Mat_CreateVer(path.c_str(), "MAT-file written by mexhost",
                            version == MatVersion::v73 ? MAT_FT_MAT73 : MAT_FT_MAT5));
  if (!out) throw RunError("Cannot write " + file + ": " + (errno != 0 ? system_reason() : "it cannot be made") + ".");
  for (const VarPtr& v : prepared) {
    errno = 0;
    if (Mat_VarWrite(out.get(), v.get(), version == MatVersion::v7 ? MAT_COMPRESSION_ZLIB : MAT_COMPRESSION_NONE) != 0)
      throw RunError("Cannot write the variable '" + std::string(v->name) + "' to " + file + ": " +
                     (errno != 0 ? system_reason() : "the library could not write it") + ".");
  }
  errno = 0;
  if (Mat_Close(out.release()) != 0)
    throw RunError("Cannot write " + file + ": " + (errno != 0 ? system_reason() : "it could not be finished") + ".");
}

// Whether the version 5 file open as fd is its header and then exactly count
// whole variables: a write matio did not check fails for good (memory or a
// size limit ran out), and cuts the file short.
bool holds_whole_variables(int fd, std::size_t count) {
  constexpr off_t kHeader = 128;
  constexpr std::uint32_t kMatrix = 14, kCompressed = 15;
  struct stat file {};
  if (fstat(fd, &file) != 0 || file.st_size < kHeader) return false;
  off_t at = kHeader;
  for (std::size_t k = 0; k < count; ++k) {
    std::uint32_t tag[2];  // type and length, in this machine's byte order as matio writes them
    if (pread(fd, tag, sizeof tag, at) != static_cast<ssize_t>(sizeof tag)) return false;
    if (tag[0] != kMatrix && tag[0] != kCompressed) return false;
    at += static_cast<off_t>(sizeof tag) + tag[1];
    if (tag[0] == kMatrix) at = (at + 7) / 8 * 8;
    if (at > file.st_size) return false;
  }
  return at == file.st_size;
}

}  // namespace

void write_mat_file(const std::string& file, const NamedValues& variables, MatVersion version) {
  for (const auto& variable : variables)
    if (!is_module_name(variable.first))
      throw RunError("The variable '" + variable.first + "' cannot be saved: a data file keeps names of at most " +
                     std::to_string(kLongestName) + " characters.");
  std::vector<VarPtr> prepared;
  for (const auto& [name, value] : variables) prepared.push_back(to_file(name, value.get(), name));
  try {
    FileReplacement replacement(file);
    if (version == MatVersion::v73) {
      // The HDF5 library checks its writes, and says why one failed in errno.
      write_variables(replacement.temporary().string(), prepared, version, file);
    } else {
      // matio does not check its writes of version 5 files: they go to
      // memory, and from there to the file, every write checked.
      const int image = memfd_create("mexhost-data-file", MFD_CLOEXEC);
      if (image < 0) replacement.fail(system_reason());
      struct Closer {
        int fd;
        ~Closer() { close(fd); }
      } closer{image};
      write_variables("/proc/self/fd/" + std::to_string(image), prepared, version, file);
      if (!holds_whole_variables(image, prepared.size())) replacement.fail("it could not be made whole in memory");
      replacement.write_file(image);
    }
    replacement.commit();
  } catch (const RunError&) {
    throw;
  } catch (const std::runtime_error& error) {  // the replacement's own
    throw RunError(error.what());
  }
}

}  // namespace mexhost::lang
