// Storage for a module global that owns host memory: built when the host
// hands over its service table and destroyed before it takes it back, in the
// shell's fixed order (shell/Globals.h).
#pragma once

#include <new>

template <typename T>
class ModuleGlobal {
public:
    void Build()
    {
        if (built) return;
        ::new (static_cast<void*>(storage)) T();
        built = true;
    }
    void Destroy()
    {
        if (!built) return;
        Get().~T();
        built = false;
    }
    bool IsBuilt() const { return built; }

    T& operator*() { return Get(); }
    T* operator->() { return &Get(); }

private:
    T& Get() { return *std::launder(reinterpret_cast<T*>(storage)); }

    alignas(T) unsigned char storage[sizeof(T)];
    bool built = false;
};
