#ifndef GLIMRA_GROUP_READING_H
#define GLIMRA_GROUP_READING_H

// The reading of a top-level group's file pair in steps, for a reader that answers its user
// between them (a window's): the parse of the description, which touches nothing but the
// parser and the file and so may run on another thread, then on the reader's thread one step
// for each element of the description and one for each object's data. Group::read() is these
// steps in a row.

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>
#include "visualisation/export.h"
#include <xercesc/dom/DOMDocument.hpp>

namespace Glimra {

class Group;
class Object;

class GLIMRA_EXPORT GroupReading {
  public:
    //! The document of a visualisation file (without XInclude: a visualisation file is written
    //! in one piece, and a file from elsewhere must not pull local files into the model;
    //! DOCTYPEs are refused). Throws the parser's located errors.
    static std::shared_ptr<xercesc::DOMDocument> parse(const std::string &xmlFile);

    //! Opens the data file of `group` (top-level, its file name and callbacks set) where it
    //! exists, as Group::read does (without waiting under Group::ReadWithoutWaiting).
    explicit GroupReading(std::shared_ptr<Group> group);
    //! Takes the document parsed from the group's file; false when it belongs to another run
    //! than the data file (a run renames its description right after its data: parse the file
    //! again a moment later). Taken all the same, its data are then not shown.
    bool describedBy(std::shared_ptr<xercesc::DOMDocument> document);
    //! One step, after describedBy: an element of the description read, or an object's data
    //! opened; false once the group is read. Throws what Group::read throws.
    bool step();
    //! The document, once its elements are read: its release (a while for a large one) may go
    //! to another thread. Dropped with this object otherwise.
    std::shared_ptr<xercesc::DOMDocument> takeDocument() { return std::move(doc); }

  private:
    bool readElement();
    bool openData();

    std::shared_ptr<Group> group;
    std::shared_ptr<xercesc::DOMDocument> doc;
    bool started = false;
    bool described = false;
    // The groups whose children are being read: the next element of each and the names read.
    struct Reading {
        Group *group;
        xercesc::DOMElement *next;
        std::unordered_set<std::string> names;
    };
    std::vector<Reading> reading;
    // The groups whose children's data are being opened: the next child of each.
    struct Opening {
        Group *group;
        std::size_t next;
    };
    std::vector<Opening> opening;
};

}

#endif
