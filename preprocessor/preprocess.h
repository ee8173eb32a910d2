#ifndef PREPROCESSOR_PREPROCESS_H
#define PREPROCESSOR_PREPROCESS_H

// The XML preprocessor: turns a validated model document into a flat one. Every Embed is
// expanded in place (repetitions, local parameters, files), every attribute and element
// whose schema type marks it as evaluable is replaced by its literal value, and the
// document's evaluator becomes "xmlflat". One object serves one document and one run.

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "matrix/atom.h"
#include "preprocessor/eval.h"
#include "preprocessor/export.h"
#include "xmlhelper/dom.h"

namespace Plexary {

class PLEXARY_EXPORT Preprocess : virtual public talvix::Atom {
  public:
    //! Parameter name -> value of the evaluator: filled by the caller with values that
    //! overwrite top-level parameters, refilled with the overwritable ones.
    using ParamSet = std::map<std::string, Value>;
    using ParserVariant = std::variant<std::shared_ptr<DOMParser>, xercesc::DOMElement *, boost::filesystem::path>;

    //! Tag of the placeholder of a file that does not exist.
    static const FQN embedFileNotFound;

    //! Parses the input file with the parser (or one made from the catalog element or file,
    //! which then replaces the variant's content) and chooses the evaluator. The parser must
    //! validate: without schema types nothing could be evaluated.
    Preprocess(const boost::filesystem::path &inputFile, ParserVariant &parserVariant);
    //! Revalidates an already parsed document and chooses the evaluator.
    explicit Preprocess(const std::shared_ptr<xercesc::DOMDocument> &inputDoc);
    ~Preprocess() override;

    std::shared_ptr<Eval> getEvaluator() const { return eval; }
    void setParam(const std::shared_ptr<ParamSet> &param_) { param = param_; }
    std::shared_ptr<ParamSet> getParam() const { return param; }
    //! Runs the preprocessing (once) and returns the flat document.
    std::shared_ptr<xercesc::DOMDocument> processAndGetDocument();
    //! Files the result depends on (after processAndGetDocument).
    const std::vector<boost::filesystem::path> &getDependencies() const;

  private:
    void extractEvaluator();
    std::shared_ptr<xercesc::DOMDocument> parseCached(const std::shared_ptr<DOMParser> &parser,
                                                      const boost::filesystem::path &inputFile,
                                                      std::vector<boost::filesystem::path> &dependencies,
                                                      const std::string &msg, bool allowUnhandledRoot);
    bool preprocess(xercesc::DOMElement *&e, int &nrElements, const std::shared_ptr<ParamSet> &param, int embedXPathCount);
    bool preprocessEmbed(xercesc::DOMElement *&e, int &nrElements, const std::shared_ptr<ParamSet> &param,
                         int embedXPathCount);
    bool preprocessElement(xercesc::DOMElement *e);
    void overwriteParameters(xercesc::DOMElement *paramEle, ParamSet &param);

    std::shared_ptr<xercesc::DOMDocument> document;
    std::vector<boost::filesystem::path> dependencies;
    std::shared_ptr<Eval> eval;
    std::shared_ptr<ParamSet> param;
    std::shared_ptr<DOMParser> noneValidatingParser;
    bool preprocessed = false;
    std::map<boost::filesystem::path, std::shared_ptr<xercesc::DOMDocument>> parsedFiles;
};

}

#endif
