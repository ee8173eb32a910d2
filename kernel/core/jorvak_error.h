#ifndef KERNEL_CORE_JORVAK_ERROR_H
#define KERNEL_CORE_JORVAK_ERROR_H

#include <exception>
#include <string>
#include "kernel/export.h"
#include "xmlhelper/dom.h"

namespace Jorvak {

class Element;
class Solver;

//! The kernel's error: a message, the absolute path of the element that raised it and the
//! XML location that element was read from. what() adds the path on a line of its own and
//! formats the location as PLEXARY_ERROROUTPUT chooses.
class JORVAK_EXPORT JorvakError : public std::exception {
  public:
    //! Error of an element: its absolute path and a copy of its location record.
    JorvakError(const Element *element, std::string message_);
    //! Error of a solver: no path, the solver's location record. Defined with Solver.
    JorvakError(const Solver *solver, std::string message_);
    //! Error from its parts (path empty: no path line).
    JorvakError(std::string message_, std::string path_, Plexary::DOMEvalException location_);
    JorvakError(const JorvakError &) = default;
    JorvakError &operator=(const JorvakError &) = default;
    ~JorvakError() noexcept override;

    const char *what() const noexcept override;

    //! The message as given by the raiser, without path and location.
    const std::string &getErrorMessage() const { return message; }
    //! The absolute path of the raising element; empty for solvers.
    const std::string &getPath() const { return path; }
    const Plexary::DOMEvalException &getLocation() const { return location; }

  private:
    std::string message;
    std::string path;
    mutable Plexary::DOMEvalException location;
    mutable std::string whatStr;
};

//! A state the model's coordinates cannot describe (three rotation angles past their singular
//! position). Of the accepted motion it ends the run as any error; a trial state of a step there
//! is no part of the motion, and a code that can reject the step tries a shorter one instead.
class JORVAK_EXPORT StateBeyondCoordinates : public JorvakError {
  public:
    using JorvakError::JorvakError;
    StateBeyondCoordinates(const StateBeyondCoordinates &) = default;
    ~StateBeyondCoordinates() noexcept override;
};

}

#endif
