// Entry-point compiler over our shader assembler.
#include "d3dx/shader_compiler.h"

#include <cctype>
#include <cstring>

#include "d3dx/results.h"
#include "d3dx/shader_assembler.h"

namespace {

// Turns shader source text into token buffers, one named section at a time. A compile checks the
// profile string, cuts the text into sections, picks the requested one, substitutes macros in that
// section alone, assembles it and compares its version token with the profile. The two D3DX entry
// points wrap such work in HRESULTs and buffers and pass the outcome to HandOut;
// D3DXAssembleShader does without sections and profile. Line numbers travel from the splitter to
// the assembler, so that messages point into the whole source.
const char kMarker[] = "#entry";

struct Section {
    std::string name;
    size_t begin = 0; // first byte after the marker line
    // One past the last byte: the text length, until a later marker moves it back to where that
    // marker's line starts.
    size_t end = 0;
    int firstLine = 0; // line number of the section's first line
};

// Splits a source into its sections.
std::vector<Section> FindSections(const char* text, size_t length) {
    std::vector<Section> sections;
    size_t at = 0;
    int line = 1;
    while (at < length) {
        size_t end = at;
        while (end < length && text[end] != '\n')
            ++end;
        size_t b = at;
        while (b < end && (text[b] == ' ' || text[b] == '\t'))
            ++b;
        size_t n = sizeof kMarker - 1;
        // The length test comes first so that the byte after the marker can be read. A blank must
        // follow, so "#entryFoo" is ordinary text.
        if (end - b > n && std::strncmp(text + b, kMarker, n) == 0 &&
            (text[b + n] == ' ' || text[b + n] == '\t')) {
            std::string name(text + b + n, end - b - n);
            size_t s = name.find_first_not_of(" \t");
            // Trimming '\r' gives CRLF sources the same names as LF ones.
            size_t e = name.find_last_not_of(" \t\r");
            name = s == std::string::npos ? std::string() : name.substr(s, e - s + 1);
            if (!sections.empty())
                sections.back().end = at;
            Section section;
            section.name = name;
            // A marker on an unterminated last line has no newline to skip; its section is empty.
            section.begin = end < length ? end + 1 : end;
            section.end = length;
            section.firstLine = line + 1;
            sections.push_back(section);
        }
        at = end + 1;
        ++line;
    }
    return sections;
}

// The cast is needed because isalnum is undefined for negative char values other than EOF.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Replaces every whole word that names a macro with its definition.
std::string ApplyMacros(const std::string& text, const D3DXMACRO* defines) {
    if (!defines)
        return text;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (!IsWordChar(text[i])) {
            out += text[i++];
            continue;
        }
        // Takes the longest run of word characters, digits included, so a macro A leaves AB and A1
        // alone.
        size_t j = i;
        while (j < text.size() && IsWordChar(text[j]))
            ++j;
        std::string word = text.substr(i, j - i);
        const char* replacement = nullptr;
        for (const D3DXMACRO* m = defines; m->Name; ++m) {
            // There is no break, so the last of several entries with the same name wins. A null
            // Definition deletes the word.
            if (word == m->Name)
                replacement = m->Definition ? m->Definition : "";
        }
        // The replacement is not scanned again: a definition that names another macro stays as
        // written.
        out += replacement ? std::string(replacement) : word;
        i = j;
    }
    return out;
}

struct Profile {
    bool pixel = false;
    int major = 0, minor = 0;
};

// Needs exactly six characters with the same separator twice. Digits are not checked as such; any
// other character yields a number that fails the version comparisons at the end. *out may be
// changed even when the result is false.
bool ParseProfile(const std::string& text, Profile* out) {
    if (text.size() != 6 || (text[2] != '_' && text[2] != '.') || text[4] != text[2])
        return false;
    std::string kind = text.substr(0, 2);
    if (kind != "vs" && kind != "ps")
        return false;
    out->pixel = kind == "ps";
    out->major = text[3] - '0';
    out->minor = text[5] - '0';
    if (out->pixel)
        return out->major == 2 && out->minor == 0;
    return (out->major == 1 && out->minor == 1) || (out->major == 2 && out->minor == 0);
}

void SetErrors(LPD3DXBUFFER* errors, const std::string& text) {
    if (errors)
        *errors = text.empty() ? nullptr : CreateTextBuffer(text.data(), text.size());
}

// *shader is nulled first, so both failure returns leave null there. Messages are handed out on
// success too, if there are any. The buffer size is in bytes: 10 tokens take 40.
HRESULT HandOut(bool ok, const std::vector<uint32_t>& tokens, const std::string& messages,
                LPD3DXBUFFER* shader, LPD3DXBUFFER* errors) {
    if (shader)
        *shader = nullptr;
    SetErrors(errors, messages);
    if (!ok)
        return E_FAIL;
    if (shader) {
        *shader = ID3DXBuffer::Create(tokens.size() * sizeof(uint32_t), tokens.data());
        if (!*shader)
            return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

} // namespace

std::vector<std::string> ListShaderEntries(const char* text, size_t length) {
    std::vector<std::string> names;
    for (const Section& s : FindSections(text, length))
        names.push_back(s.name);
    return names;
}

// Takes the first section of that name, where CompileShaderEntry refuses a duplicate, and returns
// it without macro substitution.
bool FindShaderEntry(const char* text, size_t length, const std::string& entry,
                     std::string* program) {
    for (const Section& s : FindSections(text, length)) {
        if (s.name == entry) {
            program->assign(text + s.begin, s.end - s.begin);
            return true;
        }
    }
    return false;
}

bool CompileShaderEntry(const char* text, size_t length, const std::string& sourceName,
                        const D3DXMACRO* defines, const std::string& entry,
                        const std::string& profile, std::vector<uint32_t>* tokens,
                        std::string* errors) {
    tokens->clear();
    Profile wanted;
    if (!ParseProfile(profile, &wanted)) {
        *errors = sourceName + ": error: unknown profile '" + profile +
                  "' (vs_1_1, vs_2_0, ps_2_0, or the same with dots)\n";
        return false;
    }
    const Section* found = nullptr;
    // Kept in a local because found points into it until the function returns.
    std::vector<Section> sections = FindSections(text, length);
    for (const Section& s : sections) {
        if (s.name == entry) {
            // The scan goes on after a match to catch a second one; firstLine - 1 is the line of
            // its marker.
            if (found) {
                *errors = sourceName + "(" + std::to_string(s.firstLine - 1) +
                          "): error: entry point '" + entry + "' is defined twice\n";
                return false;
            }
            found = &s;
        }
    }
    if (!found) {
        *errors = sourceName + ": error: entry point '" + entry + "' not found\n";
        return false;
    }
    // Macros are applied after the split, so they cannot rename or create an entry.
    std::string body =
        ApplyMacros(std::string(text + found->begin, found->end - found->begin), defines);
    if (!AssembleShaderText(body.data(), body.size(), sourceName, found->firstLine, tokens,
                            errors)) {
        return false;
    }
    // The version token has 0xFFFF in its high word for pixel programs, then a byte each for major
    // and minor: 0xFFFE0101 is vs_1_1.
    bool pixel = ((*tokens)[0] >> 16) == 0xFFFF;
    int major = int(((*tokens)[0] >> 8) & 0xFF), minor = int((*tokens)[0] & 0xFF);
    // The profile is an upper limit: a vs_1_1 program (11) fits vs_2_0 (20), but not the other way
    // round. The kind must match exactly.
    if (pixel != wanted.pixel || major * 10 + minor > wanted.major * 10 + wanted.minor) {
        *errors = sourceName + "(" + std::to_string(found->firstLine) + "): error: entry point '" +
                  entry + "' is a " + (pixel ? "ps_" : "vs_") + std::to_string(major) + "_" +
                  std::to_string(minor) + " program, which profile '" + profile + "' cannot hold\n";
        tokens->clear();
        return false;
    }
    return true;
}

HRESULT D3DXCompileShaderFromResourceA(HMODULE module, LPCSTR resource, const D3DXMACRO* defines,
                                       LPD3DXINCLUDE, LPCSTR functionName, LPCSTR profile, DWORD,
                                       LPD3DXBUFFER* shader, LPD3DXBUFFER* errors,
                                       LPD3DXCONSTANTTABLE* constantTable) {
    if (shader)
        *shader = nullptr;
    if (errors)
        *errors = nullptr;
    if (constantTable)
        *constantTable = nullptr;
    // An integer resource id is passed as a pointer value and must not be read as a string. Null
    // counts as an id here and gives "resource 0".
    std::string name = IS_INTRESOURCE(resource)
                           ? "resource " + std::to_string(unsigned(ULONG_PTR(resource)))
                           : std::string(resource ? resource : "(null)");
    if (!resource || !functionName || !profile) {
        SetErrors(errors, "D3DXCompileShaderFromResourceA: null resource, entry or profile\n");
        return D3DERR_INVALIDCALL;
    }
    HRSRC found = FindResourceA(module, resource, RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!text) {
        SetErrors(errors, name + ": error: no such RCDATA resource\n");
        return D3DXERR_INVALIDDATA;
    }
    // The resource need not end in a null byte, so its length has to come from the module.
    size_t length = SizeofResource(module, found);
    std::vector<uint32_t> tokens;
    std::string messages;
    bool ok =
        CompileShaderEntry(text, length, name, defines, functionName, profile, &tokens, &messages);
    return HandOut(ok, tokens, messages, shader, errors);
}

HRESULT D3DXAssembleShader(LPCSTR sourceData, UINT sourceLength, const D3DXMACRO* defines,
                           LPD3DXINCLUDE, DWORD, LPD3DXBUFFER* shader, LPD3DXBUFFER* errors) {
    if (!sourceData) {
        if (shader)
            *shader = nullptr;
        SetErrors(errors, "D3DXAssembleShader: null source\n");
        return D3DERR_INVALIDCALL;
    }
    // The whole text is one program, so macros apply throughout and line numbers start at 1.
    std::string text = ApplyMacros(std::string(sourceData, sourceLength), defines);
    std::vector<uint32_t> tokens;
    std::string messages;
    bool ok = AssembleShaderText(text.data(), text.size(), "memory", 1, &tokens, &messages);
    return HandOut(ok, tokens, messages, shader, errors);
}
