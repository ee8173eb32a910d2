#ifndef CHRONAK_SETTINGS_H
#define CHRONAK_SETTINGS_H

#include <string>
#include <boost/filesystem/path.hpp>
#include "timeseries/export.h"

// Per-user tuning values of the series library in $HOME/.config/jorvak-suite/chronak.ini
// (an ini file; a setting "section/key"). A value is read from the file each time it is
// needed; a missing or unreadable key is written into the file with its default value.
namespace H5::Settings {

// $HOME/.config/jorvak-suite/chronak.ini; HOME is read at every call. Throws
// std::logic_error when HOME is not set.
CHRONAK_EXPORT boost::filesystem::path getFileName();

// The value of `name` ("section/key"). If the file lacks the key or its text does not
// convert completely to T, `defaultValue` is written into the file (which is replaced as a
// whole, atomically, keeping the other sections and keys) and returned. Throws the ini
// reader's exception for a file that is not an ini file (the file is left as it is), and the
// filesystem's for a directory or file that cannot be made. Instantiated for int.
template <class T> CHRONAK_EXPORT T getValue(std::string name, const T &defaultValue);

} // namespace H5::Settings

#endif
