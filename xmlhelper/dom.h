#ifndef XMLHELPER_DOM_H
#define XMLHELPER_DOM_H

// The XML DOM helper library: UTF-8 access to Xerces-C DOM elements, attributes and
// documents by qualified name, location data of elements (file, line, embedding),
// the XML error with its location stack, and the parser that validates against the
// schemas of an XML catalog, resolves XInclude and writes documents back.

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>
#include <limits>
#include <typeinfo>
#include <boost/container/small_vector.hpp>
#include <boost/core/demangle.hpp>
#include <boost/filesystem/path.hpp>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMErrorHandler.hpp>
#include <xercesc/dom/DOMLocator.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/dom/DOMUserDataHandler.hpp>
#include "matrix/atom.h"
#include "xmlhelper/export.h"
#include "xmlhelper/lexical_cast.h"
#include "xmlhelper/namespaces.h"

namespace XERCES_CPP_NAMESPACE {
class DOMImplementation;
class DOMLSParser;
class XSTypeDefinition;
class XMLGrammarPool;
}

namespace Plexary {

class PLEXARYHELPER_EXPORT DOMParser;
class PLEXARYHELPER_EXPORT DOMEvalException;

// ---------------------------------------------------------------------------------
// Transcoding between UTF-8 std::string and the DOM's UTF-16 strings.

//! Transcoder between UTF-8 and UTF-16. Every UTF-16 string handed out is owned by this
//! object and freed with it, so a temporary X serves exactly one expression:
//!   elem->getAttributeNS(X()%ns, X()%name)
//! Not copyable; not shared between threads.
class PLEXARYHELPER_EXPORT X {
  public:
    X() = default;
    X(const X &) = delete;
    X &operator=(const X &) = delete;
    ~X() = default;
    //! UTF-8 -> UTF-16; the result lives as long as this object. An empty string gives a
    //! shared static empty string and allocates nothing.
    const XMLCh *operator%(const std::string &str);
    //! UTF-16 -> UTF-8; null or empty gives an empty string.
    std::string operator%(const XMLCh *unicode);
    //! Returns a UTF-16 string made by the transcoder to the Xerces memory manager.
    static void releaseXMLCh(XMLCh *s);

  private:
    struct Releaser {
      void operator()(XMLCh *s) const { releaseXMLCh(s); }
    };
    boost::container::small_vector<std::unique_ptr<XMLCh, Releaser>, 1> store;
};

// ---------------------------------------------------------------------------------
// Qualified names and namespace constants.

//! A qualified XML name: first the namespace URI (empty: no namespace), second the local
//! name. Ordered by namespace URI, then local name.
class PLEXARYHELPER_EXPORT FQN : public std::pair<std::string, std::string> {
  public:
    FQN() = default;
    FQN(const std::string &name) : std::pair<std::string, std::string>("", name) {}
    FQN(const char *name) : std::pair<std::string, std::string>("", name) {}
    FQN(const std::string &ns, const std::string &name) : std::pair<std::string, std::string>(ns, name) {}
    const std::string &getNamespaceURI() const { return first; }
    const std::string &getLocalName() const { return second; }
};

//! A namespace constant; `ns % "local"` gives the FQN of that local name in it.
class PLEXARYHELPER_EXPORT NamespaceURI {
  public:
    explicit NamespaceURI(std::string nsuri_) : nsuri(std::move(nsuri_)) {}
    FQN operator%(const std::string &localName) const { return FQN(nsuri, localName); }
    const std::string &getNamespaceURI() const { return nsuri; }

  private:
    std::string nsuri;
};

// Namespace constants of the helper library. Namespace-scope const objects have internal
// linkage: every translation unit that includes this header holds its own copies.
const NamespaceURI XINCLUDE(xincludeURI);
const NamespaceURI XMLNS(xmlnsURI);
const NamespaceURI PLEXARY(plexaryURI);
const NamespaceURI XMLCATALOG(xmlCatalogURI);

//! DOM user-data keys (UTF-16, made when the library is loaded): the embed-data map of a
//! node and the parser reference of a document.
extern PLEXARYHELPER_EXPORT const XMLCh *const embedDataKey;
extern PLEXARYHELPER_EXPORT const XMLCh *const domParserKey;

//! The embed-data (location data) map of an element.
using EmbedDataMap = std::map<std::string, std::string>;

//! Releases a DOM node when its holder goes.
struct DOMNodeReleaser {
  void operator()(xercesc::DOMNode *n) const { n->release(); }
};

// ---------------------------------------------------------------------------------
// Operations behind the wrappers (one implementation for the const and mutable wrappers).

namespace Detail {
PLEXARYHELPER_EXPORT FQN getTagName(const xercesc::DOMElement *me);
PLEXARYHELPER_EXPORT const xercesc::DOMElement *getFirstElementChildNamed(const xercesc::DOMElement *me, const FQN &name);
PLEXARYHELPER_EXPORT const xercesc::DOMElement *getNextElementSiblingNamed(const xercesc::DOMElement *me, const FQN &name);
PLEXARYHELPER_EXPORT const xercesc::DOMText *getFirstTextChild(const xercesc::DOMElement *me);
PLEXARYHELPER_EXPORT const xercesc::DOMComment *getFirstCommentChild(const xercesc::DOMElement *me);
PLEXARYHELPER_EXPORT const xercesc::DOMProcessingInstruction *getFirstProcessingInstructionChildNamed(const xercesc::DOMElement *me,
                                                                                                      const std::string &target);
PLEXARYHELPER_EXPORT void addProcessingInstructionChildNamed(xercesc::DOMElement *me, const std::string &target, const std::string &data);
PLEXARYHELPER_EXPORT std::string getAttribute(const xercesc::DOMElement *me, const FQN &name);
PLEXARYHELPER_EXPORT const xercesc::DOMAttr *getAttributeNode(const xercesc::DOMElement *me, const FQN &name);
PLEXARYHELPER_EXPORT bool hasAttribute(const xercesc::DOMElement *me, const FQN &name);
PLEXARYHELPER_EXPORT void removeAttribute(xercesc::DOMElement *me, const FQN &name);
PLEXARYHELPER_EXPORT void setAttribute(xercesc::DOMElement *me, const FQN &name, const std::string &value);
PLEXARYHELPER_EXPORT void setAttribute(xercesc::DOMElement *me, const FQN &name, const FQN &value);
PLEXARYHELPER_EXPORT FQN getAttributeQName(const xercesc::DOMElement *me, const FQN &name);
PLEXARYHELPER_EXPORT std::vector<int> getElementLocation(const xercesc::DOMElement *me);
PLEXARYHELPER_EXPORT void addEmbedData(xercesc::DOMElement *me, const std::string &key, const std::string &value);
//! Gives the node a copy of the map (replacing the contents of an existing map).
PLEXARYHELPER_EXPORT void setEmbedDataMap(xercesc::DOMNode *n, const EmbedDataMap &map);
PLEXARYHELPER_EXPORT std::string getEmbedData(const xercesc::DOMElement *me, const std::string &key);
PLEXARYHELPER_EXPORT int getEmbedInt(const xercesc::DOMElement *me, const std::string &key);
PLEXARYHELPER_EXPORT void setOriginalFilename(xercesc::DOMElement *me, boost::filesystem::path orgFilename);
PLEXARYHELPER_EXPORT boost::filesystem::path sourceOfElement(const xercesc::DOMElement *me, bool skipThis,
                                                             const xercesc::DOMElement *&found);
PLEXARYHELPER_EXPORT boost::filesystem::path convertPath(const xercesc::DOMElement *me, const boost::filesystem::path &relPath);
PLEXARYHELPER_EXPORT std::string getRootXPathExpression(const xercesc::DOMElement *me);
PLEXARYHELPER_EXPORT std::string getRootXPathExpression(const xercesc::DOMAttr *me);
PLEXARYHELPER_EXPORT xercesc::DOMElement *createElement(xercesc::DOMDocument *doc, const FQN &name);
PLEXARYHELPER_EXPORT std::string textOf(const xercesc::DOMText *t);

// Text forms written by addElementText.
inline std::string toXMLText(const std::string &v) { return v; }
inline std::string toXMLText(const char *v) { return v; }
inline std::string toXMLText(bool v) { return v ? "1" : "0"; }
PLEXARYHELPER_EXPORT std::string toXMLText(double v);
PLEXARYHELPER_EXPORT std::string toXMLText(const std::vector<double> &v);
PLEXARYHELPER_EXPORT std::string toXMLText(const std::vector<int> &v);
PLEXARYHELPER_EXPORT std::string toXMLText(const std::vector<std::vector<double>> &v);
template<class T> std::string toXMLText(const T &v) {
  std::ostringstream str;
  str.precision(std::numeric_limits<double>::digits10 + 1);
  str << v;
  return str.str();
}

// Throws the error of a text of element e that is no number of the named type: "The text
// '<text>' of element {uri}name is not a <type>." or, for a double beyond the largest
// one, "... is out of range of a double.".
[[noreturn]] PLEXARYHELPER_EXPORT void throwNotANumber(const std::string &text, const std::string &type,
                                                       const xercesc::DOMElement *e);

// Conversion of the text of an element for getText.
template<class T> struct TextConverter {
  static T convert(const std::string &text, int, int, const xercesc::DOMElement *e) {
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
      try {
        return boost::lexical_cast<T>(text);
      } catch (const boost::bad_lexical_cast &) {
        throwNotANumber(text, boost::core::demangle(typeid(T).name()), e);
      }
    } else {
      return boost::lexical_cast<T>(text);
    }
  }
};
template<> struct PLEXARYHELPER_EXPORT TextConverter<std::vector<double>> {
  static std::vector<double> convert(const std::string &text, int rows, int, const xercesc::DOMElement *e);
};
} // namespace Detail

//! Whether the schema type of an element or attribute node (of a document made by a
//! Plexary::DOMParser that validates) is, or derives from, the named type. Throws
//! std::runtime_error "Internal error: Type {ns}name not found." when the node's type was
//! not recorded by the parser.
PLEXARYHELPER_EXPORT bool isDerivedFrom(const xercesc::DOMNode *node, const FQN &baseTypeName);

// ---------------------------------------------------------------------------------
// Errors.

//! One location of an XML error: file (as given), line (0: none), embed count (<= 0:
//! none) and XPath of the located node.
class PLEXARYHELPER_EXPORT EmbedDOMLocator : public xercesc::DOMLocator {
  public:
    EmbedDOMLocator(const boost::filesystem::path &file_, int row_, int embedCount_, const std::string &xpath_);
    EmbedDOMLocator(const EmbedDOMLocator &src);
    EmbedDOMLocator &operator=(const EmbedDOMLocator &src);
    ~EmbedDOMLocator() override;
    XMLFileLoc getLineNumber() const override { return row; }
    XMLFileLoc getColumnNumber() const override { return 0; }
    XMLFilePos getByteOffset() const override { return static_cast<XMLFilePos>(-1); }
    XMLFilePos getUtf16Offset() const override { return static_cast<XMLFilePos>(-1); }
    xercesc::DOMNode *getRelatedNode() const override { return nullptr; }
    const XMLCh *getURI() const override { return file; }
    int getEmbedCount() const { return embedCount; }
    const std::string &getRootXPathExpression() const { return xpath; }

  private:
    X x;
    const XMLCh *file;
    int row;
    int embedCount;
    std::string xpath;
};

//! The error of everything that reads XML: a message and the stack of locations of the
//! node it concerns, first the node itself, then every place its part was embedded from.
//! what() formats them as chosen by the environment variable PLEXARY_ERROROUTPUT.
class PLEXARYHELPER_EXPORT DOMEvalException : public std::exception {
  public:
    //! Error at a node (element, attribute or document; null: no location).
    DOMEvalException(const std::string &errorMsg_ = "", const xercesc::DOMNode *n = nullptr);
    //! Error reported by the Xerces-C parser at a locator.
    DOMEvalException(const std::string &errorMsg_, const xercesc::DOMLocator &loc);
    DOMEvalException(const DOMEvalException &) = default;
    DOMEvalException &operator=(const DOMEvalException &) = default;
    // A moved record hands over its locations as they are (a copy makes each one anew).
    DOMEvalException(DOMEvalException &&) noexcept = default;
    DOMEvalException &operator=(DOMEvalException &&) noexcept = default;
    ~DOMEvalException() noexcept override;

    //! Appends the location of a node (element, attribute or document) and the locations
    //! it was embedded from; lineNr is used when the node has no line of its own.
    void appendContext(const xercesc::DOMNode *n, int lineNr = 0);
    const std::string &getMessage() const { return errorMsg; }
    void setMessage(const std::string &msg) { errorMsg = msg; }
    std::vector<EmbedDOMLocator> &getLocationStack() { return locationStack; }
    const std::vector<EmbedDOMLocator> &getLocationStack() const { return locationStack; }
    void setSubsequentError(bool sse) { subsequentError = sse; }
    bool isSubsequentError() const { return subsequentError; }
    //! DOM node type of the node the error was made for; -1 without one.
    int getNodeType() const { return nodeType; }
    //! The message with all locations; never throws. Valid until the next call.
    const char *what() const noexcept override;
    //! Formats one location with a message in the chosen output format.
    static std::string convertToString(const EmbedDOMLocator &loc, const std::string &message,
                                       bool subsequentError = false);

  private:
    friend class ElementLocation;
    bool subsequentError = false;
    std::string errorMsg;
    std::vector<EmbedDOMLocator> locationStack;
    mutable std::string whatStr;
    int nodeType = -1;
};

namespace Detail {
struct XPathStep;
}

//! The location of an element kept after its document may be gone (an object read from it
//! keeps one for the errors it may raise later): what DOMEvalException(message, element) would
//! say, for a fraction of its size. Its file name is shared with the elements read before it
//! from the same file, its XPath is a step linked to its parent's; the places it was embedded
//! from (rare) are kept as they are.
class PLEXARYHELPER_EXPORT ElementLocation {
  public:
    //! No location: the error it makes has none.
    ElementLocation() = default;
    explicit ElementLocation(const xercesc::DOMElement *e);
    //! The error DOMEvalException(message, e) made from the element at construction.
    DOMEvalException error(const std::string &message = "") const;
    bool located() const { return file != nullptr; }

  private:
    std::shared_ptr<const std::string> file;
    std::shared_ptr<const Detail::XPathStep> xpath;
    int line = 0;
    int embedCount = 0;
    std::shared_ptr<const std::vector<EmbedDOMLocator>> embeddedFrom;
};

//! Turns warnings and errors of the Xerces-C parser into a DOMEvalException; answers false
//! so that the parser stops at the first one. Prints nothing.
class PLEXARYHELPER_EXPORT DOMErrorPrinter : public xercesc::DOMErrorHandler, virtual public talvix::Atom {
  public:
    DOMErrorPrinter() = default;
    ~DOMErrorPrinter() override;
    bool handleError(const xercesc::DOMError &e) override;
    bool hasError() const { return errorSet; }
    void resetError() { errorSet = false; }
    const DOMEvalException &getError() const { return error; }

  private:
    bool errorSet = false;
    DOMEvalException error;
};

// ---------------------------------------------------------------------------------
// Wrappers.

//! Wrapper of a DOM element (mutable or const); one pointer wide, passed by value.
//! Operations taking names take FQNs and texts in UTF-8.
template<typename DOMElementType>
class DOMElementWrapper {
    static constexpr bool isConst = std::is_const<DOMElementType>::value;
    template<class N> using Ptr = std::conditional_t<isConst, const N *, N *>;
    template<class N> static Ptr<N> mut(const N *n) { return const_cast<Ptr<N>>(n); }
    using Elem = xercesc::DOMElement;

  public:
    DOMElementWrapper(DOMElementType *me_) : me(me_) {}
    DOMElementWrapper *operator->() { return this; }
    DOMElementType *get() const { return me; }

    FQN getTagName() const { return Detail::getTagName(me); }
    const Elem *getFirstElementChildNamed(const FQN &name) const { return Detail::getFirstElementChildNamed(me, name); }
    Ptr<Elem> getFirstElementChildNamed(const FQN &name) { return mut(Detail::getFirstElementChildNamed(me, name)); }
    const Elem *getNextElementSiblingNamed(const FQN &name) const { return Detail::getNextElementSiblingNamed(me, name); }
    Ptr<Elem> getNextElementSiblingNamed(const FQN &name) { return mut(Detail::getNextElementSiblingNamed(me, name)); }
    //! The first element child, or null.
    Ptr<Elem> getFirstElementChild() const { return me->getFirstElementChild(); }
    //! The one text (or CDATA) child with non-blank content; without such a child the last
    //! blank one; null when there is none or when several have content.
    const xercesc::DOMText *getFirstTextChild() const { return Detail::getFirstTextChild(me); }
    Ptr<xercesc::DOMText> getFirstTextChild() { return mut(Detail::getFirstTextChild(me)); }
    const xercesc::DOMComment *getFirstCommentChild() const { return Detail::getFirstCommentChild(me); }
    Ptr<xercesc::DOMComment> getFirstCommentChild() { return mut(Detail::getFirstCommentChild(me)); }
    const xercesc::DOMProcessingInstruction *getFirstProcessingInstructionChildNamed(const std::string &target) const {
      return Detail::getFirstProcessingInstructionChildNamed(me, target);
    }
    Ptr<xercesc::DOMProcessingInstruction> getFirstProcessingInstructionChildNamed(const std::string &target) {
      return mut(Detail::getFirstProcessingInstructionChildNamed(me, target));
    }
    void addProcessingInstructionChildNamed(const std::string &target, const std::string &data) {
      static_assert(!isConst, "needs a mutable element");
      Detail::addProcessingInstructionChildNamed(me, target, data);
    }
    std::string getAttribute(const FQN &name) const { return Detail::getAttribute(me, name); }
    const xercesc::DOMAttr *getAttributeNode(const FQN &name) const { return Detail::getAttributeNode(me, name); }
    Ptr<xercesc::DOMAttr> getAttributeNode(const FQN &name) { return mut(Detail::getAttributeNode(me, name)); }
    bool hasAttribute(const FQN &name) const { return Detail::hasAttribute(me, name); }
    void removeAttribute(const FQN &name) {
      static_assert(!isConst, "needs a mutable element");
      Detail::removeAttribute(me, name);
    }
    //! Sets the attribute to the value as written by its stream output operator.
    template<class T> void setAttribute(const FQN &name, const T &value) {
      static_assert(!isConst, "needs a mutable element");
      std::ostringstream str;
      str << value;
      Detail::setAttribute(me, name, str.str());
    }
    //! Sets a QName-valued attribute, declaring a prefix ns1, ns2, ... when none is bound.
    void setAttribute(const FQN &name, const FQN &value) {
      static_assert(!isConst, "needs a mutable element");
      Detail::setAttribute(me, name, value);
    }
    //! The FQN that the QName value of an attribute denotes (undeclared prefix: empty URI).
    FQN getAttributeQName(const FQN &name) const { return Detail::getAttributeQName(me, name); }
    //! Positions (1-based, among element children) from this element up to the root's child.
    std::vector<int> getElementLocation() const { return Detail::getElementLocation(me); }

    //! The text of the element (see getFirstTextChild; none gives the empty text)
    //! converted to T with boost::lexical_cast. For a vector of doubles, rows > 0 checks
    //! its size. Every failure is a DOMEvalException located at this element.
    template<class T> T getText(int rows = 0, int cols = 0) const {
      try {
        return Detail::TextConverter<T>::convert(Detail::textOf(getFirstTextChild()), rows, cols, me);
      } catch (const DOMEvalException &) {
        throw; // located already
      } catch (const std::exception &ex) {
        throw DOMEvalException(ex.what(), me);
      }
    }
    //! Appends a new child element of that name holding the value's text.
    template<class T> void addElementText(const FQN &name, const T &value) {
      static_assert(!isConst, "needs a mutable element");
      Elem *e = Detail::createElement(me->getOwnerDocument(), name);
      me->appendChild(e);
      X x;
      e->appendChild(me->getOwnerDocument()->createTextNode(x % Detail::toXMLText(value)));
    }

    // Location data.
    void addEmbedData(const std::string &key, const std::string &value) {
      static_assert(!isConst, "needs a mutable element");
      Detail::addEmbedData(me, key, value);
    }
    std::string getEmbedData(const std::string &key) const { return Detail::getEmbedData(me, key); }
    int getLineNumber() const { return Detail::getEmbedInt(me, "Plexary_LineNr"); }
    int getEmbedCountNumber() const { return Detail::getEmbedInt(me, "Plexary_EmbedCountNr"); }
    int getEmbedXPathCount() const { return Detail::getEmbedInt(me, "Plexary_EmbedXPathCount"); }
    int getOriginalElementLineNumber() const { return Detail::getEmbedInt(me, "Plexary_OriginalElementLineNr"); }
    void setOriginalFilename(boost::filesystem::path orgFilename = boost::filesystem::path()) {
      static_assert(!isConst, "needs a mutable element");
      Detail::setOriginalFilename(me, std::move(orgFilename));
    }
    void setEmbedCountNumber(int n) { addEmbedData("Plexary_EmbedCountNr", std::to_string(n)); }
    void setEmbedXPathCount(int n) { addEmbedData("Plexary_EmbedXPathCount", std::to_string(n)); }
    void setOriginalElementLineNumber(int n) { addEmbedData("Plexary_OriginalElementLineNr", std::to_string(n)); }
    //! The file this element was read from; `found` receives the embedded element that
    //! carries the name (null when it comes from the root or the document).
    boost::filesystem::path sourceOfElement(bool skipThis = false, const Elem *&found = dummyArg) const {
      return Detail::sourceOfElement(me, skipThis, found);
    }
    //! A path written relative to this element's file, as usable from the working directory.
    boost::filesystem::path convertPath(const boost::filesystem::path &relPath) const {
      return Detail::convertPath(me, relPath);
    }
    //! XPath of the element within its source file, through the replaced Embed elements.
    std::string getRootXPathExpression() const { return Detail::getRootXPathExpression(me); }

    bool isDerivedFrom(const FQN &baseTypeName) const { return Plexary::isDerivedFrom(me, baseTypeName); }

    static const Elem *dummyArg;

  private:
    DOMElementType *me;
};

template<typename DOMElementType>
const xercesc::DOMElement *DOMElementWrapper<DOMElementType>::dummyArg = nullptr;

//! Wrapper of a DOM attribute.
template<typename DOMAttrType>
class DOMAttrWrapper {
  public:
    DOMAttrWrapper(DOMAttrType *me_) : me(me_) {}
    DOMAttrWrapper *operator->() { return this; }
    DOMAttrType *get() const { return me; }
    //! XPath of the owner element, "/@" and the attribute's qualified name.
    std::string getRootXPathExpression() const { return Detail::getRootXPathExpression(me); }
    bool isDerivedFrom(const FQN &baseTypeName) const { return Plexary::isDerivedFrom(me, baseTypeName); }

  private:
    DOMAttrType *me;
};

namespace Detail {
PLEXARYHELPER_EXPORT std::shared_ptr<DOMParser> getParser(const xercesc::DOMDocument *doc);
PLEXARYHELPER_EXPORT boost::filesystem::path getDocumentFilename(const xercesc::DOMDocument *doc);
PLEXARYHELPER_EXPORT xercesc::DOMElement *locateElement(const xercesc::DOMDocument *doc, const std::vector<int> &location);
PLEXARYHELPER_EXPORT xercesc::DOMNode *evalRootXPathExpression(xercesc::DOMDocument *doc, std::string xpath,
                                                               xercesc::DOMElement *context);
PLEXARYHELPER_EXPORT std::unique_ptr<xercesc::DOMElement, DOMNodeReleaser> validate(xercesc::DOMDocument *doc);
PLEXARYHELPER_EXPORT xercesc::DOMNode *importNode(xercesc::DOMDocument *doc, const xercesc::DOMNode *node, bool deep);
}

//! Wrapper of a DOM document.
template<typename DOMDocumentType>
class DOMDocumentWrapper {
    static constexpr bool isConst = std::is_const<DOMDocumentType>::value;

  public:
    DOMDocumentWrapper(DOMDocumentType *me_) : me(me_) {}
    DOMDocumentWrapper *operator->() { return this; }
    DOMDocumentType *get() const { return me; }

    //! The parser that made or parsed the document; throws std::runtime_error for a
    //! document that no Plexary::DOMParser made.
    std::shared_ptr<DOMParser> getParser() const { return Detail::getParser(me); }
    //! File name from the document URI (plain path, file:// or plexaryfile://).
    boost::filesystem::path getDocumentFilename() const { return Detail::getDocumentFilename(me); }
    //! A new, unattached element (empty namespace: a non-namespace element).
    xercesc::DOMElement *createElement(const FQN &name) {
      static_assert(!isConst, "needs a mutable document");
      return Detail::createElement(me, name);
    }
    //! The element at a location made by getElementLocation; throws std::runtime_error
    //! when the location does not fit the document.
    xercesc::DOMElement *locateElement(const std::vector<int> &location) {
      static_assert(!isConst, "needs a mutable document");
      return Detail::locateElement(me, location);
    }
    //! The element (or attribute, for a final "/@name" step) an XPath of
    //! getRootXPathExpression names, starting at context (default: the root element).
    xercesc::DOMNode *evalRootXPathExpression(std::string xpath, xercesc::DOMElement *context = nullptr) {
      static_assert(!isConst, "needs a mutable document");
      return Detail::evalRootXPathExpression(me, std::move(xpath), context);
    }
    //! DOMDocument::importNode that keeps the location data (embed data) of the imported
    //! elements. Xerces-C 3.2 calls no user-data handler on import, so a plain
    //! doc->importNode drops them.
    xercesc::DOMNode *importNode(const xercesc::DOMNode *node, bool deep) {
      static_assert(!isConst, "needs a mutable document");
      return Detail::importNode(me, node, deep);
    }
    //! Re-validates the document in place against the schemas of its parser; returns the
    //! replaced root element. Throws DOMEvalException when the document is invalid (the
    //! document is then unchanged).
    std::unique_ptr<xercesc::DOMElement, DOMNodeReleaser> validate() {
      static_assert(!isConst, "needs a mutable document");
      return Detail::validate(me);
    }

  private:
    DOMDocumentType *me;
};

inline DOMElementWrapper<xercesc::DOMElement> wrapElement(xercesc::DOMElement *e) { return e; }
inline DOMElementWrapper<const xercesc::DOMElement> wrapElement(const xercesc::DOMElement *e) { return e; }
inline DOMAttrWrapper<xercesc::DOMAttr> wrapAttr(xercesc::DOMAttr *a) { return a; }
inline DOMAttrWrapper<const xercesc::DOMAttr> wrapAttr(const xercesc::DOMAttr *a) { return a; }
inline DOMDocumentWrapper<xercesc::DOMDocument> wrapDocument(xercesc::DOMDocument *d) { return d; }
inline DOMDocumentWrapper<const xercesc::DOMDocument> wrapDocument(const xercesc::DOMDocument *d) { return d; }

// ---------------------------------------------------------------------------------
// Location data in serialized text.

//! While it lives, the embed data of every element below a node (a document or an
//! element) stand as processing instructions (target key, data value) in front of the
//! element. `perElement` is called for every element first (before its children).
class PLEXARYHELPER_EXPORT TemporarilyConvertEmbedDataToEmbedPI {
  public:
    explicit TemporarilyConvertEmbedDataToEmbedPI(xercesc::DOMNode *n,
                                                  const std::function<void(xercesc::DOMElement *)> &perElement = {});
    ~TemporarilyConvertEmbedDataToEmbedPI();
    TemporarilyConvertEmbedDataToEmbedPI(const TemporarilyConvertEmbedDataToEmbedPI &) = delete;
    TemporarilyConvertEmbedDataToEmbedPI &operator=(const TemporarilyConvertEmbedDataToEmbedPI &) = delete;

  private:
    void convert(xercesc::DOMElement *e, const std::function<void(xercesc::DOMElement *)> &perElement);
    void removeAdded();
    xercesc::DOMNode *node;
    std::vector<xercesc::DOMProcessingInstruction *> addedPIs;
};

//! Turns the "Plexary_*" processing instructions in front of each element of the tree
//! into embed data of that element and removes them (null: nothing). With `took`, the elements
//! that took any are appended to it, in document order.
PLEXARYHELPER_EXPORT void convertEmbedPIToEmbedData(xercesc::DOMElement *e,
                                                    std::vector<xercesc::DOMElement *> *took = nullptr);

//! The absolute path a relative to base when base is a leading part of it, else a.
//! Throws std::runtime_error when a is not absolute.
PLEXARYHELPER_EXPORT boost::filesystem::path toRelativePath(const boost::filesystem::path &a, const boost::filesystem::path &base);

//! Keeps embed data and parser references with their nodes when Xerces-C clones, imports
//! or deletes them.
class PLEXARYHELPER_EXPORT UserDataHandler : public xercesc::DOMUserDataHandler {
  public:
    ~UserDataHandler() override;
    void handle(DOMOperationType operation, const XMLCh *const key, void *data, const xercesc::DOMNode *src,
                xercesc::DOMNode *dst) override;
};
extern PLEXARYHELPER_EXPORT UserDataHandler userDataHandler;

// ---------------------------------------------------------------------------------
// Parser.

// The Xerces-C callbacks a parser installs; defined in the library's private
// dom_parser_callbacks.h.
class LocationInfoFilter;
class TypeDerivativeHandler;
class EntityResolver;

//! The deepest nesting of elements a parsed document may have (the root is level 1).
//! Deeper documents are refused: the walks over documents of Xerces (serialising,
//! importing) recurse once per level.
constexpr int maxElementDepth = 1000;

//! Sets the directory of the schemas this library resolves itself, the imports of the XInclude
//! namespace (http___www_w3_org/XInclude.xsd) and of its own (<its directory>/plexary.xsd):
//! share/plexary/schema of this library's installation, unless a caller names another one (an
//! empty path goes back to it; a relative one is taken from the working directory now). The
//! parsers made and the parses begun while it is set read their imports from there. A model
//! instance inside an FMU names its own extraction's: a host may run the FMU again from a new
//! extraction after it removed the first, while this library stays loaded from there.
//! For the calling thread only (instances built in other threads name their own). Returns the
//! directory named before (empty: none).
PLEXARYHELPER_EXPORT boost::filesystem::path setSchemaDirectory(const boost::filesystem::path &dir);

//! The parser of all XML files of the suite. Held by std::shared_ptr only (use create);
//! every document it makes keeps it alive. A parser and its documents belong to one
//! thread at a time.
class PLEXARYHELPER_EXPORT DOMParser : public std::enable_shared_from_this<DOMParser> {
    friend class LocationInfoFilter;
    friend class TypeDerivativeHandler;
    friend class EntityResolver;
    friend std::unique_ptr<xercesc::DOMElement, DOMNodeReleaser> Detail::validate(xercesc::DOMDocument *doc);

  public:
    using Catalog = std::variant<boost::filesystem::path, xercesc::DOMElement *>;

    //! A parser that validates against the schemas of the XML catalog (a file or a catalog
    //! element); an empty path or a null element gives a parser that does not validate.
    //! Throws std::runtime_error for an unsupported catalog and DOMEvalException for a
    //! schema that cannot be loaded.
    //! `grammarCache` names a file written by writeGrammarCache. When it holds the schemas
    //! of exactly this catalog, compiled from every schema file as it is now (same size and
    //! content hash) by this version of Xerces-C, they are read from it instead of being
    //! compiled, which is most of the cost of a parser. Otherwise (no such file, a changed
    //! schema file, another catalog, a damaged file) it is ignored, the reason said on the
    //! Debug stream, and the schemas are compiled. Validation is the same either way.
    //! Without `schemaTypes` the parser validates alike but gives the nodes no schema types
    //! (getSchemaTypeInfo, isDerivedFrom, the blanks a serialisation drops): for readers
    //! that never ask, as the runners, since the model of the types is built for the whole
    //! catalog at the first parse.
    static std::shared_ptr<DOMParser> create(const Catalog &xmlCatalog = boost::filesystem::path());
    static std::shared_ptr<DOMParser> create(const Catalog &xmlCatalog, const boost::filesystem::path &grammarCache,
                                             bool schemaTypes = true);
    explicit DOMParser(const Catalog &xmlCatalog);
    DOMParser(const Catalog &xmlCatalog, const boost::filesystem::path &grammarCache, bool schemaTypes = true);
    ~DOMParser();
    DOMParser(const DOMParser &) = delete;
    DOMParser &operator=(const DOMParser &) = delete;

    //! Parses (and validates) a file under a shared lock of its lock file. The files of
    //! processed XIncludes are appended to dependencies (when given). Throws
    //! std::runtime_error "XML document <path> not found" and DOMEvalException; elements
    //! nested deeper than maxElementDepth give "The elements are nested deeper than 1000
    //! levels." at the first element too deep (its file and line), also when the nesting
    //! comes about by XIncludes.
    std::shared_ptr<xercesc::DOMDocument> parse(const boost::filesystem::path &inputSource,
                                                std::vector<boost::filesystem::path> *dependencies = nullptr,
                                                bool doXInclude = true);
    //! Writes a document or element pretty printed, with its location data, under the
    //! exclusive lock of the output's lock file. The file is replaced only once it is
    //! complete: on a failed write (a full disk) it stays as it was, no part of the new one
    //! is left, and std::runtime_error says "Writing <file> failed: <cause>".
    static void serialize(xercesc::DOMNode *n, const boost::filesystem::path &outputSource);
    //! Writes a document or element pretty printed into a string, without XML declaration.
    static void serializeToString(xercesc::DOMNode *n, std::string &outputData);
    //! Drops the cached grammars and the recorded schema types.
    void resetCachedGrammarPool();
    //! Whether the schemas of the catalog were read from the grammar cache.
    bool grammarsFromCache() const { return fromGrammarCache; }
    //! Compiles the schemas of the catalog and writes them into cacheFile for create: with
    //! the catalog and the size and content hash of every schema file read (paths below
    //! the file's directory relative to it, so that a copy of that directory keeps it
    //! valid). The file is replaced at once; a reader never sees part of it. Throws as
    //! create, and std::runtime_error when the file cannot be written or a schema file
    //! read is no local file.
    static void writeGrammarCache(const Catalog &xmlCatalog, const boost::filesystem::path &cacheFile);
    //! A new empty document that belongs to this parser.
    std::shared_ptr<xercesc::DOMDocument> createDocument();
    //! Replaces every xi:include at and below e by the root of the included file; whether
    //! there was any.
    static bool handleXInclude(xercesc::DOMElement *&e, std::vector<boost::filesystem::path> *dependencies);

    //! Schema types recorded while validating (type FQN -> definition).
    const std::map<FQN, xercesc::XSTypeDefinition *> &getTypeMap() const { return typeMap; }
    //! Namespace URI -> schema file, as read from the catalog.
    const std::map<std::string, boost::filesystem::path> &getCatalog() const { return registeredGrammar; }

    //! Removes the blank text children of an element whose schema type has empty or
    //! element-only content (used while serialising). Throws std::runtime_error when the
    //! element's type was not recorded.
    void removeBlankTextOfElementOnlyContent(xercesc::DOMElement *e) const;

  private:
    void readCatalog(const xercesc::DOMElement *root, const boost::filesystem::path &catalogDir, bool fromFile);

    xercesc::DOMImplementation *domImpl;
    std::shared_ptr<xercesc::DOMLSParser> parser;
    std::map<FQN, xercesc::XSTypeDefinition *> typeMap;
    DOMErrorPrinter errorHandler;
    struct Callbacks;
    std::unique_ptr<Callbacks> callbacks;
    std::map<std::string, boost::filesystem::path> registeredGrammar;
    // Canonical names of the files whose XIncludes are being processed (loop detection).
    std::vector<boost::filesystem::path> xincludeStack;
    // The grammar pool of a validating parser (owned with `parser`), whether it was read
    // from a grammar cache, and the schema files read while compiling the catalog's schemas.
    xercesc::XMLGrammarPool *grammarPool = nullptr;
    bool fromGrammarCache = false;
    std::vector<boost::filesystem::path> schemaFiles;
};

} // namespace Plexary

#endif
