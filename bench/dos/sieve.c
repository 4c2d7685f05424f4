/* The sieve of Eratosthenes of the old BYTE benchmark: the primes below 16,382, found as many
   times as the first argument says (10 when it says nothing). Public domain. */
#include <stdio.h>
#include <stdlib.h>
#define SIZE 8190
char flags[SIZE + 1];
int main(argc, argv) int argc; char **argv; {
    int i, k, prime, count = 0, iter, rounds = argc > 1 ? atoi(argv[1]) : 10;
    for (iter = 0; iter < rounds; ++iter) {
        count = 0;
        for (i = 0; i <= SIZE; ++i) flags[i] = 1;
        for (i = 0; i <= SIZE; ++i) {
            if (flags[i]) {
                prime = i + i + 3;
                for (k = i + prime; k <= SIZE; k += prime) flags[k] = 0;
                ++count;
            }
        }
    }
    printf("%d primes\n", count);
    return 0;
}
