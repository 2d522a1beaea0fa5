#pragma once

class QThreadPool;

// The application's own threads for background work: search records, collation keys, reading
// imported files, organizing. Qt's global pool is not used for these because Qt itself draws with
// it (raster painting splits large fills and scalings over its threads): work queued there would
// hold up the window's painting, and the first keystroke behind it.
namespace BackgroundPool {

// One thread more than the machine has cores (one on a single core); made on first use, lives until
// the process ends.
QThreadPool* instance();

// Whether parallel work can run on more than one thread.
bool isParallel();

} // namespace BackgroundPool
