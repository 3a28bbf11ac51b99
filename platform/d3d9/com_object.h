// Reference counting shared by every object of the Direct3D layer.
//
// ComObject<Interface> implements IUnknown for one interface. The object
// deletes itself when the last reference goes; QueryInterface is not used by
// the programs and always answers E_NOINTERFACE.
#pragma once

#include <d3d9.h>

namespace d3d9gl {

template <class Interface>
class ComObject : public Interface {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

private:
    ULONG references = 1;
};

// Adds a reference to a possibly null interface pointer.
template <class T>
T* AddRefed(T* object) {
    if (object)
        object->AddRef();
    return object;
}

// Replaces a held reference, adding one to the new object and dropping the old.
template <class T>
void Assign(T*& slot, T* object) {
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}

} // namespace d3d9gl
