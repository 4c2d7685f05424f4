/*
 * Prints a one-line notice and exits with status 0.
 */
#include <cstdio>

int main() {
    std::puts("ZEL Desktop: the windows are not built yet; nothing to show.");
    return 0;
}
