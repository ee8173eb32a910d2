#ifndef GLIMRA_IV_SCREEN_ANNOTATION_H
#define GLIMRA_IV_SCREEN_ANNOTATION_H

#include <string>
#include <vector>
#include "visualisation/body.h"
#include "visualisation/data_series.h"
#include "visualisation/export.h"
#include "visualisation/row_buffer.h"

namespace Glimra {

//! An Open Inventor scene drawn over the 3-D view (the file `ivFileName` or the text
//! `ivContent`), optionally at scale 1:1 about a point, driven by named columns of the
//! series "data" (one column per label). Without labels it is an environment object.
class GLIMRA_EXPORT IvScreenAnnotation : public Body {
    friend class ObjectFactory;

  protected:
    IvScreenAnnotation();
    //! The copy reads the same series as its source but cannot append to it.
    IvScreenAnnotation(const IvScreenAnnotation &) = default;
    ~IvScreenAnnotation() override;

  public:
    //! The body's group and, with labels, the series "data" of one column per label.
    void createHDF5File() override;
    //! Opens group and series; failures only write Debug lines (rows are then zeros).
    void openHDF5File() override;
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes a relative file name relative to the directory of the file being written.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;
    int getRows() override { return data.rows(); }
    std::vector<double> getRow(int i) override { return data.row(i, data.get() ? 0 : labels.size()); }

    //! Appends one row of one value per label (any sequence with size() and operator[]).
    //! Allocates nothing.
    template<class Row> void append(const Row &row) {
      auto &serie = data.forAppend("IvScreenAnnotation: Cannot append data to an environment object");
      const double *values = Detail::rowValues(row, rowBuffer);
      if (!values)
        throwDimension(row.size());
      serie.append(values, rowBuffer.size());
    }

    bool getScale1To1() const { return scale1To1; }
    void setScale1To1(bool s) { scale1To1 = s; }
    std::vector<double> getScale1To1At() const { return scale1To1At; }
    void setScale1To1At(const std::vector<double> &p) { scale1To1At = p; scale1To1 = true; }
    const std::string &getIvFileName() const { return ivFileName; }
    void setIvFileName(const std::string &f) { ivFileName = f; ivContent.clear(); }
    const std::string &getIvContent() const { return ivContent; }
    void setIvContent(const std::string &c) { ivContent = c; ivFileName.clear(); }
    //! Sets the labels; no labels make the object an environment object.
    void setColumnLabels(const std::vector<std::string> &l);
    const std::vector<std::string> &getColumnLabels() const { return labels; }

  private:
    [[noreturn]] void throwDimension(std::size_t size) const;

    bool scale1To1{false};
    std::vector<double> scale1To1At;
    std::string ivFileName;
    std::string ivContent;
    std::vector<std::string> labels;
    DataSeries data;
    std::vector<double> rowBuffer;
};

}

#endif
