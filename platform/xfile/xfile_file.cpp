// The .x file library object: template registry, file reading through the layer's file opener, failure messages.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <string>

#include "platform/win32/diagnostics.h"
#include "platform/win32/paths.h"
#include "platform/xfile/internal/xfile_document.h"

namespace platform::xfile {

void ReportFailure(const char* fileName, const ParseError& error) {
  platform::DiagError("xfile", "%s: %s", fileName ? fileName : "(templates)", error.message.c_str());
}

namespace {

// Which file and which template registrations a parse was made from. Two
// loads of the same unchanged file through objects that registered the same
// templates parse to the same document.
struct ParseSource {
  std::string templates;  // every block registered on the object, in order
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};

  bool operator==(const ParseSource& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec && templates == o.templates;
  }
};

// The document parsed last, kept for a second load of the same file (the game
// reads its largest file twice at start, as meshes and as a model). Documents
// are never changed once parsed, so one can serve any number of enumerations.
struct LastParse {
  std::mutex mutex;
  ParseSource source;
  std::shared_ptr<Document> document;
};

LastParse& Last() {
  static LastParse last;
  return last;
}

// Reads and parses a whole regular file of at most kMaxFileBytes, or takes the
// document of the last parse when it came from the same file, unchanged, and
// the same templates (history null: neither take nor keep one). On failure
// returns null and fills error (DXFILEERR_FILENOTFOUND, DXFILEERR_BADFILE or
// the parser's code).
std::shared_ptr<Document> ReadAndParse(const char* path, const TemplateSet& registered, const std::string* history,
                                       ParseError& error) {
  const int fd = platform::OpenFile(path, O_RDONLY);
  if (fd < 0) {
    error = {DXFILEERR_FILENOTFOUND, "cannot open the file"};
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    error = {DXFILEERR_BADFILE, "cannot read the file"};
    return nullptr;
  }
  if (uint64_t(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    error = {DXFILEERR_BADFILE, "file larger than 64 MiB"};
    return nullptr;
  }
  ParseSource source;
  if (history) source.templates = *history;
  source.device = st.st_dev;
  source.inode = st.st_ino;
  source.size = st.st_size;
  source.modified = st.st_mtim;
  source.changed = st.st_ctim;
  LastParse& last = Last();
  {
    std::lock_guard<std::mutex> lock(last.mutex);
    if (history && last.document && last.source == source) {
      ::close(fd);
      return last.document;
    }
  }
  std::vector<uint8_t> bytes;
  const bool read = platform::ReadWholeFile(fd, bytes, kMaxFileBytes);
  ::close(fd);
  if (!read) {
    error = {DXFILEERR_BADFILE, "cannot read the whole file"};
    return nullptr;
  }
  TemplateSet templates = registered;  // the file's own declarations stay with the file
  std::shared_ptr<Document> document = ParseXFile(bytes.data(), bytes.size(), templates, error);
  if (history) {
    std::lock_guard<std::mutex> lock(last.mutex);
    // A failed parse lets go of the older document too.
    last.document = document;
    last.source = std::move(source);
  }
  return document;
}

class FileObject final : public IDirectXFile {
 public:
  FileObject() : templates_(StandardTemplates()) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IDirectXFile) {
      AddRef();
      *object = static_cast<IDirectXFile*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateEnumObject(LPVOID source, DXFILELOADOPTIONS options, IDirectXFileEnumObject** enumObject) override {
    if (!enumObject) return DXFILEERR_BADVALUE;
    *enumObject = nullptr;
    if (!source || options != DXFILELOAD_FROMFILE) return DXFILEERR_BADVALUE;
    const char* path = static_cast<const char*>(source);
    ParseError error;
    try {
      if (auto document = ReadAndParse(path, templates_, historyKnown_ ? &registered_ : nullptr, error)) {
        *enumObject = CreateEnumObjectFor(std::move(document));
        return DXFILE_OK;
      }
    } catch (const std::bad_alloc&) {
      error = {E_OUTOFMEMORY, "out of memory"};
    }
    ReportFailure(path, error);
    return error.code;
  }

  HRESULT RegisterTemplates(LPVOID data, DWORD size) override {
    if (!data) return DXFILEERR_BADVALUE;
    ParseError error;
    try {
      const bool parsed = ParseTemplates(static_cast<const uint8_t*>(data), size, templates_, error);
      registered_.append(std::to_string(size))
          .append(1, parsed ? ':' : '!')
          .append(static_cast<const char*>(data), size);
      if (parsed) return DXFILE_OK;
    } catch (const std::bad_alloc&) {
      historyKnown_ = false;  // the templates may have changed part way
      error = {E_OUTOFMEMORY, "out of memory"};
    }
    ReportFailure(nullptr, error);
    return error.code;
  }

 private:
  ULONG refs_ = 1;
  TemplateSet templates_;
  // Every block given to RegisterTemplates, as "<size>:<bytes>" (or "<size>!<bytes>" when it failed part way):
  // the same history gives the same templates.
  std::string registered_;
  bool historyKnown_ = true;
};

}  // namespace

}  // namespace platform::xfile

HRESULT DirectXFileCreate(IDirectXFile** file) {
  if (!file) return DXFILEERR_BADVALUE;
  try {
    *file = new platform::xfile::FileObject();
  } catch (const std::bad_alloc&) {
    *file = nullptr;
    return E_OUTOFMEMORY;
  }
  return DXFILE_OK;
}
