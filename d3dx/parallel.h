// Work sharing inside the D3DX subset: a loop over rows split into bands that
// run on the processors this process may use. Every band computes its rows
// exactly as one thread would, so the results never depend on the number of
// threads. The caller waits for all bands.
#pragma once

#include <cstddef>
#include <functional>

// Calls work(begin, end) for bands covering [0, count), each at least
// minimumPerBand long (but for a shorter count), on up to ParallelThreads()
// threads; the calling thread takes the first band.
void ForEachBand(int count, int minimumPerBand,
                 const std::function<void(int begin, int end)>& work);

// The threads ForEachBand uses: the processors of the process, unless the
// environment variable HALVANE_D3DX_THREADS or SetParallelThreads says otherwise.
unsigned ParallelThreads();

// For tests: n threads from now on (0: back to the default).
void SetParallelThreads(unsigned n);

// Hands memory the allocator holds but no longer uses back to the system
// (after the large temporaries of a texture load).
void ReturnFreeMemory();

// The pages of a resource's bytes are not needed after loading: let the system
// drop them from this process's memory (they come back from the file if read).
void ReleaseResourcePages(const void* data, size_t size);
