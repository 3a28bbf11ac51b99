// The matrix stack behind ID3DXMatrixStack: a growing array of matrices whose
// last entry is the top.
#include "d3dx/matrix_stack.h"

#include <new>
#include <vector>

namespace {

// The Direct3D result for a call made with invalid arguments or in a wrong state.
const HRESULT kInvalidCall = static_cast<HRESULT>(0x8876086CL);

// The array holds at least one matrix from the constructor on, because Pop refuses to remove the
// last one; that is why the other methods use back() without checking for an empty stack.
class MatrixStack final : public ID3DXMatrixStack {
public:
    MatrixStack() {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        matrices.push_back(identity);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        // Nothing asks this object for another interface.
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }

    // The new count is kept in a local because the member is gone once the object has deleted
    // itself.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE Push() override {
        try {
            const D3DXMATRIX top = matrices.back();
            // If growing the array throws, push_back leaves it as it was, so a failed Push keeps
            // both the depth and the top.
            matrices.push_back(top);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Pop() override {
        // After one Push the size is 2: the first Pop brings it to 1, a second returns
        // kInvalidCall and changes nothing.
        if (matrices.size() == 1) {
            return kInvalidCall;
        }
        matrices.pop_back();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE LoadIdentity() override {
        D3DXMatrixIdentity(&matrices.back());
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE LoadMatrix(const D3DXMATRIX* m) override {
        if (m == nullptr) {
            return kInvalidCall;
        }
        matrices.back() = *m;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE MultMatrix(const D3DXMATRIX* m) override {
        if (m == nullptr) {
            return kInvalidCall;
        }
        // The top is both left operand and destination, so D3DXMatrixMultiply must allow its
        // output to overlap an input.
        D3DXMatrixMultiply(&matrices.back(), &matrices.back(), m);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Translate(float x, float y, float z) override {
        D3DXMATRIX translation;
        D3DXMatrixTranslation(&translation, x, y, z);
        D3DXMatrixMultiply(&matrices.back(), &matrices.back(), &translation);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE RotateAxisLocal(const D3DXVECTOR3* axis, float angle) override {
        if (axis == nullptr) {
            return kInvalidCall;
        }
        D3DXMATRIX rotation;
        D3DXMatrixRotationAxis(&rotation, axis, angle);
        // With a top that only translates by (5, 0, 0), the product keeps that translation and the
        // object turns in place; the opposite order would swing it around the origin.
        D3DXMatrixMultiply(&matrices.back(), &rotation, &matrices.back());
        return S_OK;
    }

    // Points into the array's own storage: writing through it changes the top, and a Push that
    // reallocates leaves it dangling.
    D3DXMATRIX* STDMETHODCALLTYPE GetTop() override { return &matrices.back(); }

private:
    // Private, so outside code must end the object's life through Release.
    ~MatrixStack() = default;

    std::vector<D3DXMATRIX> matrices;
    // Starts at 1 for the creator, so D3DXCreateMatrixStack needs no AddRef.
    ULONG references = 1;
};

} // namespace

HRESULT D3DXCreateMatrixStack(DWORD /*flags: none are defined*/, ID3DXMatrixStack** stack) {
    if (stack == nullptr) {
        return kInvalidCall;
    }
    *stack = new (std::nothrow) MatrixStack();
    return *stack != nullptr ? S_OK : E_OUTOFMEMORY;
}
