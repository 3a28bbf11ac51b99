// The D3DX matrix stack: a stack of world matrices whose top the scene sets as
// its world transform. Every user pushes, changes the top and pops again.
//
// Our own interface with the D3DX names and semantics; reference counted like
// every Direct3D object. Translate right-multiplies the top (the move happens
// after what is on the stack already, in world space); RotateAxisLocal
// left-multiplies it (the turn happens first, in the object's own space).
#pragma once

#include <windows.h>

#include "d3dx/vector_math.h"

struct ID3DXMatrixStack : public IUnknown {
    // Copies the top matrix onto a new top.
    virtual HRESULT STDMETHODCALLTYPE Push() = 0;
    // Removes the top; the last matrix is never removed.
    virtual HRESULT STDMETHODCALLTYPE Pop() = 0;
    // Sets the top to the identity.
    virtual HRESULT STDMETHODCALLTYPE LoadIdentity() = 0;
    // Sets the top to m.
    virtual HRESULT STDMETHODCALLTYPE LoadMatrix(const D3DXMATRIX* m) = 0;
    // top = top x m.
    virtual HRESULT STDMETHODCALLTYPE MultMatrix(const D3DXMATRIX* m) = 0;
    // top = top x translation(x, y, z).
    virtual HRESULT STDMETHODCALLTYPE Translate(float x, float y, float z) = 0;
    // top = rotation(axis, angle) x top.
    virtual HRESULT STDMETHODCALLTYPE RotateAxisLocal(const D3DXVECTOR3* axis, float angle) = 0;
    // The top matrix; valid until the stack changes.
    virtual D3DXMATRIX* STDMETHODCALLTYPE GetTop() = 0;

protected:
    ~ID3DXMatrixStack() = default;
};

// Creates a stack holding one identity matrix, with one reference; flags are unused (0).
HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** stack);
