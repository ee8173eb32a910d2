#ifndef JORVAKGUI_DIALOGS_RESULTS_RUN_TABLE_H
#define JORVAKGUI_DIALOGS_RESULTS_RUN_TABLE_H

// The tables a run leaves beside its results (statetable.asc, inputtable.asc,
// outputtable.asc): one line per entry, "<element path> <label> <index>", the path ending in
// "]" and the index 0-based among the element's entries of that label. The line's 1-based
// position is the entry's state, input or output number.

#include "editor/core/export.h"
#include <boost/filesystem/path.hpp>
#include <vector>
#include <QString>

namespace JorvakGUI {

struct JORVAKGUI_EXPORT RunTable {
    //! The element of each line: the text up to and including its last "]" (a line without
    //! "]" whole, with "]" appended).
    std::vector<QString> names;
    //! The first word after the name (empty when there is none).
    std::vector<QString> labels;
    //! The integer after the label, as written (0-based); 0 when it is missing or no integer.
    std::vector<int> numbers;

    int size() const { return static_cast<int>(names.size()); }
    void clear();
};

//! Reads a run table; a file that is missing or cannot be opened reads as an empty table.
//! Blank lines are no entries.
JORVAKGUI_EXPORT RunTable readRunTable(const boost::filesystem::path &file);

}

#endif
