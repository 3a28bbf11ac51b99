// The registry file's text, as a list of lines that can be searched and changed.
//
// The file is meant for people as well: one "[key\path]" header per key, then
// "name = data" lines (see platform/README.md). Lines this parser does not
// understand are kept as they are and written back unchanged, so a hand edit
// that went wrong never loses anything; only the lines a change touches are
// written anew.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class RegistryFile {
public:
    // Reads a file's text; never fails (what it cannot read stays as text).
    static RegistryFile Parse(const std::string& text);

    // The text to write back: every line, changed or not, in its place.
    std::string Serialize() const;

    // Whether the key exists: it has a header, or a key below it has one.
    bool HasKey(const std::string& keyPath) const;
    // Whether any key lies below this one.
    bool HasSubKeys(const std::string& keyPath) const;
    // Adds headers for the key and every missing key above it; false when it existed.
    bool CreateKey(const std::string& keyPath);
    // Removes the key's headers and values (not its sub keys).
    void DeleteKey(const std::string& keyPath);

    // The value's type and bytes; false when the key has no such value.
    bool FindValue(const std::string& keyPath, const std::string& name, DWORD& type,
                   std::vector<BYTE>& data) const;
    // Stores a value in an existing key, replacing the old one in its place.
    void SetValue(const std::string& keyPath, const std::string& name, DWORD type,
                  const std::vector<BYTE>& data);
    // Removes a value; false when there was none.
    bool DeleteValue(const std::string& keyPath, const std::string& name);

    // Number of lines kept only as text (neither header, value, blank nor comment).
    size_t UnreadableLineCount() const;

    // The text of one value line, as this class writes it.
    static std::string FormatValueLine(const std::string& name, DWORD type,
                                       const std::vector<BYTE>& data);

private:
    enum class LineKind { Blank, Comment, Unreadable, Key, Value };
    struct Line {
        LineKind kind = LineKind::Blank;
        std::string text;    // the line as written, without its line break
        std::string keyPath; // Key: the header's key; Value: the key it belongs to
        std::string name;    // Value only
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };

    static Line ParseLine(const std::string& text, const std::string* currentKey);
    int LastValueLine(const std::string& keyPath, const std::string& name) const;

    std::vector<Line> lines;
};

// ASCII comparison without regard to case, as registry names compare.
bool RegistryNamesEqual(const std::string& a, const std::string& b);
