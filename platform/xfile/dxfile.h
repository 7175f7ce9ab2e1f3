// The DirectX .x file library: interfaces, template GUIDs, result codes and the file object factory.
#pragma once

#include "platform/win32/win_types.h"

// Load options of IDirectXFile::CreateEnumObject. Only loading from a file
// (paths mapped as every other open) is built.
using DXFILELOADOPTIONS = DWORD;
#define DXFILELOAD_FROMFILE 0x00L

// Result codes. The values are the layer's own; every failure is negative.
#define DXFILE_OK S_OK
#define DXFILEERR_BADOBJECT ((HRESULT)0x8877E001)
#define DXFILEERR_BADVALUE ((HRESULT)0x8877E002)
#define DXFILEERR_BADTYPE ((HRESULT)0x8877E003)
#define DXFILEERR_BADALLOC ((HRESULT)0x8877E005)
#define DXFILEERR_NOTFOUND ((HRESULT)0x8877E006)
#define DXFILEERR_FILENOTFOUND ((HRESULT)0x8877E008)
#define DXFILEERR_BADFILETYPE ((HRESULT)0x8877E00C)
#define DXFILEERR_BADFILEVERSION ((HRESULT)0x8877E00D)
#define DXFILEERR_BADFILEFLOATSIZE ((HRESULT)0x8877E00E)
#define DXFILEERR_BADFILECOMPRESSIONTYPE ((HRESULT)0x8877E00F)
#define DXFILEERR_BADFILE ((HRESULT)0x8877E010)
#define DXFILEERR_PARSEERROR ((HRESULT)0x8877E011)
#define DXFILEERR_NOTEMPLATE ((HRESULT)0x8877E012)
#define DXFILEERR_BADARRAYSIZE ((HRESULT)0x8877E013)
#define DXFILEERR_BADDATAREFERENCE ((HRESULT)0x8877E014)
#define DXFILEERR_NOMOREOBJECTS ((HRESULT)0x8877E016)
#define DXFILEERR_NOMOREDATA ((HRESULT)0x8877E019)

// Interface identifiers (the layer's own values).
inline constexpr IID IID_IDirectXFile = {0x6b6f7201, 0x7846, 0x4c31, {0x8a, 0x10, 0x4b, 0x6f, 0x72, 0x76, 0x61, 0x01}};
inline constexpr IID IID_IDirectXFileEnumObject = {
    0x6b6f7202, 0x7846, 0x4c31, {0x8a, 0x10, 0x4b, 0x6f, 0x72, 0x76, 0x61, 0x02}};
inline constexpr IID IID_IDirectXFileObject = {
    0x6b6f7203, 0x7846, 0x4c31, {0x8a, 0x10, 0x4b, 0x6f, 0x72, 0x76, 0x61, 0x03}};
inline constexpr IID IID_IDirectXFileData = {
    0x6b6f7204, 0x7846, 0x4c31, {0x8a, 0x10, 0x4b, 0x6f, 0x72, 0x76, 0x61, 0x04}};
inline constexpr IID IID_IDirectXFileDataReference = {
    0x6b6f7205, 0x7846, 0x4c31, {0x8a, 0x10, 0x4b, 0x6f, 0x72, 0x76, 0x61, 0x05}};
inline constexpr IID IID_IDirectXFileBinary = {
    0x6b6f7206, 0x7846, 0x4c31, {0x8a, 0x10, 0x4b, 0x6f, 0x72, 0x76, 0x61, 0x06}};

// Template GUIDs of the standard templates (the values of the .x format).
inline constexpr GUID TID_DXFILEHeader = {0x3d82ab43, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
inline constexpr GUID TID_D3DRMVector = {0x3d82ab5e, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
inline constexpr GUID TID_D3DRMCoords2d = {
    0xf6f23f44, 0x7686, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMMatrix4x4 = {
    0xf6f23f45, 0x7686, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMColorRGBA = {
    0x35ff44e0, 0x6c7c, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMColorRGB = {
    0xd3e16e81, 0x7835, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMIndexedColor = {
    0x1630b820, 0x7842, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMTextureFilename = {
    0xa42790e1, 0x7810, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMMaterial = {
    0x3d82ab4d, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
inline constexpr GUID TID_D3DRMMeshFace = {
    0x3d82ab5f, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
inline constexpr GUID TID_D3DRMMeshTextureCoords = {
    0xf6f23f40, 0x7686, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMMeshNormals = {
    0xf6f23f43, 0x7686, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMMeshVertexColors = {
    0x1630b821, 0x7842, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMMeshMaterialList = {
    0xf6f23f42, 0x7686, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMMesh = {0x3d82ab44, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
inline constexpr GUID TID_D3DRMFrameTransformMatrix = {
    0xf6f23f41, 0x7686, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMFrame = {0x3d82ab46, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
inline constexpr GUID TID_D3DRMFloatKeys = {
    0x10dd46a9, 0x775b, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMTimedFloatKeys = {
    0xf406b180, 0x7b3b, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMAnimationKey = {
    0x10dd46a8, 0x775b, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMAnimationOptions = {
    0xe2bf56c0, 0x840f, 0x11cf, {0x8f, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xa3}};
inline constexpr GUID TID_D3DRMAnimation = {
    0x3d82ab4f, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
inline constexpr GUID TID_D3DRMAnimationSet = {
    0x3d82ab50, 0x62da, 0x11cf, {0xab, 0x39, 0x00, 0x20, 0xaf, 0x71, 0xe4, 0x33}};
inline constexpr GUID TID_D3DRMXSkinMeshHeader = {
    0x3cf169ce, 0xff7c, 0x44ab, {0x93, 0xc0, 0xf7, 0x8f, 0x62, 0xd1, 0x72, 0xe2}};
inline constexpr GUID TID_D3DRMVertexDuplicationIndices = {
    0xb8d65549, 0xd7c9, 0x4995, {0x89, 0xcf, 0x53, 0xa9, 0xa8, 0xb0, 0x31, 0xe3}};
inline constexpr GUID TID_D3DRMSkinWeights = {
    0x6f0d123b, 0xbad2, 0x4167, {0xa0, 0xd0, 0x80, 0x22, 0x4f, 0x25, 0xfa, 0xbb}};

struct IDirectXFileEnumObject;
struct IDirectXFileData;

// What every object met in a file offers: its name.
struct IDirectXFileObject : IUnknown {
  // Copies the name with its terminating NUL; *length counts that NUL and
  // is 0 for an unnamed object. A null buffer only asks for the length; a
  // buffer shorter than the name gives DXFILEERR_BADVALUE.
  virtual HRESULT GetName(LPSTR buffer, DWORD* length) = 0;
};

// A data object: an instance of a template, with its packed data and children.
struct IDirectXFileData : IDirectXFileObject {
  // member must be null: *data points at the whole object's members packed
  // in declaration order without padding (WORD 2, DWORD 4, FLOAT 4, DOUBLE 8,
  // CHAR/UCHAR 1 byte, STRING a char* to a NUL-terminated copy, nested
  // templates and arrays inline). The object owns the memory; it may be
  // unaligned, so read it with memcpy. The members of the standard templates
  // are those of kStandardXTemplates; for example a Mesh is DWORD nVertices,
  // nVertices x 12-byte vectors, DWORD nFaces, then per face a DWORD count
  // and that many DWORD indices; a FrameTransformMatrix is 64 bytes; an
  // AnimationKey is 8 bytes, then per key DWORD time, DWORD count and count
  // floats. Counts were checked against the data when the file was opened;
  // indices (into vertices, materials, ...) were not.
  virtual HRESULT GetData(LPCSTR member, DWORD* size, void** data) = 0;
  // *type points at the template GUID; the pointer stays valid while the
  // object lives.
  virtual HRESULT GetType(const GUID** type) = 0;
  // The next child in file order (a data object or a data reference; ask
  // which with QueryInterface), AddRef'ed; DXFILEERR_NOMOREOBJECTS after the
  // last one.
  virtual HRESULT GetNextObject(IDirectXFileObject** child) = 0;
};

// A reference to a data object written elsewhere in the file ({ name } or { <guid> }).
struct IDirectXFileDataReference : IDirectXFileObject {
  // The referenced data object, AddRef'ed.
  virtual HRESULT Resolve(IDirectXFileData** data) = 0;
};

// Binary data attached to a data object. The reader never meets one in a
// text, binary or compressed file; the interface exists for completeness of
// QueryInterface answers.
struct IDirectXFileBinary : IDirectXFileObject {
  virtual HRESULT GetSize(DWORD* size) = 0;
  virtual HRESULT GetMimeType(LPCSTR* mimeType) = 0;
  virtual HRESULT Read(void* buffer, DWORD size, DWORD* read) = 0;
};

// The top-level data objects of one parsed file.
struct IDirectXFileEnumObject : IUnknown {
  // The next top-level data object in file order, AddRef'ed;
  // DXFILEERR_NOMOREOBJECTS after the last one.
  virtual HRESULT GetNextDataObject(IDirectXFileData** data) = 0;
};

// The file library object: its template registry and the file opener.
struct IDirectXFile : IUnknown {
  // source is a path (mapped as every open of the layer) with
  // DXFILELOAD_FROMFILE. The whole file is read, parsed and checked against
  // its templates here: any fault gives a negative code, a one-line message
  // on stderr and no enumeration.
  virtual HRESULT CreateEnumObject(LPVOID source, DXFILELOADOPTIONS options, IDirectXFileEnumObject** enumObject) = 0;
  // Registers the templates of a .x stream ("xof " header, text or binary,
  // templates only). Registering a template again replaces it.
  virtual HRESULT RegisterTemplates(LPVOID data, DWORD size) = 0;
};

using LPDIRECTXFILE = IDirectXFile*;
using LPDIRECTXFILEENUMOBJECT = IDirectXFileEnumObject*;
using LPDIRECTXFILEOBJECT = IDirectXFileObject*;
using LPDIRECTXFILEDATA = IDirectXFileData*;
using LPDIRECTXFILEDATAREFERENCE = IDirectXFileDataReference*;
using LPDIRECTXFILEBINARY = IDirectXFileBinary*;

// Creates a file library object with the standard templates registered.
HRESULT DirectXFileCreate(IDirectXFile** file);

namespace platform {

// The standard templates as a text .x stream, written for this layer; pass it
// with kStandardXTemplatesSize to IDirectXFile::RegisterTemplates.
extern const char kStandardXTemplates[];
extern const DWORD kStandardXTemplatesSize;

}  // namespace platform
