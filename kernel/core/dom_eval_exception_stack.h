#ifndef KERNEL_CORE_DOM_EVAL_EXCEPTION_STACK_H
#define KERNEL_CORE_DOM_EVAL_EXCEPTION_STACK_H

// The errors of the object factory: one entry per candidate class it tried for an XML
// element, nested when a candidate's own children failed, printed as one indented report.

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "kernel/export.h"
#include "xmlhelper/dom.h"

namespace Jorvak {

//! The failures of all candidates of one factory call, located at the parent of the
//! element that could not be created.
class JORVAK_EXPORT DOMEvalExceptionStack : public Plexary::DOMEvalException {
  public:
    using Entries = std::vector<std::pair<std::string, std::shared_ptr<Plexary::DOMEvalException>>>;

    //! Located at a node (an element, or the document for a root element).
    explicit DOMEvalExceptionStack(const xercesc::DOMNode *node);
    //! Shares the entries' errors with the source; the report is rebuilt.
    DOMEvalExceptionStack(const DOMEvalExceptionStack &src);
    DOMEvalExceptionStack &operator=(const DOMEvalExceptionStack &) = delete;
    ~DOMEvalExceptionStack() noexcept override;

    void add(const std::string &className, const std::shared_ptr<Plexary::DOMEvalException> &ex);
    //! The element the candidates tried to read: the report names it as the model does (its
    //! tag, its name, its line) after each candidate's failure, not the candidate's class.
    void setElement(const xercesc::DOMElement *element);
    Entries &getExceptionVector() { return exVec; }
    const Entries &getExceptionVector() const { return exVec; }

    //! The whole report: nested failures first, the deepest flush left.
    const char *what() const noexcept override;
    //! Writes the report of this stack, each line prefixed by indent. The entries are not
    //! changed, so a report can be made again (from this stack or a copy) with the same text.
    void generateWhat(std::stringstream &str, const std::string &indent) const;

  protected:
    Entries exVec;
    std::string elementWords;
    mutable std::string whatStr;
};

//! The entry of a candidate class that is not of the wanted type; its message is the
//! wanted type's qualified name.
class JORVAK_EXPORT DOMEvalExceptionWrongType : public Plexary::DOMEvalException {
  public:
    DOMEvalExceptionWrongType(const std::string &type, const xercesc::DOMElement *element);
    DOMEvalExceptionWrongType(const DOMEvalExceptionWrongType &) = default;
    ~DOMEvalExceptionWrongType() noexcept override;
};

}

#endif
