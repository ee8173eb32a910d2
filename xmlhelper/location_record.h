#ifndef XMLHELPER_LOCATION_RECORD_H
#define XMLHELPER_LOCATION_RECORD_H

// The location data of a node (private to the library): every element read into a model is
// asked for its line, embed counts and file, often several times per level of its XPath,
// so the entries the library itself reads are kept as numbers in fixed places instead of
// as texts in a map searched by key: storing, reading and copying them costs the same for
// any document. Other keys (and a numeric key whose text is no integer, refused when it is
// read) go to a map made only when one comes.

#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "xmlhelper/dom.h"

namespace Plexary::Detail {

//! The numeric location entries: Plexary_LineNr, Plexary_EmbedCountNr,
//! Plexary_EmbedXPathCount, Plexary_OriginalElementLineNr.
enum class LocationField { lineNr, embedCountNr, embedXPathCount, originalElementLineNr };
//! The number of a numeric entry, 0 when there is none; O(1). Throws
//! boost::bad_lexical_cast when its text is no integer.
int getLocationNumber(const xercesc::DOMElement *me, LocationField f);
void setLocationNumber(xercesc::DOMElement *me, LocationField f, int n);
//! Every entry of the location data of an element, by key (exported for the tests).
PLEXARYHELPER_EXPORT EmbedDataMap getEmbedDataMap(const xercesc::DOMElement *me);

struct LocationRecord {
    static constexpr int fieldCount = 4;

    LocationRecord() = default;
    LocationRecord(const LocationRecord &src) { *this = src; }
    LocationRecord &operator=(const LocationRecord &src);

    //! Sets the entry `key` (a numeric key with an integer text is kept as its number).
    void set(const std::string &key, const std::string &text);
    void setNumber(LocationField f, int n) {
      if (n == absent) {
        set(keyOf(f), std::to_string(n));
        return;
      }
      value[static_cast<int>(f)] = n;
      if (other)
        other->erase(keyOf(f));
    }
    //! The key of a numeric entry.
    static const char *keyOf(LocationField f);
    //! The text of the entry `key`; false when there is none.
    bool get(const std::string &key, std::string &text) const;
    //! The number of a numeric entry (0 when absent); a text that is no integer throws
    //! boost::bad_lexical_cast.
    int number(LocationField f) const;
    //! A numeric entry whose text is no integer (only such a text is kept as a text): its key
    //! and text; false when every numeric entry is a number or absent.
    bool nonIntegerNumber(const char *&key, std::string &text) const;
    const std::string *originalFilename() const;
    //! All entries, ordered by key.
    std::vector<std::pair<std::string, std::string>> entries() const;

  private:
    // An entry not set as a number; the one integer it stands for is kept as a text. A record
    // is made for every element read: three words, a small allocation of its own.
    static constexpr int absent = std::numeric_limits<int>::min();
    int value[fieldCount] = {absent, absent, absent, absent};
    //! The file name an element carries (only the parts a preprocessor embedded from other files
    //! have one) and the entries of other keys.
    std::unique_ptr<EmbedDataMap> other;
};

//! Set while a document is parsed again from its serialisation (validate): the parser's
//! lines are then lines of that text, of no file, and an error keeps only the lines of the
//! location data.
extern thread_local bool parsingSerialisation;
//! The element at whose start tag the last error while parsingSerialisation was set was
//! reported, as the positions of it and its ancestors among their parents' element children
//! (root first, 0-based); empty when the parser stood elsewhere or the element has no location
//! instructions. The parser stands after those instructions, the nodes it built last.
extern thread_local std::vector<int> serialisationRefusedElement;

//! The record of a node, or null when it has none.
LocationRecord *locationOf(const xercesc::DOMNode *n);
//! The record of a node, made when it has none.
LocationRecord &locationFor(xercesc::DOMNode *n);
//! Gives dst a copy of src (replacing the record it has).
void copyLocation(const LocationRecord &src, xercesc::DOMNode *dst);
//! Imports the element `root` of another document, whose location data are still processing
//! instructions (a document just parsed from a serialisation with them), deep into `doc`, and
//! turns the instructions of the copy into its location data there. The nodes are made as
//! importNode makes them (specified attributes only, the types' names) but linked as they are
//! made, without Xerces-C's run-time casts (xerces_internals.cc); no instruction node is made for
//! location data that an element takes. O(nodes).
xercesc::DOMElement *importWithEmbedPIs(xercesc::DOMDocument *doc, xercesc::DOMElement *root);
//! Inserts the instruction `pi`, made by the document of `e` and in no tree, right before `e`,
//! and takes an instruction out of its parent, as insertBefore and removeChild do but without
//! Xerces-C's run-time casts where the parent is an element of Xerces-C's own DOM and the
//! document tracks no ranges or node iterators (else by those calls). O(1).
PLEXARYHELPER_EXPORT void insertInstructionBefore(xercesc::DOMProcessingInstruction *pi, xercesc::DOMElement *e);
PLEXARYHELPER_EXPORT void removeInstruction(xercesc::DOMProcessingInstruction *pi);
//! A document's user data of that key, read directly from a document of Xerces-C's own DOM
//! (its getUserData casts at run time, costing more than the look-up).
void *documentUserData(const xercesc::DOMDocument *doc, const XMLCh *key);
//! A node's user data of that key, read directly where the node is an element or a document of
//! Xerces-C's own DOM (the location of every element is read many times while a model is read).
void *nodeUserData(const xercesc::DOMNode *n, const XMLCh *key);
//! Releases a document (null: nothing). Where all its user data are `handler`'s, in a document of
//! Xerces-C's own DOM, the handler is told of each deletion from one pass over the document's
//! user data, and the document goes without them (Xerces-C's release looks up every node of its
//! tree in them, a tenth of the time of reading a large model); else by Xerces-C's release.
void releaseDocument(xercesc::DOMDocument *doc, xercesc::DOMUserDataHandler *handler);
//! The count of insertions and removals that Xerces-C keeps for a document of its own DOM;
//! false for another document (or with Xerces-C's own calls only: no count is public).
bool documentChanges(const xercesc::DOMDocument *doc, int &changes);

} // namespace Plexary::Detail

#endif
