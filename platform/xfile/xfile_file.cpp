// The .x file library object: template registry, file reading through the layer's file opener, failure messages.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/win32/diagnostics.h"
#include "platform/win32/paths.h"
#include "platform/xfile/internal/xfile_document.h"

namespace platform::xfile {

void ReportFailure(const char* fileName, const ParseError& error) {
  platform::DiagError("xfile", "%s: %s", fileName ? fileName : "(templates)", error.message.c_str());
}

namespace {

// Reads a whole regular file of at most kMaxFileBytes. Returns S_OK,
// DXFILEERR_FILENOTFOUND or DXFILEERR_BADFILE (with error filled).
HRESULT ReadFile(const char* path, std::vector<uint8_t>& out, ParseError& error) {
  const int fd = platform::OpenFile(path, O_RDONLY);
  if (fd < 0) {
    error = {DXFILEERR_FILENOTFOUND, "cannot open the file"};
    return error.code;
  }
  struct stat st {};
  HRESULT hr = S_OK;
  if (fstat(fd, &st) != 0) {
    error = {DXFILEERR_BADFILE, "cannot read the file"};
  } else if (uint64_t(st.st_size) > kMaxFileBytes) {
    error = {DXFILEERR_BADFILE, "file larger than 64 MiB"};
  } else {
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
    if (done != out.size()) error = {DXFILEERR_BADFILE, "cannot read the whole file"};
  }
  ::close(fd);
  hr = error.code;
  return hr;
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
      std::vector<uint8_t> bytes;
      if (ReadFile(path, bytes, error) == S_OK) {
        TemplateSet templates = templates_;  // the file's own declarations stay with the file
        auto document = ParseXFile(bytes.data(), bytes.size(), templates, error);
        if (document) {
          *enumObject = CreateEnumObjectFor(std::move(document));
          return DXFILE_OK;
        }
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
      if (ParseTemplates(static_cast<const uint8_t*>(data), size, templates_, error)) return DXFILE_OK;
    } catch (const std::bad_alloc&) {
      error = {E_OUTOFMEMORY, "out of memory"};
    }
    ReportFailure(nullptr, error);
    return error.code;
  }

 private:
  ULONG refs_ = 1;
  TemplateSet templates_;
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
