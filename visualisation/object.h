#ifndef GLIMRA_OBJECT_H
#define GLIMRA_OBJECT_H

// Base of every object of the visualisation model: its name and flags, the link to the
// group that holds it and to its group in the HDF5 data file, and the XML attributes and
// processing instruction common to every element of a visualisation file.

#include <memory>
#include <string>
#include <typeinfo>
#include "visualisation/export.h"
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include "matrix/atom.h"
#include "visualisation/export.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"

namespace H5 {
class GroupBase;
class File;
}

namespace Glimra {

//! The namespace of the visualisation vocabulary (project base URI followed by "/Glimra").
//! Like the helper library's constants, every translation unit holds its own copy, so it is
//! ready before any static object of that unit is built.
const Plexary::NamespaceURI GLIMRA(Plexary::glimraURI);

class Group;
class ObjectFactory;

//! Base of every visualisation object. Objects live under shared ownership and are made by
//! the ObjectFactory only. Flags are kept as the texts "true"/"false" that the XML holds.
//! One object (and its tree) is used by one thread at a time.
class GLIMRA_EXPORT Object : virtual public talvix::Atom {
    friend class Group;
    friend class CompoundRigidBody;
    friend class ObjectFactory;

  protected:
    Object();
    //! Member-wise: the copy keeps the parent link, the data-group pointer and the full-name
    //! cache of its source (but gets the current message streams).
    Object(const Object &) = default;
    Object &operator=(const Object &) = delete;
    ~Object() override;

  public:
    //! Creates this object's HDF5 group (and data sets) below the parent's data group.
    virtual void createHDF5File() = 0;
    //! Opens this object's HDF5 group below the parent's data group; missing data is no error.
    virtual void openHDF5File() = 0;
    //! The parent's full name, "/" and the name (the name alone without parent); computed
    //! once and cached.
    virtual std::string getFullName();
    //! Reads name, flags and the GLIMRA_ID processing instruction of the element.
    virtual void initializeUsingXML(xercesc::DOMElement *element);
    //! Appends the element of this object (named after its class) to `parent` with the
    //! common attributes and the GLIMRA_ID processing instruction; returns it.
    virtual xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent);

    const std::string &getName() const { return name; }
    void setName(const std::string &name_) { name = name_; }
    bool getEnable() const { return enable == "true"; }
    void setEnable(bool e) { enable = e ? "true" : "false"; }
    bool getBoundingBox() const { return boundingBox == "true"; }
    void setBoundingBox(bool b) { boundingBox = b ? "true" : "false"; }
    std::string getID() const { return ID; }
    void setID(std::string id) { ID = std::move(id); }
    void setEnvironment(bool e) { environment = e ? "true" : "false"; }
    //! True when this object or any enclosing group carries the environment flag.
    bool getEnvironment() const;
    std::weak_ptr<Group> getParent() const { return parent; }
    //! The object's group in the data file; null before it is created or opened, when
    //! opening failed, and once the data file of the top-level group is closed.
    H5::GroupBase *getHDF5Group() const;
    //! The data file that holds the data group (expired once that file is closed).
    const std::weak_ptr<H5::File> &getDataFile() const { return dataFile; }
    //! The root of the tree (empty for an object that is in no group).
    std::shared_ptr<Group> getTopLevelGroup();

    //! The element name of this object's class: the unqualified class name.
    std::string getClassName() const;
    //! Throws std::runtime_error unless `name` can name an object: not empty, no "/", and
    //! neither "." nor "..", which would address other objects' data in the HDF5 file.
    static void checkName(const std::string &name);

  protected:
    //! For a catch block of a failed opening of data: writes `line` + " Using 0 for all data.
    //! Reason: " + the what() of the exception being handled to the Warn stream. (Data that
    //! is not there by design, as for environment objects, only gets the Debug line.) Counted
    //! in the top-level group's getUnreadableData.
    void warnNoData(const std::string &line);

    //! Makes `group` the data group of this object; it lives as long as `file` does.
    void setDataGroup(H5::GroupBase *group, const std::weak_ptr<H5::File> &file);
    friend class DataSeries;

    std::string name;
    std::string enable;
    std::string boundingBox;
    std::string ID;
    std::string environment;
    std::weak_ptr<Group> parent;
    H5::GroupBase *hdf5Group{nullptr};
    std::string fullName;
    std::weak_ptr<H5::File> dataFile;
};

namespace Detail {
//! "true" or "false".
inline const char *boolText(bool b) { return b ? "true" : "false"; }
//! The readable (demangled) name of a type, as in "Glimra::Object".
GLIMRA_EXPORT std::string typeName(const std::type_info &type);
}

}

#endif
