// The smallest program that makes a checkout's two start requests: the floor of the demo's
// process benchmark. Usage: korvanta-bench-bare-posts ORIGIN CA-FILE POSTS-FILE
#include <fstream>
#include <iostream>

#include "../BarePosts.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: korvanta-bench-bare-posts ORIGIN CA-FILE POSTS-FILE\n";
        return 2;
    }
    std::ifstream in(argv[3]);
    auto posts = korvanta::bench::postsFromJSON(nlohmann::json::parse(in));
    std::cout << korvanta::bench::barePosts(argv[1], argv[2], posts) << std::endl;
    return 0;
}
