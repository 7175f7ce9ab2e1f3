// Generation of the whole folder, the stamp that lets an up-to-date folder be skipped, and writing.
#include <cstdio>
#include <sstream>

#include "tools/datagen/generator.h"
#include "tools/datagen/models.h"
#include "tools/datagen/pictures.h"
#include "tools/datagen/sounds.h"

namespace datagen {

void GenerateAll(FileSet& out) {
  AddInterfacePictures(out);
  AddScenePictures(out);
  AddEffectPictures(out);
  AddModelTextures(out);
  AddModels(out);
  AddSounds(out);
  AddMusic(out);
}

namespace {

std::string Stamp(const std::string& version, const FileSet& files) {
  std::ostringstream s;
  s << "korvash-datagen " << version << "\n";
  for (auto& [path, bytes] : files.Files()) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashBytes(bytes.data(), bytes.size())));
    s << path << "\t" << bytes.size() << "\t" << hash << "\n";
  }
  return s.str();
}

// The stamp names this version and every listed file still has its size.
bool UpToDate(const std::string& folder, const std::string& version) {
  Bytes stamp;
  if (!ReadFile(folder + "/" + kStampName, stamp)) return false;
  std::istringstream in(std::string(stamp.begin(), stamp.end()));
  std::string line;
  if (!std::getline(in, line) || line != "korvash-datagen " + version) return false;
  int count = 0;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    size_t tab2 = line.find('\t', tab + 1);
    std::string path = folder + "/" + line.substr(0, tab);
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fclose(f);
    if (std::to_string(size) != line.substr(tab + 1, tab2 - tab - 1)) return false;
    ++count;
  }
  return count > 0;
}

}  // namespace

bool WritePlayerFiles(const std::string& folder) {
  const std::pair<const char*, std::string> playerFiles[] = {{"korvash.ini", DefaultSettings()},
                                                             {"score.top", DefaultScores()}};
  for (auto& [name, text] : playerFiles) {
    std::string path = folder + "/" + name;
    if (!FileExists(path) && !WriteFileAtomic(path, Bytes(text.begin(), text.end()))) {
      std::fprintf(stderr, "korvash-datagen: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

int WriteDataFolder(const std::string& folder, const std::string& version, bool force) {
  if (!MakeDirs(folder)) {
    std::fprintf(stderr, "korvash-datagen: cannot create %s\n", folder.c_str());
    return 1;
  }
  for (const char* sub : {"/Meshes", "/Textures", "/Textures/sprite", "/Sound"})
    if (!MakeDirs(folder + sub)) {
      std::fprintf(stderr, "korvash-datagen: cannot create %s%s\n", folder.c_str(), sub);
      return 1;
    }
  if (!WritePlayerFiles(folder)) return 1;
  if (!force && UpToDate(folder, version)) {
    std::printf("korvash-datagen: %s is up to date\n", folder.c_str());
    return 0;
  }
  FileSet files;
  try {
    GenerateAll(files);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvash-datagen: %s\n", e.what());
    return 1;
  }
  size_t total = 0;
  for (auto& [path, bytes] : files.Files()) {
    std::string full = folder + "/" + path;
    if (!WriteFileAtomic(full, bytes)) {
      std::fprintf(stderr, "korvash-datagen: cannot write %s\n", full.c_str());
      return 1;
    }
    total += bytes.size();
  }
  std::string stamp = Stamp(version, files);
  if (!WriteFileAtomic(folder + "/" + kStampName, Bytes(stamp.begin(), stamp.end()))) {
    std::fprintf(stderr, "korvash-datagen: cannot write the stamp in %s\n", folder.c_str());
    return 1;
  }
  std::printf("korvash-datagen: wrote %zu files (%.1f MB) to %s\n", files.Files().size(), total / 1048576.0,
              folder.c_str());
  return 0;
}

}  // namespace datagen
