#ifndef GLIMRA_RIGID_BODY_H
#define GLIMRA_RIGID_BODY_H

// Base of every rigid shape: the time series "data" with one pose per row (time, position
// and Cardan angles of the reference frame, colour value), the static placement of the
// shape in the reference frame (initial translation, initial rotation, scale factor) and
// the display switches of the viewer.

#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "visualisation/data_series.h"
#include "visualisation/export.h"
#include "visualisation/dynamic_colored_body.h"

namespace Glimra {

class GLIMRA_EXPORT RigidBody : public DynamicColoredBody {
  protected:
    RigidBody();
    //! The copy reads the same series as its source but cannot append to it.
    RigidBody(const RigidBody &) = default;
    ~RigidBody() override;

  public:
    static constexpr std::size_t columns = 8;

    //! Creates the body's group and the series "data" of 8 columns labelled Time, x, y, z,
    //! alpha, beta, gamma, color.
    void createHDF5File() override;
    //! Opens the body's group and series; failures only write Debug lines.
    void openHDF5File() override;
    std::string getFullName() override;
    void initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;
    int getRows() override { return data.rows(); }
    std::vector<double> getRow(int i) override { return data.row(i, columns); }

    //! Appends one row (time, x, y, z, alpha, beta, gamma, color); with a dynamic colour set
    //! its value replaces the colour column. Row: any sequence with size() and operator[].
    //! Throws std::runtime_error "can not append data to an environment object" without
    //! series and "the dimension does not match" for another length. Allocates nothing.
    template<class Row> void append(const Row &row) {
      data.appendColored<columns>("can not append data to an environment object", row, dynamicColor);
    }

    bool getLocalFrame() const { return localFrame == "true"; }
    void setLocalFrame(bool b) { localFrame = b ? "true" : "false"; }
    bool getReferenceFrame() const { return referenceFrame == "true"; }
    void setReferenceFrame(bool b) { referenceFrame = b ? "true" : "false"; }
    bool getPath() const { return path == "true"; }
    void setPath(bool b) { path = b ? "true" : "false"; }
    bool getDragger() const { return dragger == "true"; }
    void setDragger(bool b) { dragger = b ? "true" : "false"; }
    std::vector<double> getInitialTranslation() const { return initialTranslation; }
    //! Throws std::runtime_error "the dimension does not match" unless v has 3 values.
    void setInitialTranslation(const std::vector<double> &v);
    void setInitialTranslation(double x, double y, double z) { initialTranslation = {x, y, z}; }
    std::vector<double> getInitialRotation() const { return initialRotation; }
    //! Throws std::runtime_error "the dimension does not match" unless v has 3 values.
    void setInitialRotation(const std::vector<double> &v);
    void setInitialRotation(double a, double b, double g) { initialRotation = {a, b, g}; }
    double getScaleFactor() const { return scaleFactor; }
    void setScaleFactor(double s) { scaleFactor = s; }

    //! The top-level group of the compound that holds this body, or of the body itself.
    std::shared_ptr<Group> getTopLevelGroup();
    //! The compound rigid body that holds this body; null when it stands alone.
    std::shared_ptr<RigidBody> getCompound() const { return compound.lock(); }

  protected:
    std::string localFrame;
    std::string referenceFrame;
    std::string path;
    std::string dragger;
    std::vector<double> initialTranslation;
    std::vector<double> initialRotation;
    double scaleFactor{1};
    DataSeries data;
    friend class CompoundRigidBody;
    //! The compound rigid body that holds this body (set by the compound).
    std::weak_ptr<RigidBody> compound;
};

}

#endif
