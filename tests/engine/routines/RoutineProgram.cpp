// A small routine program for the tests: what it does is its first argument.
//   upper <in> <out>   copies <in> to <out> with ASCII letters upper-cased
//   fail               exits with code 3 and writes nothing
//   upperfail <in> <out> writes what upper writes, then exits with code 7
//   args <file>        writes its remaining arguments to <file>, one per line
//   block <fifo>       opens <fifo> for reading and so waits for a writer
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  if ((mode == "upper" || mode == "upperfail") && argc == 4) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) return 4;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::ofstream out(argv[3], std::ios::binary);
    out << text;
    if (mode == "upperfail") return 7;
    return out ? 0 : 5;
  }
  if (mode == "fail") return 3;
  if (mode == "args" && argc >= 3) {
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i) out << argv[i] << "\n";
    return 0;
  }
  if (mode == "block" && argc == 3) {
    std::FILE* fifo = std::fopen(argv[2], "r");
    if (fifo) std::fclose(fifo);
    return 0;
  }
  return 2;
}
