#include "app/malloc_arenas.h"

#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// glibc gives a thread that allocates an arena of its own (up to eight per core), and an arena
// keeps what it once held. With the OpenGL scene graph, the render thread and the GL driver's
// own threads (llvmpipe's rasterisers) each hold one: bench/startup read 2.4 MB more peak memory
// at the first frame than with two arenas shared by all threads, and no faster a start
// (21 rounds in rotating order). The software scene graph renders on the main thread, and
// there sharing made the start 8-11% slower in CPU and wall time, for 0.1 MB: it keeps
// glibc's default.
void shareMallocArenasWhenRenderingThreaded()
{
#if defined(__GLIBC__)
    // The backend as the scene graph will read it: the app itself never picks one.
    const QByteArray backend = qgetenv("QT_QUICK_BACKEND").isEmpty() ? qgetenv("QMLSCENE_DEVICE")
                                                                      : qgetenv("QT_QUICK_BACKEND");
    if (backend == "software" || backend == "softwarecontext")
        return;
    mallopt(M_ARENA_MAX, 2);
#endif
}
