/*
 * Turns registry text into a list of lines, answers questions about keys and values by scanning
 * that list, and gives the text back. Parse cuts the text at line breaks and passes each piece to
 * ParseLine together with the key in force at that point. A line carries both its text and its
 * decoded fields: searches look at the fields, Serialize writes the text, so code that makes a key
 * or value line must fill in both. Names compare without regard to case, and when a value occurs
 * twice under a key, the last line counts.
 */
#include "platform/win32/registry_file.h"

#include <cctype>
#include <cstdio>

namespace {

bool IsBlank(char c) {
    // Parse splits at '\n' alone, so a file with Windows line ends leaves a '\r' on each line.
    // Counting it as blank lets such lines parse.
    return c == ' ' || c == '\t' || c == '\r';
}

std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Outside the range of a digit, so callers can test for a negative result and also use -1 for
    // "past the end of the text".
    return -1;
}

bool IsKeyBelow(const std::string& keyPath, const std::string& ancestor) {
    // The root has an empty path and no backslash to match, and each named key lies below it.
    if (ancestor.empty())
        return !keyPath.empty();
    // The backslash check keeps "abc" from counting as below "ab", while "ab\c" does. The length
    // test comes first: it keeps the index in range and asks for at least one character after the
    // backslash.
    return keyPath.size() > ancestor.size() + 1 && keyPath[ancestor.size()] == '\\' &&
           RegistryNamesEqual(keyPath.substr(0, ancestor.size()), ancestor);
}

std::string ParentKey(const std::string& keyPath) {
    size_t slash = keyPath.rfind('\\');
    // A top-level key has no backslash and gives the empty path, which stands for the root.
    return slash == std::string::npos ? std::string() : keyPath.substr(0, slash);
}

// A key path is one or more non-empty names joined by backslashes.
bool IsValidKeyPath(const std::string& keyPath) {
    if (keyPath.empty() || keyPath.front() == '\\' || keyPath.back() == '\\')
        return false;
    return keyPath.find("\\\\") == std::string::npos;
}

bool IsBareNameChar(char c) {
    // The cast matters: a negative char passed to isalnum is undefined behaviour.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Reads a quoted text starting at text[pos] == '"'; pos ends past the closing quote.
bool ParseQuoted(const std::string& text, size_t& pos, std::string& out) {
    out.clear();
    // The first step skips the opening quote. Each later one moves past the last character of what
    // was just read, which is why the escape cases leave pos on their final character.
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the very last character has nothing to escape.
        if (++pos >= text.size())
            return false;
        switch (text[pos]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            // Both digits are bounds-checked here, so a text that ends in the middle of the escape
            // fails instead of being read past its end.
            int high = pos + 1 < text.size() ? HexDigit(text[pos + 1]) : -1;
            int low = pos + 2 < text.size() ? HexDigit(text[pos + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            // "\x41" gives 4 * 16 + 1 = 65, the letter A.
            out += static_cast<char>(high * 16 + low);
            pos += 2;
            break;
        }
        default:
            // An unknown escape fails the whole text, so ParseLine keeps the line as unreadable
            // rather than dropping or guessing a character.
            return false;
        }
    }
    // The text ran out before a closing quote.
    return false;
}

// The inverse of ParseQuoted: each escape written here must be one that it reads. Line breaks have
// to be escaped, or one value would become two lines in the file.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20 || u == 0x7F) {
            // Holds a backslash, 'x', two digits and the ending zero.
            char escape[5];
            snprintf(escape, sizeof escape, "\\x%02x", u);
            out += escape;
        } else {
            // Bytes from 0x80 up pass unchanged, so UTF-8 text stays legible in the file.
            out += c;
        }
    }
    return out + "\"";
}

// "aa,bb,cc" (blanks allowed around the commas); empty is no bytes.
bool ParseHexBytes(const std::string& text, std::vector<BYTE>& out) {
    out.clear();
    std::string rest = Trim(text);
    if (rest.empty())
        return true;
    size_t pos = 0;
    // Each round reads one byte and then needs either the end or a comma. After a comma another
    // byte must follow, so "01, 02" gives two bytes and "01," fails.
    while (true) {
        while (pos < rest.size() && IsBlank(rest[pos]))
            ++pos;
        int high = pos < rest.size() ? HexDigit(rest[pos]) : -1;
        int low = pos + 1 < rest.size() ? HexDigit(rest[pos + 1]) : -1;
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<BYTE>(high * 16 + low));
        pos += 2;
        while (pos < rest.size() && IsBlank(rest[pos]))
            ++pos;
        if (pos == rest.size())
            return true;
        if (rest[pos] != ',')
            return false;
        ++pos;
    }
}

// The data after "=": "text", dword:hhhhhhhh, hex:bytes or hex(type):bytes.
bool ParseData(const std::string& text, DWORD& type, std::vector<BYTE>& data) {
    if (!text.empty() && text[0] == '"') {
        size_t pos = 0;
        std::string value;
        // Only blanks may follow the closing quote; the trimmed rest must be empty.
        if (!ParseQuoted(text, pos, value) || !Trim(text.substr(pos)).empty())
            return false;
        type = REG_SZ;
        data.assign(value.begin(), value.end());
        // The quoted form leaves out the string's ending zero, so it is put back: "ab" becomes the
        // bytes 61 62 00.
        data.push_back(0);
        return true;
    }
    if (text.compare(0, 6, "dword:") == 0) {
        std::string digits = Trim(text.substr(6));
        // Eight hex digits fill 32 bits, so the loop below cannot overflow. Fewer are fine:
        // "dword:2a" is 2 * 16 + 10 = 42.
        if (digits.empty() || digits.size() > 8)
            return false;
        DWORD value = 0;
        for (char c : digits) {
            int digit = HexDigit(c);
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<DWORD>(digit);
        }
        type = REG_DWORD;
        // Lowest byte first, whatever the machine's own order: 42 is stored as 2a 00 00 00.
        data = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
        return true;
    }
    if (text.compare(0, 4, "hex:") == 0) {
        type = REG_BINARY;
        return ParseHexBytes(text.substr(4), data);
    }
    if (text.compare(0, 4, "hex(") == 0) {
        size_t close = text.find("):", 4);
        // The type starts at index 4, so close == 4 means no digits and close > 14 means more than
        // ten. Ten digits are enough for the largest DWORD, 4294967295, and cannot overflow the
        // 64-bit sum.
        if (close == std::string::npos || close == 4 || close > 14)
            return false;
        unsigned long long number = 0;
        for (size_t i = 4; i < close; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i])))
                return false;
            number = number * 10 + static_cast<unsigned>(text[i] - '0');
        }
        // Ten digits can still exceed 32 bits. Without this check the cast would silently turn the
        // number into another type.
        if (number > 0xFFFFFFFFull)
            return false;
        type = static_cast<DWORD>(number);
        return ParseHexBytes(text.substr(close + 2), data);
    }
    return false;
}

} // namespace

bool RegistryNamesEqual(const std::string& a, const std::string& b) {
    // Needed before the loop, which indexes b by the length of a.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Sorts one line into its kind and decodes it. currentKey is null when no readable header is in
// force, and a value line then stays unreadable because it has no key to belong to.
RegistryFile::Line RegistryFile::ParseLine(const std::string& text, const std::string* currentKey) {
    Line line;
    line.text = text;
    std::string body = Trim(text);
    if (body.empty()) {
        line.kind = LineKind::Blank;
    } else if (body[0] == '#' || body[0] == ';') {
        line.kind = LineKind::Comment;
    } else if (body[0] == '[') {
        // A header without its closing bracket gets an empty path, which IsValidKeyPath rejects.
        // Blanks just inside the brackets are dropped, so "[ a\b ]" names "a\b".
        std::string keyPath = body.back() == ']' ? Trim(body.substr(1, body.size() - 2)) : "";
        line.kind = IsValidKeyPath(keyPath) ? LineKind::Key : LineKind::Unreadable;
        line.keyPath = keyPath;
    } else {
        // Assumed until the whole line has parsed, so each early return below leaves it as plain
        // text.
        line.kind = LineKind::Unreadable;
        if (!currentKey)
            return line;
        std::string name;
        size_t pos = 0;
        if (body[0] == '"') {
            if (!ParseQuoted(body, pos, name))
                return line;
        } else if (body[0] == '@') {
            // '@' stands for the value with the empty name, so name stays empty.
            pos = 1;
        } else {
            // An unquoted name runs up to the first '=' and may contain blanks. A name with '=' in
            // it has to be quoted.
            while (pos < body.size() && body[pos] != '=')
                ++pos;
            name = Trim(body.substr(0, pos));
            if (name.empty())
                return line;
        }
        while (pos < body.size() && IsBlank(body[pos]))
            ++pos;
        if (pos >= body.size() || body[pos] != '=')
            return line;
        // May have set the line's type or data before failing, which does no harm because searches
        // skip lines that are not of kind Value.
        if (!ParseData(Trim(body.substr(pos + 1)), line.type, line.data))
            return line;
        line.kind = LineKind::Value;
        line.keyPath = *currentKey;
        line.name = name;
    }
    return line;
}

RegistryFile RegistryFile::Parse(const std::string& text) {
    RegistryFile file;
    std::string currentKey;
    bool inKey = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a line break; Serialize will give it one. A text that ends with a
        // break gets no extra empty line.
        if (end == std::string::npos)
            end = text.size();
        Line line = ParseLine(text.substr(start, end - start), inKey ? &currentKey : nullptr);
        // The same header may appear again later and makes its key current once more. One key's
        // values can therefore be spread over several sections, so searches compare each line's
        // keyPath instead of relying on its position.
        if (line.kind == LineKind::Key) {
            currentKey = line.keyPath;
            inKey = true;
        } else if (line.kind == LineKind::Unreadable && Trim(line.text)[0] == '[') {
            // Values under a header we cannot read belong to no key we know.
            inKey = false;
        }
        file.lines.push_back(std::move(line));
        start = end + 1;
    }
    return file;
}

std::string RegistryFile::Serialize() const {
    std::string text;
    for (const Line& line : lines) {
        text += line.text;
        text += '\n';
    }
    return text;
}

bool RegistryFile::HasKey(const std::string& keyPath) const {
    // The root needs no header and exists even in an empty file.
    if (keyPath.empty())
        return true;
    for (const Line& line : lines) {
        if (line.kind != LineKind::Key)
            continue;
        // A header "[a\b\c]" alone is enough for "a" and "a\b" to exist.
        if (RegistryNamesEqual(line.keyPath, keyPath) || IsKeyBelow(line.keyPath, keyPath))
            return true;
    }
    return false;
}

bool RegistryFile::HasSubKeys(const std::string& keyPath) const {
    for (const Line& line : lines) {
        if (line.kind == LineKind::Key && IsKeyBelow(line.keyPath, keyPath))
            return true;
    }
    return false;
}

bool RegistryFile::CreateKey(const std::string& keyPath) {
    if (HasKey(keyPath))
        return false;
    // Keys above exist through this header alone.
    if (!lines.empty() && lines.back().kind != LineKind::Blank)
        lines.push_back(Line{});
    Line header;
    header.kind = LineKind::Key;
    header.keyPath = keyPath;
    header.text = "[" + keyPath + "]";
    lines.push_back(std::move(header));
    return true;
}

void RegistryFile::DeleteKey(const std::string& keyPath) {
    size_t firstHeader = lines.size();
    std::vector<Line> kept;
    for (Line& line : lines) {
        // Comments and unreadable lines in the section are not matched, so they stay in the file
        // after the key is gone.
        bool ours = (line.kind == LineKind::Key || line.kind == LineKind::Value) &&
                    RegistryNamesEqual(line.keyPath, keyPath);
        if (ours && line.kind == LineKind::Key) {
            // The blank line that set the section apart goes with it.
            if (!kept.empty() && kept.back().kind == LineKind::Blank)
                kept.pop_back();
            // Remembers where the first removed header stood, counted in kept lines. The value
            // lines.size() means none was found yet.
            if (firstHeader == lines.size())
                firstHeader = kept.size();
        }
        if (!ours)
            kept.push_back(std::move(line));
    }
    lines = std::move(kept);
    // The keys above stay, as on Windows, even when this header was all that made them.
    std::string parent = ParentKey(keyPath);
    // With "[a\b]" as the only header, deleting "a\b" would make "a" vanish as well, so "[a]"
    // takes its place. One header is enough, as it also keeps the keys above it in existence.
    if (!parent.empty() && !HasKey(parent)) {
        Line header;
        header.kind = LineKind::Key;
        header.keyPath = parent;
        header.text = "[" + parent + "]";
        lines.insert(lines.begin() + static_cast<long>(std::min(firstHeader, lines.size())),
                     std::move(header));
    }
}

int RegistryFile::LastValueLine(const std::string& keyPath, const std::string& name) const {
    // Searches from the end so that the first match is the last line of that name, the one that
    // counts. The signed index lets the loop run past 0 and stop.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        const Line& line = lines[static_cast<size_t>(i)];
        if (line.kind == LineKind::Value && RegistryNamesEqual(line.keyPath, keyPath) &&
            RegistryNamesEqual(line.name, name))
            return i;
    }
    return -1;
}

bool RegistryFile::FindValue(const std::string& keyPath, const std::string& name, DWORD& type,
                             std::vector<BYTE>& data) const {
    int index = LastValueLine(keyPath, name);
    if (index < 0)
        return false;
    type = lines[static_cast<size_t>(index)].type;
    data = lines[static_cast<size_t>(index)].data;
    return true;
}

// Expects the caller to have checked HasKey: a missing key would be given a header here instead of
// an error.
void RegistryFile::SetValue(const std::string& keyPath, const std::string& name, DWORD type,
                            const std::vector<BYTE>& data) {
    Line value;
    value.kind = LineKind::Value;
    value.keyPath = keyPath;
    value.name = name;
    value.type = type;
    value.data = data;
    value.text = FormatValueLine(name, type, data);

    int existing = LastValueLine(keyPath, name);
    if (existing >= 0) {
        // A value keeps the spelling of its name, as on Windows.
        value.name = lines[static_cast<size_t>(existing)].name;
        value.text = FormatValueLine(value.name, type, data);
        // The last line of a name is the one that counts; earlier copies go.
        lines[static_cast<size_t>(existing)] = std::move(value);
        // Running downward keeps the remaining indexes right, since erasing line i moves only the
        // lines after it.
        for (int i = existing - 1; i >= 0; --i) {
            const Line& line = lines[static_cast<size_t>(i)];
            if (line.kind == LineKind::Value && RegistryNamesEqual(line.keyPath, keyPath) &&
                RegistryNamesEqual(line.name, name))
                lines.erase(lines.begin() + i);
        }
        return;
    }
    // A new value goes straight after the key's last header or value line, which places it ahead
    // of any blank lines or comments that close the section.
    int last = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if ((line.kind == LineKind::Key || line.kind == LineKind::Value) &&
            RegistryNamesEqual(line.keyPath, keyPath))
            last = static_cast<int>(i);
    }
    if (last < 0) {
        // The key exists only through a key below it: give it a header of its own.
        if (!lines.empty() && lines.back().kind != LineKind::Blank)
            lines.push_back(Line{});
        Line header;
        header.kind = LineKind::Key;
        header.keyPath = keyPath;
        header.text = "[" + keyPath + "]";
        lines.push_back(std::move(header));
        last = static_cast<int>(lines.size()) - 1;
    }
    lines.insert(lines.begin() + last + 1, std::move(value));
}

bool RegistryFile::DeleteValue(const std::string& keyPath, const std::string& name) {
    bool found = false;
    // Removes each copy, not just the last: otherwise an earlier line of the same name would come
    // back into force. Going downward keeps the unvisited indexes valid.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        const Line& line = lines[static_cast<size_t>(i)];
        if (line.kind == LineKind::Value && RegistryNamesEqual(line.keyPath, keyPath) &&
            RegistryNamesEqual(line.name, name)) {
            lines.erase(lines.begin() + i);
            found = true;
        }
    }
    return found;
}

size_t RegistryFile::UnreadableLineCount() const {
    size_t count = 0;
    for (const Line& line : lines)
        count += line.kind == LineKind::Unreadable;
    return count;
}

// Picks the most readable form that ParseData turns back into the same type and bytes, with hex
// for whatever the other forms cannot express.
std::string RegistryFile::FormatValueLine(const std::string& name, DWORD type,
                                          const std::vector<BYTE>& data) {
    std::string text;
    // Names with other characters are quoted. This also keeps a name that starts with '#', '[' or
    // '@' from being read as a comment, a header or the unnamed value.
    bool bare = !name.empty();
    for (char c : name)
        bare = bare && IsBareNameChar(c);
    text = name.empty() ? "@" : bare ? name : Quote(name);
    text += " = ";

    // The quoted form fits only a string with exactly one zero, at its end, because ParseData adds
    // just that one. A REG_SZ with no ending zero or with one inside is written as "hex(1):" and
    // so keeps its exact bytes.
    bool plainText = type == REG_SZ && !data.empty() && data.back() == 0;
    for (size_t i = 0; plainText && i + 1 < data.size(); ++i)
        plainText = data[i] != 0;
    if (plainText)
        return text + Quote(std::string(data.begin(), data.end() - 1));
    // The bytes 2a 00 00 00 give "dword:0000002a". A REG_DWORD of another length falls through to
    // the hex form, which keeps its size.
    if (type == REG_DWORD && data.size() == 4) {
        char digits[16];
        snprintf(digits, sizeof digits, "dword:%08x",
                 unsigned(data[0]) | unsigned(data[1]) << 8 | unsigned(data[2]) << 16 |
                     unsigned(data[3]) << 24);
        return text + digits;
    }
    char prefix[24];
    if (type == REG_BINARY)
        snprintf(prefix, sizeof prefix, "hex:");
    else
        snprintf(prefix, sizeof prefix, "hex(%u):", unsigned(type));
    text += prefix;
    for (size_t i = 0; i < data.size(); ++i) {
        char byte[4];
        // The comma comes before each byte but the first, so the list has no trailing comma, which
        // ParseHexBytes would reject. No data leaves just the prefix, which reads back as no
        // bytes.
        snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", unsigned(data[i]));
        text += byte;
    }
    return text;
}
