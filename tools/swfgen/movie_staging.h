// Where the module writes the movies of a run before the command line puts
// them where they belong, through its output set: a private folder on a
// memory file system where there is one (/dev/shm; else $TMPDIR or /tmp).
// There the module's own sync of each movie costs nothing, and the output
// set decides how durable, where and under which policy the movie lands.
//
// A run holds a lock on its folder. A folder is made under a name of its
// own (".swfgen-new-XXXXXX"), locked, then renamed to "swfgen-XXXXXX", so
// that a folder so named that no process holds was left by a killed run;
// each run removes those, and new-named ones once they are a minute old.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace swfgen::cli {

class MovieStaging {
 public:
  // Nothing, with error set, when no folder can be made.
  static std::unique_ptr<MovieStaging> Create(std::string& error);
  ~MovieStaging();  // removes the folder and what is left in it
  MovieStaging(const MovieStaging&) = delete;
  MovieStaging& operator=(const MovieStaging&) = delete;

  // The folder itself, which the render tools stage their files in.
  const std::string& folder() const { return folder_; }
  // The file of movie n of the run.
  std::string PathFor(size_t n) const;
  // The bytes the module wrote at path, which is then removed; nothing
  // when there are none.
  static std::optional<std::string> Take(const std::string& path);
  // A file of the folder named name holding bytes, for the render tools to
  // read; its path, or nothing when it cannot be written.
  std::optional<std::string> Place(const std::string& name,
                                   std::string_view bytes) const;

 private:
  MovieStaging(std::string folder, int lock);
  std::string folder_;
  int lock_;
};

}  // namespace swfgen::cli
