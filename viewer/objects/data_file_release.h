// The data files of the groups that leave the viewer are let go of without the GUI thread
// waiting on their writers.
#ifndef GLIMRAGUI_DATA_FILE_RELEASE_H
#define GLIMRAGUI_DATA_FILE_RELEASE_H

#include "viewer/scene/export.h"
#include <memory>
#include <string>

namespace H5 {
class File;
}

namespace GlimraGUI {

// A reader gives its role and its entry back under the locks of the file's block, which its
// writer takes too: a writer stopped (SIGSTOP, a debugger) while it holds one would hold the
// window for as long as it stays stopped. The HDF5 file is closed on the calling thread, which
// makes every HDF5 call of the viewer; the rest of the File's end, which makes none, runs on a
// thread of its own.
namespace DataFileRelease {

// Lets go of `file` (null: nothing). A file whose close fails (objects of it still open) ends
// here, as any File does at its last holder.
GLIMRAGUI_EXPORT void release(std::shared_ptr<H5::File> file);

// Whether a File of the data file (absolute) is still being let go of. No new one of it is
// opened before: two Files of one process meet in the block's lock file, which locks no thread
// of a process against another.
GLIMRAGUI_EXPORT bool pending(const std::string &dataFile);

// Whether a reader that does not wait may open the data file now: no File of it is being let go
// of, and no writer of it keeps readers out (H5::File::mayBeReadableNow). Asked right before the
// open: a writer that comes between refuses the open, and the refused File gives back what it
// took under locks that writer may hold.
GLIMRAGUI_EXPORT bool openableNow(const std::string &dataFile);

// Waits until every File handed over has ended (the window's end, before the block goes).
GLIMRAGUI_EXPORT void finish();

}

}

#endif
