// The files a session has opened with fopen, by identifier: 3 on, as 0, 1
// and 2 are the standard streams. Each is closed with fclose or when the
// session ends.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace mexhost::lang {

struct StreamClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct OpenFile {
  std::unique_ptr<std::FILE, StreamClose> stream;
  std::string name;
  std::string mode;
  int error = 0;  // errno of the first write that failed, for ferror; fclose then gives -1
};

struct OpenFiles {
  std::map<int, OpenFile> by_id;
  int next = 3;
};

}  // namespace mexhost::lang
