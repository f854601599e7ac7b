// dbfile: files texts into a database (being built).
#include <cstdio>

int main() {
    std::fprintf(stderr, "dbfile: not built yet\n");
    return 1;
}
