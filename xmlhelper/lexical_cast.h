#ifndef XMLHELPER_LEXICAL_CAST_H
#define XMLHELPER_LEXICAL_CAST_H

// Conversions of XML text to flags, lists and tables. These are specialisations of
// boost::lexical_cast for a std::string source, so every conversion of a string to one
// of these types through boost::lexical_cast follows this syntax and these messages:
//
//   bool                              "0"/"false" -> false, "1"/"true" -> true (blanks
//                                     around are ignored); else std::runtime_error
//                                     "Input is not bool:\n<input>"
//   std::vector<double>               [1; 2.5; 3]        else "'<input>' does not contain a double vector."
//   std::vector<std::vector<double>>  [1, 2; 3, 4]       else "'<input>' does not contain a double matrix."
//   std::vector<int>                  [1; 2; 3]          else "'<input>' does not contain a int vector."
//   std::vector<std::vector<int>>     [1, 2; 3, 4]       else "'<input>' does not contain a int matrix."
//
// A list holds at least one number; white space may stand around every token but does
// not separate numbers; nothing but white space may follow the closing bracket. Doubles
// are read correctly rounded (talvix::scanDouble); one beyond the largest double fails
// with "'<input>' does not contain a double vector: the number <number> is out of range
// of a double." (matrix likewise). Any byte may stand in the input. Rows of
// a table may differ in length. Every failure is a std::runtime_error; nothing is partly
// returned. Thread-safe.

#include <string>
#include <vector>
#include <boost/lexical_cast.hpp>
#include "xmlhelper/export.h"

namespace boost {
template<> PLEXARYHELPER_EXPORT bool lexical_cast<bool, std::string>(const std::string &arg);
template<> PLEXARYHELPER_EXPORT std::vector<double> lexical_cast<std::vector<double>, std::string>(const std::string &arg);
template<>
PLEXARYHELPER_EXPORT std::vector<std::vector<double>> lexical_cast<std::vector<std::vector<double>>, std::string>(const std::string &arg);
template<> PLEXARYHELPER_EXPORT std::vector<int> lexical_cast<std::vector<int>, std::string>(const std::string &arg);
template<>
PLEXARYHELPER_EXPORT std::vector<std::vector<int>> lexical_cast<std::vector<std::vector<int>>, std::string>(const std::string &arg);
}

namespace Plexary {
using boost::lexical_cast;
}

#endif
