#ifndef GLIMRA_NURBS_DISK_H
#define GLIMRA_NURBS_DISK_H

#include <stdexcept>
#include <string>
#include <vector>
#include "visualisation/data_series.h"
#include "visualisation/dynamic_colored_body.h"
#include "visualisation/export.h"
#include "visualisation/row_buffer.h"

namespace Glimra {

//! A flexible annular disk whose mid-surface is a NURBS surface of nr + 1 rings of nj + dj
//! control points. Each row: Time, Pos_x/y/z, Rot_alpha/beta/gamma, the control points
//! x0, y0, z0, ... and then nj * drawDegree points on the inner and as many on the outer rim.
class GLIMRA_EXPORT NurbsDisk : public DynamicColoredBody {
    friend class ObjectFactory;

  protected:
    NurbsDisk();
    //! The copy reads its source's series but cannot append to it.
    NurbsDisk(const NurbsDisk &) = default;
    ~NurbsDisk() override;

  public:
    //! Largest count read from a file (numbers of elements, degrees, drawDegree).
    static constexpr int maxCount = 1 << 24;

    //! The body's group and the series "data". Throws std::runtime_error naming the disk
    //! for negative counts or more columns than an int holds.
    void createHDF5File() override;
    void openHDF5File() override;
    //! Reads the body's part, the eight numbers (counts truncated toward zero; negative,
    //! non-finite or above maxCount refused at the child), the two knot vectors of the sizes
    //! the counts require and the attribute `localFrame`.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Throws std::runtime_error naming the disk when a knot vector is shorter than the
    //! counts require (a file that reading would refuse is not written).
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;
    int getRows() override { return data.rows(); }
    std::vector<double> getRow(int i) override;

    //! Appends one row of getColumns() values. Allocates nothing.
    template<class Row> void append(const Row &row) {
      auto &serie = data.forAppend("can not append data to an environment object");
      const double *values = Detail::rowValues(row, rowBuffer);
      if (!values)
        throw std::runtime_error("the dimension does not match");
      serie.append(values, rowBuffer.size());
    }

    //! The number of columns 7 + 3 (P + Q) from the current numbers; throws
    //! std::runtime_error naming the disk for negative counts or more than an int holds.
    int getColumns() const;

    double getScaleFactor() const { return scaleFactor; }
    void setScaleFactor(double s) { scaleFactor = s; }
    int getDrawDegree() const { return drawDegree; }
    void setDrawDegree(int d) { drawDegree = d; }
    void setRadii(double ri, double ro) { innerRadius = ri; outerRadius = ro; }
    double getRi() const { return innerRadius; }
    void setRi(double r) { innerRadius = r; }
    double getRo() const { return outerRadius; }
    void setRo(double r) { outerRadius = r; }
    int getElementNumberAzimuthal() const { return nj; }
    void setElementNumberAzimuthal(int n) { nj = n; }
    int getElementNumberRadial() const { return nr; }
    void setElementNumberRadial(int n) { nr = n; }
    int getInterpolationDegreeAzimuthal() const { return dj; }
    void setInterpolationDegreeAzimuthal(int d) { dj = d; }
    int getInterpolationDegreeRadial() const { return dr; }
    void setInterpolationDegreeRadial(int d) { dr = d; }
    std::vector<double> getKnotVecAzimuthal() const { return knotVecAzimuthal; }
    void setKnotVecAzimuthal(const std::vector<double> &k) { knotVecAzimuthal = k; }
    std::vector<double> getKnotVecRadial() const { return knotVecRadial; }
    void setKnotVecRadial(const std::vector<double> &k) { knotVecRadial = k; }
    float *getDiskNormal() const { return diskNormal; }
    void setDiskNormal(float *n) { diskNormal = n; }
    float *getDiskPoint() const { return diskPoint; }
    void setDiskPoint(float *p) { diskPoint = p; }
    bool getLocalFrame() const { return localFrame == "true"; }
    void setLocalFrame(bool b) { localFrame = b ? "true" : "false"; }

  protected:
    DataSeries data;
    std::string localFrame;
    double scaleFactor{1};
    int drawDegree{1};
    double innerRadius{0};
    double outerRadius{0};
    int nj{0};
    int nr{0};
    int dj{8};
    int dr{3};
    std::vector<double> knotVecAzimuthal;
    std::vector<double> knotVecRadial;
    float *diskNormal{nullptr};
    float *diskPoint{nullptr};
    std::vector<double> rowBuffer;
};

}

#endif
