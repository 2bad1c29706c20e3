// The registry, in the Win32 shape.
//
// Roots: HKEY_LOCAL_MACHINE (the machine store), HKEY_CURRENT_USER (the user
// store) and HKEY_CLASSES_ROOT, which is the machine store's key
// "Software\Classes": class registrations are read only from the machine
// store, because code is loaded by the paths they name.
//
// Results are Win32 codes: ERROR_SUCCESS (0), ERROR_FILE_NOT_FOUND (2) for a
// missing key or value, ERROR_ACCESS_DENIED (5), ERROR_INVALID_HANDLE (6),
// ERROR_INVALID_PARAMETER (87), ERROR_BAD_PATHNAME (161) for an empty
// component in a key path, ERROR_MORE_DATA (234) for a buffer that is too
// small, ERROR_NO_MORE_ITEMS (259) past the last item, ERROR_BADDB (1009) for a
// store file that does not parse, ERROR_KEY_DELETED (1018) for a handle whose
// key was deleted, and errors of the file system when a store cannot be
// written. RegGetLastErrorText explains the last failure.
//
// Names: key names are separated by '\'; key and value names are compared
// case-insensitively (Windows-1252 upper case) and keep the case they were
// created with; names with a line break are refused (87), key names over 255
// characters too. Subkeys and values are enumerated in case-insensitive name
// order, so indices are deterministic. A value is returned as it was set, its
// type and bytes and all; an empty or null value name is the default value.
// Keys have no class names and no security; lastWrite times are those of the
// store file.
//
// Storage: one REGEDIT4 text file per store (see regtool and
// RegImportText for the format), in Windows-1252. Machine store:
// $PRL470_MACHINE_REG, default /etc/parlora-470/machine.reg. User store:
// $PRL470_USER_REG, default ${XDG_CONFIG_HOME:-~/.config}/parlora-470/user.reg.
// The variables are read at every call, so a test may point them at
// temporary files at any time. A missing file is an empty store.
//
// Each call is one transaction: a reader takes a shared lock (flock on the
// file's companion "<store>.lock") and reuses its parsed copy while the file is
// unchanged; a writer takes the exclusive lock, reads the file again, applies
// its change, writes a temporary file in the same directory, flushes it and
// renames it over the old one. A failure on the way leaves the old file whole.
// A store file that does not parse is reported (ERROR_BADDB, with file and
// line number in RegGetLastErrorText) to readers and writers alike and is
// never overwritten.
//
// Who may write: a store is writable when this process may replace its file:
// the file (if it exists) and its directory must be writable as the system
// says (faccessat with the effective ids), and for the superuser, whom the
// system lets write anything, a file or directory without any write permission
// bit (chmod a-w) counts as read-only. Whoever may not write the store gets
// ERROR_ACCESS_DENIED when opening or creating a key with write access and
// from set and delete; reads work as before.
//
// Handles may be used from any thread; every call is serialised.
#pragma once

#include <string>
#include <string_view>

#include "base/wintypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

// The predefined roots are the addresses of three objects of the module, so
// they are constants that may be used at any time, also during static
// initialisation.
namespace registry_roots {
extern HKEY__ classesRoot, currentUser, localMachine;
}
inline constexpr HKEY HKEY_CLASSES_ROOT = &registry_roots::classesRoot;
inline constexpr HKEY HKEY_CURRENT_USER = &registry_roots::currentUser;
inline constexpr HKEY HKEY_LOCAL_MACHINE = &registry_roots::localMachine;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;  // accepted and ignored
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;  // accepted and ignored
constexpr REGSAM DELETE = 0x00010000;
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM WRITE_DAC = 0x00040000;
constexpr REGSAM WRITE_OWNER = 0x00080000;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;  // read, and write where the store allows it
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Key options and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;  // accepted; the key is stored like any other
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// An empty or null subKey opens a new handle on the key itself.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// Creates the missing keys of subKey (all of them, as Windows does); the
// disposition (may be null) tells whether the last one was created.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options, REGSAM access,
                     const SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);

// With data null and size set: the size needed. With a buffer that is too
// small: ERROR_MORE_DATA and the size needed.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Stores exactly `size` bytes (a REG_SZ should count its terminator).
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, const char* valueName);

// nameSize: in, the buffer's size in characters with the terminator; out, the
// name's length without it. Too small: ERROR_MORE_DATA.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* className,
                   DWORD* classSize, FILETIME* lastWrite);
LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                   DWORD* dataSize);
// Counts and longest lengths (names in characters without the terminator,
// data in bytes); every out pointer may be null.
LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys, DWORD* maxSubKeyLen,
                      DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                      DWORD* securityDescriptor, FILETIME* lastWrite);

// Deletes a subkey that has no subkeys of its own (ERROR_ACCESS_DENIED
// otherwise, as Windows NT answers).
LONG RegDeleteKeyA(HKEY key, const char* subKey);
// Deletes a subkey with everything below it; with an empty or null subKey,
// the key's own subkeys and values.
LONG RegDeleteTreeA(HKEY key, const char* subKey);

// ---- beyond the Win32 shape: import, export and diagnostics ----

// Applies a REGEDIT4 text: sections "[ROOT\Key\Sub]" (ROOT in full or as
// HKLM, HKCU, HKCR; "[-ROOT\Key]" deletes the key and everything below it),
// then value lines: "Name"="text" or @="text" for the default value, with
// \\ and \" escapes (REG_SZ, stored with its terminator), "Name"=dword:0000002a
// (REG_DWORD), "Name"=hex:01,02 (REG_BINARY), "Name"=hex(N):01,02 (type N,
// hexadecimal), a line ending in '\' going on in the next, and "Name"=- to
// delete. Blank lines and lines starting with ';' are skipped. The whole text
// is checked first: a text that does not parse changes nothing (ERROR_BADDB,
// "SOURCE:LINE: why" in the error text). Each store it touches is changed in
// one transaction.
LONG RegImportText(std::string_view text, std::string_view sourceName);
LONG RegImportFile(const char* path);
// The key with everything below it as REGEDIT4 text; its sections are named
// from the root the handle stands for (HKEY_CLASSES_ROOT\... for that root).
LONG RegExportText(HKEY key, const char* subKey, std::string* text);

// "HKLM\Software\X", "HKEY_CURRENT_USER" ...: the root and the path below it.
bool RegParseRootedName(std::string_view name, HKEY* root, std::string* subKey);

// What the last failing call on this thread found wrong.
std::string RegGetLastErrorText();

// Whether the machine store may be trusted as the source of class
// registrations (which name code to load): false, with the reason in *why,
// when its file, or the folder it would be made in, or a folder above, can be
// written by anyone but its owner and root (see FileIsTrusted).
bool RegMachineStoreTrusted(std::string* why);
