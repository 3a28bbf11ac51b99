// The registry calls over the per-user registry file.
#include <windows.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/layer_report.h"
#include "platform/win32/registry_store.h"

namespace {

// What an HKEY of this layer points to.
struct OpenKey {
    // The handle keeps no file contents, just this path, so each call looks the key up in the file
    // again.
    std::string path; // below HKEY_CURRENT_USER; empty for the root itself
    // Opening a key records this without checking it. The value calls test it later, and
    // RegCreateKeyExA tests the parent's when a key has to be made.
    REGSAM access;
};

// Guards openKeys, as threads may open, use and close keys at the same time. NewKeyHandle
// allocates each entry and RegCloseKey frees it.
std::mutex openKeysLock;
std::set<OpenKey*> openKeys;

// The key a handle stands for; false for a handle this layer did not give out.
bool ResolveKey(const char* call, HKEY key, OpenKey& out) {
    // The predefined root is a constant, not a pointer to an OpenKey, so it is answered before the
    // set is searched.
    if (key == HKEY_CURRENT_USER) {
        out = OpenKey{std::string(), KEY_ALL_ACCESS};
        return true;
    }
    std::lock_guard<std::mutex> guard(openKeysLock);
    // The handle is compared as a pointer value and dereferenced only once found, so a handle
    // missing from the set is refused without reading its memory.
    auto found = openKeys.find(reinterpret_cast<OpenKey*>(key));
    if (found == openKeys.end()) {
        // A null handle fails too, but without a report.
        if (key)
            LayerReport(call, "%p is not an open registry key", static_cast<void*>(key));
        return false;
    }
    // Copied while the lock is held: once the guard is gone, another thread may close the key and
    // free the object.
    out = **found;
    return true;
}

HKEY NewKeyHandle(const std::string& path, REGSAM access) {
    OpenKey* key = new OpenKey{path, access};
    std::lock_guard<std::mutex> guard(openKeysLock);
    openKeys.insert(key);
    return reinterpret_cast<HKEY>(key);
}

// Joins a sub key to its parent; false for a malformed path such as "a\\b".
bool JoinKeyPath(const char* call, const std::string& parent, const char* subKey,
                 std::string& out) {
    std::string sub = subKey ? subKey : "";
    // Trailing backslashes are dropped, so "Software\" names the same key as "Software", and "\"
    // alone names the parent itself.
    while (!sub.empty() && sub.back() == '\\')
        sub.pop_back();
    if (!sub.empty() && (sub.front() == '\\' || sub.find("\\\\") != std::string::npos)) {
        LayerReport(call, "\"%s\" is not a key path (empty name between backslashes)", subKey);
        return false;
    }
    // The separator goes in only when both sides have text: "A" and "B\C" give "A\B\C", while the
    // root with "B" gives "B" and no leading backslash. An empty sub key gives the parent's own
    // path.
    out = parent.empty() ? sub : sub.empty() ? parent : parent + "\\" + sub;
    return true;
}

std::string ValueName(LPCSTR name) {
    return name ? name : "";
}

} // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey parent;
    if (!ResolveKey("RegOpenKeyExA", key, parent))
        return ERROR_INVALID_HANDLE;
    std::string path;
    if (!JoinKeyPath("RegOpenKeyExA", parent.path, subKey, path))
        return ERROR_BAD_PATHNAME;
    RegistryFile file;
    if (!LoadRegistry("RegOpenKeyExA", file))
        return ERROR_CANTREAD;
    if (!file.HasKey(path))
        return ERROR_FILE_NOT_FOUND;
    *result = NewKeyHandle(path, access);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access,
                        const SECURITY_ATTRIBUTES*, PHKEY result, LPDWORD disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey parent;
    if (!ResolveKey("RegCreateKeyExA", key, parent))
        return ERROR_INVALID_HANDLE;
    std::string path;
    if (!JoinKeyPath("RegCreateKeyExA", parent.path, subKey, path))
        return ERROR_BAD_PATHNAME;
    bool created = false;
    // The callback runs while ChangeRegistry holds the exclusive file lock, so no other program
    // using that lock can save between these checks and the creation.
    LONG status = ChangeRegistry("RegCreateKeyExA", [&](RegistryFile& file, bool& changed) {
        if (!file.HasKey(parent.path))
            return LONG(ERROR_KEY_DELETED);
        // This comes before the access check, so an existing key can be opened through a parent
        // that lacks KEY_CREATE_SUB_KEY. With changed left false, the file is not rewritten.
        if (file.HasKey(path))
            return LONG(ERROR_SUCCESS);
        if (!(parent.access & KEY_CREATE_SUB_KEY)) {
            LayerReport("RegCreateKeyExA", "the parent key was opened without KEY_CREATE_SUB_KEY");
            return LONG(ERROR_ACCESS_DENIED);
        }
        created = changed = file.CreateKey(path);
        return LONG(ERROR_SUCCESS);
    });
    if (status != ERROR_SUCCESS)
        return status;
    // Reached only after any needed save succeeded, so a key that did not get to disk is not
    // announced and gets no handle.
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewKeyHandle(path, access);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
    if (reserved || (data && !dataSize)) {
        LayerReport("RegQueryValueExA", reserved ? "the reserved argument must be null"
                                                 : "a data buffer needs its size");
        return ERROR_INVALID_PARAMETER;
    }
    OpenKey open;
    if (!ResolveKey("RegQueryValueExA", key, open))
        return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_QUERY_VALUE)) {
        LayerReport("RegQueryValueExA", "the key was opened without KEY_QUERY_VALUE");
        return ERROR_ACCESS_DENIED;
    }
    RegistryFile file;
    if (!LoadRegistry("RegQueryValueExA", file))
        return ERROR_CANTREAD;
    // Another program, or this one, may have deleted the key since it was opened. The handle stays
    // valid for RegCloseKey, but its value calls end here.
    if (!file.HasKey(open.path))
        return ERROR_KEY_DELETED;
    DWORD storedType = REG_NONE;
    std::vector<BYTE> stored;
    if (!file.FindValue(open.path, ValueName(valueName), storedType, stored))
        return ERROR_FILE_NOT_FOUND;
    // Set before any size check, so a caller asking just for the size, or one with too small a
    // buffer, still learns the type.
    if (type)
        *type = storedType;
    DWORD size = static_cast<DWORD>(stored.size());
    if (!dataSize)
        return ERROR_SUCCESS;
    // The capacity must be read before the needed size overwrites it. With 4 bytes stored and a
    // capacity of 3, the caller gets ERROR_MORE_DATA, a size of 4 and an untouched buffer.
    DWORD capacity = *dataSize;
    *dataSize = size;
    if (!data)
        return ERROR_SUCCESS;
    if (capacity < size)
        return ERROR_MORE_DATA;
    std::copy(stored.begin(), stored.end(), data);
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize) {
    if (reserved || (!data && dataSize)) {
        LayerReport("RegSetValueExA",
                    reserved ? "the reserved argument must be 0" : "a size was given without data");
        return ERROR_INVALID_PARAMETER;
    }
    OpenKey open;
    if (!ResolveKey("RegSetValueExA", key, open))
        return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_SET_VALUE)) {
        LayerReport("RegSetValueExA", "the key was opened without KEY_SET_VALUE");
        return ERROR_ACCESS_DENIED;
    }
    // Null data with size 0 gives an empty value. The bytes are taken as given: a REG_SZ passed
    // without its ending zero is stored without one.
    std::vector<BYTE> bytes(data, data + dataSize);
    return ChangeRegistry("RegSetValueExA", [&](RegistryFile& file, bool& changed) {
        if (!file.HasKey(open.path))
            return LONG(ERROR_KEY_DELETED);
        file.SetValue(open.path, ValueName(valueName), type, bytes);
        // Set even when the new bytes equal the old ones, so each successful call rewrites the
        // file.
        changed = true;
        return LONG(ERROR_SUCCESS);
    });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
    OpenKey open;
    if (!ResolveKey("RegDeleteValueA", key, open))
        return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_SET_VALUE)) {
        LayerReport("RegDeleteValueA", "the key was opened without KEY_SET_VALUE");
        return ERROR_ACCESS_DENIED;
    }
    return ChangeRegistry("RegDeleteValueA", [&](RegistryFile& file, bool& changed) {
        if (!file.HasKey(open.path))
            return LONG(ERROR_KEY_DELETED);
        // One flag serves twice: it asks for a save and picks the result, so a missing value
        // leaves the file unwritten.
        changed = file.DeleteValue(open.path, ValueName(valueName));
        return LONG(changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    });
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    // Null is refused, but an empty string passes and names the key behind the handle.
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    OpenKey parent;
    if (!ResolveKey("RegDeleteKeyA", key, parent))
        return ERROR_INVALID_HANDLE;
    std::string path;
    if (!JoinKeyPath("RegDeleteKeyA", parent.path, subKey, path))
        return ERROR_BAD_PATHNAME;
    if (path.empty())
        return ERROR_ACCESS_DENIED; // HKEY_CURRENT_USER itself stays
    return ChangeRegistry("RegDeleteKeyA", [&](RegistryFile& file, bool& changed) {
        if (!file.HasKey(path))
            return LONG(ERROR_FILE_NOT_FOUND);
        // DeleteKey removes just the key's own lines. A header left below would keep the key
        // existing for HasKey, so sub keys have to be deleted first.
        if (file.HasSubKeys(path))
            return LONG(ERROR_ACCESS_DENIED);
        file.DeleteKey(path);
        changed = true;
        return LONG(ERROR_SUCCESS);
    });
}

LSTATUS RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    OpenKey* open = reinterpret_cast<OpenKey*>(key);
    {
        std::lock_guard<std::mutex> guard(openKeysLock);
        // Erasing by pointer value tells whether the handle was open, without reading its memory.
        // Whichever thread succeeds here is the one that frees the object.
        if (openKeys.erase(open) == 0) {
            LayerReport("RegCloseKey", "%p is not an open registry key", static_cast<void*>(key));
            return ERROR_INVALID_HANDLE;
        }
    }
    // Done outside the lock: the entry is out of the set, and ResolveKey hands out copies, so
    // nobody else still uses the object.
    delete open;
    return ERROR_SUCCESS;
}
