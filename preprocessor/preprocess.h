#ifndef PREPROCESSOR_PREPROCESS_H
#define PREPROCESSOR_PREPROCESS_H

// The XML preprocessor: turns a validated model document into a flat one. Every Embed is
// expanded in place (repetitions, local parameters, files), every attribute and element
// whose schema type marks it as evaluable is replaced by its literal value, and the
// document's evaluator becomes "xmlflat". One object serves one document and one run.

#include <atomic>
#include <cstddef>
#include <map>
#include <set>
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
    //! The most elements the expanded document may have (counted as the Embeds add them);
    //! an Embed that would pass it is an error located at the Embed.
    static constexpr std::size_t defaultElementLimit = 1000000;
    //! Embeds nested deeper than this (inline or through files) are an error located at the
    //! innermost one.
    static constexpr int maxEmbedDepth = 100;
    void setElementLimit(std::size_t limit) { elementLimit = limit; }
    std::size_t getElementLimit() const { return elementLimit; }
    //! Runs the preprocessing (once) and returns the flat document.
    std::shared_ptr<xercesc::DOMDocument> processAndGetDocument();
    //! How far processAndGetDocument has got: the elements it has begun to process, of those
    //! the expanded document is known to have so far (an Embed's copies count from its start;
    //! those of an Embed with onlyif as they are made). Both stay 0 before it runs; at its end
    //! `done` is `total`. May be read from another thread while it runs.
    struct Progress {
        std::size_t done, total;
    };
    Progress getProgress() const { return {progressDone.load(std::memory_order_relaxed), progressTotal.load(std::memory_order_relaxed)}; }
    //! Files the result depends on (after processAndGetDocument).
    const std::vector<boost::filesystem::path> &getDependencies() const;

  private:
    void extractEvaluator();
    std::shared_ptr<xercesc::DOMDocument> parseCached(const std::shared_ptr<DOMParser> &parser,
                                                      const boost::filesystem::path &inputFile,
                                                      std::vector<boost::filesystem::path> &dependencies,
                                                      const std::string &msg, bool allowUnhandledRoot);
    // An Embed's file, through the cache; a parse error gets the Embed as the place it is
    // included from.
    std::shared_ptr<xercesc::DOMDocument> parseEmbedFile(const boost::filesystem::path &file, xercesc::DOMElement *embed);
    // `location` is e's location in the document (as getElementLocation gives it), kept
    // along the walk: after a revalidation the walk goes on from the same place, and no
    // element's location is searched for among its siblings.
    bool preprocess(xercesc::DOMElement *&e, int &nrElements, const std::shared_ptr<ParamSet> &param, int embedXPathCount,
                    const std::vector<int> &location);
    bool preprocessEmbed(xercesc::DOMElement *&e, int &nrElements, const std::shared_ptr<ParamSet> &param,
                         int embedXPathCount, const std::vector<int> &location);
    bool preprocessElement(xercesc::DOMElement *e, const std::vector<int> &location);
    static std::size_t elementsIn(xercesc::DOMElement *e);
    static boost::filesystem::path canonicalOrSelf(const boost::filesystem::path &file);
    void overwriteParameters(xercesc::DOMElement *paramEle, ParamSet &param);

    std::shared_ptr<xercesc::DOMDocument> document;
    std::vector<boost::filesystem::path> dependencies;
    std::shared_ptr<Eval> eval;
    std::shared_ptr<ParamSet> param;
    std::shared_ptr<DOMParser> noneValidatingParser;
    bool preprocessed = false;
    std::size_t elementLimit = defaultElementLimit;
    //! Elements of the document so far: its own and those the Embeds added.
    std::size_t elementCount = 0;
    //! See getProgress: written by the thread that preprocesses, read by any.
    std::atomic<std::size_t> progressDone{0}, progressTotal{0};
    //! The files whose content is being expanded, outermost first: an Embed of one of them
    //! would never end.
    std::vector<boost::filesystem::path> embedChain;
    //! The Embeds being expanded around the current element.
    int embedDepth = 0;
    std::map<boost::filesystem::path, std::shared_ptr<xercesc::DOMDocument>> parsedFiles;
    // The folders whose killed saves were settled before their first file was read.
    std::set<boost::filesystem::path> settledFolders;
    // The files of saves left part way, not all of one version, which are not read, each with
    // what its settlement said.
    std::map<std::string, std::string> halfSaved;
};

}

#endif
