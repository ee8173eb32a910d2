#ifndef EVALUATORS_OPHIDRA_PYTHON_CPP_H
#define EVALUATORS_OPHIDRA_PYTHON_CPP_H

// Embedding of the Python interpreter: start-up with the installation's directories, on top
// of the checked calls of python_call.h.

#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "evaluators/ophidra/python_call.h"

namespace PythonCpp {

#define OPHIDRA_STR2(x) #x
#define OPHIDRA_STR(x) OPHIDRA_STR2(x)
//! The Python version of the build ("3.11"), the version given to initializePython.
constexpr const char pythonVersion[] = OPHIDRA_STR(PY_MAJOR_VERSION) "." OPHIDRA_STR(PY_MINOR_VERSION);

//! Starts the interpreter (or extends a running one): PYTHONHOME from the first of
//! possiblePythonHomes that holds a Python of that version (unless set), the program name,
//! library directories appended to LD_LIBRARY_PATH and the module search path extended. The
//! environment changes only when this call starts the interpreter (a running one, such as a
//! host's, keeps the process's environment as it is). An interpreter found running that no
//! call here started is the host's (interpreterOfHost). The
//! search path never holds the current directory (nothing is imported from where the
//! program was started unless a model asks for it).
OPHIDRA_EXPORT void initializePython(const boost::filesystem::path &programPath, const std::string &pythonVersion,
                                     const std::vector<boost::filesystem::path> &sysPathPrepend = {},
                                     const std::vector<boost::filesystem::path> &sysPathAppend = {},
                                     const std::vector<boost::filesystem::path> &possiblePythonHomes = {},
                                     const std::vector<boost::filesystem::path> &libraryPathAppend = {});

}

#endif
