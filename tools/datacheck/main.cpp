// datacheck [--project DIR] FILE... [--resave DIR]
//
// Loads each data or user file with the player's own classes, prints the
// system's own message for each one that fails, and with --resave writes every
// loaded file again into DIR under its own name, so that round trips can be
// compared byte for byte. Exit code 0 when every file loaded, 1 when any
// failed, 2 for a bad command line.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/cp932.h"
#include "host/message_box.h"
#include "kinds.h"
#include "records/save_data.h"
#include "records/system_data.h"

namespace {

void Usage() { std::fprintf(stderr, "usage: datacheck [--project DIR] FILE... [--resave DIR]\n"); }

std::string Absolute(const std::string& p, const std::string& cwd) {
  if (!p.empty() && p[0] == '/') return p;
  return cwd + "/" + p;
}

std::string BaseName(const std::string& p) {
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// A host path (UTF-8) as the game path the classes take (CP932).
bool ToGamePath(const std::string& hostPath, std::string& out) { return host::Utf8ToCp932(hostPath, out); }

}  // namespace

int main(int argc, char** argv) {
  std::string project, resave;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--project" || a == "--resave") {
      if (i + 1 >= argc) {
        Usage();
        return 2;
      }
      (a == "--project" ? project : resave) = argv[++i];
    } else if (a == "--help") {
      Usage();
      return 0;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      std::fprintf(stderr, "datacheck: unknown option %s\n", a.c_str());
      Usage();
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    Usage();
    return 2;
  }

  char buf[4096];
  if (!getcwd(buf, sizeof buf)) {
    std::fprintf(stderr, "datacheck: cannot read the current folder\n");
    return 1;
  }
  std::string cwd = buf;
  for (auto& f : files) f = Absolute(f, cwd);
  if (!resave.empty()) resave = Absolute(resave, cwd);

  // The player's loaders may show a box; a tool prints it instead.
  host::SetHeadlessMessageBoxes(true);
  cLoadEnv env;
  const cLoadEnv* pEnv = nullptr;
  if (!project.empty()) {
    // Game paths of the project are relative to its folder, as for the player.
    if (chdir(Absolute(project, cwd).c_str()) != 0) {
      std::fprintf(stderr, "datacheck: cannot enter the project folder %s\n", project.c_str());
      return 1;
    }
    for (const cProjectStep* step : ProjectSteps()) {
      std::string message;
      if (!step->run(env, message)) {
        std::printf("%s\n", host::Cp932ToUtf8(message).c_str());
        std::printf("failed  project: %s\n", step->name.c_str());
        return 1;
      }
    }
    pEnv = &env;
  } else {
    // No system data: a save's rules are those of a new project (its lives),
    // not those of an empty record. Its world map and challenge stages are
    // unknown, so a save keeps its stored map cell and challenge records
    // rather than being fitted to a project it may not belong to.
    cSystemData defaults;
    FillSaveRules(SaveRules, defaults);
    SaveRules.bProjectKnown = false;
  }

  int failed = 0;
  for (const std::string& file : files) {
    const cFileKind* kind = FindFileKind(file);
    if (!kind) {
      std::printf("failed  %s: unknown kind of file\n", file.c_str());
      ++failed;
      continue;
    }
    std::string gamePath;
    if (!ToGamePath(file, gamePath)) {
      std::printf("failed  %s: the name has no Shift-JIS form\n", file.c_str());
      ++failed;
      continue;
    }
    std::string message;
    std::unique_ptr<cLoadedFile> loaded = kind->load(gamePath.c_str(), pEnv, message);
    if (!loaded) {
      std::printf("%s\n", host::Cp932ToUtf8(message).c_str());
      std::printf("failed  %s (%s)\n", file.c_str(), kind->name.c_str());
      ++failed;
      continue;
    }
    if (!resave.empty()) {
      std::string out = resave + "/" + BaseName(file), outGame;
      if (!ToGamePath(out, outGame) || !loaded->Save(outGame.c_str())) {
        std::printf("failed  %s (%s): cannot write %s\n", file.c_str(), kind->name.c_str(), out.c_str());
        ++failed;
        continue;
      }
    }
    std::printf("ok      %s (%s)\n", file.c_str(), kind->name.c_str());
  }
  return failed ? 1 : 0;
}
