// The COM objects over a parsed .x document: enumeration, data objects and data references.
#include <cstring>

#include "platform/xfile/internal/xfile_document.h"

namespace platform::xfile {

namespace {

// Follows a size-query protocol. A null buffer only reports the size needed. A buffer that is too
// small reports that size and fails. Otherwise the name is copied with its terminator: "Frame1"
// needs 7. An unnamed object needs 0 bytes, and nothing is written, not even a terminator.
HRESULT CopyName(const std::string& name, LPSTR buffer, DWORD* length) {
  if (!length) return DXFILEERR_BADVALUE;
  const DWORD needed = name.empty() ? 0 : DWORD(name.size() + 1);
  if (!buffer) {
    *length = needed;
    return DXFILE_OK;
  }
  if (*length < needed) {
    *length = needed;
    return DXFILEERR_BADVALUE;
  }
  if (needed) std::memcpy(buffer, name.c_str(), needed);
  *length = needed;
  return DXFILE_OK;
}

// Shared reference counting of the layer's objects.
template <class Interface>
class Counted : public Interface {
 public:
  // The count starts at 1 for the creator's reference. The Release that brings it to 0 deletes the
  // object.
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  ULONG refs_ = 1;
};

// Views one Node. document_ keeps the whole parsed document alive while any object over it exists,
// so node_ and every child and reference pointer reached from it stay valid. next_ is this
// object's own cursor over the node's children.
class DataObject final : public Counted<IDirectXFileData> {
 public:
  DataObject(std::shared_ptr<const Document> document, const Node* node)
      : document_(std::move(document)), node_(node) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IDirectXFileData || riid == IID_IDirectXFileObject) {
      AddRef();
      *object = static_cast<IDirectXFileData*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetName(LPSTR buffer, DWORD* length) override { return CopyName(node_->name, buffer, length); }
  HRESULT GetData(LPCSTR member, DWORD* size, void** data) override {
    if (member) return E_NOTIMPL;  // members by name are not offered
    if (!size || !data) return DXFILEERR_BADVALUE;
    *size = DWORD(node_->data.size());
    // Never null, so that a copy of 0 bytes from it stays well-defined.
    static uint8_t empty = 0;
    *data = node_->data.empty() ? &empty : const_cast<uint8_t*>(node_->data.data());
    return DXFILE_OK;
  }
  HRESULT GetType(const GUID** type) override {
    if (!type) return DXFILEERR_BADVALUE;
    *type = &node_->type;
    return DXFILE_OK;
  }
  HRESULT GetNextObject(IDirectXFileObject** child) override;

 private:
  std::shared_ptr<const Document> document_;
  const Node* node_;
  size_t next_ = 0;
};

// Holds one Reference of the document. Resolve creates a new DataObject over the target, whose
// single reference belongs to the caller. An unresolved reference (null target) yields
// DXFILEERR_NOTFOUND.
class ReferenceObject final : public Counted<IDirectXFileDataReference> {
 public:
  ReferenceObject(std::shared_ptr<const Document> document, const Reference* reference)
      : document_(std::move(document)), reference_(reference) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IDirectXFileDataReference || riid == IID_IDirectXFileObject) {
      AddRef();
      *object = static_cast<IDirectXFileDataReference*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetName(LPSTR buffer, DWORD* length) override { return CopyName(reference_->name, buffer, length); }
  HRESULT Resolve(IDirectXFileData** data) override {
    if (!data) return DXFILEERR_BADVALUE;
    if (!reference_->target) {
      *data = nullptr;
      return DXFILEERR_NOTFOUND;
    }
    *data = new DataObject(document_, reference_->target);
    return DXFILE_OK;
  }

 private:
  std::shared_ptr<const Document> document_;
  const Reference* reference_;
};

// Each call returns the next child in file order, either as a data object or as a reference
// object, newly created and owned by the caller. After the last child it returns
// DXFILEERR_NOMOREOBJECTS and null. There is no rewind, but two DataObjects over the same node
// have separate cursors.
HRESULT DataObject::GetNextObject(IDirectXFileObject** child) {
  if (!child) return DXFILEERR_BADVALUE;
  if (next_ >= node_->children.size()) {
    *child = nullptr;
    return DXFILEERR_NOMOREOBJECTS;
  }
  const Child& c = node_->children[next_++];
  if (c.data)
    *child = new DataObject(document_, c.data);
  else
    *child = new ReferenceObject(document_, c.reference);
  return DXFILE_OK;
}

// Hands out the document's top-level objects in order, each as a new DataObject that shares the
// document.
class EnumObject final : public Counted<IDirectXFileEnumObject> {
 public:
  explicit EnumObject(std::shared_ptr<const Document> document) : document_(std::move(document)) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IDirectXFileEnumObject) {
      AddRef();
      *object = static_cast<IDirectXFileEnumObject*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetNextDataObject(IDirectXFileData** data) override {
    if (!data) return DXFILEERR_BADVALUE;
    if (next_ >= document_->topLevel.size()) {
      *data = nullptr;
      return DXFILEERR_NOMOREOBJECTS;
    }
    *data = new DataObject(document_, document_->topLevel[next_++].get());
    return DXFILE_OK;
  }

 private:
  std::shared_ptr<const Document> document_;
  size_t next_ = 0;
};

}  // namespace

// The returned object carries one reference, owned by the caller.
IDirectXFileEnumObject* CreateEnumObjectFor(std::shared_ptr<const Document> document) {
  return new EnumObject(std::move(document));
}

}  // namespace platform::xfile
