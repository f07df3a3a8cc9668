// The same shape in C++: streams, a container, an exception.
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// get() does not skip white space, so blanks and line ends are counted too: "aab\n" gives a 2, b 1
// and '\n' 1.
std::map<char, int> Histogram(std::istream& in) {
    std::map<char, int> counts;
    for (char c; in.get(c);) {
        ++counts[c];
    }
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc < 2) {
            throw std::runtime_error("usage: tool FILE");
        }
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        }
        for (const auto& [c, n] : Histogram(in)) {
            // Going through unsigned char prints byte 0xE9 as 233 and not as -23 where char is
            // signed; the int makes the stream write a number instead of a character.
            std::cout << static_cast<int>(static_cast<unsigned char>(c)) << ' ' << n << '\n';
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
