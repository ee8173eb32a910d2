#ifndef JORVAKGUI_CORE_PLOT_ATTRIBUTE_STORE_H
#define JORVAKGUI_CORE_PLOT_ATTRIBUTE_STORE_H

// Keeps an element's plot attributes (plotAttribute* of the Jorvak namespace, after its plot
// features) while its property dialog clears and rewrites the element. Each attribute is kept
// as a deep copy of its element: its attributes (a unit among them) and its whole content
// come back as they were.

#include "editor/core/export.h"
#include <memory>
#include <string>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

namespace JorvakGUI {

class JORVAKGUI_EXPORT PlotAttributeStore {
  public:
    struct PA {
        std::string tag;   //!< the local name
        std::string name;  //!< the attribute name
        std::string value; //!< the selected text (empty for plotAttribute)
    };

    PlotAttributeStore();
    ~PlotAttributeStore();
    PlotAttributeStore(const PlotAttributeStore &) = delete;
    PlotAttributeStore &operator=(const PlotAttributeStore &) = delete;

    //! Appends the run of plot attributes that follows the element's plot features; returns
    //! the first element child after them (or null). A text that cannot be read throws
    //! Plexary::DOMEvalException at its plot-attribute element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element);
    //! Inserts the kept attributes before `ref` (appends with a null ref); returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr);

    const std::vector<PA> &getAttributes() const { return attributes; }

  private:
    std::vector<PA> attributes;
    // The kept elements, one per record, in a document of the store's own.
    struct Copies;
    std::unique_ptr<Copies> copies;
};

}

#endif
