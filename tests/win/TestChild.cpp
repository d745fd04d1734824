// A small program the layer's tests start as a child.
//   args A B ...   writes each argument followed by a zero byte
//   bytes N        writes N bytes: 0, 1, ..., 250, 0, 1, ...
//   stdin MS       writes "eof" if its input ends within MS ms, "data" if
//                  bytes come, "open" if neither happens
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

static void WriteAll(const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(1, data, size);
        if (n <= 0) std::exit(2);
        data += n;
        size -= size_t(n);
    }
}

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    std::string mode = argv[1];
    if (mode == "args") {
        for (int i = 2; i < argc; ++i) WriteAll(argv[i], std::strlen(argv[i]) + 1);
        return 0;
    }
    if (mode == "bytes" && argc == 3) {
        std::string data(std::strtoul(argv[2], nullptr, 10), '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = char(i % 251);
        WriteAll(data.data(), data.size());
        return 0;
    }
    if (mode == "stdin" && argc == 3) {
        pollfd entry{0, POLLIN, 0};
        const char* answer = "open";
        if (poll(&entry, 1, std::atoi(argv[2])) > 0) {
            char c;
            answer = read(0, &c, 1) > 0 ? "data" : "eof";
        }
        WriteAll(answer, std::strlen(answer));
        return 0;
    }
    return 2;
}
