// The writer of the cross-process tests: writes a visualisation pair with a cube and a
// point set (and as many more cubes as a second argument asks for, which take the same rows),
// switches it to single-writer/multiple-reader mode and prints "ready" (with a third argument
// "wait", it first prints "written" and publishes only after the line "publish"); then
// serves flush requests and reads commands from its standard input:
//   append N   appends N rows to each body (row k of the cube: k, k, 2k, 3k, 0, 0, 0, 0)
//   quit       releases the pair and ends
// Usage: glimra_test_peer <file.glmrx> [more cubes [wait]]

#include <iostream>
#include <memory>
#include <string>
#include <vector>
#include <poll.h>
#include <unistd.h>
#include "visualisation/cube.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"

int main(int argc, char *argv[]) {
  if (argc < 2 || argc > 4 || (argc == 4 && std::string(argv[3]) != "wait"))
    return 2;
  try {
    auto top = Glimra::ObjectFactory::create<Glimra::Group>();
    top->setName("swmr");
    top->setFileName(argv[1]);
    auto cube = Glimra::ObjectFactory::create<Glimra::Cube>();
    cube->setName("cube");
    top->addObject(cube);
    auto points = Glimra::ObjectFactory::create<Glimra::DynamicPointSet>();
    points->setName("points");
    points->setNumberOfVertexPositions(3);
    top->addObject(points);
    std::vector<std::shared_ptr<Glimra::Cube>> more(argc >= 3 ? std::stoul(argv[2]) : 0);
    for (std::size_t i = 0; i < more.size(); ++i) {
      more[i] = Glimra::ObjectFactory::create<Glimra::Cube>();
      more[i]->setName("cube" + std::to_string(i));
      top->addObject(more[i]);
    }
    top->write();
    if (argc == 4) {
      // Readers wait meanwhile: the writer has the file but has written no row yet.
      std::cout << "written" << std::endl;
      // Read a byte at a time: what follows the line stays for the loop below.
      for (std::string line;;) {
        char c;
        if (read(0, &c, 1) != 1)
          return 1;
        if (c != '\n')
          line += c;
        else if (line == "publish")
          break;
        else
          line.clear();
      }
    }
    top->enableSWMR();
    std::cout << "ready" << std::endl;

    int rows = 0;
    std::string pending;
    while (true) {
      top->flushIfRequested();
      pollfd p{0, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0)
        continue;
      char buffer[256];
      ssize_t n = read(0, buffer, sizeof(buffer));
      if (n <= 0)
        break;
      pending.append(buffer, n);
      std::string::size_type eol;
      bool quit = false;
      while ((eol = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, eol);
        pending.erase(0, eol + 1);
        if (line.rfind("append ", 0) == 0) {
          int count = std::stoi(line.substr(7));
          for (int i = 0; i < count; ++i, ++rows) {
            double k = rows;
            const std::vector<double> row{k, k, 2 * k, 3 * k, 0, 0, 0, 0};
            cube->append(row);
            for (const auto &c : more)
              c->append(row);
            points->append(std::vector<double>(13, k));
          }
          std::cout << "appended " << rows << std::endl;
        } else if (line == "quit")
          quit = true;
      }
      if (quit)
        break;
    }
  } catch (const std::exception &ex) {
    std::cout << "error " << ex.what() << std::endl;
    return 1;
  }
  return 0;
}
