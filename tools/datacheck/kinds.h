#pragma once
// The file kinds datacheck knows, and the project steps it runs for --project.
//
// Adding a kind: put one file in tools/datacheck/ (the tool is built from every
// .cpp there, so a registrar object is always linked) with one line, e.g.
//
//   // tools/datacheck/kind_option.cpp
//   #include "records/option_data.h"
//   #include "kinds.h"
//   static cKindRegistrar gOption(RecordKind<cOptionData>("option data", "user_data/Option.dat"));
//
// RecordKind fits a file that holds one top-level record read by LoadFromFile
// and written by SaveToFile. Any other file (several records, a list of
// records) gives its own load function to cFileKind; the function returns the
// loaded file as a cLoadedFile that can write itself again, or null with the
// system's own message for the failure.
//
// Patterns are matched case-insensitively against the end of the file's path:
// "System.dat" matches any file of that name, "user_data/Option.dat" also needs
// the folder, "*.stg4_*" is a glob (fnmatch). A pattern without wildcards wins
// over one with them; otherwise the pattern with more components, then the
// longer one wins.
//
// A project step (--project) loads what the player loads before the other
// files (database, system data, common palette) into the load environment that
// every later load of the run sees; steps run in ascending `order`, inside the
// project folder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/load_env.h"
#include "records/record.h"

// A loaded file that can be written again (--resave).
class cLoadedFile {
 public:
  virtual ~cLoadedFile() = default;
  // Writes the file to a game path; false on failure.
  virtual bool Save(const char* path) = 0;
};

using LoadFileFn = std::function<std::unique_ptr<cLoadedFile>(const char* path, const cLoadEnv* env, std::string& message)>;

struct cFileKind {
  std::string name;     // what the output calls it
  std::string pattern;  // see above
  LoadFileFn load;
};

// The system's usual read failure: "%s の読み込みに失敗しました！" with the
// too-new line when the last open refused the file for its version (CP932).
std::string ReadFailedMessage(const char* path);
// `fmt` with its one %s replaced by `path`.
std::string FormatPath(const std::string& fmt, const char* path);

template <class T>
class cLoadedRecord : public cLoadedFile {
 public:
  T record;
  bool Save(const char* path) override { return record.SaveToFile(path) != 0; }
};

// A kind of file holding one top-level record. `failFormat` (CP932, one %s for
// the path) is the message its loader shows; null gives ReadFailedMessage.
template <class T>
cFileKind RecordKind(const char* name, const char* pattern, const char* failFormat = nullptr) {
  std::string fmt = failFormat ? failFormat : "";
  return cFileKind{name, pattern, [fmt](const char* path, const cLoadEnv* env, std::string& message) {
                     auto f = std::make_unique<cLoadedRecord<T>>();
                     if (f->record.LoadFromFile(path, env)) return std::unique_ptr<cLoadedFile>(std::move(f));
                     message = fmt.empty() ? ReadFailedMessage(path) : FormatPath(fmt, path);
                     return std::unique_ptr<cLoadedFile>();
                   }};
}

struct cProjectStep {
  int order = 0;
  std::string name;
  // Loads from the current folder (the project) into env; false with the
  // system's message on failure.
  std::function<bool(cLoadEnv& env, std::string& message)> run;
};

void RegisterFileKind(cFileKind kind);
void RegisterProjectStep(cProjectStep step);

// The kind for a file (a host path), or null.
const cFileKind* FindFileKind(const std::string& path);
// The registered project steps in order.
std::vector<const cProjectStep*> ProjectSteps();

struct cKindRegistrar {
  explicit cKindRegistrar(cFileKind kind) { RegisterFileKind(std::move(kind)); }
};
struct cProjectStepRegistrar {
  explicit cProjectStepRegistrar(cProjectStep step) { RegisterProjectStep(std::move(step)); }
};
