// chronak-shm: dumps or removes the shared memory that the writers and readers of HDF5
// series files meet in, for one or more files. Reports go to standard output; errors go to
// standard error and make the exit status 1 (the other files are still handled).
#include <clocale>
#include <exception>
#include <iostream>
#include <string>
#include <vector>
#include <boost/filesystem/path.hpp>
#include <boost/program_options.hpp>
#include "timeseries/file.h"

namespace po = boost::program_options;

// Works in three stages: parse the command line, check the combination of options, then handle the
// files in the order given. The first two return before a file is touched, so a usage error leaves
// all shared memory as it was. From the loop on, a failure is only remembered in the status.
int main(int argc, char *argv[]) {
  std::setlocale(LC_ALL, "C");

  po::options_description visible("Options");
  // Keeps filename out of the printed help while the parser still accepts it; declared outside the
  // try block, like vm, because later code reads visible and vm.
  po::options_description hidden("");
  po::variables_map vm;
  try {
    // clang-format off
    visible.add_options()
      ("help,h", "Produce this help message")
      ("dump", "Dump shared memory content (default if no other option given). !!!Note that the mutex is NOT locked for this operation!!!")
      ("remove", "Remove the shared memory !!!The shared memory is removed EVEN if it is used by any other process!!!");
    hidden.add_options()
      ("filename", po::value<std::vector<std::string>>(), "");
    // clang-format on
    po::options_description all;
    all.add(visible).add(hidden);
    po::positional_options_description positional;
    // -1 lets the name take any number of positional arguments: "--remove a.h5 b.h5" gives
    // filename = {a.h5, b.h5}.
    positional.add("filename", -1);
    po::store(po::command_line_parser(argc, argv).options(all).positional(positional).run(), vm);
    po::notify(vm);
  } catch (const std::exception &ex) {
    std::cerr << ex.what() << std::endl;
    return 1;
  } catch (...) {
    std::cerr << "Unknown exception" << std::endl;
    return 1;
  }

  // Comes before the checks below, so -h succeeds without a file name.
  if (vm.count("help")) {
    std::cout << "Apply action to the shared memory associated with a Chronak HDF5 file." << std::endl;
    std::cout << "Required positional option:" << std::endl;
    std::cout << "  filename              The filename of the HDF5 file (can be given more than ones)" << std::endl;
    std::cout << visible << std::endl;
    return 0;
  }
  // The count must be tested first: as<>() throws on an option that was not given, and this is
  // outside the try block.
  if (!vm.count("filename") || vm["filename"].as<std::vector<std::string>>().empty()) {
    std::cerr << "At least one positional option filename is required, see -h.\n";
    return 1;
  }
  if (vm.count("dump") && vm.count("remove")) {
    std::cerr << "The options --dump and --remove are mutally exclusive, see -h.\n";
    return 1;
  }

  // Without --remove the loop dumps, whether or not --dump was given.
  const bool remove = vm.count("remove") > 0;
  int status = 0;
  for (const auto &name : vm["filename"].as<std::vector<std::string>>()) {
    try {
      if (remove)
        H5::File::removeSharedMemory(boost::filesystem::path(name), std::cout);
      else
        H5::File::dumpSharedMemory(boost::filesystem::path(name), std::cout);
    } catch (const std::exception &ex) {
      // Pushes out what was already reported for this file, so that it precedes the error when
      // both streams share a terminal.
      std::cout.flush();
      std::cerr << "chronak-shm: " << name << ": " << ex.what() << std::endl;
      status = 1;
    } catch (...) {
      std::cout.flush();
      std::cerr << "chronak-shm: " << name << ": unknown exception" << std::endl;
      status = 1;
    }
  }
  return status;
}
