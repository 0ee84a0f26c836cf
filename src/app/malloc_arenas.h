#pragma once

// Shares glibc's malloc arenas between the app's threads when the scene graph renders on a
// thread of its own; see the .cpp for the figures. Call first thing in main(), before any
// thread starts. Does nothing elsewhere than on glibc.
void shareMallocArenasWhenRenderingThreaded();
