// A fresh data folder for one benchmark run, removed afterwards.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

struct data_folder {
  std::filesystem::path path;
  data_folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "aliftaxi-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~data_folder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  data_folder(const data_folder&) = delete;
  data_folder& operator=(const data_folder&) = delete;
  // Bytes of the files directly in the folder.
  double bytes() const {
    std::uintmax_t n = 0;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(path, ec))
      if (f.is_regular_file(ec)) n += f.file_size(ec);
    return static_cast<double>(n);
  }
};
