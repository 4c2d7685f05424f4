/* A compute loop through the C library of bcc: its sum, its argument count, errorlevel 5. */
#include <stdio.h>
int main(argc, argv) int argc; char **argv; {
    unsigned long sum = 0; unsigned i, j;
    for (i = 0; i < 200; ++i) for (j = 0; j < 1000; ++j) sum += (i ^ j) & 7;
    printf("sum %lu args %d\n", sum, argc);
    return 5;
}
