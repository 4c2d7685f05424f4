/* The benchmark's compute loop, the one of count.c, for as many rounds of a thousand steps
   as the first argument says (200 when it says nothing). */
#include <stdio.h>
#include <stdlib.h>
int main(argc, argv) int argc; char **argv; {
    unsigned long sum = 0; unsigned i, j, rounds = argc > 1 ? atoi(argv[1]) : 200;
    for (i = 0; i < rounds; ++i) for (j = 0; j < 1000; ++j) sum += (i ^ j) & 7;
    printf("sum %lu\n", sum);
    return 0;
}
