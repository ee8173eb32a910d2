#ifndef GLIMRA_IV_BODY_H
#define GLIMRA_IV_BODY_H

#include <string>
#include <vector>
#include "visualisation/export.h"
#include "visualisation/rigid_body.h"

namespace Glimra {

//! A rigid body whose shape is an Open Inventor scene: the file `ivFileName` or, when that
//! is empty, the text `ivContent` (setting one empties the other).
class GLIMRA_EXPORT IvBody : public RigidBody {
    friend class ObjectFactory;

  protected:
    IvBody();
    IvBody(const IvBody &) = default;
    ~IvBody() override;

  public:
    //! Reads the rigid body's part and the optional children. A relative `ivFileName` is
    //! relative to the document's directory; it is kept relative to the working directory
    //! when below it, else absolute.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes a relative file name relative to the directory of the file being written
    //! (absolute names as they are); returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    const std::string &getIvFileName() const { return ivFileName; }
    void setIvFileName(const std::string &f) { ivContent.clear(); ivFileName = f; }
    const std::string &getIvContent() const { return ivContent; }
    void setIvContent(const std::string &c) { ivFileName.clear(); ivContent = c; }
    //! Crease angle in radians; negative: no crease edges.
    double getCreaseEdges() const { return creaseEdges; }
    void setCreaseEdges(double c) { creaseEdges = c; }
    bool getBoundaryEdges() const { return boundaryEdges; }
    void setBoundaryEdges(bool b) { boundaryEdges = b; }
    void addRemoveNodesByName(const std::string &n) { removeNodesByName.push_back(n); }
    const std::vector<std::string> &getRemoveNodesByName() const { return removeNodesByName; }
    void addRemoveNodesByType(const std::string &t) { removeNodesByType.push_back(t); }
    const std::vector<std::string> &getRemoveNodesByType() const { return removeNodesByType; }

  protected:
    std::string ivFileName;
    std::string ivContent;
    double creaseEdges{-1};
    bool boundaryEdges{false};
    std::vector<std::string> removeNodesByName;
    std::vector<std::string> removeNodesByType;
};

}

#endif
