#ifndef XMLHELPER_GRAMMAR_CACHE_H
#define XMLHELPER_GRAMMAR_CACHE_H

// Private to the library (not installed): the grammar cache file of DOMParser::create and
// DOMParser::writeGrammarCache, the compiled schemas of one XML catalog.
//
// The file is a text head and the pool as Xerces-C serialises it:
//   Plexary grammar cache 1
//   xerces <version> <serialisation level>
//   catalog <TAB> <namespace> <TAB> <schema file>        one line per catalog entry
//   schema <TAB> <size> <TAB> <hash> <TAB> <file>        every schema file read
//   pool <TAB> <size> <TAB> <hash>
//   <size bytes of the serialised grammar pool>
// Files below the cache file's directory are written relative to it. Hashes are 16 hex
// digits of contentHash: they tell a changed file, they are no protection against a forged
// one (whoever can write the cache can write the schemas beside it too).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <boost/filesystem/path.hpp>
#include <xercesc/framework/XMLGrammarPool.hpp>

namespace Plexary {
namespace GrammarCache {

//! A 64-bit hash of the bytes; O(size), allocates nothing.
std::uint64_t contentHash(const char *data, std::size_t size);

//! The grammar pool of the cache file when it holds the schemas of exactly this catalog
//! (namespace -> absolute schema file), compiled from every schema file as it is now by
//! this version of Xerces-C; else null, the reason said on the Debug stream (nothing for an
//! empty path).
std::unique_ptr<xercesc::XMLGrammarPool> read(const boost::filesystem::path &cacheFile,
                                              const std::map<std::string, boost::filesystem::path> &catalog);

//! Writes the pool (unlocked) with the catalog and the schema files read while it was
//! compiled into cacheFile, through a temporary file renamed over it. Throws
//! std::runtime_error when a schema file is no readable local file or the file cannot be
//! written.
void write(const boost::filesystem::path &cacheFile, const std::map<std::string, boost::filesystem::path> &catalog,
           const std::vector<boost::filesystem::path> &schemaFiles, xercesc::XMLGrammarPool &pool);

}
}

#endif
