// Building the planet's shader programs: a compiler-like entry over our
// assembler. A source holds several programs, each in a section that starts
// with a marker line
//
//     #entry <EntryName>
//
// and runs to the next marker or the end; inside it is Direct3D 9 shader
// assembly (see d3dx/shader_assembler.h). Text before the first marker is a
// free comment. Compiling an entry assembles its section for the requested
// profile; the code comes back as a buffer of DWORD tokens, messages as text
// naming the source and its line.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "d3dx/buffer.h"

// A macro given to the compiler: every whole word Name in the source becomes
// Definition. A list ends with an entry whose Name is null.
struct D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
};

// Include handlers and constant tables are not part of our subset: the types
// exist so that calls read as usual; pass null.
struct ID3DXInclude;
typedef ID3DXInclude* LPD3DXINCLUDE;
struct ID3DXConstantTable;
typedef ID3DXConstantTable* LPD3DXCONSTANTTABLE;

// Compiles entry `functionName` of the RT_RCDATA resource `resource` of
// `module` for `profile` ("vs_1_1" or "vs.1.1", "vs_2_0", "ps_2_0" or
// "ps.2.0"). On success *shader gets the tokens; on failure the result is
// negative and *errors (when asked for) gets the messages. *constantTable, when
// asked for, is set to null. flags are accepted and ignored.
HRESULT D3DXCompileShaderFromResourceA(HMODULE module, LPCSTR resource, const D3DXMACRO* defines,
                                       LPD3DXINCLUDE include, LPCSTR functionName, LPCSTR profile,
                                       DWORD flags, LPD3DXBUFFER* shader, LPD3DXBUFFER* errors,
                                       LPD3DXCONSTANTTABLE* constantTable);

// Assembles one program (no entry markers) from memory.
HRESULT D3DXAssembleShader(LPCSTR sourceData, UINT sourceLength, const D3DXMACRO* defines,
                           LPD3DXINCLUDE include, DWORD flags, LPD3DXBUFFER* shader,
                           LPD3DXBUFFER* errors);

// The work behind D3DXCompileShaderFromResourceA, on text in memory:
// sourceName names the text in messages. False with the messages in *errors.
bool CompileShaderEntry(const char* text, size_t length, const std::string& sourceName,
                        const D3DXMACRO* defines, const std::string& entry,
                        const std::string& profile, std::vector<uint32_t>* tokens,
                        std::string* errors);

// Names of the entries a source holds, in order (for tools and tests).
std::vector<std::string> ListShaderEntries(const char* text, size_t length);

// The program text of one entry (its section without the marker line), for
// tools and tests. False when the source has no such entry.
bool FindShaderEntry(const char* text, size_t length, const std::string& entry,
                     std::string* program);
